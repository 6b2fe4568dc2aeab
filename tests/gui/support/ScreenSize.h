#pragma once

// The size of the test's X screen, changed as a person changes a monitor's
// resolution (RandR). The desktops CI makes (.ci/desktop) are started with a
// frame buffer room for the largest screen a test asks for and shown at a user's
// 1280x800; a test about a larger screen asks for it while a ScreenOfSize lives.

#include <wx/gdicmn.h>

#include <string>
#include <vector>

class wxTopLevelWindow;

namespace guitest {

// The screen users have, at which every test program starts.
inline const wxSize kUsersScreen(1280, 800);

// Sets the screen of display (DISPLAY when null) to size, before the toolkit
// connects: a program starts on a user's screen whatever size a test before it
// (one that ended early) left. False when the server cannot show that size.
bool SetScreenSizeBeforeToolkit(const wxSize& size, const char* display = nullptr);

// While it lives the screen is size and the toolkit knows it (wxGetDisplaySize);
// the size before is given back when it goes. Resizable() is false (and nothing is
// changed) where the server cannot show size: a test then skips.
class ScreenOfSize {
public:
    explicit ScreenOfSize(const wxSize& size);
    ~ScreenOfSize();
    ScreenOfSize(const ScreenOfSize&) = delete;
    ScreenOfSize& operator=(const ScreenOfSize&) = delete;

    bool Resizable() const { return m_resizable; }

private:
    wxSize m_before;
    bool m_resizable = false;
};

// The rectangle window takes on the screen with the frame the window manager drew
// round it, as the X server has them (not as the toolkit remembers them); its
// client rectangle without a frame where none was drawn.
wxRect FramedScreenRect(wxTopLevelWindow* window);

// The work area the window manager gives windows (_NET_WORKAREA of the root, as
// the X server holds it); the whole screen without one.
wxRect XWorkArea();

// What a person finds wrong with where a shown window lies, one line each; empty
// when it is whole: its framed rectangle (FramedScreenRect) reaches past the work
// area (XWorkArea), or its default button (else its OK, Yes or first button) lies
// outside the area or the window, or a dialog has no button to answer with.
std::vector<std::string> OffTheWorkArea(wxTopLevelWindow* window);

// Waits until the X server holds window at the size the toolkit last gave it: a
// window manager applies a new size on its own time, and until it has, the server
// (and a person) still sees the size before.
void WaitUntilServerHasItsSize(wxTopLevelWindow* window);
// Waits until the X server holds window, a frame without bars, at client size
// (its own native window, inside the manager's frame), then handles the size
// event the toolkit makes of it: a resize the toolkit asked for reaches the
// window's layout only then, however long the window manager takes.
void WaitUntilServerHasClientSize(wxTopLevelWindow* window, const wxSize& size);
// Waits until the window manager has framed window (its frame extents set) and the
// X server holds the frame where the toolkit last put it: until then a window just
// mapped or moved still reads where it stood before (0,0 for a new one) on a busy
// machine. FramedScreenRect reads the window's place after it.
void WaitUntilServerHasItsPlace(wxTopLevelWindow* window);

}  // namespace guitest
