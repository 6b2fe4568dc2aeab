#pragma once

// A user's graph (GraphSetting) as a time plot model: one TrendDataset per
// statistic the engine knows, each following the history series the engine keeps
// for it. Reads the engine only through probecore/include; a null engine gives a
// model without datasets. GUI thread only.

#include <cstdint>
#include <deque>
#include <vector>

#include "gui/overview/PlotModel.h"
#include "probecore/include/IHistoryDataMgr.h"
#include "probecore/include/StatisticId.h"

class GraphSetting;
class IVaEngine;

// One statistic's history series, copied incrementally: each refresh takes only
// the samples taken since the last one, so the engine's lock is held for a few
// samples, never for a whole series.
class TrendDataset : public XyDataset {
public:
    // Samples copied under the engine's lock per call at most.
    static constexpr uint32_t kFetchChunk = 4096;

    // engine: not owned, outlives the dataset; may be null (no values, no curve).
    TrendDataset(IVaEngine* engine, const HistoryKey& key, const wxColour& colour);

    // Reads the current value and the samples taken since the last refresh.
    void Refresh();
    // Forgets every sample and the highest value; the next refresh copies the
    // whole series again.
    void Clear();
    uint32_t GetPointCount() const { return uint32_t(m_samples.size()); }
    int GetHistoryIndex() const { return m_historyIndex; }
    // The unit of the statistic's values ("%" for a utilisation); empty for counts
    // and values without one.
    const wxString& GetUnit() const { return m_unit; }

    double GetValue() override { return m_current; }
    double GetMinX() override { return m_firstTime; }
    double GetMaxX() override { return m_lastTime; }
    // The generation's start while its first sample is held.
    double GetFromX() override;
    double GetMinY() override { return 0.0; }
    double GetMaxY() override { return m_highest; }
    bool FindRange(double x0, double x1, int& first, int& end) override;
    void GetPoint(unsigned index, double& x, double& y) override;

private:
    IVaEngine* m_engine;
    uint32_t m_statistic;
    int m_historyIndex = -1;  // -1: the engine keeps no series for the key
    IHistoryDataMgr* m_history = nullptr;
    HistoryCursor m_cursor;
    uint64_t m_frontNumber = 0;  // the series' number of m_samples.front()
    uint64_t m_start = 0;        // ns, where sample 0's stretch begins; 0: unknown
    std::deque<HistorySample> m_samples;  // oldest first
    std::vector<HistorySample> m_fetched;  // scratch for one fetch, capacity kept
    double m_highest = 0.0;
    double m_current = 0.0;
    double m_firstTime = 0.0;  // the ends of the oldest and newest sample's stretches
    double m_lastTime = 0.0;
    wxString m_unit;
};

class MyPlotModel : public PlotModel {
public:
    // engine: not owned, outlives the model; may be null.
    MyPlotModel(IVaEngine* engine, const GraphSetting& setting);
    ~MyPlotModel() override;
    MyPlotModel(const MyPlotModel&) = delete;
    MyPlotModel& operator=(const MyPlotModel&) = delete;

    // Clears every dataset and the ranges; the engine's history is not touched.
    void Reset();

    void Update() override;
    wxString GetTitle() override { return m_title; }
    int GetCount() override { return int(m_datasets.size()); }
    void GetDatasets(std::vector<YDataset*>& out) override;
    int GetInterval() override { return m_interval; }
    // Live: the oldest and newest sample's times; on a trace the start of the
    // first sample's stretch and the end of the last's (SpanOfSample).
    double GetMinX() override { return m_lowestTime; }
    double GetMaxX() override { return m_highestTime; }
    double GetMinY() override { return 0.0; }
    double GetMaxY() override { return m_highest; }
    void GetVisibleDatasets(std::vector<XyDataset*>& out) override;
    // The datasets' common unit; empty without datasets or when they differ.
    wxString GetUnit() override;
    // A trace file's engine: its history covers the file and grows only while the
    // file is analysed.
    bool IsComplete() override;
    // A trace's first and last packets, read at each Update; unbounded live.
    SampleCoverage GetCoverage() override { return m_coverage; }

    const std::vector<TrendDataset*>& GetTrendDatasets() const { return m_datasets; }

private:
    IVaEngine* m_engine;
    wxString m_title;
    int m_interval;
    unsigned m_palette = 0;
    std::vector<TrendDataset*> m_datasets;  // owned
    double m_highest = 0.0;
    double m_lowestTime = 0.0;
    double m_highestTime = 0.0;
    SampleCoverage m_coverage;
};
