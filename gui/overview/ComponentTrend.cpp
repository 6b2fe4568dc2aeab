#include "gui/overview/ComponentTrend.h"

#include <wx/time.h>

#include "gui/base/UpdateEvent.h"
#include "gui/kit/GuiConfig.h"
#include "gui/overview/ChartLayout.h"
#include "gui/overview/ComponentDashboard.h"
#include "probecore/include/IGeneralConfig.h"

namespace {

// The sample time: the wall clock when the count is read, where the sample's
// stretch ends (s, with its fraction).
double SampleTime() { return double(wxGetUTCTimeMillis().GetValue()) / 1000.0; }

// The chart options of every trend: the user's as they were when the first trend
// of the run was made, never with a legend (one curve).
const PlotConfig& TrendPlotConfig() {
    static const PlotConfig config = [] {
        IGeneralConfig* general = GetGeneralConfig();
        PlotConfig copy = general != nullptr ? general->GetPlotConfig() : PlotConfig();
        copy.showLegend = false;
        return copy;
    }();
    return config;
}

}  // namespace

ComponentTrend::ComponentTrend(wxWindow* parent, ComponentType type, wxWindowID id)
    : TrendPlot(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL), m_type(type) {
    ApplyPlotConfig(*this, TrendPlotConfig());
    SetModel(&m_model);
    SetShowDate(false);
    // Its own start: a subclass that knows better starts again once made.
    m_model.GetDataset().AddSample(0, SampleTime());
    SetMinSize(wxSize(200, ChartMinimumHeight(wxGetDisplaySize().y)));
    Bind(wxEVT_PAGE_UPDATE, &ComponentTrend::OnUpdate, this);
}

ComponentData* ComponentTrend::CreateDefaultData() const { return new ComponentData(m_type); }

void ComponentTrend::OnUpdate(UpdateEvent& event) {
    if (event.m_reason == 1) {
        Restart();
        ResetSample();
    } else {
        NextSamples(m_next);
        for (const Sample& sample : m_next) {
            m_model.GetDataset().AddSample(sample.value, sample.time);
        }
    }
    UpdatePlot();
}

void ComponentTrend::NextSamples(std::vector<Sample>& out) {
    out.assign(1, Sample{SampleValue(), SampleTime()});
}

double ComponentTrend::StartTime() { return SampleTime(); }

void ComponentTrend::Restart() {
    TinyDataset& samples = m_model.GetDataset();
    samples.Clear();
    samples.AddSample(0, StartTime());
}

ComponentTrendMonitor::ComponentTrendMonitor(wxWindow* parent, PageContext* page, ComponentType type)
    // On another page this throws; the chart window made by then goes with the
    // unwound base.
    : ComponentTrend(parent, type), m_monitor(MonitorOfPage(page)) {
    Restart();
}

double ComponentTrendMonitor::StartTime() {
    m_startTick = m_monitor != nullptr ? m_monitor->GetLastTick() : MonitorTick{};
    m_tickSerial = m_startTick.serial;
    return m_startTick.serial != 0 ? double(m_startTick.end) / 1e9 : ComponentTrend::StartTime();
}

void ComponentTrendMonitor::NextSamples(std::vector<Sample>& out) {
    const MonitorTick last = m_monitor != nullptr ? m_monitor->GetLastTick() : MonitorTick{};
    if (last.serial == 0) {
        ComponentTrend::NextSamples(out);
        return;
    }
    // Every second closed since the last refresh is a sample of its own: two
    // seconds never add up to one.
    m_monitor->GetTicksSince(m_tickSerial, m_ticks);
    out.clear();
    for (const MonitorTick& tick : m_ticks) {
        m_tickSerial = tick.serial;
        out.push_back(Sample{TickValue(tick), double(tick.end) / 1e9});
    }
}

ComponentPktTrend::ComponentPktTrend(wxWindow* parent, PageContext* page, ComponentData* data)
    : ComponentTrendMonitor(parent, page, COMPONENT_PACKET_TREND),
      m_packets(m_startTick.serial != 0 ? m_startTick.packets : ReadMonitor(m_monitor).packets) {
    AdoptData(data);
}

double ComponentPktTrend::TickValue(const MonitorTick& tick) { return double(m_packets.Next(tick.packets)); }

double ComponentPktTrend::SampleValue() { return static_cast<double>(m_packets.Next(ReadMonitor(m_monitor).packets)); }

void ComponentPktTrend::ResetSample() { m_packets.Rebase(m_startTick.serial != 0 ? m_startTick.packets : 0); }

ComponentUtilTrend::ComponentUtilTrend(wxWindow* parent, PageContext* page, ComponentData* data)
    : ComponentTrendMonitor(parent, page, COMPONENT_UTILIZATION_TREND) {
    AdoptData(data);
    SetUnit("%");
}

double ComponentUtilTrend::SampleValue() { return ReadMonitor(m_monitor).utilization / 100.0; }

double ComponentUtilTrend::TickValue(const MonitorTick& tick) { return tick.utilization / 100.0; }

ComponentEvtTrend::ComponentEvtTrend(wxWindow* parent, PageContext* page, ComponentData* data)
    : ComponentTrendMonitor(parent, page, COMPONENT_EVENT_TREND),
      m_events(m_startTick.serial != 0 ? m_startTick.events : ReadMonitor(m_monitor).events) {
    AdoptData(data);
}

double ComponentEvtTrend::SampleValue() { return static_cast<double>(m_events.Next(ReadMonitor(m_monitor).events)); }

double ComponentEvtTrend::TickValue(const MonitorTick& tick) { return double(m_events.Next(tick.events)); }

void ComponentEvtTrend::ResetSample() { m_events.Rebase(m_startTick.serial != 0 ? m_startTick.events : 0); }
