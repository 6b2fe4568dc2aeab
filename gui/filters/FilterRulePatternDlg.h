#pragma once

// The "Pattern Rule" dialog: bytes typed as text (with |hex| parts and the escapes
// \\ and \|, ASCII or EBCDIC, with or without letter case) or as hex pairs,
// searched in a window of the packet counted from the start of the packet or of
// one of its layers. GUI thread.

#include "gui/filters/FilterRuleDlg.h"

class RuleDataPattern;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

class FilterRulePatternDlg : public FilterRuleDlg {
public:
    enum Id {
        ID_TEXT = 6000,
        ID_HEX = 6001,
        ID_ENCODING = 6002,
        ID_CASE = 6003,
        ID_END_ENABLED = 6004,
        ID_END = 6005,
    };

    // rule: not owned; null or any kind (a rule of another kind counts as none).
    FilterRulePatternDlg(wxWindow* parent, RuleData* rule);

    RuleData* MakeRuleData() override;

    const PatternRuleForm& GetForm() const { return m_form; }
    wxTextCtrl* GetPatternText() const { return m_pattern; }
    wxChoice* GetEncoding() const { return m_encoding; }
    wxCheckBox* GetCaseBox() const { return m_case; }
    wxChoice* GetOffsetBase() const { return m_base; }
    wxSpinCtrl* GetStart() const { return m_start; }
    wxCheckBox* GetEndBox() const { return m_endBox; }
    wxSpinCtrl* GetEnd() const { return m_end; }

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void UpdatePatternValidator();
    void OnOK(wxCommandEvent& event);

    RuleDataPattern* m_rule;
    PatternRuleForm m_form;
    wxRadioButton* m_text = nullptr;
    wxRadioButton* m_hex = nullptr;
    wxChoice* m_encoding = nullptr;
    wxCheckBox* m_case = nullptr;
    wxTextCtrl* m_pattern = nullptr;
    wxChoice* m_base = nullptr;
    wxSpinCtrl* m_start = nullptr;
    wxCheckBox* m_endBox = nullptr;
    wxSpinCtrl* m_end = nullptr;
};
