#pragma once

// The modal editor of one statistic event: name, severity and action; the
// statistic (picked from the live monitor's registry), how it is sampled, the
// comparison, the threshold and the duration. The caller reads the result with
// GetStatisticEvent after wxID_OK and saves it; the record given to the
// constructor is only read while the dialog is built. GUI thread.

#include <wx/dialog.h>
#include <wx/panel.h>

#include <functional>

#include "gui/events/StatEventForm.h"

class ActionBase;
class EventActionChoice;
class IRegisterMgr;
class StatisticEvent;
class wxBitmapComboBox;
class wxButton;
class wxChoice;
class wxSpinCtrl;
class wxSpinCtrlDbl;
class wxTextCtrl;

class StatEventDlg : public wxDialog {
public:
    enum Id { ID_PICK = 6000, ID_SAMPLE = 6001 };
    // Where the statistics are looked up, asked at each use: the live monitor's
    // engine may be made or replaced while the dialog is open. Null while there is
    // none.
    using RegistrySource = std::function<IRegisterMgr*()>;

    // event: the record to start from, or null for a new event. registry: empty
    // for the live monitor's registry.
    StatEventDlg(wxWindow* parent, const wxString& title, const StatisticEvent* event,
                 RegistrySource registry = {});
    ~StatEventDlg() override;

    // Writes the edited values and the action (a new copy, owned by event, or
    // none) into event; its enable flag is left as it is.
    void GetStatisticEvent(StatisticEvent& event) const;

    // The field checks (name, action), then that a statistic is chosen.
    bool Validate() override;
    bool TransferDataFromWindow() override;

    // The statistic as a pick makes it: named, and sampled as a total when it is a
    // real-time one.
    void SetStatistic(const PersistentID& statistic);

    const StatEventForm& GetForm() const { return m_form; }
    wxTextCtrl* GetStatisticField() const { return m_statisticText; }
    wxChoice* GetSampleChoice() const { return m_sample; }
    wxChoice* GetRelationChoice() const { return m_relation; }
    wxBitmapComboBox* GetSeverityCombo() const { return m_severity; }
    wxSpinCtrlDbl* GetThresholdSpin() const { return m_threshold; }
    wxSpinCtrl* GetDurationSpin() const { return m_duration; }
    EventActionChoice* GetActionChoice() const { return m_action; }

    // The live monitor's registry; null until monitoring has started.
    static IRegisterMgr* MonitorRegistry();

private:
    void CreateControls(const ActionBase* action);
    void ShowStatistic();
    // Switches the sample type to "Total" for a real-time statistic; tell: say so first.
    void ApplySampleRule(bool tell);

    void OnPick(wxCommandEvent& event);
    void OnSample(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

    StatEventForm m_form;
    RegistrySource m_registry;
    wxTextCtrl* m_statisticText = nullptr;
    wxButton* m_pick = nullptr;
    wxChoice* m_sample = nullptr;
    wxChoice* m_relation = nullptr;
    wxBitmapComboBox* m_severity = nullptr;
    wxSpinCtrlDbl* m_threshold = nullptr;
    wxSpinCtrl* m_duration = nullptr;
    EventActionChoice* m_action = nullptr;
};

// How the event answers: the global actions, none, or its own action. Stands in
// for the action picker until that control lands: it keeps the event's own action
// and can choose it, but creating or editing one is not available yet.
class EventActionChoice : public wxPanel {
public:
    // action: copied; the caller keeps its own.
    EventActionChoice(wxWindow* parent, wxWindowID id, int kind, const ActionBase* action);
    ~EventActionChoice() override;

    int GetActionKind() const;
    // A new copy of the own action (the caller owns it), or null.
    ActionBase* GetAction() const;
    // "Own Action" without an own action is refused with "Please set action!".
    bool Validate() override;

    wxChoice* GetKindChoice() const { return m_kind; }

private:
    void ShowAction();

    wxChoice* m_kind = nullptr;
    wxTextCtrl* m_text = nullptr;
    ActionBase* m_own = nullptr;
};
