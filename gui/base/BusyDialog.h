#pragma once

// The small borderless box with a throbber and a message shown while a job runs
// without progress (RunWithBusyDialog). It is created shown and disables every
// other top-level window of the program until it is hidden or destroyed. No
// buttons; it cannot be cancelled. GUI thread.

#include <wx/dialog.h>
#include <wx/utils.h>

#include <memory>

class BusyDialog : public wxDialog {
public:
    // parent may be null.
    BusyDialog(wxWindow* parent, const wxString& message);
    ~BusyDialog() override;

    // Hiding gives the other windows back before the dialog goes; showing it again
    // takes them again.
    bool Show(bool show = true) override;

private:
    std::unique_ptr<wxWindowDisabler> m_disabler;  // held while shown
};
