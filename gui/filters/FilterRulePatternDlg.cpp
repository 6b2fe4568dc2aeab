/*
 * Edits a byte pattern and the packet window in which it is searched. m_form is the shared state:
 * the constructor loads it from the rule, TransferDataToWindow and TransferDataFromWindow carry it
 * to and from the controls, and the pattern text itself travels through the field's validator.
 * Switching between text and hex changes the form at once, because the validator and the enabling
 * of the encoding controls depend on it. OnOK validates, transfers and checks in that order, and
 * MakeRuleData then stores the form in a rule.
 */
#include "gui/filters/FilterRulePatternDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/contributes/regexvalidator.h"
#include "gui/kit/AnyLengthField.h"

FilterRulePatternDlg::FilterRulePatternDlg(wxWindow* parent, RuleData* rule)
    : FilterRuleDlg(parent, wxID_ANY, _("Pattern Rule")), m_rule(dynamic_cast<RuleDataPattern*>(rule)) {
    if (m_rule != nullptr) {
        m_form = PatternRuleForm(*m_rule);
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);

    grid->Add(new wxStaticText(this, wxID_ANY, _("Pattern Type") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    auto* types = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP starts a new group here and the next radio button joins it, so choosing one
    // clears the other.
    m_text = new wxRadioButton(this, ID_TEXT, _("Text"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_hex = new wxRadioButton(this, ID_HEX, _("Hexadecimal"));
    types->Add(m_text, 0, wxRIGHT, 10);
    types->Add(m_hex, 0);
    grid->Add(types, 0, wxALIGN_CENTER_VERTICAL);

    grid->Add(new wxStaticText(this, wxID_ANY, _("Text Encoding") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    auto* encodingRow = new wxBoxSizer(wxHORIZONTAL);
    // The position in this list is stored as the form's encoding, 0 for ASCII and 1 for EBCDIC.
    // Reordering the entries would change what stored rules mean.
    const wxString encodings[] = {"ASCII", "EBCDIC"};
    m_encoding = new wxChoice(this, ID_ENCODING, wxDefaultPosition, wxDefaultSize, 2, encodings);
    m_case = new wxCheckBox(this, ID_CASE, _("Case Sensitive"));
    encodingRow->Add(m_encoding, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    encodingRow->Add(m_case, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(encodingRow, 0, wxALIGN_CENTER_VERTICAL);

    grid->Add(new wxStaticText(this, wxID_ANY, _("Pattern") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    m_pattern = CreateAnyLengthField(this, wxID_ANY, m_form.pattern);
    grid->Add(m_pattern, 1, wxEXPAND);
    top->Add(grid, 0, wxEXPAND | wxALL, 5);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Offset"));
    wxWindow* inBox = box->GetStaticBox();
    auto* offsets = new wxFlexGridSizer(2, 5, 5);
    offsets->Add(new wxStaticText(inBox, wxID_ANY, _("Match Starting From") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    // Here too the position is the stored value: an offsetBase of 2 selects "Transport Layer". The
    // order must stay in step with the form's numbering.
    const wxString bases[] = {_("Start of Packet"), _("IP Layer"), _("Transport Layer"), _("Application Layer")};
    m_base = new wxChoice(inBox, wxID_ANY, wxDefaultPosition, wxDefaultSize, 4, bases);
    offsets->Add(m_base, 0);
    offsets->Add(new wxStaticText(inBox, wxID_ANY, _("Start Offset") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    m_start = CreateRuleSpin(inBox, wxID_ANY, m_form.startOffset, 80);
    offsets->Add(m_start, 0);
    m_endBox = new wxCheckBox(inBox, ID_END_ENABLED, _("End Offset") + ":");
    offsets->Add(m_endBox, 0, wxALIGN_CENTER_VERTICAL);
    m_end = CreateRuleSpin(inBox, ID_END, m_form.endOffset, 80);
    offsets->Add(m_end, 0);
    box->Add(offsets, 0, wxALL, 5);
    top->Add(box, 0, wxEXPAND | wxALL, 5);

    top->AddStretchSpacer();
    top->Add(CreateRuleButtons("filter_rule_pattern.html"), 0, wxEXPAND);
    SetSizer(top);
    // The validator has to be in place before the transfer, since the base class's transfer
    // reaches the pattern field through it. Fitting comes last, when the contents are known.
    UpdatePatternValidator();
    TransferDataToWindow();
    FitRuleDialog(wxSize(80, 0));

    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& event) {
        // The form is updated right away rather than at OK: PatternRegex and the enabling of the
        // encoding controls both read patternType from it.
        m_form.patternType = event.GetId() == ID_HEX ? PATTERN_HEX : PATTERN_TEXT;
        UpdatePatternValidator();
    }, ID_TEXT, ID_HEX);
    // The id range covers the encoding choice and the case box, 6002 to 6003. A control given an
    // id between these bounds would be switched along with them.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_form.patternType == PATTERN_TEXT); },
         ID_ENCODING, ID_CASE);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_endBox->GetValue()); }, ID_END);
    Bind(wxEVT_BUTTON, &FilterRulePatternDlg::OnOK, this, wxID_OK);
}

// Called at construction and after each change of type, because the expression depends on
// patternType. SetValidator keeps a clone, so the temporary may go; the clone still points at
// m_form.pattern, which lives as long as the dialog.
void FilterRulePatternDlg::UpdatePatternValidator() {
    // The typed text stays; it is checked as the new type.
    m_pattern->SetValidator(wxRegExValidator(m_form.PatternRegex(), &m_form.pattern, _("Pattern format invalid!")));
}

// Runs in the constructor and again when wxWidgets initialises the dialog on showing, so what it
// writes must come from m_form, not from a control. The spin controls are left out: they got their
// values when they were created.
bool FilterRulePatternDlg::TransferDataToWindow() {
    (m_form.patternType == PATTERN_HEX ? m_hex : m_text)->SetValue(true);
    m_encoding->SetSelection(m_form.encoding);
    m_case->SetValue(m_form.caseSensitive);
    m_base->SetSelection(m_form.offsetBase);
    m_endBox->SetValue(m_form.endEnabled);
    // Done directly so that the field is right at once; later changes of the box reach it through
    // the update handler.
    m_end->Enable(m_form.endEnabled);
    return FilterRuleDlg::TransferDataToWindow();
}

// The plain controls are read first and the base class comes last, where the validator copies the
// pattern text. Its result is returned, so a failed transfer makes ValidateAndTransfer fail and
// keeps the dialog open.
bool FilterRulePatternDlg::TransferDataFromWindow() {
    m_form.patternType = m_hex->GetValue() ? PATTERN_HEX : PATTERN_TEXT;
    m_form.encoding = m_encoding->GetSelection();
    m_form.caseSensitive = m_case->GetValue();
    m_form.offsetBase = m_base->GetSelection();
    m_form.startOffset = m_start->GetValue();
    m_form.endEnabled = m_endBox->GetValue();
    m_form.endOffset = m_end->GetValue();
    return FilterRuleDlg::TransferDataFromWindow();
}

void FilterRulePatternDlg::OnOK(wxCommandEvent&) {
    // Check works on m_form, so the transfer must have succeeded first; the short circuit sees to
    // that. Field 0 is the pattern, 1 the start offset, 2 the end offset.
    if (ValidateAndTransfer() && !ShowRefusal(m_form.Check(), {m_pattern, m_start, m_end})) {
        EndModal(wxID_OK);
    }
}

// Reads the form, not the controls, so it gives the entered values only after OK has transferred
// them. Without a given rule, each call creates another object.
RuleData* FilterRulePatternDlg::MakeRuleData() {
    RuleDataPattern* rule = m_rule != nullptr ? m_rule : new RuleDataPattern();
    m_form.Store(*rule);
    return rule;
}
