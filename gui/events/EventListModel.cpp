/*
 * Turns the raw severity, kind and layer values of events into the texts and icons that lists and
 * editors show, and holds the base behaviour of the list models. A severity is a bit flag, and
 * SeverityIndex turns it into the position shared by the icon arrays and the severity box. The
 * model reaches its control through m_owner and copes with having none.
 */
#include "gui/events/EventListModel.h"

#include <wx/bmpcbox.h>
#include <wx/intl.h>

#include <algorithm>

#include "basekit/VaeUtil.h"
#include "gui/base/BitmapCache.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/ListExport.h"
#include "probecore/include/ActionBase.h"
#include "probecore/include/EventLog.h"

wxDEFINE_EVENT(wxEVT_EVENT_CONFIG_CHANGED, wxCommandEvent);

wxString ActionKindText(int kind, const ActionBase* action) {
    // Filled on the first call, so the translations stay in the language set by then. The first
    // two kinds index it directly, which ties its order to their values.
    static const wxString kTexts[] = {_("Global Action"), _("No Action"), _("Own Action")};
    switch (kind) {
        case ACTION_KIND_GLOBAL:
        case ACTION_KIND_NONE:
            return kTexts[kind];
        case ACTION_KIND_OWN:
            return action != nullptr ? action->GetDescription() : kTexts[2];
        default:
            return wxString();
    }
}

// Severity 4 has two zero bits on the right and gives 2; 12 gives 2 as well, since higher bits do
// not count.
int SeverityIndex(uint32_t severity) {
    return VaeUtil::ZeroBitsOnRight(severity);
}

// The event record names severities, kinds and layers; these read a stored value
// through it, so the lists and the log say the same.
wxString SeverityText(uint32_t severity) {
    EventLog record;
    record.severity = severity;
    return record.GetSeverityName();
}

wxBitmapComboBox* CreateSeverityCombo(wxWindow* parent, uint32_t severity, const wxSize& size) {
    auto* box = new wxBitmapComboBox(parent, wxID_ANY, wxString(), wxDefaultPosition, size, 0, nullptr, wxCB_READONLY);
    const char* const kIcons[] = {"infor_16.png", "minor_16.png", "major_16.png", "severe_16.png"};
    for (int i = 0; i < 4; ++i) {
        // Entry i stands for the flag 1 << i, which SelectedSeverity relies on to turn a selection
        // back into a severity.
        box->Append(SeverityText(1u << i), *BitmapCache::Instance()->GetBitmap(kIcons[i]));
    }
    const int index = SeverityIndex(severity);
    box->SetSelection(index >= 0 && index < 4 ? index : 0);
    // The toolkit draws the icon, the longest name and the arrow whatever width the
    // box is given: less would paint the icon over the label before the box.
    constexpr int kIconAndArrow = 16 + 64;
    int longest = 0;
    for (unsigned i = 0; i < box->GetCount(); ++i) {
        longest = std::max(longest, box->GetTextExtent(box->GetString(i)).x);
    }
    // With a longest name of 70 pixels the minimum is 70 + 80 = 150: a requested 120 grows to 150
    // and 200 stays. The default width of -1 loses to the measured one.
    box->SetMinSize(wxSize(std::max(size.x, longest + kIconAndArrow), size.y));
    return box;
}

uint32_t SelectedSeverity(const wxBitmapComboBox* box) {
    const int index = box->GetSelection();
    // Selection 2 gives 4; no selection is -1 and falls back to index 0, giving 1.
    return 1u << (index >= 0 && index < 4 ? index : 0);
}

wxString EventKindText(const EventLog& event) {
    return event.GetTypeName();
}

wxString LayerText(uint32_t layer) {
    EventLog record;
    record.layer = layer;
    return record.GetLayerName();
}

wxString LayerText(const EventLog& event) {
    return event.GetLayerName();
}

EventListModel::EventListModel(DataViewCtrlEx* owner) : DataViewListModelEx(owner) {
    const char* const kIcons[] = {"infor_16.png", "minor_16.png", "major_16.png", "severe_16.png"};
    for (int i = 0; i < 4; ++i) {
        m_severityIcons[i] = *BitmapCache::Instance()->GetBitmap(kIcons[i]);
    }
    m_menuFlags = LIST_MENU_COPY;
}

EventListModel::~EventListModel() = default;

void EventListModel::NotifyChanged() {
    if (m_owner == nullptr) {
        return;
    }
    wxCommandEvent changed(wxEVT_EVENT_CONFIG_CHANGED, m_owner->GetId());
    changed.SetEventObject(m_owner);
    // ProcessEvent runs the handlers before it returns, so the event can live on the stack.
    m_owner->GetEventHandler()->ProcessEvent(changed);
}

void EventListModel::SeverityIconText(uint32_t severity, wxVariant& variant) const {
    const int index = SeverityIndex(severity);
    wxIcon icon;
    icon.CopyFromBitmap(m_severityIcons[index >= 0 && index < 4 ? index : 0]);
    variant << wxDataViewIconText(SeverityText(severity), icon);
}

bool EventListModel::HasSelection() const {
    return m_owner != nullptr && m_owner->HasSelection();
}

std::vector<unsigned> EventListModel::SelectedRows() const {
    return m_owner != nullptr ? m_owner->GetSelectedRows() : std::vector<unsigned>();
}
