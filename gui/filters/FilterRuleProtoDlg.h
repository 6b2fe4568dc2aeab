#pragma once

// The "Protocol Rule" dialog: an Ethernet II type or an IPv4 protocol number as a
// hex value, with the name it stands for shown while typing and a "..." button to
// pick it from the protocol reference. GUI thread.

#include "gui/filters/FilterRuleDlg.h"

class RuleDataProto;
class wxChoice;
class wxTextCtrl;

class FilterRuleProtoDlg : public FilterRuleDlg {
public:
    enum Id { ID_REFERENCE = 6000, ID_TYPE = 6001, ID_VALUE = 6002 };

    // rule: not owned; null or any kind (a rule of another kind counts as none).
    FilterRuleProtoDlg(wxWindow* parent, RuleData* rule);

    RuleData* MakeRuleData() override;

    const ProtoRuleForm& GetForm() const { return m_form; }
    wxChoice* GetTypeChoice() const { return m_type; }
    wxTextCtrl* GetValueText() const { return m_value; }
    wxTextCtrl* GetNameText() const { return m_name; }

    // The name field follows the value text and the type choice.
    void UpdateProtocolName();

private:
    void OnReference(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    RuleDataProto* m_rule;
    ProtoRuleForm m_form;
    wxChoice* m_type = nullptr;
    wxTextCtrl* m_value = nullptr;
    wxTextCtrl* m_name = nullptr;
};
