#pragma once

// The "Length Rule" dialog: a lower and an upper bound on the packet length in
// bytes, each of which can be switched off. GUI thread.

#include "gui/filters/FilterRuleDlg.h"

class RuleDataLength;
class wxCheckBox;
class wxSpinCtrl;

class FilterRuleLengthDlg : public FilterRuleDlg {
public:
    enum Id { ID_MIN = 6000, ID_MAX = 6001 };

    // rule: not owned; null or any kind (a rule of another kind counts as none).
    FilterRuleLengthDlg(wxWindow* parent, RuleData* rule);

    RuleData* MakeRuleData() override;

    const LengthRuleForm& GetForm() const { return m_form; }
    wxCheckBox* GetMinBox() const { return m_minBox; }
    wxSpinCtrl* GetMin() const { return m_min; }
    wxCheckBox* GetMaxBox() const { return m_maxBox; }
    wxSpinCtrl* GetMax() const { return m_max; }

private:
    void OnOK(wxCommandEvent& event);

    RuleDataLength* m_rule;
    LengthRuleForm m_form;
    wxCheckBox* m_minBox = nullptr;
    wxSpinCtrl* m_min = nullptr;
    wxCheckBox* m_maxBox = nullptr;
    wxSpinCtrl* m_max = nullptr;
};
