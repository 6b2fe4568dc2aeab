/*
 * Fills a form from one packet event and turns the form back into a record. The constructor sets
 * each control from the given event or the default one. On OK the toolkit runs Validate and then
 * the validators' transfer, which is when a typed name reaches m_name. GetPacketEvent belongs
 * after that step, because it takes the name from m_name and the other values straight from the
 * controls. The rule editor is reached only through the window, tool bar and functions held in
 * m_rules.
 */
#include "gui/events/PktEventDlg.h"

#include <wx/aui/auibar.h>
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "basekit/VaeUtil.h"
#include "gui/base/ActionPickerCtrl.h"
#include "gui/base/BitmapCache.h"
#include "gui/base/EditorHelpers.h"
#include "gui/base/NameValidator.h"
#include "gui/events/EventListModel.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/MessageDialogEx.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/PacketEvent.h"
#include "probecore/include/RuleData.h"

const PacketEvent& PktEventDlg::DefaultEvent() {
    static const PacketEvent kDefault;
    return kDefault;
}

PktEventDlg::PktEventDlg(wxWindow* parent, const wxString& title, const PacketEvent* event)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    // Set before any control is made, so that the children start with the parent's font and the
    // final fit measures the text in it.
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }
    const PacketEvent& source = event != nullptr ? *event : DefaultEvent();
    m_name = source.name;

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* general = new wxStaticBoxSizer(wxVERTICAL, this, _("General"));
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);

    grid->Add(new wxStaticText(this, wxID_ANY, _("Name") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    m_nameText = new wxTextCtrl(this, wxID_ANY);
    m_nameText->SetValidator(NameValidator(
        kMaxName, &m_name, wxString::Format(_("The length of event name should be 1 - %d."), kMaxName)));
    grid->Add(m_nameText, 1, wxEXPAND);

    grid->Add(new wxStaticText(this, wxID_ANY, _("Severity") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    auto* severityRow = new wxBoxSizer(wxHORIZONTAL);
    m_severity = CreateSeverityCombo(this, source.severity);
    severityRow->Add(m_severity, 0, wxALIGN_CENTER_VERTICAL);
    severityRow->AddStretchSpacer();
    severityRow->Add(new wxStaticText(this, wxID_ANY, _("Belongs to") + ":"), 0,
                     wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    const wxString kLayers[] = {_("Application Layer"), _("Net/Transport Layer"), _("Physical Layer")};
    m_layer = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, kLayers);
    // The stored layer is used as a position in kLayers, so a value outside 0 to 2 must not reach
    // the control: 1 selects the net/transport layer, while 3 or -1 falls back to the application
    // layer.
    m_layer->SetSelection(source.belongsTo >= 0 && source.belongsTo < 3 ? source.belongsTo : 0);
    severityRow->Add(m_layer, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(severityRow, 1, wxEXPAND);

    grid->Add(new wxStaticText(this, wxID_ANY, _("Action") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    m_picker = new ActionPickerCtrl(this, wxID_ANY, ACTION_KIND_GLOBAL, nullptr);
    m_picker->SetAction(source.actionKind, source.action);
    grid->Add(m_picker, 1, wxEXPAND);
    general->Add(grid, 0, wxEXPAND | wxALL, 5);
    top->Add(general, 0, wxEXPAND | wxALL, 5);

    auto* condition = new wxStaticBoxSizer(wxVERTICAL, this, _("Condition"));
    m_rules = DialogSeam::CreateRuleEditor(this, source.rules);
    condition->Add(m_rules.window, 1, wxEXPAND | wxALL, 2);
    top->Add(condition, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    // The tool bar is optional: an editor that supplies none still works, but then has no button
    // for copying from a filter.
    if (wxAuiToolBar* tools = m_rules.toolBar) {
        tools->AddSeparator();
        tools->AddTool(ID_COPY_FROM_FILTER, wxString(), *BitmapCache::Instance()->GetBitmap("filter_picker.png"),
                       _("Copy from filter manager"));
        // A wxAuiToolBar lays out added tools only when it is realized, so this has to follow the
        // last AddTool.
        tools->Realize();
    }

    top->Add(CreateButtonRow(this, DIALOG_OK | DIALOG_CANCEL | DIALOG_HELP, "event_pkt.html"), 0, wxEXPAND);
    SetSizer(top);

    // Tool events are command events and travel up from the tool bar to the dialog, so the handler
    // can sit here without touching the rule editor.
    Bind(wxEVT_TOOL, [this](wxCommandEvent&) { CopyFromFilter(); }, ID_COPY_FROM_FILTER);

    // Tall enough for a few rules in the condition's tree.
    FitDialogToContents(this, wxSize(0, 450), 60);
}

bool PktEventDlg::Validate() {
    // Checked one by one: the toolkit's check of all children would also run the
    // rule editor's and the picker's checks in an order of its own.
    wxValidator* name = m_nameText->GetValidator();
    if ((name != nullptr && !name->Validate(this)) || !m_picker->Validate()) {
        return false;
    }
    // An editor without a count function is treated like an empty one, and OK is refused.
    if (!m_rules.ruleCount || m_rules.ruleCount() == 0) {
        ShowMessageBox(this, _("Please add rule!"), "Tarvine", wxOK | wxICON_WARNING);
        m_rules.window->SetFocus();
        return false;
    }
    return true;
}

void PktEventDlg::CopyFromFilter() {
    FilterData* filter = DialogSeam::PickFilter(this);
    // Without a chosen filter the present rules stay as they are; otherwise they are replaced, not
    // added to.
    if (filter != nullptr && m_rules.setRules) {
        m_rules.setRules(filter->GetRuleDatas());
    }
}

void PktEventDlg::GetPacketEvent(PacketEvent& out) const {
    out.name = m_name.ToStdWstring();
    out.severity = SelectedSeverity(m_severity);
    const int layer = m_layer->GetSelection();
    // With nothing selected the control reports -1, which is stored as layer 0, the same fallback
    // as in the constructor.
    out.belongsTo = layer >= 0 && layer < 3 ? layer : 0;
    out.actionKind = static_cast<ActionKind>(m_picker->GetActionKind());
    out.SetAction(m_picker->GetAction());
    // The old rules go first, so out ends up with no rules at all if the editor has no getRules.
    out.DeleteRules();
    if (m_rules.getRules) {
        m_rules.getRules(out.rules);
    }
}
