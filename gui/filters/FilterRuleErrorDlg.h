#pragma once

// The "Error Rule" dialog: the physical-layer errors of which a packet must show
// at least one. GUI thread.

#include "gui/filters/FilterRuleDlg.h"

class RuleDataError;
class wxCheckBox;

class FilterRuleErrorDlg : public FilterRuleDlg {
public:
    // rule: not owned; null or any kind (a rule of another kind counts as none).
    FilterRuleErrorDlg(wxWindow* parent, RuleData* rule);

    RuleData* MakeRuleData() override;

    const ErrorRuleForm& GetForm() const { return m_form; }
    // The box of ErrorRuleForm::kBoxes[index].
    wxCheckBox* GetBox(int index) const { return m_boxes[index]; }

private:
    void OnOK(wxCommandEvent& event);

    RuleDataError* m_rule;
    ErrorRuleForm m_form;
    wxCheckBox* m_boxes[8] = {};
};
