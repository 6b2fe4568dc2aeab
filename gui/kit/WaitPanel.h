#pragma once

// The small panel that says "Please wait, ..." over a window while the GUI thread
// works without its event loop: shown and drawn on screen when made (its first
// paint is awaited in a nested event loop on the paint event), gone when
// destroyed. The windows waited over look and stay as they are and take the
// user's input after the wait: from the panel's making to its end, clicks, keys,
// wheel turns and a window manager's close requests are held (HoldInput in
// NativeToolkit.h), whatever runs meanwhile (a yield, a nested loop), and given
// back in their order when the panel goes, to be handled by the event loop as
// any input is; the panel takes no focus from where the keys go. The caller lets
// the event loop handle them before it asks anything of the user (a result box
// shown at once would take them; ShowMessageBoxAfterInput waits for them), and
// handles no event through wxSafeYield after the wait (its disabled windows drop
// them). A window meant to take no input while
// busy shows it instead: the busy box (BusyDialog) draws every other window
// disabled, under the busy cursor.
// Every wait panel of the program (this one and the busy box, BusyDialog) is a
// top-level window named kWaitPanelName, so that the one door of answer boxes
// (MessageDialogEx) hides them all before it shows and shows them again once the
// answer is given: no panel lies over an answer, and none is lost to it.
// GUI thread.

#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <vector>

class wxFrame;

// The window name every wait panel is created with.
inline constexpr const char kWaitPanelName[] = "waitpanel";

// Hides every shown wait panel of the program; returns those it hid.
std::vector<wxWeakRef<wxWindow>> HideWaitPanels();
// Shows again the panels HideWaitPanels hid that still live (a job that ended
// meanwhile has destroyed its panel). A plain panel (WaitPanel) is drawn on screen
// before this returns, as when it was made: its owner goes on blocking.
void ShowWaitPanels(const std::vector<wxWeakRef<wxWindow>>& panels);

class WaitPanel {
public:
    // Centred on owner's top-level window (the screen without one).
    WaitPanel(const wxString& message, wxWindow* owner = nullptr);
    ~WaitPanel();
    WaitPanel(const WaitPanel&) = delete;
    WaitPanel& operator=(const WaitPanel&) = delete;

private:
    wxFrame* m_frame;
};
