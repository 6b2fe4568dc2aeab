/*
 * Edits a rule's physical-error mask as eight check boxes. The constructor copies the rule into
 * m_form and the form into the boxes, OnOK builds the mask again from the boxes and closes the
 * dialog once the form's check passes, and MakeRuleData writes the form to a rule.
 */
#include "gui/filters/FilterRuleErrorDlg.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

FilterRuleErrorDlg::FilterRuleErrorDlg(wxWindow* parent, RuleData* rule)
    : FilterRuleDlg(parent, wxID_ANY, _("Error Rule")), m_rule(dynamic_cast<RuleDataError*>(rule)) {
    if (m_rule != nullptr) {
        m_form = ErrorRuleForm(*m_rule);
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Physical Errors"));
    auto* grid = new wxGridSizer(2, 5, 20);
    for (int i = 0; i < 8; ++i) {
        m_boxes[i] = new wxCheckBox(box->GetStaticBox(), wxID_ANY, ErrorRuleForm::kBoxes[i].label);
        m_boxes[i]->SetValue((m_form.errors & ErrorRuleForm::kBoxes[i].bit) != 0);
        grid->Add(m_boxes[i], 0);
    }
    box->Add(grid, 0, wxEXPAND | wxALL, 5);
    top->Add(box, 0, wxEXPAND | wxALL, 5);
    top->AddStretchSpacer();
    top->Add(CreateRuleButtons("filter_rule_err.html"), 0, wxEXPAND);
    SetSizer(top);
    FitRuleDialog(wxSize(0, 0));
    // The handler does not skip the event, so wxDialog's own OK handling stays out and EndModal in
    // OnOK is what closes the dialog.
    Bind(wxEVT_BUTTON, &FilterRuleErrorDlg::OnOK, this, wxID_OK);
}

void FilterRuleErrorDlg::OnOK(wxCommandEvent&) {
    // Starting from zero makes a cleared box drop its bit; a stored bit that has no box is dropped
    // too.
    m_form.errors = 0;
    for (int i = 0; i < 8; ++i) {
        if (m_boxes[i]->GetValue()) {
            m_form.errors |= ErrorRuleForm::kBoxes[i].bit;
        }
    }
    if (!ShowRefusal(m_form.Check(), {m_boxes[0]})) {
        EndModal(wxID_OK);
    }
}

RuleData* FilterRuleErrorDlg::MakeRuleData() {
    RuleDataError* rule = m_rule != nullptr ? m_rule : new RuleDataError();
    m_form.Store(*rule);
    return rule;
}
