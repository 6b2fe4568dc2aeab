#pragma once

// The GUI test kit: every program under tests/gui/<folder> links it (with its
// main), so each test runs on a real wx application under Xvfb with its own HOME
// and XDG folders.
//
// A GUI test builds the real window (usually on a TestFrame), drives it with events
// or wxUIActionSimulator, pumps the event loop until what it waits for holds, and
// checks model state and what is drawn. Owner-drawn controls can be painted into a
// wxMemoryDC with PaintToBitmap and their pixels checked; SaveScreenshot keeps a
// picture of any window under <build>/screenshots/ for a person to look at.
//
// Modal dialogs are answered from inside their modal loop with ModalAnswer (or
// wxTEST_DIALOG from <wx/testing.h> for the stock dialogs).

#include <pthread.h>
#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/string.h>
#include <wx/testing.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/kit/MessageDialogEx.h"
#include "tests/gui/support/WaitFor.h"

class ConfigManagerLocal;
class IGeneralConfig;

namespace guitest {

// The shared reference captures beside the repository, with a trailing "/".
inline const std::string kCaptures = TARVINE_SOURCE_DIR "/../shared/captures/";

// Handles the pending events (paint, size, idle, queued thread events) until
// condition() holds or the hang guard (WaitFor.h) passes; returns condition()'s
// last answer. Safe to call from inside a modal loop. WaitUntil fails the test
// itself, naming what did not come.
bool PumpUntil(const std::function<bool()>& condition);
// Handles events for ms milliseconds: only for a test about time itself (a pause
// in which something must not happen). Settle() or WaitUntil (WaitFor.h) wait for
// what the test means.
void Pump(int ms);
// Waits until the top-level window is realised on screen and a window manager, if
// any, has done placing and sizing it: its screen rectangle stops changing. A
// dialog centres on its parent's rectangle, and a check reads the window's, so
// both must be the manager's final ones.
void WaitUntilPlaced(wxWindow* window);
// Whether the top-level window is realised and mapped: there for a click. Its
// rectangle may still change, which a caller that cannot wait compares itself.
bool Placed(wxWindow* window);

// Set in the environment of a test's child program (tests/support/ChildRun.h) that
// runs on its parent's display: the parent holds the display's lock for it.
constexpr char kDisplayHeldVariable[] = "TARVINE_GUI_DISPLAY_HELD";

// The folder of this test: made fresh before each test (HOME and the XDG folders
// point inside it) and removed after it. Ends with "/".
std::string TestHome();

// Writes what the window shows on screen (it must be shown) to
// <build>/screenshots/<name>.png; returns the path, empty on failure.
wxString SaveScreenshot(wxWindow* window, const wxString& name);
// Writes a bitmap (for example one from PaintToBitmap) the same way.
wxString SaveBitmap(const wxBitmap& bitmap, const wxString& name);
// Writes the whole screen the same way: windows as they stand to each other.
wxString SaveScreen(const wxString& name);
// A bitmap of size filled with background, on which draw paints through a
// wxMemoryDC: how owner-drawn code is tested pixel by pixel without a screen.
wxBitmap PaintToBitmap(const wxSize& size, const std::function<void(wxDC&)>& draw,
                       const wxColour& background = *wxWHITE);
// The colour of one pixel of a bitmap.
wxColour PixelAt(const wxBitmap& bitmap, int x, int y);

// What is cut off in a shown dialog (or any top-level window), one line each;
// empty when nothing is: a shown child that reaches outside the client area, or a
// button, check box, radio button or label smaller than its best size.
std::vector<std::string> CutOffControls(wxWindow* window);

// What a person would find wrong in the layout of a shown window, one line each
// naming the control; empty when nothing is. It looks at every shown control
// inside window, at any depth:
// - a control reaching outside its parent's client area (the children of
//   scrolled windows are left alone: they may lie outside the visible part);
// - a control overlapping a shown sibling (static boxes excepted: their controls
//   are the dialog's children and lie on the box);
// - a column narrower than its title: report-view list controls, data views,
//   grids and tree lists; a column of no title or no width is left alone;
// - a label, button, check box or radio button narrower or lower than its text
//   (its best size), unless it ellipsizes; a shown tree item whose text reaches
//   past its tree's width;
// - a native control (not a button) narrower than the toolkit draws it.
std::vector<std::string> LayoutFaults(wxWindow* window);
// The cells whose text is cut, one line each naming the control, the column and
// the text: in every shown data view (text and icon-text columns), report-view
// list control and grid inside window, the rows on screen (a grid's first rows),
// and every column that reaches past its view's right edge, scroll bar or not. A column of no width is left alone. Empty when
// every shown text is whole.
std::vector<std::string> CutCells(wxWindow* window);
// Shows each fault of LayoutFaults(window) as a failure of the test, under name;
// also saves the window's screenshot as "layout_<name>" for a person to look at.
void ExpectLayoutWhole(wxWindow* window, const std::string& name);

// The clipboard's text; empty when it holds none.
wxString ClipboardText();
// Puts text on the clipboard.
void SetClipboardText(const wxString& text);

// A shown dialog as a person sees it: its screenshot (saved as "dialog_<name>"),
// what is cut off (CutOffControls), how far its centre lies from its owner's (the
// top-level window its parent lies in; the screen's without a parent), whether it has a shown default button, and the client
// size of the first tree in it (0x0 without one).
struct DialogLook {
    std::string name;
    std::vector<std::string> cutOff;
    wxPoint offCentre;
    bool hasDefault = false;
    wxSize treeClient;
};
// Waits until dialog is on screen, then looks at it.
DialogLook LookAtDialog(wxDialog& dialog, const std::string& name);
// Fails the test for whatever is cut off, a dialog more than 12 pixels off its
// owner's centre, or one without a default button.
void ExpectDialogWhole(const DialogLook& look);

// Clicks the left mouse button at a point of window (client coordinates; the
// centre by default) through wxUIActionSimulator, then settles (WaitFor.h).
void Click(wxWindow* window, wxPoint point = wxDefaultPosition);
// Drags with the left mouse button from a screen point by dx pixels across, in
// steps of 20 pixels as a hand does, then releases and settles (WaitFor.h).
void DragAcross(const wxPoint& from, int dx);

// A shown top-level frame to put the windows under test on; destroyed (and the
// destruction handled) when the object goes. Events are handled while it goes, so
// what its windows read (a counter's values, a model) must be declared before it.
class TestFrame {
public:
    explicit TestFrame(const wxSize& size = wxSize(640, 480), const wxString& title = "test");
    ~TestFrame();
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;

    wxFrame* operator->() const { return m_frame; }
    wxFrame* get() const { return m_frame; }
    // Lets child (a child of the frame) fill the frame, laid out; returns it.
    template <class Window>
    Window* Fill(Window* child) {
        FillWith(child);
        return child;
    }

private:
    void FillWith(wxWindow* child);
    wxWeakRef<wxFrame> m_frame;
};

// Moves the pointer to point (screen coordinates) with mouse and waits until the
// motion there has been handled: the simulator speaks to the X server on a
// connection of its own, which a round trip of the toolkit's (Settle) alone does
// not wait for.
void MovePointer(wxUIActionSimulator& mouse, const wxPoint& point);

// Press, release or click mouse button button (wxMOUSE_BTN_LEFT, _MIDDLE, _RIGHT)
// where the pointer is (MovePointer), and handle what it made (Settle). The events
// reach the X server through its test extension, as the simulator's do; the call
// waits until the server has done them and, over a window of this program, until
// the toolkit has the first (a window manager holds a press until it has focused
// the window). Use these, not the simulator's button calls, which only send: the
// server may serve the toolkit's next round trip first. A double click's four
// events go out together, well within the toolkit's double-click time.
void MouseDown(int button = wxMOUSE_BTN_LEFT);
void MouseUp(int button = wxMOUSE_BTN_LEFT);
void MouseClick(int button = wxMOUSE_BTN_LEFT);
void MouseDoubleClick();

// Presses and releases X's mouse button button (4 and 5 turn the wheel, 6 and 7
// tilt it) at the pointer through X's test extension, the library the toolkit's
// simulator uses, so the toolkit routes it as a real one. False when the extension
// cannot be reached.
bool ClickXButton(unsigned button);

// Answers every modal dialog shown while it lives: when a dialog enters its modal
// loop, answer runs on it from inside that loop (the dialog is shown by then) and
// must end it, for example by clicking a button or calling EndModal. A dialog still
// open a hang guard's time (WaitFor.h) after its answer fails the test and is
// cancelled.
class ModalAnswer : public wxModalDialogHook {
public:
    explicit ModalAnswer(std::function<void(wxDialog&)> answer);
    ~ModalAnswer() override;

    // Modal dialogs seen so far.
    int Count() const { return m_count; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override {}

private:
    std::function<void(wxDialog&)> m_answer;
    int m_count = 0;
};

// While it lives, a modal dialog or message box shown fails the test, naming it,
// and ends at once with Cancel: a box nobody expected must not wait for a click
// until the run's time-out (wxTestingModalHook shows it and waits).
class NoModalBox : public wxModalDialogHook {
public:
    NoModalBox() { Register(); }
    ~NoModalBox() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override {}
};

// Answers the program's message box (ShowMessageBox, ShowWarning: a
// MessageDialogEx) with OK inside wxTEST_DIALOG, keeping its message (and its
// caption when asked):
//     wxTEST_DIALOG(call(), guitest::MessageAnswer(&message));
class MessageAnswer : public wxExpectModalBase<MessageDialogEx> {
public:
    explicit MessageAnswer(wxString* message, wxString* caption = nullptr) : m_message(message), m_caption(caption) {}

protected:
    int OnInvoked(MessageDialogEx* dialog) const override {
        *m_message = dialog->GetMessage();
        if (m_caption != nullptr) {
            *m_caption = dialog->GetTitle();
        }
        return wxID_OK;
    }

private:
    wxString* m_message;
    wxString* m_caption;
};

// Ends a dialog that wxTEST_DIALOG expects (the warning boxes among them) with a
// fixed id, for example wxID_YES:
//     wxTEST_DIALOG(call(), guitest::DialogAnswer(wxID_NO));
class DialogAnswer : public wxExpectModalBase<wxDialog> {
public:
    explicit DialogAnswer(int id) : m_id(id) {}

protected:
    int OnInvoked(wxDialog*) const override { return m_id; }

private:
    int m_id;
};

// Sends a button click (wxEVT_BUTTON) to the button with id inside window, as a
// press would; false when there is no such button.
bool PressButton(wxWindow* window, int id);
// The labels of every static text inside window (at any depth), in child order,
// each followed by a newline: what a message dialog or a page says.
wxString TextsOf(wxWindow* window);
// The first child of window (at any depth) of type T, or null.
template <class T>
T* FindChild(wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) {
            return found;
        }
        if (T* found = FindChild<T>(child)) {
            return found;
        }
    }
    return nullptr;
}

// While it is in force, no new thread of the process can start (the default stack
// it asks for is more than any machine has), as when the system is out of memory
// or threads: the fault a product's "no thread" path is tested with, made from
// outside. End it before anything that must start a thread.
class NoNewThreads {
public:
    NoNewThreads();
    ~NoNewThreads();
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;

    bool InForce() const { return m_inForce; }
    void End();

private:
    pthread_attr_t m_saved;
    bool m_inForce = false;
};

// While it lives every modal window is answered without showing: the kit's box
// with OK (its message and style kept), a file dialog with filePath (Cancel while
// it is empty), any other counted as a window of the toolkit's own (Cancel).
class UnshownAnswers : public wxModalDialogHook {
public:
    UnshownAnswers() { Register(); }
    ~UnshownAnswers() override { Unregister(); }

    std::vector<wxString> told;
    std::vector<long> styles;
    std::vector<wxString> others;  // class names
    wxString filePath;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};

// While it lives the toolkit logs to the program's own target (ProgramLog, as the
// program installs it at start) instead of the tests' standard error; the tests'
// target is put back when it goes.
class ProgramLogInstalled {
public:
    ProgramLogInstalled();
    ~ProgramLogInstalled();
    ProgramLogInstalled(const ProgramLogInstalled&) = delete;
    ProgramLogInstalled& operator=(const ProgramLogInstalled&) = delete;
};

// Whether a window manager runs on the test's display: the desktop CI's displays
// have (openbox, .ci/gui-displays), which gives shown windows title bars with a
// close button, frame extents, placement and focus as a person's desktop does. A
// test about those skips without one.
bool WindowManagerRuns();

// Clicks the close button in the title bar that a window manager gave window, as
// a person closes it (openbox's default theme: the last button on the right).
void ClickTitleBarClose(wxWindow* window);

// The real configuration manager on the test's own folder, loaded from its files
// (defaults the first time) and installed as the configuration the windows use
// (SetConfigManager) while the object lives. Reopen() saves, deletes and loads it
// again from the files, as a restart of the program would.
class TestConfig {
public:
    TestConfig();
    ~TestConfig();
    TestConfig(const TestConfig&) = delete;
    TestConfig& operator=(const TestConfig&) = delete;

    IGeneralConfig& General();
    void Reopen();

private:
    void Open();
    std::unique_ptr<ConfigManagerLocal> m_manager;
};

}  // namespace guitest
