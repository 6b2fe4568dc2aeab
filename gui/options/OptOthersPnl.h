#pragma once

// "Others": trace files open at once, the interface font, name resolution (in
// effect at once), maximised windows, and the view refresh interval (reset only).

#include "gui/options/OptBasePanel.h"

class wxFontPickerCtrl;

class OptOthersPnl : public OptBasePanel {
public:
    OptOthersPnl(wxWindow* parent, const wxString& title);

    bool ApplyChanges(wxString& reason) override;
    wxString GetHelpPage() const override { return "option_others.html"; }

    wxFontPickerCtrl* GetFontPicker() const { return m_font; }

private:
    void OnResetDefault(wxCommandEvent& event);

    int m_files = OptionLimits::kFilesDefault;
    int m_interval = OptionLimits::kIntervalDefault;
    bool m_maximize = false;
    bool m_resolve = true;
    wxFontPickerCtrl* m_font = nullptr;
};
