#pragma once

// The monitor page's trend components: one live figure of the adapter plotted
// over the last five minutes (the monitor overview refreshes once a second):
// packets received per tick, utilisation in percent, events raised per tick. A
// sample covers the stretch from the sample before it to its own time: each trend
// takes one sample per second the receive thread closed, at its end
// (MonitorTick), the same stretch the engine's history samples cover, each of the
// seconds closed since the last refresh however many (a refresh may come late or
// the update interval be longer than a second); without a receive thread, one per
// refresh at the wall clock's time. The utilisation is the tick's unrounded one,
// so a second with traffic stands above 0. The first sample after construction
// or a reset is 0. Counts are differences from the previous reading: a baseline
// read at construction, 0 after a reset (the page resets the monitor's
// statistics before it sends the reset), and a total below the previous one
// counts from 0. GUI thread only.

#include <vector>

#include "gui/overview/MonitorMeter.h"
#include "gui/overview/OverviewComponent.h"
#include "gui/overview/PlotModel.h"
#include "gui/overview/TrendPlot.h"
#include "probecore/include/IMonitorObj.h"

class IMonitorObj;
class UpdateEvent;

class ComponentTrend : public TrendPlot, public ovComponent {
public:
    // type: the kind made by default. data is taken once construction succeeded
    // (by the concrete classes).
    ComponentTrend(wxWindow* parent, ComponentType type, wxWindowID id = wxID_ANY);

    ComponentData* CreateDefaultData() const override;
    wxWindow* GetWindow() override { return this; }

    TinyDataset& GetSamples() { return m_model.GetDataset(); }

protected:
    // The next sample.
    virtual double SampleValue() = 0;
    // One sample: its value and where its stretch ends (s since 1970, with the
    // fraction).
    struct Sample {
        double value = 0.0;
        double time = 0.0;
    };
    // The samples since the last call, oldest first, into out (emptied first). By
    // default one: SampleValue at the wall clock's time.
    virtual void NextSamples(std::vector<Sample>& out);
    // Where the trend starts (s): the wall clock's time by default.
    virtual double StartTime();
    // Empties the samples and starts again at StartTime with a 0.
    void Restart();
    // Statistics were cleared: the previous counter reading becomes 0.
    virtual void ResetSample() {}
    // The unit of the samples, after the value axis's labels.
    void SetUnit(const wxString& unit) { m_model.SetUnit(unit); }

private:
    void OnUpdate(UpdateEvent& event);

    ComponentType m_type;
    TinyPlotModel m_model;
    std::vector<Sample> m_next;  // scratch of OnUpdate
};

// A trend of the monitor page's monitor; throws on any other page.
class ComponentTrendMonitor : public ComponentTrend {
public:
    ComponentTrendMonitor(wxWindow* parent, PageContext* page, ComponentType type);

protected:
    void NextSamples(std::vector<Sample>& out) override;
    double StartTime() override;
    // The value of a tick's sample; SampleValue by default.
    virtual double TickValue(const MonitorTick&) { return SampleValue(); }

    IMonitorObj* m_monitor;  // not owned; null while the page has none
    MonitorTick m_startTick;  // the tick the trend started at (serial 0: none)
    uint64_t m_tickSerial = 0;  // the last tick sampled
    std::vector<MonitorTick> m_ticks;  // scratch of NextSamples
};

class ComponentPktTrend : public ComponentTrendMonitor {
public:
    ComponentPktTrend(wxWindow* parent, PageContext* page, ComponentData* data);

protected:
    double SampleValue() override;
    double TickValue(const MonitorTick& tick) override;
    void ResetSample() override;

private:
    CounterDelta<uint64_t> m_packets;
};

class ComponentUtilTrend : public ComponentTrendMonitor {
public:
    ComponentUtilTrend(wxWindow* parent, PageContext* page, ComponentData* data);

protected:
    double SampleValue() override;
    double TickValue(const MonitorTick& tick) override;
};

class ComponentEvtTrend : public ComponentTrendMonitor {
public:
    ComponentEvtTrend(wxWindow* parent, PageContext* page, ComponentData* data);

protected:
    double SampleValue() override;
    double TickValue(const MonitorTick& tick) override;
    void ResetSample() override;

private:
    CounterDelta<uint32_t> m_events;
};
