/*
 * Builds an options page for the colours of the matrix map and its two node choices, and writes
 * them back to the general configuration. kMapColourFields links a picker index to a MatrixConfig
 * member for building, applying and resetting alike. ShowChoices is the shared path for putting a
 * record's two choices on screen, used for both stored and default values. The controls hold the
 * edits until ApplyChanges merges them into a fresh copy of the stored record.
 */
#include "gui/options/OptMatrixMapPnl.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "gui/kit/ColourPicker.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/StoredColour.h"
#include "gui/options/OptionsCommandIds.h"

namespace {

// A label and the colour member it edits. Unlike the chart page's table, each entry has its own
// label, because the grid places one label beside one picker.
struct MapColourField {
    const char* label;
    uint32_t MatrixConfig::*field;
};

// In the page's order; picker i has the id ID_OPT_MATRIX_COLOUR_FIRST + i.
constexpr MapColourField kMapColourFields[OptMatrixMapPnl::kColourCount] = {
    {wxTRANSLATE("Ellipse Track"), &MatrixConfig::trackColor},
    {wxTRANSLATE("Background"), &MatrixConfig::backgroundColor},
    {wxTRANSLATE("Normal Line"), &MatrixConfig::normalLineColor},
    {wxTRANSLATE("Active Line"), &MatrixConfig::activeLineColor},
    {wxTRANSLATE("Moving Line"), &MatrixConfig::movingLineColor},
    {wxTRANSLATE("Docking Sign"), &MatrixConfig::dockingSignColor},
    {wxTRANSLATE("Host Node"), &MatrixConfig::hostNodeColor},
    {wxTRANSLATE("Host Name"), &MatrixConfig::hostNameColor},
};

// A row index of the ranking list: 1 is "Highest".
constexpr int kRankingDefault = 1;

}  // namespace

OptMatrixMapPnl::OptMatrixMapPnl(wxWindow* parent, const wxString& title) : OptBasePanel(parent, title) {
    MatrixConfig config;
    if (IGeneralConfig* general = GetGeneralConfig()) {
        config = general->GetMatrixConfig();
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* colourBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Colour Settings"));
    wxWindow* colourParent = colourBox->GetStaticBox();
    // Four columns hold two label and picker pairs, so indexes 0 and 1 share the first row and the
    // eight colours take four rows. Only the picker columns, 1 and 3, grow.
    auto* grid = new wxFlexGridSizer(4, 5, 10);
    grid->AddGrowableCol(1);
    grid->AddGrowableCol(3);
    for (int index = 0; index < kColourCount; ++index) {
        grid->Add(MakeLabel(colourParent, wxGetTranslation(kMapColourFields[index].label)), 0,
                  wxALIGN_CENTER_VERTICAL);
        // These colours are stored with blue in the high byte, the reverse of the chart colours:
        // 0x00FF0000 is blue here and red there. Reading and writing must both use the BGR
        // helpers, or red and blue change places.
        m_pickers[index] = new wxColourPicker(colourParent, ID_OPT_MATRIX_COLOUR_FIRST + index,
                                              ColourFromBGR(config.*kMapColourFields[index].field));
        grid->Add(m_pickers[index], 0, wxEXPAND);
    }
    colourBox->Add(grid, 0, wxEXPAND | wxALL, 5);
    top->Add(colourBox, 0, wxEXPAND | wxALL, 5);

    auto* otherBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Other Options"));
    wxWindow* otherParent = otherBox->GetStaticBox();
    auto* choices = new wxFlexGridSizer(2, 5, 10);
    m_ranking = new wxChoice(otherParent, ID_OPT_MATRIX_RANKING);
    // The row number is the stored value of nodeRanking, so reordering these rows would change the
    // meaning of stored settings.
    m_ranking->Append(_("Lowest"));
    m_ranking->Append(_("Highest"));
    m_statistic = new wxChoice(otherParent, ID_OPT_MATRIX_STATISTIC);
    // Listed in the order of MatrixShowCondition.
    m_statistic->Append(_("Total Packets"));
    m_statistic->Append(_("Total Bytes"));
    choices->Add(MakeLabel(otherParent, _("Node Ranking")), 0, wxALIGN_CENTER_VERTICAL);
    choices->Add(m_ranking);
    choices->Add(MakeLabel(otherParent, _("Node Statistic")), 0, wxALIGN_CENTER_VERTICAL);
    choices->Add(m_statistic);
    otherBox->Add(choices, 0, wxALL, 5);
    top->Add(otherBox, 0, wxEXPAND | wxALL, 5);
    // Must follow the Append calls, since a row can be selected only once it exists, and come
    // before the comparison below, which looks at what was really selected.
    ShowChoices(config);
    // A stored choice out of range shows the default and is stored back valid.
    if (m_ranking->GetSelection() != config.nodeRanking ||
        m_statistic->GetSelection() != config.showCondition) {
        // For example, a stored nodeRanking of 7 selects row 1; 1 differs from 7, so the page
        // counts as modified without any user input.
        MarkModified(RESTART_EITHER);
    }

    top->AddStretchSpacer();
    top->Add(new wxButton(this, wxID_DEFAULT, _("Reset to &Default")), 0, wxALL, 5);
    FinishPage(top);

    Bind(wxEVT_COLOR_PICKER_CHANGED, &OptMatrixMapPnl::OnColourChanged, this, ID_OPT_MATRIX_COLOUR_FIRST,
         ID_OPT_MATRIX_COLOUR_LAST);
    Bind(wxEVT_CHOICE, &OptMatrixMapPnl::OnValueChanged, this, ID_OPT_MATRIX_RANKING,
         ID_OPT_MATRIX_STATISTIC);
    Bind(wxEVT_BUTTON, &OptMatrixMapPnl::OnResetDefault, this, wxID_DEFAULT);
}

// Limits both values to the two rows of their lists, so the selections are valid indexes that
// ApplyChanges can store as they are.
void OptMatrixMapPnl::ShowChoices(const MatrixConfig& config) {
    m_ranking->SetSelection(ValidChoice(config.nodeRanking, 2, kRankingDefault));
    m_statistic->SetSelection(ValidChoice(config.showCondition, 2, MatrixShowPackets));
}

bool OptMatrixMapPnl::ApplyChanges(wxString& reason) {
    IGeneralConfig* general = GetGeneralConfig();
    if (general == nullptr) {
        reason = _("The configuration is not available.");
        return false;
    }
    // The fresh copy carries over the MatrixConfig members that have no control on this page.
    MatrixConfig config = general->GetMatrixConfig();
    for (int index = 0; index < kColourCount; ++index) {
        config.*kMapColourFields[index].field = BGRFromColour(m_pickers[index]->GetColour());
    }
    config.nodeRanking = m_ranking->GetSelection();
    config.showCondition = m_statistic->GetSelection();
    general->SetMatrixConfig(config);
    return true;
}

// Changes the controls only; the stored record stays as it is until ApplyChanges. Without a
// configuration there are no defaults to read, and the page is left untouched.
void OptMatrixMapPnl::OnResetDefault(wxCommandEvent&) {
    IGeneralConfig* general = GetGeneralConfig();
    if (general == nullptr) {
        return;
    }
    const MatrixConfig& defaults = general->GetDefaultMatrixConfig();
    for (int index = 0; index < kColourCount; ++index) {
        m_pickers[index]->SetColour(ColourFromBGR(defaults.*kMapColourFields[index].field));
    }
    // Selecting a wxChoice row from code sends no event, which is why the page is marked
    // explicitly afterwards.
    ShowChoices(defaults);
    MarkModified(RESTART_EITHER);
}
