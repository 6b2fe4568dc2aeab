#pragma once

// The modal editor of one advanced event the engine registered: its severity,
// its action and one control per tunable parameter. It edits a copy of the
// event's setting taken from the configuration; the caller reads it with
// GetSetting after wxID_OK and stores it. The enable flag is not edited here.
// GUI thread; modal.

#include <wx/dialog.h>

#include <vector>

#include "probecore/include/AdvEventSetting.h"

class ActionPickerCtrl;
class PrefCtrlBase;
struct EventInfo;
class wxBitmapComboBox;

class AdvEventDlg : public wxDialog {
public:
    enum Id { ID_RESET = wxID_DEFAULT };

    // event: read while the dialog lives (owned by the engine); setting: the
    // event's stored setting, copied.
    AdvEventDlg(wxWindow* parent, const wxString& title, const EventInfo* event, const AdvEventSetting& setting);
    ~AdvEventDlg() override;

    // The severity, the picker's action and the parameters' values into the copy;
    // stored values of parameters without a control are kept.
    bool TransferDataFromWindow() override;
    // The action picker's check.
    bool Validate() override;
    // The registered severity, Global Action and every parameter's default; nothing
    // is stored before OK.
    void ResetToDefault();

    const AdvEventSetting& GetSetting() const { return m_setting; }
    wxBitmapComboBox* GetSeverityCombo() const { return m_severity; }
    ActionPickerCtrl* GetActionPicker() const { return m_picker; }
    const std::vector<PrefCtrlBase*>& GetPrefCtrls() const { return m_prefCtrls; }

private:
    void AddPreferenceRows(wxWindow* box, wxSizer* sizer);

    const EventInfo* m_event;
    AdvEventSetting m_setting;
    wxBitmapComboBox* m_severity = nullptr;
    ActionPickerCtrl* m_picker = nullptr;
    std::vector<PrefCtrlBase*> m_prefCtrls;  // child windows, in row order
};
