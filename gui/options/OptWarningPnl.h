#pragma once

// "Warnings": the 21 warning switches as a check list (item i is warning i).
// Applying writes back only the switches the user toggled, so a switch turned
// off elsewhere while the dialog was open keeps its new state.

#include <vector>

#include "gui/options/OptBasePanel.h"

class wxCheckListBox;

class OptWarningPnl : public OptBasePanel {
public:
    OptWarningPnl(wxWindow* parent, const wxString& title);

    bool ApplyChanges(wxString& reason) override;
    wxString GetHelpPage() const override { return "option_warning.html"; }

    wxCheckListBox* GetList() const { return m_warningList; }

private:
    void FillWarnings();
    void OnToggled(wxCommandEvent& event);
    void OnSetAll(wxCommandEvent& event);

    wxCheckListBox* m_warningList = nullptr;
    // The state each item showed when the page was built.
    std::vector<bool> m_shown;
};
