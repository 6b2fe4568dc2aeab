#pragma once

// "Graphs": the six chart colours (stored 0x00RRGGBB), the legend and full names
// of the charts, and the way to the graph manager.

#include <array>

#include "gui/options/OptBasePanel.h"
#include "probecore/include/IGeneralConfig.h"

class wxCheckBox;
class wxColourPicker;

class OptGraphPnl : public OptBasePanel {
public:
    static constexpr int kColourCount = 6;

    OptGraphPnl(wxWindow* parent, const wxString& title);

    bool ApplyChanges(wxString& reason) override;
    wxString GetHelpPage() const override { return "option_graph.html"; }

    // The picker of colour field index (the page's order, from "Title Colour").
    wxColourPicker* GetPicker(int index) const { return m_pickers[index]; }
    wxCheckBox* GetLegend() const { return m_legend; }
    wxCheckBox* GetFullName() const { return m_fullName; }

private:
    void OnResetDefault(wxCommandEvent& event);
    void OnGraphManager(wxCommandEvent& event);
    void OnUpdateFullName(wxUpdateUIEvent& event);

    std::array<wxColourPicker*, kColourCount> m_pickers{};
    wxCheckBox* m_legend = nullptr;
    wxCheckBox* m_fullName = nullptr;
};
