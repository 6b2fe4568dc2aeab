/*
 * Edits two port lists and the direction between them. The lists are copied to and from m_form by
 * their validators, while direction and the "any port" choice are written to the form by event
 * handlers as soon as the user changes them. OnOK therefore has just the texts to transfer before
 * the form is checked, and MakeRuleData stores the result.
 */
#include "gui/filters/FilterRulePortDlg.h"

#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "gui/base/SharedHelpers.h"
#include "gui/contributes/custombtn.h"
#include "gui/contributes/regexvalidator.h"
#include "gui/contributes/tooltips.h"
#include "gui/kit/AnyLengthField.h"

FilterRulePortDlg::FilterRulePortDlg(wxWindow* parent, RuleData* rule)
    : FilterRuleDlg(parent, wxID_ANY, _("Port Rule")), m_rule(dynamic_cast<RuleDataPort*>(rule)) {
    if (m_rule != nullptr) {
        m_form = PortRuleForm(*m_rule);
    }
    const wxString help = PortFormatHelpText();
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* box1 = new wxStaticBoxSizer(wxVERTICAL, this, _("Port 1"));
    // The validator writes into m_form.ports1, so the form must outlive the field; as a member of
    // the dialog it does.
    m_ports1 = CreateAnyLengthField(box1->GetStaticBox(), wxID_ANY, m_form.ports1,
                                    wxRegExValidator(MakePortListRegex(), &m_form.ports1, _("Port format invalid!")));
    SetTooltip(m_ports1, help);
    box1->Add(m_ports1, 0, wxEXPAND | wxALL, 5);
    top->Add(box1, 0, wxEXPAND | wxALL, 5);

    m_direction = CreateDirectionButton(this, ID_DIRECTION);
    top->Add(m_direction, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);

    auto* box2 = new wxStaticBoxSizer(wxVERTICAL, this, _("Port 2"));
    auto* secondRow = new wxBoxSizer(wxHORIZONTAL);
    // The button has no label because the port field beside it serves as one. It opens a radio
    // group that "Any port" joins further down, so both must keep the same parent.
    auto* second = new wxRadioButton(box2->GetStaticBox(), ID_SECOND, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxRB_GROUP);
    m_ports2 = CreateAnyLengthField(box2->GetStaticBox(), ID_PORTS2, m_form.ports2,
                                    wxRegExValidator(MakePortListRegex(), &m_form.ports2, _("Port format invalid!")));
    SetTooltip(m_ports2, help);
    secondRow->Add(second, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    secondRow->Add(m_ports2, 1, wxALIGN_CENTER_VERTICAL);
    box2->Add(secondRow, 0, wxEXPAND | wxALL, 5);
    auto* any = new wxRadioButton(box2->GetStaticBox(), ID_ANY, _("Any port"));
    box2->Add(any, 0, wxALL, 5);
    top->Add(box2, 0, wxEXPAND | wxALL, 5);

    top->AddStretchSpacer();
    top->Add(CreateRuleButtons("filter_rule_port.html"), 0, wxEXPAND);
    SetSizer(top);

    (m_form.anyPort ? any : second)->SetValue(true);
    // The label is set before fitting, so that the dialog's best size is measured with the
    // button's text in place.
    ShowDirection(m_direction, m_form.direction, {_("Both Directions"), _("Port 1 to 2"), _("Port 2 to 1")});
    FitRuleDialog(wxSize(40, 0));

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        PopupDirectionMenu(m_direction, ID_BOTH, {_("&Both Directions"), _("Port &1 to 2"), _("Port &2 to 1")});
    }, ID_DIRECTION);
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        // The menu ids are consecutive, so the difference is the direction: 6005 - 6003 = 2, which
        // shows "Port 2 to 1". The ids, the menu labels and the button labels must keep the same
        // order.
        m_form.direction = event.GetId() - ID_BOTH;
        ShowDirection(m_direction, m_form.direction, {_("Both Directions"), _("Port 1 to 2"), _("Port 2 to 1")});
    }, ID_BOTH, ID_2_TO_1);
    // Choosing "Any port" sets the flag and leaves the typed ports in the field, so switching back
    // brings them into use again.
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& event) { m_form.anyPort = event.GetId() == ID_ANY; }, ID_SECOND,
         ID_ANY);
    // Reads the flag from the form rather than the radio button, which works because the handler
    // above keeps it current.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(!m_form.anyPort); }, ID_PORTS2);
    Bind(wxEVT_BUTTON, &FilterRulePortDlg::OnOK, this, wxID_OK);
}

void FilterRulePortDlg::OnOK(wxCommandEvent&) {
    // Field 0 of a refusal is the first port list, field 1 the second.
    if (ValidateAndTransfer() && !ShowRefusal(m_form.Check(), {m_ports1, m_ports2})) {
        EndModal(wxID_OK);
    }
}

RuleData* FilterRulePortDlg::MakeRuleData() {
    RuleDataPort* rule = m_rule != nullptr ? m_rule : new RuleDataPort();
    m_form.Store(*rule);
    return rule;
}
