/*
 * Builds an options page for chart colours and two legend switches, and writes the choices back to
 * the general configuration. kColourFields ties a picker index to a PlotConfig member, so
 * building, applying and resetting walk the same table and cannot disagree on the order. The
 * controls hold the edited state: the constructor fills them from the stored record, ApplyChanges
 * reads them into a fresh copy of it, and OnResetDefault only refills them. Nothing is stored
 * before ApplyChanges runs.
 */
#include "gui/options/OptGraphPnl.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "gui/base/DialogSeam.h"
#include "gui/kit/ColourPicker.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/StoredColour.h"
#include "gui/options/OptionsCommandIds.h"
#include "gui/options/OptionsDlg.h"

namespace {

// One picker of the page, bound to its colour through a pointer to member. The table length is
// fixed by kColourCount, so a new colour needs that constant, the id range and this table changed
// together.
struct ColourField {
    // Only marked for translation here; the lookup happens when the page is built, once a language
    // is in effect.
    const char* label;  // null: the second picker of the row above
    uint32_t PlotConfig::*field;
};

// In the page's order; picker i has the id ID_OPT_GRAPH_COLOUR_FIRST + i.
constexpr ColourField kColourFields[OptGraphPnl::kColourCount] = {
    {wxTRANSLATE("Title Colour"), &PlotConfig::titleColor},
    {wxTRANSLATE("Background Colour"), &PlotConfig::backgroundColor},
    {wxTRANSLATE("Border Colour"), &PlotConfig::borderColor},
    {wxTRANSLATE("Stripe Colour"), &PlotConfig::stripe1Color},
    {nullptr, &PlotConfig::stripe2Color},
    {wxTRANSLATE("Text Colour"), &PlotConfig::textColor},
};

}  // namespace

OptGraphPnl::OptGraphPnl(wxWindow* parent, const wxString& title) : OptBasePanel(parent, title) {
    PlotConfig config;
    // Without a configuration the page still opens, showing the values of a default-constructed
    // PlotConfig.
    if (IGeneralConfig* general = GetGeneralConfig()) {
        config = general->GetPlotConfig();
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* colourBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Colour Settings"));
    wxWindow* colourParent = colourBox->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, 5, 10);
    grid->AddGrowableCol(0, 2);
    grid->AddGrowableCol(1, 5);
    wxBoxSizer* pickerRow = nullptr;
    for (int index = 0; index < kColourCount; ++index) {
        m_pickers[index] = new wxColourPicker(colourParent, ID_OPT_GRAPH_COLOUR_FIRST + index,
                                              ColourFromRGB(config.*kColourFields[index].field));
        // A labelled entry starts a new grid row and a new pickerRow; an unlabelled one reuses the
        // pickerRow of the entry before. Index 3 opens the stripe row and index 4 joins it, so six
        // pickers fill five rows. The first entry must have a label, since pickerRow is still null
        // at that point.
        if (kColourFields[index].label != nullptr) {
            grid->Add(MakeLabel(colourParent, wxGetTranslation(kColourFields[index].label)), 0,
                      wxALIGN_CENTER_VERTICAL);
            pickerRow = new wxBoxSizer(wxHORIZONTAL);
            grid->Add(pickerRow, 0, wxEXPAND);
        }
        pickerRow->Add(m_pickers[index], 1, wxEXPAND | wxRIGHT, 5);
    }
    colourBox->Add(grid, 0, wxEXPAND | wxALL, 5);
    top->Add(colourBox, 0, wxEXPAND | wxALL, 5);

    auto* otherBox = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Other Options"));
    wxWindow* otherParent = otherBox->GetStaticBox();
    m_legend = new wxCheckBox(otherParent, ID_OPT_GRAPH_LEGEND, _("Show Legend"));
    m_legend->SetValue(config.showLegend);
    m_fullName = new wxCheckBox(otherParent, ID_OPT_GRAPH_FULL_NAME, _("Display Full Name"));
    m_fullName->SetValue(config.showFullName);
    otherBox->Add(m_legend, 0, wxALL, 5);
    otherBox->Add(m_fullName, 0, wxALL, 5);
    top->Add(otherBox, 0, wxEXPAND | wxALL, 5);

    auto* manager = new wxBoxSizer(wxHORIZONTAL);
    manager->Add(new wxButton(this, ID_OPT_GRAPH_MANAGER, _("&Click Here")), 0, wxALIGN_CENTER_VERTICAL);
    manager->Add(new wxStaticText(this, wxID_ANY, _("to go to graph manager window.")), 0,
                 wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    top->Add(manager, 0, wxALL, 5);
    top->AddStretchSpacer();
    top->Add(new wxButton(this, wxID_DEFAULT, _("Reset to &Default")), 0, wxALL, 5);
    FinishPage(top);

    Bind(wxEVT_COLOR_PICKER_CHANGED, &OptGraphPnl::OnColourChanged, this, ID_OPT_GRAPH_COLOUR_FIRST,
         ID_OPT_GRAPH_COLOUR_LAST);
    // The two ids are the ends of a range, so ID_OPT_GRAPH_FULL_NAME must not be greater than
    // ID_OPT_GRAPH_LEGEND.
    Bind(wxEVT_CHECKBOX, &OptGraphPnl::OnValueChanged, this, ID_OPT_GRAPH_FULL_NAME, ID_OPT_GRAPH_LEGEND);
    Bind(wxEVT_UPDATE_UI, &OptGraphPnl::OnUpdateFullName, this, ID_OPT_GRAPH_FULL_NAME);
    Bind(wxEVT_BUTTON, &OptGraphPnl::OnGraphManager, this, ID_OPT_GRAPH_MANAGER);
    Bind(wxEVT_BUTTON, &OptGraphPnl::OnResetDefault, this, wxID_DEFAULT);
}

bool OptGraphPnl::ApplyChanges(wxString& reason) {
    IGeneralConfig* general = GetGeneralConfig();
    if (general == nullptr) {
        reason = _("The configuration is not available.");
        return false;
    }
    // Starts from the stored record rather than an empty one, so members of PlotConfig without a
    // control here keep their values.
    PlotConfig config = general->GetPlotConfig();
    for (int index = 0; index < kColourCount; ++index) {
        config.*kColourFields[index].field = RGBFromColour(m_pickers[index]->GetColour());
    }
    config.showLegend = m_legend->GetValue();
    config.showFullName = m_fullName->GetValue();
    general->SetPlotConfig(config);
    return true;
}

void OptGraphPnl::OnResetDefault(wxCommandEvent&) {
    IGeneralConfig* general = GetGeneralConfig();
    if (general == nullptr) {
        return;
    }
    const PlotConfig& defaults = general->GetDefaultPlotConfig();
    for (int index = 0; index < kColourCount; ++index) {
        m_pickers[index]->SetColour(ColourFromRGB(defaults.*kColourFields[index].field));
    }
    m_legend->SetValue(defaults.showLegend);
    m_fullName->SetValue(defaults.showFullName);
    // Setting a wxCheckBox from code sends no event, so the page is marked as modified by hand.
    MarkModified(RESTART_EITHER);
}

void OptGraphPnl::OnGraphManager(wxCommandEvent&) {
    DialogSeam::ShowGraphManager(this);
}

// Full names depend on the legend, so their box is greyed while the legend is off. Its tick is
// kept, and ApplyChanges stores it even when the box is disabled.
void OptGraphPnl::OnUpdateFullName(wxUpdateUIEvent& event) {
    event.Enable(m_legend->GetValue());
}
