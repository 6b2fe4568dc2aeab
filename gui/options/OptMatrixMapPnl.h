#pragma once

// "Matrix Map": the eight colours of the matrix-map drawing (stored 0x00BBGGRR)
// and its node ranking and node statistic. The other fields of MatrixConfig keep
// their stored values.

#include <array>

#include "gui/options/OptBasePanel.h"
#include "probecore/include/IGeneralConfig.h"

class wxChoice;
class wxColourPicker;

class OptMatrixMapPnl : public OptBasePanel {
public:
    static constexpr int kColourCount = 8;

    OptMatrixMapPnl(wxWindow* parent, const wxString& title);

    bool ApplyChanges(wxString& reason) override;
    wxString GetHelpPage() const override { return "option_matrix.html"; }

    // The picker of colour field index (the page's order, from "Ellipse Track").
    wxColourPicker* GetPicker(int index) const { return m_pickers[index]; }
    wxChoice* GetRanking() const { return m_ranking; }
    wxChoice* GetStatistic() const { return m_statistic; }

private:
    void ShowChoices(const MatrixConfig& config);
    void OnResetDefault(wxCommandEvent& event);

    std::array<wxColourPicker*, kColourCount> m_pickers{};
    wxChoice* m_ranking = nullptr;
    wxChoice* m_statistic = nullptr;
};
