#pragma once

// The modal editor of one statistic event: name, severity and action; the
// statistic (picked from the live monitor's registry), how it is sampled, the
// comparison, the threshold and the duration. The caller reads the result with
// GetStatisticEvent after wxID_OK and saves it; the record given to the
// constructor is only read while the dialog is built. GUI thread.

#include <wx/dialog.h>

#include <functional>

#include "gui/events/StatEventForm.h"

class ActionBase;
class ActionPickerCtrl;
class IRegisterMgr;
class StatisticEvent;
class wxBitmapComboBox;
class wxButton;
class wxChoice;
class wxSpinCtrl;
class wxStaticText;
class wxSpinCtrlDbl;
class wxTextCtrl;

class StatEventDlg : public wxDialog {
public:
    // Clear of the action picker's own ids (6000-6002).
    enum Id { ID_PICK = 6100, ID_SAMPLE = 6101 };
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
    wxTextCtrl* GetNameField() const { return m_nameText; }
    wxTextCtrl* GetStatisticField() const { return m_statisticText; }
    wxChoice* GetSampleChoice() const { return m_sample; }
    wxChoice* GetRelationChoice() const { return m_relation; }
    wxBitmapComboBox* GetSeverityCombo() const { return m_severity; }
    wxSpinCtrlDbl* GetThresholdSpin() const { return m_threshold; }
    // The unit beside the threshold: "%" for a utilisation, else "per second" or
    // "in total", as the sample.
    wxStaticText* GetThresholdUnit() const { return m_thresholdUnit; }
    wxSpinCtrl* GetDurationSpin() const { return m_duration; }
    ActionPickerCtrl* GetActionPicker() const { return m_action; }

    // The live monitor's registry; null until monitoring has started.
    static IRegisterMgr* MonitorRegistry();

private:
    void CreateControls(const ActionBase* action);
    void ShowStatistic();
    // Switches the sample type to "Total" for a real-time statistic; tell: say so first.
    void ApplySampleRule(bool tell);
    static wxString ThresholdUnitText(int sampleType);
    void ShowThresholdUnit();

    void OnPick(wxCommandEvent& event);
    void OnSample(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

    StatEventForm m_form;
    RegistrySource m_registry;
    wxTextCtrl* m_nameText = nullptr;
    wxTextCtrl* m_statisticText = nullptr;
    wxButton* m_pick = nullptr;
    wxChoice* m_sample = nullptr;
    wxChoice* m_relation = nullptr;
    wxBitmapComboBox* m_severity = nullptr;
    wxSpinCtrlDbl* m_threshold = nullptr;
    wxStaticText* m_thresholdUnit = nullptr;
    wxSpinCtrl* m_duration = nullptr;
    ActionPickerCtrl* m_action = nullptr;
};
