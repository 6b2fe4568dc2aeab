#pragma once

// One notebook page of the main frame: its name, its kind, its analysis engine and
// packet source, its refresh timer and the views that show its data. Views
// register in their constructors and are refreshed only through UpdateEvents
// (reason 0 refresh, 1 reset), on which each reads what it shows from the engine.
// The context also keeps the page's host rankings and application rows. Created
// and deleted by TarvineRoot; GUI thread only.

#include <wx/event.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <memory>
#include <vector>

#include "basekit/Address.h"
#include "gui/base/AppOverviewRow.h"
#include "gui/base/HostRanking.h"
#include "gui/base/PageType.h"
#include "probecore/include/ListRecords.h"

class IDissectEngine;
class IVaEngine;
class Navigatable;
class UpdateEvent;

class PageContext : public wxEvtHandler {
public:
    // name: "::monitor", "::capture" or the trace file's full path. engine (null on
    // the capture page) and source (null on the monitor page) are not owned and
    // outlive the context. Builds the application rows from the engine.
    PageContext(const wxString& name, PageType type, IVaEngine* engine, IDissectEngine* source);
    ~PageContext() override;
    PageContext(const PageContext&) = delete;
    PageContext& operator=(const PageContext&) = delete;

    wxString GetName() const { return m_name; }
    PageType GetType() const { return m_type; }
    IVaEngine* GetEngine() const { return m_engine; }
    IDissectEngine* GetDissectEngine() const { return m_source; }
    // The page panel's navigator; null until the panel is made. Not owned.
    Navigatable* GetNavigatable() const { return m_navigator; }
    void SetNavigatable(Navigatable* navigator) { m_navigator = navigator; }

    // Ticks every periodMs (continuous): each tick refreshes the views on screen.
    void StartTimer(int periodMs);
    // With finalUpdate, first one forced refresh of every view; then no more ticks.
    void StopTimer(bool finalUpdate);
    bool IsTimerRunning() const { return m_timer.IsRunning(); }
    // A reason-0 event to the views on screen, or to all of them when forced.
    void Refresh(bool force);
    // The page's statistics were cleared (the engine freed its records): stops the
    // timer and tells every view (reason 1, forced), each of which starts its
    // figures again; the records themselves are guarded by their RecordCursor,
    // which a view that misses this event also has. The caller restarts the timer.
    void Reset();
    // Gives event synchronously to every registered view that is shown on screen,
    // or to all when forced, in registration order. Views registered meanwhile and
    // views already destroyed are skipped.
    void SendUpdate(UpdateEvent& event, bool force);

    // Adds a view that gets this page's UpdateEvents until the view is destroyed
    // (held weakly: a view destroyed before the page is never called again).
    void RegisterView(wxWindow* view);
    // Registered views still alive, in registration order.
    size_t GetViewCount() const;

    // Shows the view of path (innermost name first) through the navigator, then
    // sends event to the views on screen.
    void NavigateAndUpdate(const std::vector<wxString>& path, UpdateEvent& event);
    // Goes to the host list of the address's kind ("MAC Hosts" for MAC, else "IP
    // Hosts", in the layered view) and sends it a refresh carrying the address.
    void JumpToHost(const Address& address);

    // Created on first call over the engine's IP / MAC host list; owned by the
    // context. Only pages with an engine have rankings.
    HostRanking<NET_HOST>* GetNetHostRanking();
    HostRanking<PHY_HOST>* GetPhyHostRanking();

    // One row per enabled application of the engine, in the engine's order; empty
    // without an engine. Owned by the context.
    const std::vector<AppOverviewRow*>& GetAppRows() const { return m_appRows; }

private:
    void OnTimer(wxTimerEvent& event);
    void LoadItemList();

    wxString m_name;
    PageType m_type;
    IVaEngine* m_engine;
    IDissectEngine* m_source;
    Navigatable* m_navigator = nullptr;
    wxTimer m_timer;
    std::vector<wxWeakRef<wxWindow>> m_views;
    std::unique_ptr<HostRanking<NET_HOST>> m_netRanking;
    std::unique_ptr<HostRanking<PHY_HOST>> m_phyRanking;
    std::vector<AppOverviewRow*> m_appRows;
};

// The view path, innermost name first, of the host list an address of this kind
// is shown in: MAC in "MAC Hosts", "Physical", "Layered View"; any other kind in
// "IP Hosts", "Net/Transport", "Layered View" (translated).
std::vector<wxString> HostViewPath(const Address& address);
