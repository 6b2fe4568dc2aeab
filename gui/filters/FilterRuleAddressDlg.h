#pragma once

// The "Address Rule" dialog: the address type (Ethernet MAC or IPv4), a first
// address, a second address or any address, and the direction between them. A
// rule of another address type (IPv6, from a file) is shown read-only under an
// entry of its own and written back as it was. GUI thread.

#include "gui/filters/FilterRuleDlg.h"

class RuleDataAddress;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;

class FilterRuleAddressDlg : public FilterRuleDlg {
public:
    enum Id {
        ID_TYPE = 6000,
        ID_DIRECTION = 6001,
        ID_BOTH = 6002,  // menu entries 6002..6004: direction = id - 6002
        ID_1_TO_2 = 6003,
        ID_2_TO_1 = 6004,
        ID_ADDRESS2 = 6009,
        ID_SECOND = 6010,
        ID_ANY = 6011,
    };

    // rule: not owned; null or any kind (a rule of another kind counts as none).
    FilterRuleAddressDlg(wxWindow* parent, RuleData* rule);

    RuleData* MakeRuleData() override;

    const AddressRuleForm& GetForm() const { return m_form; }
    wxChoice* GetTypeChoice() const { return m_type; }
    wxTextCtrl* GetAddress1() const { return m_address1; }
    wxTextCtrl* GetAddress2() const { return m_address2; }
    wxCustomButton* GetDirectionButton() const { return m_direction; }

private:
    void UpdateValidators();
    void OnAddressType(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    RuleDataAddress* m_rule;
    AddressRuleForm m_form;
    wxChoice* m_type = nullptr;
    wxTextCtrl* m_address1 = nullptr;
    wxTextCtrl* m_address2 = nullptr;
    wxRadioButton* m_second = nullptr;
    wxRadioButton* m_any = nullptr;
    wxCustomButton* m_direction = nullptr;
};
