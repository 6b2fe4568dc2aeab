#pragma once

// The "Monitor Dashboard" component: three dial gauges of the live monitor, its
// utilisation, packets per second and events per second. Monitor page only; keeps
// its natural width in its row. GUI thread only.

#include <wx/panel.h>

#include "gui/overview/MonitorMeter.h"
#include "gui/overview/OverviewComponent.h"

class DashBoard;
class IMonitorObj;
class UpdateEvent;

class ComponentDashbord : public wxPanel, public ovComponent {
public:
    // Throws on a page other than the monitor page. clock: for the rates.
    ComponentDashbord(wxWindow* parent, PageContext* page, ComponentData* data,
                      MillisClock clock = MonotonicMillis);

    ComponentData* CreateDefaultData() const override;
    wxWindow* GetWindow() override { return this; }
    bool IsStretchable() const override { return false; }

    // 0 utilisation, 1 packets/s, 2 events/s.
    DashBoard* GetGauge(int index) const { return m_gauges[index]; }

private:
    void OnUpdate(UpdateEvent& event);

    IMonitorObj* m_monitor;  // not owned; null while the page has none
    DashboardMeter m_meter;
    DashBoard* m_gauges[3] = {};
};

// The monitor object of a monitor page; throws for any other page.
IMonitorObj* MonitorOfPage(PageContext* page);
