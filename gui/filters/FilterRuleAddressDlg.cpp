/*
 * Edits an address rule by way of m_form, which holds the type, both texts, the direction and the
 * "any address" choice. Menu, radio and type events write to the form at once, while the two texts
 * reach it through their validators on OK. The form is then checked, and the dialog closes only if
 * it passes. MakeRuleData reads the form and no control, so it belongs after an accepted OK.
 */
#include "gui/filters/FilterRuleAddressDlg.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "gui/contributes/custombtn.h"
#include "gui/contributes/regexvalidator.h"
#include "gui/kit/AnyLengthField.h"

namespace {

AddressRuleForm FormOf(const RuleDataAddress* rule) {
    return rule != nullptr ? AddressRuleForm(*rule) : AddressRuleForm();
}

}  // namespace

// The form is built from m_rule, so m_rule must stay declared before m_form in the class: members
// are initialised in that order.
FilterRuleAddressDlg::FilterRuleAddressDlg(wxWindow* parent, RuleData* rule)
    : FilterRuleDlg(parent, wxID_ANY, _("Address Rule")),
      m_rule(dynamic_cast<RuleDataAddress*>(rule)),
      m_form(FormOf(m_rule)) {
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* typeRow = new wxBoxSizer(wxHORIZONTAL);
    typeRow->Add(new wxStaticText(this, wxID_ANY, _("Address type") + ":"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_type = new wxChoice(this, ID_TYPE, wxDefaultPosition, wxDefaultSize);
    m_type->Append(_("Ethernet Address"));
    m_type->Append(_("IPv4 Address"));
    // Appended last, so Ethernet stays 0 and IPv4 stays 1 whether or not this entry, then 2, is
    // there.
    if (m_form.HasKeptEntry()) {
        m_type->Append(m_form.KeptEntryText());
    }
    m_type->SetSelection(m_form.typeIndex);
    m_type->SetMinSize(wxSize(std::max(150, m_type->GetBestSize().x), -1));
    typeRow->Add(m_type, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(typeRow, 0, wxALL, 5);

    auto* box1 = new wxStaticBoxSizer(wxVERTICAL, this, _("Address 1"));
    m_address1 = CreateAnyLengthField(box1->GetStaticBox(), wxID_ANY, m_form.address1);
    box1->Add(m_address1, 0, wxEXPAND | wxALL, 5);
    top->Add(box1, 0, wxEXPAND | wxALL, 5);

    m_direction = CreateDirectionButton(this, ID_DIRECTION);
    top->Add(m_direction, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);

    auto* box2 = new wxStaticBoxSizer(wxVERTICAL, this, _("Address 2"));
    auto* secondRow = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP starts a new group, and m_any, created next in the same box without that style,
    // joins it, so choosing one clears the other.
    m_second = new wxRadioButton(box2->GetStaticBox(), ID_SECOND, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxRB_GROUP);
    m_address2 = CreateAnyLengthField(box2->GetStaticBox(), ID_ADDRESS2, m_form.address2);
    secondRow->Add(m_second, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    secondRow->Add(m_address2, 1, wxALIGN_CENTER_VERTICAL);
    box2->Add(secondRow, 0, wxEXPAND | wxALL, 5);
    m_any = new wxRadioButton(box2->GetStaticBox(), ID_ANY, _("Any address"));
    box2->Add(m_any, 0, wxALL, 5);
    top->Add(box2, 0, wxEXPAND | wxALL, 5);

    top->AddStretchSpacer();
    top->Add(CreateRuleButtons("filter_rule_addr.html"), 0, wxEXPAND);
    SetSizer(top);

    (m_form.anyAddress ? m_any : m_second)->SetValue(true);
    ShowDirection(m_direction, m_form.direction, {_("Both Directions"), _("Address 1 to 2"), _("Address 2 to 1")});
    UpdateValidators();
    // Comes after the direction button has its label, as the fit measures the contents. The dialog
    // gets its best size and 60 pixels more in width.
    FitRuleDialog(wxSize(60, 0));

    Bind(wxEVT_CHOICE, &FilterRuleAddressDlg::OnAddressType, this, ID_TYPE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        PopupDirectionMenu(m_direction, ID_BOTH, {_("&Both Directions"), _("Address &1 to 2"), _("Address &2 to 1")});
    }, ID_DIRECTION);
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        // The menu numbers its entries on from ID_BOTH, so ID_2_TO_1 gives 6004 - 6002 = 2, the
        // third label.
        m_form.direction = event.GetId() - ID_BOTH;
        ShowDirection(m_direction, m_form.direction,
                      {_("Both Directions"), _("Address 1 to 2"), _("Address 2 to 1")});
    }, ID_BOTH, ID_2_TO_1);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& event) { m_form.anyAddress = event.GetId() == ID_ANY; },
         ID_SECOND, ID_ANY);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        // This handler alone enables address 2; UpdateValidators leaves it out.
        // ValidateAndTransfer runs it before validating, so a radio button chosen a moment ago
        // already counts.
        event.Enable(!m_form.anyAddress && !m_form.IsKept());
    }, ID_ADDRESS2);
    Bind(wxEVT_BUTTON, &FilterRuleAddressDlg::OnOK, this, wxID_OK);
}

void FilterRuleAddressDlg::UpdateValidators() {
    // The kept entry is shown read-only: its texts are not checked.
    const bool kept = m_form.IsKept();
    const wxString regex = kept ? wxString("^.*$") : m_form.AddressRegex();
    // The pattern depends on the address type, so both validators are replaced at each change of
    // type. SetValidator keeps a clone, so a temporary will do, and the transfer on OK writes into
    // the form's fields given here.
    m_address1->SetValidator(wxRegExValidator(regex, &m_form.address1, _("Address format invalid!")));
    m_address2->SetValidator(wxRegExValidator(regex, &m_form.address2, _("Address format invalid!")));
    m_address1->Enable(!kept);
    m_second->Enable(!kept);
    m_any->Enable(!kept);
}

void FilterRuleAddressDlg::OnAddressType(wxCommandEvent& event) {
    // The form changes first, since the fields, the radio buttons and the validators below are all
    // set from it.
    m_form.ChooseType(event.GetSelection());
    m_address1->ChangeValue(m_form.address1);
    m_address2->ChangeValue(m_form.address2);
    (m_form.anyAddress ? m_any : m_second)->SetValue(true);
    UpdateValidators();
}

void FilterRuleAddressDlg::OnOK(wxCommandEvent&) {
    // The order matters: Check sees the typed texts only after the transfer. ShowRefusal returns
    // true when it has shown a refusal, and it focuses address 1 for field 0 and address 2 for
    // field 1; the dialog then stays open.
    if (ValidateAndTransfer() && !ShowRefusal(m_form.Check(), {m_address1, m_address2})) {
        EndModal(wxID_OK);
    }
}

RuleData* FilterRuleAddressDlg::MakeRuleData() {
    // A rule handed in is changed in place and returned. Otherwise each call makes a new object,
    // which this dialog neither keeps nor deletes.
    RuleDataAddress* rule = m_rule != nullptr ? m_rule : new RuleDataAddress();
    m_form.Store(*rule);
    return rule;
}
