/*
 * Shows a monitor's utilization, packet rate and event rate on three gauges. The constructor
 * resolves the monitor from the page, zeroes the gauges and binds the page update event. An
 * ordinary update takes one reading: utilization comes straight from it, while both rates come
 * from the meter, which may have none to give, and then those two gauges keep their last values.
 */
#include "gui/overview/ComponentDashboard.h"

#include <wx/sizer.h>

#include <algorithm>
#include <stdexcept>

#include "gui/base/MonitorPageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/DashBoard.h"
#include "gui/overview/ComponentSummary.h"

// A null page fails the cast too, so it throws like a page of another kind.
IMonitorObj* MonitorOfPage(PageContext* page) {
    auto* monitor = dynamic_cast<MonitorPageContext*>(page);
    if (monitor == nullptr) {
        throw std::runtime_error("This component only could be used in monitor page!");
    }
    return monitor->GetMonitorObj();
}

ComponentDashbord::ComponentDashbord(wxWindow* parent, PageContext* page, ComponentData* data, MillisClock clock)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE),
      m_monitor(MonitorOfPage(page)),
      m_meter(std::move(clock)) {
    SetBackgroundColour(wxColour(192, 192, 192));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // The captions are the gauges' own marks, not translated.
    const char* captions[3] = {"utilization", "packets/s", "events/s"};
    for (int i = 0; i < 3; ++i) {
        m_gauges[i] = new DashBoard(this, captions[i], 60);
        m_gauges[i]->SetBackgroundColour(GetBackgroundColour());
        sizer->Add(m_gauges[i], 0, wxALL, 5);
    }
    m_gauges[1]->SetLabels({"0", "10", "100", "1K", "10K", "100K", "1M"});
    m_gauges[0]->SetValue(0, "0.0%");
    m_gauges[1]->SetValue(0, "0");
    m_gauges[2]->SetValue(0, "0");
    sizer->AddSpacer(30);
    SetSizer(sizer);
    Layout();
    Bind(wxEVT_PAGE_UPDATE, &ComponentDashbord::OnUpdate, this);
    AdoptData(data);
}

ComponentData* ComponentDashbord::CreateDefaultData() const { return new ComponentData(COMPONENT_DASHBOARD); }

void ComponentDashbord::OnUpdate(UpdateEvent& event) {
    if (event.m_reason == 1) {
        // A reset only restarts the rate measurement; the gauges stay as they are until a later
        // update.
        m_meter.Reset();
        return;
    }
    const MonitorReading reading = ReadMonitor(m_monitor);
    // The reading counts hundredths of a percent: 1234 gives the needle 0.1234 and the text
    // "12.34%".
    m_gauges[0]->SetValue(reading.utilization / 10000.0, FormatUtilization(reading.utilization));
    if (const std::optional<GaugeRates> rates = m_meter.Sample(reading)) {
        // Truncated towards zero for the texts; the needles take the exact rates.
        const double packets = std::min(rates->packetsPerSecond, 1.8e19);
        // The cap of 1.8e19 stays under 2^64, about 1.84e19; casting a double beyond that range to
        // uint64_t is undefined.
        m_gauges[1]->SetValue(PacketGaugeFraction(packets), FormatScaledCount(static_cast<uint64_t>(packets)));
        const double events = std::min(rates->eventsPerSecond, 4294967295.0);
        m_gauges[2]->SetValue(EventGaugeFraction(events), FormatCount(static_cast<unsigned int>(events)));
    }
}
