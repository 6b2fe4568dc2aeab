#pragma once

// The small borderless box with a throbber and a message shown while a job runs
// without progress (RunWithBusyDialog), centred on the screen: it has no owner, as
// it stands for the whole program. It is created shown and, until it is
// hidden or destroyed, every other top-level window of the program takes no input
// and shows it: each is disabled (drawn so; a click or key given to it is not
// taken) and the pointer is the busy cursor over every window. Unlike a wait
// panel (WaitPanel), which holds input for after the wait, nothing given meanwhile
// is kept. No buttons; it cannot be cancelled. GUI thread.

#include <wx/dialog.h>
#include <wx/utils.h>

#include <memory>

class BusyDialog : public wxDialog {
public:
    explicit BusyDialog(const wxString& message);
    ~BusyDialog() override;

    // Hiding gives the other windows back before the dialog goes; showing it again
    // takes them again.
    bool Show(bool show = true) override;

private:
    // Held while shown.
    std::unique_ptr<wxWindowDisabler> m_disabler;
    std::unique_ptr<wxBusyCursor> m_busyCursor;
};
