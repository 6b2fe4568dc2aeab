/*
 * Shows the engine's registered events as rows of ids and joins each id with the user's setting
 * when a cell is read. Rebuild collects the ids that pass the search, announces the row count and
 * sorts; GetEvent turns a row back into the registered event, and the configuration supplies its
 * setting. Changes go straight to the configuration, after which the list is repainted and
 * NotifyChanged is called. Both the registry and the configuration can be null, so the methods
 * check for that before they use them.
 */
#include "gui/events/AdvEventListModel.h"

#include <wx/intl.h>

#include "gui/events/AdvEventDlg.h"
#include "gui/events/StatEventDlg.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/GuiConfig.h"
#include "probecore/include/EventLog.h"
#include "probecore/include/IAdvEventConfig.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/StatisticId.h"

// m_registry has to be set before Rebuild runs, since the rows are read through it. An empty
// source is replaced by the live monitor's, so m_registry can be called without a test.
AdvEventListModel::AdvEventListModel(DataViewCtrlEx* owner, RegistrySource registry)
    : EventListModel(owner),
      m_registry(registry ? std::move(registry) : RegistrySource(&StatEventDlg::MonitorRegistry)) {
    Rebuild();
}

// Null when there is no configuration manager; callers then leave the settings alone.
IAdvEventConfig* AdvEventListModel::Config() {
    IConfigManager* manager = GetConfigManager();
    return manager != nullptr ? manager->GetAdvEventConfig() : nullptr;
}

wxString AdvEventListModel::EventLayerText(uint32_t eventId) {
    switch (LayerOfModule(ModuleOf(eventId))) {
        case Layer::Application:
            return LayerText(LAYER_APPLICATION);
        case Layer::NetTransport:
            return LayerText(LAYER_NET);
        default:
            return LayerText(LAYER_PHYSICAL);
    }
}

// Severity and action compare by their displayed text, not by their numeric values, when rows are
// sorted on those columns.
wxString AdvEventListModel::CellText(const EventInfo& event, const AdvEventSetting& setting, unsigned column) {
    switch (column) {
        case 0:
            return setting.enable ? "1" : "0";
        case 1:
            return event.name;
        case 2:
            return SeverityText(setting.severity);
        case 3:
            return EventLayerText(event.id);
        case 4:
            return ActionKindText(setting.actionKind, setting.action);
        default:
            return wxString();
    }
}

// Searches the registry from the start on each call, so its cost grows with the number of events.
// With rows {7, 9}, row 1 looks for the event with id 9. The result belongs to the engine and is
// not to be stored.
const EventInfo* AdvEventListModel::GetEvent(unsigned row) const {
    IRegisterMgr* registry = m_registry();
    if (registry == nullptr || row >= m_rows.size()) {
        return nullptr;
    }
    for (const EventInfo* event : registry->GetEvents()) {
        if (event->id == m_rows[row]) {
            return event;
        }
    }
    return nullptr;
}

void AdvEventListModel::Rebuild() {
    m_rows.clear();
    if (IRegisterMgr* registry = m_registry()) {
        for (const EventInfo* event : registry->GetEvents()) {
            // The match is case-sensitive and may lie anywhere in the name; an empty search text
            // lets all events through.
            if (m_searchText.empty() || wxString(event->name).Find(m_searchText) != wxNOT_FOUND) {
                m_rows.push_back(event->id);
            }
        }
    }
    // The ids must be in place before the count is announced, because the view may ask for the new
    // rows from then on. Without an engine the count is 0.
    Reset(static_cast<unsigned>(m_rows.size()));
    ApplySort();
}

void AdvEventListModel::SetFilterText(const wxString& text) {
    // Setting the same text again does nothing, which spares the view a reset.
    if (text != m_searchText) {
        m_searchText = text;
        Rebuild();
    }
}

void AdvEventListModel::GetValueByRow(wxVariant& variant, unsigned int row, unsigned int column) const {
    const EventInfo* event = GetEvent(row);
    IAdvEventConfig* config = Config();
    // The variant stays as the caller passed it when the row has no event or there is no
    // configuration.
    if (event == nullptr || config == nullptr || column >= GetColumnCount()) {
        return;
    }
    const AdvEventSetting& setting = *config->GetEventSettingEx(*event);
    if (column == 0) {
        // The check box takes a bool here, while CellText gives "1" or "0" for sorting.
        variant = setting.enable;
    } else if (column == 2) {
        SeverityIconText(setting.severity, variant);
    } else {
        variant = CellText(*event, setting, column);
    }
}

bool AdvEventListModel::SetValueByRow(const wxVariant& variant, unsigned int row, unsigned int column) {
    const EventInfo* event = GetEvent(row);
    IAdvEventConfig* config = Config();
    // Column 0, the enable box, is the one cell that can be changed in place.
    if (event == nullptr || config == nullptr || column != 0) {
        return false;
    }
    config->EnableEvent(*event, variant.GetBool());
    if (m_owner != nullptr) {
        m_owner->Refresh(false);
    }
    NotifyChanged();
    return true;
}

bool AdvEventListModel::Sort(int modelColumn, bool descending) {
    IRegisterMgr* registry = m_registry();
    IAdvEventConfig* config = Config();
    // A negative column means that there is nothing to sort by; the rows then keep their order.
    if (modelColumn < 0 || registry == nullptr || config == nullptr) {
        return false;
    }
    const unsigned column = static_cast<unsigned>(modelColumn);
    // Sorted as events, then written back as ids.
    std::vector<const EventInfo*> events;
    // The ids alone hold no text to compare, so they are resolved to events first; an id the
    // registry no longer knows is left out.
    for (unsigned row = 0; row < m_rows.size(); ++row) {
        if (const EventInfo* event = GetEvent(row)) {
            events.push_back(event);
        }
    }
    SortRowsByText<const EventInfo>(events, descending, [config, column](const EventInfo* event) {
        return CellText(*event, *config->GetEventSettingEx(*event), column);
    });
    // Cleared after the loop above, because GetEvent reads m_rows to resolve a row.
    m_rows.clear();
    for (const EventInfo* event : events) {
        m_rows.push_back(event->id);
    }
    return true;
}

bool AdvEventListModel::EnableAll(bool enable) {
    IRegisterMgr* registry = m_registry();
    IAdvEventConfig* config = Config();
    if (registry == nullptr || config == nullptr) {
        return false;
    }
    // Goes through the registry and not through m_rows, so events hidden by the search are
    // switched too: with 3 of 40 events showing, all 40 change.
    for (const EventInfo* event : registry->GetEvents()) {
        config->EnableEvent(*event, enable);
    }
    if (m_owner != nullptr) {
        m_owner->Refresh(false);
    }
    NotifyChanged();
    return true;
}

bool AdvEventListModel::EditSelected() {
    const std::vector<unsigned> selected = SelectedRows();
    // With several rows selected, the first one returned is edited; with none the result is false.
    return !selected.empty() && EditEvent(selected.front());
}

bool AdvEventListModel::EditEvent(unsigned row) {
    const EventInfo* event = GetEvent(row);
    IAdvEventConfig* config = Config();
    if (event == nullptr || config == nullptr) {
        return false;
    }
    AdvEventDlg dialog(m_owner != nullptr ? m_owner->GetParent() : nullptr, _("Edit Advanced Event"), event,
                       *config->GetEventSettingEx(*event));
    // Leaving the dialog in any other way than OK discards its copy, and the stored setting is not
    // touched.
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    // The enable flag goes back as it was when the dialog opened, since the dialog does not change
    // it.
    config->SetEventSetting(dialog.GetSetting());
    if (m_owner != nullptr) {
        m_owner->Refresh(false);
    }
    NotifyChanged();
    return true;
}
