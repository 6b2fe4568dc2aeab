/*
 * Edits a protocol type and its value, and shows the matching protocol name. The type goes into
 * m_form as soon as it changes, while the value text stays in its field until the validator copies
 * it at OK. Typing, changing the type and picking from the reference dialog all end in
 * UpdateProtocolName, which reads the controls and not the form. OnOK checks the form and
 * MakeRuleData stores it.
 */
#include "gui/filters/FilterRuleProtoDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "gui/contributes/regexvalidator.h"
#include "gui/filters/ProtoReferenceDlg.h"

FilterRuleProtoDlg::FilterRuleProtoDlg(wxWindow* parent, RuleData* rule)
    : FilterRuleDlg(parent, wxID_ANY, _("Protocol Rule")), m_rule(dynamic_cast<RuleDataProto*>(rule)) {
    if (m_rule != nullptr) {
        m_form = ProtoRuleForm(*m_rule);
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Type-Value"));
    wxWindow* inBox = box->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);

    grid->Add(new wxStaticText(inBox, wxID_ANY, _("Protocol Type") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    m_type = new wxChoice(inBox, ID_TYPE, wxDefaultPosition, wxDefaultSize);
    // The position is the protoType: 0 for Ethernet II, 1 for IPv4. Append in this order.
    m_type->Append("Ethernet II");
    m_type->Append("IPv4");
    m_type->SetSelection(m_form.protoType);
    // At least 150 pixels, more if the entries need it: a best width of 120 gives 150, one of 180
    // stays 180. The -1 leaves the height to the control.
    m_type->SetMinSize(wxSize(std::max(150, m_type->GetBestSize().x), -1));
    grid->Add(m_type, 0, wxALIGN_CENTER_VERTICAL);

    grid->Add(new wxStaticText(inBox, wxID_ANY, _("Value") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    auto* valueRow = new wxBoxSizer(wxHORIZONTAL);
    // The text is passed in directly because no transfer fills the field when the dialog opens;
    // the validator serves for checking and for the way back into the form.
    m_value = new wxTextCtrl(inBox, ID_VALUE, m_form.valueText, wxDefaultPosition, wxSize(110, -1), 0,
                             wxRegExValidator(ProtoRuleForm::ValueRegex(), &m_form.valueText, "Value format invalid!"));
    valueRow->Add(m_value, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
    // As narrow as its label, as tall as the field beside it.
    valueRow->Add(new wxButton(inBox, ID_REFERENCE, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
                  wxEXPAND);
    grid->Add(valueRow, 0, wxALIGN_CENTER_VERTICAL);

    grid->Add(new wxStaticText(inBox, wxID_ANY, _("Protocol Name") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    m_name = new wxTextCtrl(inBox, wxID_ANY, "Unknown", wxDefaultPosition, wxSize(160, -1));
    // The name is derived from the two inputs and is shown for information, never read back.
    m_name->Disable();
    grid->Add(m_name, 0, wxALIGN_CENTER_VERTICAL);
    box->Add(grid, 0, wxEXPAND | wxALL, 5);
    top->Add(box, 0, wxEXPAND | wxALL, 5);

    top->AddStretchSpacer();
    top->Add(CreateRuleButtons("filter_rule_proto.html"), 0, wxEXPAND);
    SetSizer(top);
    UpdateProtocolName();
    FitRuleDialog(wxSize(20, 20));

    // The controls were made with their contents: no transfer at the start.
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { UpdateProtocolName(); });
    // Every edit of the value looks the name up again, including half-typed text.
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateProtocolName(); }, ID_VALUE);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        // This class has no transfer override that reads the choice, so without this line OK would
        // store the old type and the reference dialog would open on it.
        m_form.protoType = event.GetSelection();
        UpdateProtocolName();
    }, ID_TYPE);
    Bind(wxEVT_BUTTON, &FilterRuleProtoDlg::OnReference, this, ID_REFERENCE);
    Bind(wxEVT_BUTTON, &FilterRuleProtoDlg::OnOK, this, wxID_OK);
}

void FilterRuleProtoDlg::UpdateProtocolName() {
    // Makes the call harmless before the fields exist. m_type is created ahead of both, so it
    // needs no test of its own.
    if (m_value == nullptr || m_name == nullptr) {
        return;
    }
    m_name->ChangeValue(ProtoRuleForm::NameOf(m_type->GetSelection(), m_value->GetValue()));
}

void FilterRuleProtoDlg::OnReference(wxCommandEvent&) {
    // Opens on the type chosen now. The dialog lives on the stack, so its results must be read
    // before this method returns.
    ProtoReferenceDlg reference(this, _("Protocol Reference"), m_form.protoType);
    if (reference.ShowModal() != wxID_OK) {
        return;
    }
    // The type is taken over on OK even when no row was chosen. The form and the choice are both
    // set, because SetSelection sends no event that would update the form.
    m_form.protoType = reference.GetProtocolType();
    m_type->SetSelection(m_form.protoType);
    m_type->SetMinSize(wxSize(std::max(150, m_type->GetBestSize().x), -1));
    // No row chosen: the typed value stays.
    if (reference.HasSelectedValue()) {
        // ChangeValue sends no text event, so the name is not looked up here but once below, after
        // type and value are both in place. The form's own text follows at OK.
        m_value->ChangeValue(ProtoRuleForm::FormatValue(reference.GetSelectedValue()));
    }
    UpdateProtocolName();
}

void FilterRuleProtoDlg::OnOK(wxCommandEvent&) {
    // The value is the one field that can be refused here, so it is the sole entry in the list.
    if (ValidateAndTransfer() && !ShowRefusal(m_form.Check(), {m_value})) {
        EndModal(wxID_OK);
    }
}

RuleData* FilterRuleProtoDlg::MakeRuleData() {
    RuleDataProto* rule = m_rule != nullptr ? m_rule : new RuleDataProto();
    m_form.Store(*rule);
    return rule;
}
