#pragma once

// The modal editor of one application protocol: name, most flows kept, short
// description, and how its traffic is recognised: by port (a port list and the
// transport) or by "smelling" (a filter rule tried on the first packets of each
// flow). It edits a record the caller owns (a copy: Cancel leaves the caller's
// configuration alone); a built-in application keeps its name, description and
// recognition method. The smell-rule dialogs come through the dialog seam. GUI
// thread only.

#include <wx/dialog.h>

#include "probecore/include/IProtoConfig.h"

class FilterData;
class wxChoice;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

// A port text the engine takes: ports 1-65535 without leading zeros or blanks, as
// a comma-separated list or one range "a-b" with a not above b.
bool IsValidPortText(const wxString& text);

// The checks of OK, in order. The field to focus and the message, or FIELD_NONE.
struct AppEditInput {
    wxString name;
    bool nameEnabled = true;
    wxString ports;
    bool portsEnabled = true;
    bool baseOnPort = true;
    bool hasSmellRule = false;
};
enum AppEditField { APP_FIELD_NONE, APP_FIELD_NAME, APP_FIELD_PORTS, APP_FIELD_RULE };
AppEditField CheckAppEditInput(const AppEditInput& input, wxString& message);

class AppEditDlg : public wxDialog {
public:
    enum {
        ID_RULE_BUTTON = 6000,
        ID_RULE_TEXT,
        ID_SMELL_COUNT,
        ID_PORTS,
        ID_TRANSPORT,
        ID_BY_PORT,
        ID_BY_SMELL,
        ID_CREATE_RULE,
        ID_EDIT_RULE,
        ID_REMOVE_RULE,
        ID_COPY_FROM_FILTER,
        ID_SAVE_TO_FILTER,
    };
    static constexpr size_t kMaxName = kMaxApplicationName;
    static constexpr uint16_t kOthersType = 1001;

    // record: the caller's, edited in place (its smell filter as soon as a rule
    // action succeeds, the rest on OK). builtIn: one of the built-in applications.
    AppEditDlg(wxWindow* parent, const wxString& title, ApplicationConfig& record, bool builtIn);

    bool Validate() override;
    bool TransferDataFromWindow() override;

    wxTextCtrl* GetNameText() const { return m_name; }
    wxTextCtrl* GetDescriptionText() const { return m_description; }
    wxTextCtrl* GetPortText() const { return m_ports; }
    wxTextCtrl* GetRuleText() const { return m_ruleText; }
    wxChoice* GetTransportChoice() const { return m_transport; }
    wxSpinCtrl* GetMaxFlowsSpin() const { return m_maxFlows; }
    wxSpinCtrl* GetSmellCountSpin() const { return m_smellCount; }
    wxRadioButton* GetByPortButton() const { return m_byPort; }
    wxRadioButton* GetBySmellButton() const { return m_bySmell; }
    bool IsBaseOnPort() const { return m_baseOnPort; }

    // The rule actions of the rule menu.
    void CreateRule();
    void EditRule();
    void RemoveRule();
    void CopyFromFilter();
    void SaveToFilter();

private:
    void CreateControls();
    void RefreshRuleText();
    bool PortsEnabled() const;

    void OnRuleMenu(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnRecognitionMethod(wxCommandEvent& event);
    void OnUpdatePortControls(wxUpdateUIEvent& event);
    void OnUpdateSmellControls(wxUpdateUIEvent& event);

    ApplicationConfig& m_record;
    bool m_builtIn;
    bool m_baseOnPort;
    wxTextCtrl* m_name = nullptr;
    wxSpinCtrl* m_maxFlows = nullptr;
    wxTextCtrl* m_description = nullptr;
    wxRadioButton* m_byPort = nullptr;
    wxTextCtrl* m_ports = nullptr;
    wxChoice* m_transport = nullptr;
    wxRadioButton* m_bySmell = nullptr;
    wxTextCtrl* m_ruleText = nullptr;
    wxSpinCtrl* m_smellCount = nullptr;
};
