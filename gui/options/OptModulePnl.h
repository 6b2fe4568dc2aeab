#pragma once

// "Analysis Modules": the network and physical layer modules and the sizes of
// their tables, edited on a copy of the stored ModuleConfig. Always applied on
// OK; only a real change of the record asks for a restart.

#include <array>

#include "gui/options/OptBasePanel.h"
#include "probecore/include/IGeneralConfig.h"

class wxCheckBox;

class OptModulePnl : public OptBasePanel {
public:
    OptModulePnl(wxWindow* parent, const wxString& title);

    bool ApplyChanges(wxString& reason) override;
    wxString GetHelpPage() const override { return "option_module.html"; }
    // The copy as the controls last wrote it.
    const ModuleConfig& GetCopy() const { return m_copy; }

private:
    void ReadCounts();
    void WriteCounts();
    void OnResetDefault(wxCommandEvent& event);
    void OnOpenProtocolManager(wxCommandEvent& event);
    void OnUpdateCountCtrl(wxUpdateUIEvent& event);

    ModuleConfig m_copy;
    // The five table sizes as the spin controls edit them, in id order.
    std::array<int, 5> m_counts{};
    // The check boxes that gate the count fields, in id order.
    std::array<wxCheckBox*, 5> m_gates{};
};
