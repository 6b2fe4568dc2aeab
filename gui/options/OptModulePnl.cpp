/*
 * Edits the switches and table sizes of the analysis modules on a private copy of the stored
 * record. The check boxes write straight into m_copy through validators, while the sizes go
 * through m_counts, because the spin controls edit int and the record holds uint32_t. Loading
 * therefore runs from the record to ReadCounts to TransferDataToWindow, and saving runs the other
 * way: TransferDataFromWindow, WriteCounts, then SetModuleConfig. kCountRows gives the shared row
 * order of the sizes, their gates and their control ids.
 */
#include "gui/options/OptModulePnl.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include "gui/base/DialogSeam.h"
#include "gui/kit/GuiConfig.h"
#include "gui/options/OptionsCommandIds.h"
#include "gui/options/OptionsDlg.h"

namespace {

// A count field and the check box that gates it, in id order.
struct CountRow {
    // Marked for translation here and translated by the check helper in the constructor.
    const char* gateLabel;
    bool ModuleConfig::*gate;
    uint32_t ModuleConfig::*count;
    // Must run without gaps in table order, because OnUpdateCountCtrl computes the row from the
    // id.
    int id;
    int max;
};

// Row n describes m_counts[n] and m_gates[n], so the number of entries must match the size of
// those arrays. The constructor also picks rows by number: 0 and 1 for the network layer, 2 to 4
// for the physical one.
const CountRow kCountRows[] = {
    {wxTRANSLATE("IP Hosts"), &ModuleConfig::ipHost, &ModuleConfig::ipHostCount, ID_OPT_MODULE_IP_HOST_COUNT,
     OptionLimits::kTableMax},
    {wxTRANSLATE("IP Matrix"), &ModuleConfig::ipMatrix, &ModuleConfig::ipMatrixCount,
     ID_OPT_MODULE_IP_MATRIX_COUNT, OptionLimits::kTableMax},
    {wxTRANSLATE("MAC Hosts"), &ModuleConfig::macHost, &ModuleConfig::macHostCount,
     ID_OPT_MODULE_MAC_HOST_COUNT, OptionLimits::kTableMax},
    {wxTRANSLATE("MAC Matrix"), &ModuleConfig::macMatrix, &ModuleConfig::macMatrixCount,
     ID_OPT_MODULE_MAC_MATRIX_COUNT, OptionLimits::kTableMax},
    {wxTRANSLATE("VLAN"), &ModuleConfig::phyVlan, &ModuleConfig::phyVlanCount, ID_OPT_MODULE_VLAN_COUNT,
     OptionLimits::kVlanMax},
};

}  // namespace

OptModulePnl::OptModulePnl(wxWindow* parent, const wxString& title) : OptBasePanel(parent, title) {
    if (IGeneralConfig* general = GetGeneralConfig()) {
        m_copy = general->GetModuleConfig();
    }
    // Fills m_counts with values inside the limits before the spin controls are attached to them.
    ReadCounts();

    auto* top = new wxBoxSizer(wxVERTICAL);
    const auto check = [this](bool ModuleConfig::*field, const char* label) {
        auto* box = new wxCheckBox(this, wxID_ANY, wxGetTranslation(label));
        // The validator keeps a pointer into m_copy, so the record may be assigned to but must
        // stay at the same address while the controls exist.
        box->SetValidator(wxGenericValidator(&(m_copy.*field)));
        return box;
    };
    // Adds one grid row: the gate in the left column, its labelled count field in the right. It
    // stores the gate in m_gates, where the update handler finds it.
    const auto countRow = [this, &check](wxFlexGridSizer* grid, int row) {
        const CountRow& count = kCountRows[row];
        m_gates[row] = check(count.gate, count.gateLabel);
        grid->Add(m_gates[row], 0, wxALIGN_CENTER_VERTICAL);
        auto* field = new wxBoxSizer(wxHORIZONTAL);
        field->Add(MakeLabel(this, _("Max Count")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
        field->Add(MakeSpin(this, count.id, OptionLimits::kTableMin, count.max, &m_counts[row]), 0,
                   wxALIGN_CENTER_VERTICAL);
        grid->Add(field, 0, wxALIGN_CENTER_VERTICAL);
    };
    const auto newGrid = [] {
        auto* grid = new wxFlexGridSizer(2, 5, 20);
        grid->AddGrowableCol(0);
        grid->AddGrowableCol(1);
        return grid;
    };

    top->Add(MakeHeading(this, _("Application Layer")), 0, wxEXPAND | wxALL, 5);
    auto* application = new wxBoxSizer(wxHORIZONTAL);
    application->Add(new wxButton(this, ID_OPT_MODULE_PROTOCOLS, _("&Click Here")), 0,
                     wxALIGN_CENTER_VERTICAL);
    application->Add(
        new wxStaticText(this, wxID_ANY, _("to go to application layer protocol manager window.")), 0,
        wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    top->Add(application, 0, wxLEFT | wxRIGHT, 20);

    top->Add(MakeHeading(this, _("Network Layer")), 0, wxEXPAND | wxALL, 5);
    auto* network = newGrid();
    // The four plain boxes fill two complete rows of the two-column grid. An odd number would push
    // the gates below into the right column.
    network->Add(check(&ModuleConfig::netOverview, wxTRANSLATE("Overview")));
    network->Add(check(&ModuleConfig::icmpAnalysis, wxTRANSLATE("ICMP Analysis")));
    network->Add(check(&ModuleConfig::ipChecksum, wxTRANSLATE("IP Checksum")));
    network->Add(check(&ModuleConfig::transChecksum, wxTRANSLATE("UDP/TCP Checksum")));
    countRow(network, 0);
    countRow(network, 1);
    top->Add(network, 0, wxEXPAND | wxLEFT | wxRIGHT, 20);

    top->Add(MakeHeading(this, _("Pysical Layer")), 0, wxEXPAND | wxALL, 5);
    auto* physical = newGrid();
    physical->Add(check(&ModuleConfig::phyOverview, wxTRANSLATE("Overview")));
    physical->Add(check(&ModuleConfig::arpAnalysis, wxTRANSLATE("ARP Analysis")));
    countRow(physical, 2);
    countRow(physical, 3);
    countRow(physical, 4);
    top->Add(physical, 0, wxEXPAND | wxLEFT | wxRIGHT, 20);

    top->AddStretchSpacer();
    top->Add(new wxButton(this, wxID_DEFAULT, _("Reset to &Default")), 0, wxALL, 5);
    // Shows the loaded values; it has to come after the controls and their validators have been
    // created.
    TransferDataToWindow();
    FinishPage(top);
    // Always applied: the comparison of the stored record decides the notice.
    MarkModified(0);

    Bind(wxEVT_BUTTON, &OptModulePnl::OnResetDefault, this, wxID_DEFAULT);
    Bind(wxEVT_BUTTON, &OptModulePnl::OnOpenProtocolManager, this, ID_OPT_MODULE_PROTOCOLS);
    // One handler covers the five count fields; the range runs from the first to the last id of
    // kCountRows.
    Bind(wxEVT_UPDATE_UI, &OptModulePnl::OnUpdateCountCtrl, this, ID_OPT_MODULE_IP_HOST_COUNT,
         ID_OPT_MODULE_VLAN_COUNT);
}

// Derives the spin values from m_copy and leaves the record itself alone. A stored count beyond
// its limit is shown within it, and reaches the record only through WriteCounts.
void OptModulePnl::ReadCounts() {
    for (size_t row = 0; row < m_counts.size(); ++row) {
        const CountRow& count = kCountRows[row];
        m_counts[row] = ClampToRange(m_copy.*count.count, OptionLimits::kTableMin, count.max);
    }
}

// Copies back all five counts, including those whose gate is off, so a size survives while its
// module is disabled.
void OptModulePnl::WriteCounts() {
    for (size_t row = 0; row < m_counts.size(); ++row) {
        m_copy.*kCountRows[row].count = static_cast<uint32_t>(m_counts[row]);
    }
}

bool OptModulePnl::ApplyChanges(wxString& reason) {
    // This must come first: until the transfer, m_copy and m_counts still hold the values from the
    // last load, not what the user typed.
    if (!TransferDataFromWindow()) {
        reason = _("A value is out of its range.");
        return false;
    }
    WriteCounts();
    IGeneralConfig* general = GetGeneralConfig();
    if (general == nullptr) {
        reason = _("The configuration is not available.");
        return false;
    }
    // The result tells whether the record really changed. The page is applied on every OK, so an
    // unconditional flag would ask for a restart each time.
    if (general->SetModuleConfig(m_copy)) {
        AddRestartFlags(RESTART_PROGRAM);
    }
    return true;
}

void OptModulePnl::OnResetDefault(wxCommandEvent&) {
    if (IGeneralConfig* general = GetGeneralConfig()) {
        // Assigns in place, which keeps the validators' pointers valid. The counts must be derived
        // again before the transfer, or the spin controls would show the old sizes. No mark is
        // needed here, as the constructor has already set one.
        m_copy = general->GetDefaultModuleConfig();
        ReadCounts();
        TransferDataToWindow();
    }
}

void OptModulePnl::OnOpenProtocolManager(wxCommandEvent&) {
    DialogSeam::ShowProtocolManager(this);
}

void OptModulePnl::OnUpdateCountCtrl(wxUpdateUIEvent& event) {
    const int row = event.GetId() - ID_OPT_MODULE_IP_HOST_COUNT;
    // The id offset gives the row: the MAC host count is two ids after the first, so it follows
    // gate 2. The checks keep an unexpected id or a gate not yet created from being used.
    if (row >= 0 && row < static_cast<int>(m_gates.size()) && m_gates[row] != nullptr) {
        event.Enable(m_gates[row]->GetValue());
    }
}
