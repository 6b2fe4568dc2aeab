/*
 * Edits a comparison of a number read from the packet: its length, sign, place, mask, byte order,
 * operator and comparison value. m_form stands between rule and controls. The two transfer
 * overrides move the choices, the check box and the offset, and the base class moves the mask and
 * value texts through their validators. OnOK validates, transfers and checks before closing, and
 * MakeRuleData stores the form in the given rule or a new one.
 */
#include "gui/filters/FilterRuleValueDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/contributes/regexvalidator.h"

FilterRuleValueDlg::FilterRuleValueDlg(wxWindow* parent, RuleData* rule)
    : FilterRuleDlg(parent, wxID_ANY, _("Value Rule")), m_rule(dynamic_cast<RuleDataValue*>(rule)) {
    if (m_rule != nullptr) {
        m_form = ValueRuleForm(*m_rule);
    }
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
    // The controls are the dialog's, laid on the box: this toolkit sizes a box that
    // holds controls of its own shorter than it draws it, and its last row would
    // fall off the dialog.
    wxWindow* inBox = this;
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    // Fills the left cell of a row. The grid has two columns and fills them in order, so each call
    // must be followed by exactly one grid->Add, or the later rows shift.
    auto label = [&](const wxString& text) {
        grid->Add(new wxStaticText(inBox, wxID_ANY, text + ":"), 0, wxALIGN_CENTER_VERTICAL);
    };

    label(_("Length"));
    auto* lengthRow = new wxBoxSizer(wxHORIZONTAL);
    // The form keeps the position, not the byte count: lengthIndex 2 stands for "4 Bytes", which
    // is 1 << 2.
    const wxString lengths[] = {_("1 Byte"), _("2 Bytes"), _("4 Bytes"), _("8 Bytes")};
    m_length = new wxChoice(inBox, wxID_ANY, wxDefaultPosition, wxDefaultSize, 4, lengths);
    m_signed = new wxCheckBox(inBox, wxID_ANY, _("Signed"));
    lengthRow->Add(m_length, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    lengthRow->Add(m_signed, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(lengthRow, 0);

    label(_("Offset From"));
    const wxString bases[] = {_("Start of Packet"), _("IP Layer"), _("Transport Layer"), _("Application Layer")};
    m_base = new wxChoice(inBox, wxID_ANY, wxDefaultPosition, wxDefaultSize, 4, bases);
    grid->Add(m_base, 0);

    label(_("Offset"));
    m_offset = CreateRuleSpin(inBox, wxID_ANY, m_form.offset, 80);
    grid->Add(m_offset, 0);

    label(_("Mask"));
    // Created empty; the transfer further down fills it from m_form.maskText through the
    // validator. The value field works the same way.
    m_mask = new wxTextCtrl(inBox, ID_MASK, wxString(), wxDefaultPosition, wxSize(130, -1), 0,
                            wxRegExValidator(ValueRuleForm::MaskRegex(), &m_form.maskText, _("Mask format invalid!")));
    grid->Add(m_mask, 0);

    label(_("Byte Order"));
    const wxString orders[] = {_("Big Endian"), _("Little Endian")};
    m_order = new wxChoice(inBox, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, orders);
    grid->Add(m_order, 0);

    label(_("Operator"));
    m_operator = new wxChoice(inBox, wxID_ANY);
    // The entries come from the rule class's own table, so the selected position is the index into
    // OPERATORS that the form keeps as op.
    for (const wchar_t* text : RuleDataValue::OPERATORS) {
        m_operator->Append(text);
    }
    grid->Add(m_operator, 0);

    label(_("Value"));
    m_value = new wxTextCtrl(inBox, ID_VALUE, wxString(), wxDefaultPosition, wxSize(100, -1), 0,
                             wxRegExValidator(ValueRuleForm::ValueRegex(), &m_form.valueText, _("Value format invalid!")));
    grid->Add(m_value, 0);
    box->Add(grid, 0, wxALL, 5);
    top->Add(box, 1, wxEXPAND | wxALL, 5);

    // The top sizer is horizontal, so the buttons stand in a column to the right of the box.
    top->Add(CreateRuleButtons("filter_rule_value.html", wxVERTICAL), 0, wxEXPAND | wxTOP, 5);
    SetSizer(top);
    // Must follow the creation of all the controls, as it writes to them, and comes before
    // fitting.
    TransferDataToWindow();
    FitRuleDialog(wxSize(0, 0));

    Bind(wxEVT_BUTTON, &FilterRuleValueDlg::OnOK, this, wxID_OK);
}

// Also runs when the dialog is initialised for showing, so it overwrites control changes made
// before that which have not reached the form.
bool FilterRuleValueDlg::TransferDataToWindow() {
    m_length->SetSelection(m_form.lengthIndex);
    m_signed->SetValue(m_form.isSigned);
    m_base->SetSelection(m_form.offsetBase);
    m_offset->SetValue(static_cast<int>(m_form.offset));
    m_order->SetSelection(m_form.byteOrder);
    m_operator->SetSelection(m_form.op);
    return FilterRuleDlg::TransferDataToWindow();
}

// Reads the controls that have no validator, then leaves mask and value to the base class, whose
// result decides whether OK goes on.
bool FilterRuleValueDlg::TransferDataFromWindow() {
    m_form.lengthIndex = m_length->GetSelection();
    m_form.isSigned = m_signed->GetValue();
    m_form.offsetBase = m_base->GetSelection();
    m_form.offset = m_offset->GetValue();
    m_form.byteOrder = m_order->GetSelection();
    m_form.op = m_operator->GetSelection();
    return FilterRuleDlg::TransferDataFromWindow();
}

void FilterRuleValueDlg::OnOK(wxCommandEvent&) {
    // The order matches the form's field numbers: 0 is the offset, 1 the mask, 2 the value. A
    // refusal puts the focus on that control and leaves the dialog open.
    if (ValidateAndTransfer() && !ShowRefusal(m_form.Check(), {m_offset, m_mask, m_value})) {
        EndModal(wxID_OK);
    }
}

// A given rule is changed in place and returned, so the caller gets back the pointer it passed in;
// a new object comes only when there was none of this kind.
RuleData* FilterRuleValueDlg::MakeRuleData() {
    RuleDataValue* rule = m_rule != nullptr ? m_rule : new RuleDataValue();
    m_form.Store(*rule);
    return rule;
}
