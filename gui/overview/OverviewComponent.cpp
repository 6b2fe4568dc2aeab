/*
 * Builds the table of component kinds and makes components from it, and holds the settings
 * ownership and change notice that components share. Both Create overloads look up an entry by
 * kind and pass it to Make, which runs the entry's factory and names the result. A factory turns a
 * throwing constructor into null, so data passed in stays with the caller whenever null comes
 * back.
 */
#include "gui/overview/OverviewComponent.h"

#include <wx/intl.h>
#include <wx/window.h>

#include <exception>

#include "basekit/VaeLogger.h"
#include "gui/base/PageType.h"
#include "gui/overview/ComponentDashboard.h"
#include "gui/overview/ComponentGraph.h"
#include "gui/overview/ComponentSummary.h"
#include "gui/overview/ComponentTopHost.h"
#include "gui/overview/ComponentTrend.h"

wxDEFINE_EVENT(EVT_COMPONENT_CHANGED, wxCommandEvent);

ovComponent::~ovComponent() { delete m_data; }

void ovComponent::AppendMenuItems(wxMenu*) {}

// CreateDefaultData is pure virtual here, so this must not be called from this base's constructor
// or destructor.
ComponentData* ovComponent::GetData() {
    if (m_data == nullptr) {
        m_data = CreateDefaultData();
    }
    return m_data;
}

// Going through GetData means a component that never had settings still hands over defaults. A
// later GetData makes a fresh default object.
ComponentData* ovComponent::DetachData() {
    ComponentData* data = GetData();
    m_data = nullptr;
    return data;
}

// The event is a command event, so it climbs from the component's window to the parent frame. It
// is handled before this returns.
void ovComponent::NotifyChanged() {
    m_modified = true;
    wxWindow* window = GetWindow();
    wxCommandEvent event(EVT_COMPONENT_CHANGED, window->GetId());
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

namespace {

// A factory of class T: any failure of its construction gives null and a log line.
template <class T>
ComponentFactory FactoryOf() {
    return [](wxWindow* parent, PageContext* page, ComponentData* data) -> ovComponent* {
        try {
            // T takes ownership of data only by calling AdoptData as its last step; a throw before
            // that leaves data untouched for the caller.
            return new T(parent, page, data);
        } catch (...) {
            VaeLogger::AddLine("Create component failed!");
            return nullptr;
        }
    };
}

}  // namespace

ComponentRegistry::ComponentRegistry() {
    const int monitor = PAGE_MONITOR;
    const int both = PAGE_MONITOR | PAGE_TRACE_FILE;
    // Table order is the order List returns. The page mask limits only what List offers: Create
    // does not check it.
    Add(COMPONENT_DASHBOARD, _("Monitor Dashboard"), FactoryOf<ComponentDashbord>(), monitor);
    Add(COMPONENT_PACKET_TREND, _("Monitor Packet Trend"), FactoryOf<ComponentPktTrend>(), monitor);
    Add(COMPONENT_UTILIZATION_TREND, _("Monitor Utilization Trend"), FactoryOf<ComponentUtilTrend>(), monitor);
    Add(COMPONENT_EVENT_TREND, _("Monitor Event Trend"), FactoryOf<ComponentEvtTrend>(), monitor);
    Add(COMPONENT_TOP_IP_HOSTS, _("Top IP Hosts"), FactoryOf<ComponentTopHost<NET_HOST>>(), both);
    Add(COMPONENT_TOP_MAC_HOSTS, _("Top MAC Hosts"), FactoryOf<ComponentTopHost<PHY_HOST>>(), both);
    Add(COMPONENT_LAYERED_SUMMARY, _("Layered Summary"), FactoryOf<ComponentSummary>(), both);
    Add(COMPONENT_GRAPH, _("Graph"), FactoryOf<ComponentGraph>(), both);
}

const ComponentRegistry& ComponentRegistry::Instance() {
    // Built on first use, so the names are translated with the locale active then; the locale has
    // to be set up earlier.
    static const ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Add(ComponentType type, const wxString& name, ComponentFactory factory, int pageMask) {
    m_entries.push_back(Entry{type, name, std::move(factory), pageMask});
}

const ComponentRegistry::Entry* ComponentRegistry::Find(int type) const {
    for (const Entry& entry : m_entries) {
        if (entry.type == type) {
            return &entry;
        }
    }
    return nullptr;
}

ovComponent* ComponentRegistry::Create(wxWindow* parent, PageContext* page, ComponentData* data) const {
    if (data == nullptr) {
        return nullptr;
    }
    return Make(Find(data->GetType()), parent, page, data);
}

ovComponent* ComponentRegistry::Create(wxWindow* parent, PageContext* page, ComponentType type) const {
    return Make(Find(type), parent, page, nullptr);
}

ovComponent* ComponentRegistry::Make(const Entry* entry, wxWindow* parent, PageContext* page, ComponentData* data) {
    if (entry == nullptr || !entry->factory) {
        return nullptr;
    }
    ovComponent* component = entry->factory(parent, page, data);
    if (component != nullptr) {
        // The name is set after construction, so a component's constructor still sees an empty
        // registry name.
        component->SetName(entry->name);
    }
    return component;
}

std::vector<ComponentTypeItem> ComponentRegistry::List(int pageType) const {
    std::vector<ComponentTypeItem> items;
    for (const Entry& entry : m_entries) {
        // A kind is offered when its mask shares a bit with pageType: one registered for both
        // pages appears on either.
        if ((entry.pageMask & pageType) != 0 && entry.factory) {
            items.push_back(ComponentTypeItem{entry.type, entry.name});
        }
    }
    return items;
}
