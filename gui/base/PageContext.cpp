/*
 * Carries updates from the page to its views. A timer tick, a refresh, a reset or a jump to a host
 * builds an UpdateEvent on the stack, and SendUpdate hands that one object to the registered views
 * in turn, so the call returns only after they have handled it. Unless forced, hidden views are
 * left out. The rankings are made on first request, while the application rows are read once in
 * the constructor.
 */
#include "gui/base/PageContext.h"

#include <wx/intl.h>

#include "gui/base/Navigatable.h"
#include "gui/base/UpdateEvent.h"
#include "probecore/include/INetHostList.h"
#include "probecore/include/IPhyHostList.h"
#include "probecore/include/IVaEngine.h"

PageContext::PageContext(const wxString& name, PageType type, IVaEngine* engine, IDissectEngine* source)
    : m_name(name), m_type(type), m_engine(engine), m_source(source) {
    Bind(wxEVT_TIMER, &PageContext::OnTimer, this);
    LoadItemList();
}

PageContext::~PageContext() {
    m_timer.Stop();
    // m_appRows holds plain pointers, so the rows have to be deleted by hand.
    for (AppOverviewRow* row : m_appRows) {
        delete row;
    }
}

void PageContext::LoadItemList() {
    if (!m_engine) {
        return;
    }
    std::vector<ApplicationItem> items;
    m_engine->GetApplicationList(items);
    for (const ApplicationItem& item : items) {
        auto* row = new AppOverviewRow;
        row->m_app = m_engine->GetAppObj(item.id);
        row->m_label = item.name;
        if (!item.description.empty()) {
            row->m_label += wxString(" - ") + item.description;
        }
        m_appRows.push_back(row);
    }
}

void PageContext::StartTimer(int periodMs) {
    m_timer.SetOwner(this, wxID_ANY);
    m_timer.Start(periodMs, wxTIMER_CONTINUOUS);
}

void PageContext::StopTimer(bool finalUpdate) {
    // Forced, so hidden views, which the ticks skip, also get the final figures.
    if (finalUpdate) {
        Refresh(true);
    }
    m_timer.Stop();
}

void PageContext::OnTimer(wxTimerEvent&) {
    Refresh(false);
}

void PageContext::Refresh(bool force) {
    UpdateEvent event(0);
    SendUpdate(event, force);
}

void PageContext::Reset() {
    m_timer.Stop();
    // The rankings and every view's records know the reset by their lists' generations.
    UpdateEvent event(1);
    SendUpdate(event, true);
}

void PageContext::SendUpdate(UpdateEvent& event, bool force) {
    // A handler may register more views; they wait for the next event.
    const size_t count = m_views.size();
    for (size_t i = 0; i < count; ++i) {
        // Copied: the handler may register views and so move the vector.
        wxWindow* view = m_views[i];
        // A null entry is a view destroyed since. It stays in the vector, so indexes do not shift
        // during the loop. With three views and a handler that registers a fourth, count stays 3.
        if (view && (force || view->IsShownOnScreen())) {
            view->GetEventHandler()->ProcessEvent(event);
        }
    }
}

void PageContext::RegisterView(wxWindow* view) {
    m_views.emplace_back(view);
}

size_t PageContext::GetViewCount() const {
    size_t count = 0;
    for (const wxWeakRef<wxWindow>& view : m_views) {
        count += view ? 1 : 0;
    }
    return count;
}

// Navigation must come first: the event is not forced, so the target view gets it only once it is
// on screen.
void PageContext::NavigateAndUpdate(const std::vector<wxString>& path, UpdateEvent& event) {
    if (m_navigator) {
        m_navigator->NavigateTo(path);
    }
    SendUpdate(event, false);
}

void PageContext::JumpToHost(const Address& address) {
    UpdateEvent event(0);
    event.m_address = address;
    NavigateAndUpdate(HostViewPath(address), event);
}

// Without an engine nothing is made and the result is null.
HostRanking<NET_HOST>* PageContext::GetNetHostRanking() {
    if (!m_netRanking && m_engine) {
        m_netRanking = std::make_unique<HostRanking<NET_HOST>>(m_engine->GetNetHostList());
    }
    return m_netRanking.get();
}

HostRanking<PHY_HOST>* PageContext::GetPhyHostRanking() {
    if (!m_phyRanking && m_engine) {
        m_phyRanking = std::make_unique<HostRanking<PHY_HOST>>(m_engine->GetPhyHostList());
    }
    return m_phyRanking.get();
}

// The names must translate to the same titles that PlaceholderView::MakeLayeredView gives its
// views, since FindIndex compares them exactly.
std::vector<wxString> HostViewPath(const Address& address) {
    if (address.kind == Address::MAC) {
        return {_("MAC Hosts"), _("Physical"), _("Layered View")};
    }
    return {_("IP Hosts"), _("Net/Transport"), _("Layered View")};
}
