#pragma once

// The small panel that says "Please wait, ..." over a window while the GUI thread
// works without its event loop: shown and drawn when made, gone when destroyed.
// Every wait panel of the program (this one and the busy box, BusyDialog) is a
// top-level window named kWaitPanelName, so that the one door of answer boxes
// (MessageDialogEx) hides them all before it shows: no panel lies over an answer.
// GUI thread.

#include <wx/string.h>

class wxFrame;
class wxWindow;

// The window name every wait panel is created with.
inline constexpr const char kWaitPanelName[] = "waitpanel";

// Hides every shown wait panel of the program.
void HideWaitPanels();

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
