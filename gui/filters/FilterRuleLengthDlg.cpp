/*
 * Edits a lower and an upper length bound, each a check box with a spin control. The constructor
 * fills both pairs from m_form, OnOK reads them back by hand and lets the form check them, and
 * MakeRuleData stores the form. The controls carry no validators, so no transfer step is involved.
 */
#include "gui/filters/FilterRuleLengthDlg.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

FilterRuleLengthDlg::FilterRuleLengthDlg(wxWindow* parent, RuleData* rule)
    : FilterRuleDlg(parent, wxID_ANY, _("Length Rule")), m_rule(dynamic_cast<RuleDataLength*>(rule)) {
    if (m_rule != nullptr) {
        m_form = LengthRuleForm(*m_rule);
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Builds one bound and hands its two controls back through the reference parameters, so
    // m_minBox, m_min and their counterparts are set once both calls are done. The handlers bound
    // below depend on that.
    auto addBound = [&](const wxString& title, wxWindowID spinId, bool enabled, int64_t value, wxCheckBox*& box,
                        wxSpinCtrl*& spin) {
        auto* boxSizer = new wxStaticBoxSizer(wxHORIZONTAL, this, title);
        wxWindow* inBox = boxSizer->GetStaticBox();
        box = new wxCheckBox(inBox, wxID_ANY, _("Enable"));
        box->SetValue(enabled);
        spin = CreateRuleSpin(inBox, spinId, value, 90);
        // Set here as well, so the first display is right before any update event arrives.
        spin->Enable(enabled);
        boxSizer->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        boxSizer->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        boxSizer->Add(new wxStaticText(inBox, wxID_ANY, _("bytes")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        top->Add(boxSizer, 0, wxEXPAND | wxALL, 5);
    };
    addBound(_("Minimum Length"), ID_MIN, m_form.minEnabled, m_form.minimum, m_minBox, m_min);
    addBound(_("Maximum Length"), ID_MAX, m_form.maxEnabled, m_form.maximum, m_maxBox, m_max);
    top->AddStretchSpacer();
    top->Add(CreateRuleButtons("filter_rule_len.html"), 0, wxEXPAND);
    SetSizer(top);
    FitRuleDialog(wxSize(0, 0), wxSize(300, 220));

    // The spin control follows its box through update events, so the box needs no click handler.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_minBox->GetValue()); }, ID_MIN);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_maxBox->GetValue()); }, ID_MAX);
    Bind(wxEVT_BUTTON, &FilterRuleLengthDlg::OnOK, this, wxID_OK);
}

void FilterRuleLengthDlg::OnOK(wxCommandEvent&) {
    // The numbers are read even when their box is cleared; the flags tell the form which bounds
    // count.
    m_form.minEnabled = m_minBox->GetValue();
    m_form.minimum = m_min->GetValue();
    m_form.maxEnabled = m_maxBox->GetValue();
    m_form.maximum = m_max->GetValue();
    // The list order is the form's field numbering: field 0 focuses the minimum, field 1 the
    // maximum.
    if (!ShowRefusal(m_form.Check(), {m_min, m_max})) {
        EndModal(wxID_OK);
    }
}

RuleData* FilterRuleLengthDlg::MakeRuleData() {
    RuleDataLength* rule = m_rule != nullptr ? m_rule : new RuleDataLength();
    m_form.Store(*rule);
    return rule;
}
