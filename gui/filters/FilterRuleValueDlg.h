#pragma once

// The "Value Rule" dialog: an integer of 1, 2, 4 or 8 bytes at an offset of the
// packet, masked and compared with a constant. The value must fit the field's
// bytes and sign. GUI thread.

#include "gui/filters/FilterRuleDlg.h"

class RuleDataValue;
class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class wxTextCtrl;

class FilterRuleValueDlg : public FilterRuleDlg {
public:
    enum Id { ID_MASK = 6000, ID_VALUE = 6001 };

    // rule: not owned; null or any kind (a rule of another kind counts as none).
    FilterRuleValueDlg(wxWindow* parent, RuleData* rule);

    RuleData* MakeRuleData() override;

    const ValueRuleForm& GetForm() const { return m_form; }
    wxChoice* GetLength() const { return m_length; }
    wxCheckBox* GetSigned() const { return m_signed; }
    wxChoice* GetOffsetBase() const { return m_base; }
    wxSpinCtrl* GetOffset() const { return m_offset; }
    wxTextCtrl* GetMask() const { return m_mask; }
    wxChoice* GetByteOrder() const { return m_order; }
    wxChoice* GetOperator() const { return m_operator; }
    wxTextCtrl* GetValue() const { return m_value; }

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void OnOK(wxCommandEvent& event);

    RuleDataValue* m_rule;
    ValueRuleForm m_form;
    wxChoice* m_length = nullptr;
    wxCheckBox* m_signed = nullptr;
    wxChoice* m_base = nullptr;
    wxSpinCtrl* m_offset = nullptr;
    wxTextCtrl* m_mask = nullptr;
    wxChoice* m_order = nullptr;
    wxChoice* m_operator = nullptr;
    wxTextCtrl* m_value = nullptr;
};
