#pragma once

// The "Port Rule" dialog: two sets of TCP/UDP ports (a list or one range each;
// the second may be any port) and the direction between them. GUI thread.

#include "gui/filters/FilterRuleDlg.h"

class RuleDataPort;
class wxRadioButton;
class wxTextCtrl;

class FilterRulePortDlg : public FilterRuleDlg {
public:
    enum Id {
        ID_DIRECTION = 6002,
        ID_BOTH = 6003,  // menu entries 6003..6005: direction = id - 6003
        ID_1_TO_2 = 6004,
        ID_2_TO_1 = 6005,
        ID_PORTS2 = 6008,
        ID_SECOND = 6009,
        ID_ANY = 6010,
    };

    // rule: not owned; null or any kind (a rule of another kind counts as none).
    FilterRulePortDlg(wxWindow* parent, RuleData* rule);

    RuleData* MakeRuleData() override;

    const PortRuleForm& GetForm() const { return m_form; }
    wxTextCtrl* GetPorts1() const { return m_ports1; }
    wxTextCtrl* GetPorts2() const { return m_ports2; }
    wxCustomButton* GetDirectionButton() const { return m_direction; }

private:
    void OnOK(wxCommandEvent& event);

    RuleDataPort* m_rule;
    PortRuleForm m_form;
    wxTextCtrl* m_ports1 = nullptr;
    wxTextCtrl* m_ports2 = nullptr;
    wxCustomButton* m_direction = nullptr;
};
