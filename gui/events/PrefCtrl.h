#pragma once

// The advanced event editor's controls of one tunable parameter of an event
// (EventParameter): a whole-number or a real-number spin control limited to the
// parameter's minimum and maximum, showing a stored value text or the
// parameter's default. With the rules for the stored texts that need no window.
// GUI thread.

#include <wx/string.h>

#include <vector>

#include "probecore/include/AdvEventSetting.h"
#include "probecore/include/IRegisterMgr.h"

class wxWindow;

enum PreferenceType { PREFERENCE_WHOLE = 0, PREFERENCE_REAL = 1 };

// The stored value text of item (the first pair of its key), empty when none.
wxString FindPreferenceValue(const EventParameter& item, const std::vector<PreferencePair>& stored);
// The value a stored text gives item: a whole number (digits only) for a whole
// item, a real number for a real one; false for anything else.
bool ParsePreferenceText(const EventParameter& item, const wxString& text, double& value);
// The pairs to store: the edited ones in row order, then the stored pairs of keys
// that have no control, as they were.
std::vector<PreferencePair> MergePreferences(const std::vector<PreferencePair>& edited,
                                             const std::vector<PreferencePair>& stored);

class PrefCtrlBase {
public:
    explicit PrefCtrlBase(const EventParameter& item) : m_item(item) {}
    virtual ~PrefCtrlBase() = default;

    // Shows a stored value; a text that is no value of the item shows the default
    // and is logged.
    void SetValueText(const wxString& text);
    // The value shown: "%d" for a whole item, "%.2f" for a real one.
    virtual wxString GetValueText() const = 0;
    void ResetToDefault() { ShowValue(m_item.defaultValue); }
    virtual wxWindow* GetWindow() = 0;
    const EventParameter& GetItem() const { return m_item; }

protected:
    virtual void ShowValue(double value) = 0;

private:
    EventParameter m_item;
};

// The control of item in parent, showing its value in stored (or its default);
// null, with a log line, for a type without a control. The window belongs to parent.
PrefCtrlBase* CreatePrefCtrl(wxWindow* parent, const EventParameter& item, const std::vector<PreferencePair>& stored);
