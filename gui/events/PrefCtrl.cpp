/*
 * Turns stored preference texts into spin controls and their values back into texts.
 * CreatePrefCtrl picks the control by the parameter's type, finds its stored text and hands it to
 * SetValueText, which parses it and shows either the value or the default. Both controls join
 * PrefCtrlBase to a toolkit window, so callers can handle them alike and reach the window through
 * GetWindow. MergePreferences then joins the edited pairs with stored ones that had no control.
 */
#include "gui/events/PrefCtrl.h"

#include <wx/spinctrl.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "basekit/VaeLogger.h"
#include "gui/contributes/spinctld.h"

namespace {

// wxSpinCtrl counts in int: larger limits are cut to INT_MAX.
int SpinLimit(uint32_t value) {
    // The comparison is made unsigned, before the cast: 3000000000 becomes 2147483647, where a
    // plain cast would give a negative limit.
    return static_cast<int>(std::min<uint32_t>(value, INT_MAX));
}

class PrefCtrlInt : public PrefCtrlBase, public wxSpinCtrl {
public:
    PrefCtrlInt(wxWindow* parent, const EventParameter& item)
        : PrefCtrlBase(item),
          wxSpinCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                     wxSP_ARROW_KEYS | wxALIGN_RIGHT, SpinLimit(item.minimum), SpinLimit(item.maximum),
                     SpinLimit(item.defaultValue)) {}

    wxString GetValueText() const override { return wxString::Format("%d", GetValue()); }
    wxWindow* GetWindow() override { return this; }

protected:
    void ShowValue(double value) override {
        // Clamped while still a double, since converting a number beyond int's range is undefined.
        // With limits 1 and 100 a stored 250 shows as 100.
        SetValue(static_cast<int>(std::clamp<double>(value, GetMin(), GetMax())));
    }
};

class PrefCtrlDouble : public PrefCtrlBase, public wxSpinCtrlDbl {
public:
    // The spin control is default-constructed and gets its window only in Create; the size and
    // style calls after it need that window.
    PrefCtrlDouble(wxWindow* parent, const EventParameter& item) : PrefCtrlBase(item) {
        Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS | wxALIGN_RIGHT,
               item.minimum, item.maximum, item.defaultValue, 1.0, -1, "wxSpinCtrlDbl");
        // Room for the largest value beside the toolkit's wide spin buttons.
        const int digits =
            std::max(80, GetTextExtent(wxString::Format("%u.00", item.maximum)).x + 16);
        SetMinSize(wxSize(GetSpinButton()->GetSize().x + digits, -1));
        GetTextCtrl()->SetWindowStyleFlag(GetTextCtrl()->GetWindowStyleFlag() | wxTE_RIGHT);
    }

    // Always two decimals, so a stored "0.5" is read back as "0.50".
    wxString GetValueText() const override { return wxString::Format("%.2f", GetValue()); }
    wxWindow* GetWindow() override { return this; }

protected:
    void ShowValue(double value) override { SetValue(value); }
};

}  // namespace

wxString FindPreferenceValue(const EventParameter& item, const std::vector<PreferencePair>& stored) {
    for (const PreferencePair& pair : stored) {
        // The first match wins if a key is stored twice. A pair with an empty value looks the same
        // as no pair, and CreatePrefCtrl then shows the default without a log line.
        if (pair.name == item.key) {
            return wxString(pair.value);
        }
    }
    return wxString();
}

bool ParsePreferenceText(const EventParameter& item, const wxString& text, double& value) {
    if (item.type == PREFERENCE_WHOLE) {
        unsigned long long whole = 0;
        // IsNumber lets a leading sign through and the unsigned conversion would wrap "-1" to a
        // huge value, hence the separate sign checks. Digits too many for 64 bits fail in the
        // conversion.
        if (text.empty() || !text.IsNumber() || text.Find('-') != wxNOT_FOUND || text.Find('+') != wxNOT_FOUND ||
            !text.ToULongLong(&whole)) {
            return false;
        }
        value = static_cast<double>(whole);
        return true;
    }
    // ToCDouble expects a decimal point whatever the locale. It also accepts "inf" and "nan",
    // which isfinite turns down; value may have been written by then, so use it only after true.
    return item.type == PREFERENCE_REAL && text.ToCDouble(&value) && std::isfinite(value);
}

std::vector<PreferencePair> MergePreferences(const std::vector<PreferencePair>& edited,
                                             const std::vector<PreferencePair>& stored) {
    std::vector<PreferencePair> merged = edited;
    for (const PreferencePair& pair : stored) {
        // Edited values take precedence: edited A=5 with stored A=3 and B=7 gives A=5, B=7. The
        // search covers edited and not merged, so repeated stored pairs of a key without a control
        // are all kept.
        const bool shown = std::any_of(edited.begin(), edited.end(),
                                       [&](const PreferencePair& other) { return other.name == pair.name; });
        if (!shown) {
            merged.push_back(pair);
        }
    }
    return merged;
}

void PrefCtrlBase::SetValueText(const wxString& text) {
    double value = 0;
    if (ParsePreferenceText(m_item, text, value)) {
        ShowValue(value);
        return;
    }
    VaeLogger::AddLineV("Preference %s: the stored value \"%s\" is not a number, the default %u is used",
                        wxString(m_item.key).utf8_string().c_str(), text.utf8_string().c_str(), m_item.defaultValue);
    ResetToDefault();
}

PrefCtrlBase* CreatePrefCtrl(wxWindow* parent, const EventParameter& item, const std::vector<PreferencePair>& stored) {
    PrefCtrlBase* control = nullptr;
    switch (item.type) {
        case PREFERENCE_WHOLE:
            control = new PrefCtrlInt(parent, item);
            break;
        case PREFERENCE_REAL:
            control = new PrefCtrlDouble(parent, item);
            break;
        default:
            VaeLogger::AddLineV("An unsupported preference type (%d)", static_cast<int>(item.type));
            return nullptr;
    }
    // Done after construction, because ShowValue is virtual and needs the finished control.
    const wxString text = FindPreferenceValue(item, stored);
    if (text.empty()) {
        control->ResetToDefault();
    } else {
        control->SetValueText(text);
    }
    return control;
}
