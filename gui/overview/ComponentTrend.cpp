#include "gui/overview/ComponentTrend.h"

#include <wx/time.h>

#include "gui/base/UpdateEvent.h"
#include "gui/kit/GuiConfig.h"
#include "gui/overview/ChartLayout.h"
#include "gui/overview/ComponentDashboard.h"
#include "probecore/include/IGeneralConfig.h"

namespace {

// The sample time: whole seconds of the wall clock, as the time axis reads them.
unsigned SampleTime() { return static_cast<unsigned>(wxGetUTCTimeMillis().GetValue() / 1000); }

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
    m_model.GetDataset().AddSample(0, SampleTime());
    SetMinSize(wxSize(200, ChartMinimumHeight(wxGetDisplaySize().y)));
    Bind(wxEVT_PAGE_UPDATE, &ComponentTrend::OnUpdate, this);
}

ComponentData* ComponentTrend::CreateDefaultData() const { return new ComponentData(m_type); }

void ComponentTrend::OnUpdate(UpdateEvent& event) {
    TinyDataset& samples = m_model.GetDataset();
    if (event.m_reason == 1) {
        samples.Clear();
        samples.AddSample(0, SampleTime());
        ResetSample();
    } else {
        samples.AddSample(SampleValue(), SampleTime());
    }
    UpdatePlot();
}

ComponentTrendMonitor::ComponentTrendMonitor(wxWindow* parent, PageContext* page, ComponentType type)
    // On another page this throws; the chart window made by then goes with the
    // unwound base.
    : ComponentTrend(parent, type), m_monitor(MonitorOfPage(page)) {}

ComponentPktTrend::ComponentPktTrend(wxWindow* parent, PageContext* page, ComponentData* data)
    : ComponentTrendMonitor(parent, page, COMPONENT_PACKET_TREND), m_packets(ReadMonitor(m_monitor).packets) {
    AdoptData(data);
}

double ComponentPktTrend::SampleValue() { return static_cast<double>(m_packets.Next(ReadMonitor(m_monitor).packets)); }

void ComponentPktTrend::ResetSample() { m_packets.Rebase(0); }

ComponentUtilTrend::ComponentUtilTrend(wxWindow* parent, PageContext* page, ComponentData* data)
    : ComponentTrendMonitor(parent, page, COMPONENT_UTILIZATION_TREND) {
    AdoptData(data);
    SetUnit("%");
}

double ComponentUtilTrend::SampleValue() { return ReadMonitor(m_monitor).utilization / 100.0; }

ComponentEvtTrend::ComponentEvtTrend(wxWindow* parent, PageContext* page, ComponentData* data)
    : ComponentTrendMonitor(parent, page, COMPONENT_EVENT_TREND), m_events(ReadMonitor(m_monitor).events) {
    AdoptData(data);
}

double ComponentEvtTrend::SampleValue() { return static_cast<double>(m_events.Next(ReadMonitor(m_monitor).events)); }

void ComponentEvtTrend::ResetSample() { m_events.Rebase(0); }
