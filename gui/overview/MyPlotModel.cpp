/*
 * Copies the engine's history series into plot datasets and derives the axis ranges a time plot
 * needs. MyPlotModel makes one TrendDataset for each statistic of the setting that the engine can
 * resolve, and deletes them with itself. Update drives a refresh: each dataset fetches its new
 * samples through a cursor, then the model merges their highest values and time ranges. The range
 * getters return what the last Update left, so Update has to run before they are read.
 */
#include "gui/overview/MyPlotModel.h"

#include <algorithm>
#include <cmath>

#include "gui/base/StatisticUnit.h"
#include "probecore/include/IGraphConfig.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/PhysicalSummary.h"

// Without an engine, a history manager or a matching series the dataset still works: the index
// stays -1 and no samples arrive. With an engine, Refresh still reads the current value.
TrendDataset::TrendDataset(IVaEngine* engine, const HistoryKey& key, const wxColour& colour)
    : m_engine(engine), m_statistic(key.id) {
    if (m_engine != nullptr) {
        m_history = m_engine->GetHistoryDataMgr();
        if (m_history != nullptr) {
            m_historyIndex = m_history->FindHistory(key);
        }
        if (IRegisterMgr* registry = m_engine->GetRegisterMgr()) {
            m_name = wxString(registry->GetStatisticFullName(StatisticId(m_statistic)));
            m_shortName = wxString(registry->GetStatisticName(StatisticId(m_statistic)));
            m_unit = StatisticUnit(registry, StatisticId(m_statistic));
        }
    }
    m_colour = colour;
    Clear();
}

void TrendDataset::Refresh() {
    if (m_engine == nullptr) {
        return;
    }
    m_current = m_engine->GetStatistic(m_statistic);
    if (m_history == nullptr || m_historyIndex < 0) {
        return;
    }
    // A whole series takes a bounded number of reads; what a fast writer adds
    // meanwhile waits for the next refresh.
    int reads = 64;
    HistoryChunk chunk;
    // Each pass asks for at most kFetchChunk samples, so one refresh takes up to 64 * 4096 =
    // 262,144 of them.
    do {
        chunk = HistoryChunk{};
        if (!m_history->GetHistorySince(uint32_t(m_historyIndex), m_cursor, m_fetched, chunk, kFetchChunk)) {
            break;
        }
        // After a restart the held samples no longer join up with the fetched ones, so they go and
        // the numbering is taken from the cursor: with next at 1000 after fetching 400, the front
        // sample is number 600.
        if (chunk.restart) {
            m_samples.clear();
            m_frontNumber = m_cursor.next - m_fetched.size();
        }
        m_start = chunk.start;
        // The ring overwrote these since the last refresh.
        for (; m_frontNumber < chunk.oldest && !m_samples.empty(); ++m_frontNumber) {
            m_samples.pop_front();
        }
        for (const HistorySample& sample : m_fetched) {
            m_samples.push_back(sample);
            // NaN and infinite samples stay in the series but are kept out of the maximum that
            // scales the plot. The maximum does not fall when its sample is dropped; Clear resets
            // it.
            if (std::isfinite(sample.value) && sample.value > m_highest) {
                m_highest = sample.value;
            }
        }
    } while (chunk.more && --reads > 0);
    if (!m_samples.empty()) {
        m_firstTime = SampleEnd(m_samples.front());
        m_lastTime = SampleEnd(m_samples.back());
    }
}

// Samples, cursor and front number have to be reset together, because Refresh uses the number to
// decide which samples to drop.
void TrendDataset::Clear() {
    m_samples.clear();
    m_cursor = HistoryCursor{};
    m_frontNumber = 0;
    m_start = 0;
    m_highest = m_current = 0.0;
    m_firstTime = m_lastTime = 0.0;
}

// NAN once sample 0 has been dropped, because m_start describes the stretch of that sample alone.
double TrendDataset::GetFromX() {
    if (m_frontNumber != 0 || m_start == 0 || m_samples.empty()) {
        return NAN;
    }
    // Whole seconds and the remainder are converted apart: nanoseconds since 1970 exceed the 53
    // bits a double holds exactly. 1700000000250000000 gives 1700000000 + 0.25.
    return double(m_start / 1000000000) + double(m_start % 1000000000) / 1e9;
}

bool TrendDataset::FindRange(double x0, double x1, int& first, int& end) {
    return FindTimeRange(
        uint32_t(m_samples.size()), x0, x1, [this](uint32_t i) { return m_samples[i].time; }, first, end);
}

void TrendDataset::GetPoint(unsigned index, double& x, double& y) {
    const HistorySample& sample = m_samples[index];
    x = SampleEnd(sample);
    y = sample.value;
}

MyPlotModel::MyPlotModel(IVaEngine* engine, const GraphSetting& setting)
    : m_engine(engine), m_title(setting.graphName), m_interval(std::max<int32_t>(setting.interval, 1)) {
    IRegisterMgr* registry = m_engine != nullptr ? m_engine->GetRegisterMgr() : nullptr;
    if (registry == nullptr) {
        return;
    }
    for (const PersistentID& pid : setting.statistics) {
        uint32_t id = 0;
        if (!registry->ConvertToTrueID(pid, id)) {
            continue;  // not in this engine: no dataset, no palette entry
        }
        m_datasets.push_back(new TrendDataset(m_engine, setting.GetHistoryKey(id), NextPaletteColour(m_palette)));
    }
}

MyPlotModel::~MyPlotModel() {
    for (TrendDataset* dataset : m_datasets) {
        delete dataset;
    }
}

void MyPlotModel::Reset() {
    for (TrendDataset* dataset : m_datasets) {
        dataset->Clear();
    }
    m_highest = m_lowestTime = m_highestTime = 0.0;
}

void MyPlotModel::Update() {
    m_coverage = SampleCoverage{};
    PhysicalSummary summary;
    // Bounds come only from a trace that has packets and whose times are in order; otherwise the
    // coverage stays unbounded and the datasets' own times are used below.
    if (IsComplete() && m_engine->GetPhysicalSummary(summary) && summary.totalPackets > 0 &&
        summary.lastFrameTime >= summary.firstFrameTime) {
        m_coverage.bounded = true;
        m_coverage.first = double(summary.firstFrameTime / 1000000000) + double(summary.firstFrameTime % 1000000000) / 1e9;
        m_coverage.last = double(summary.lastFrameTime / 1000000000) + double(summary.lastFrameTime % 1000000000) / 1e9;
    }
    bool anyPoints = false;
    for (TrendDataset* dataset : m_datasets) {
        dataset->Refresh();
        m_highest = std::max(m_highest, dataset->GetMaxY());
        // An empty dataset reports 0.0 for both times, which would drag the lowest time down to 0.
        if (dataset->GetPointCount() == 0) {
            continue;
        }
        // The time range spans every dataset that has samples; on a trace from the
        // first sample's start to the last one's end.
        double lowest = dataset->GetMinX();
        double highest = dataset->GetMaxX();
        if (m_coverage.bounded) {
            lowest = SpanOfSample(lowest, dataset->GetFromX(), m_interval, m_coverage).from;
            highest = SpanOfSample(highest, NAN, m_interval, m_coverage).to;
        }
        // The first dataset with samples replaces the range of the previous Update; later ones can
        // only widen it.
        m_lowestTime = anyPoints ? std::min(m_lowestTime, lowest) : lowest;
        m_highestTime = anyPoints ? std::max(m_highestTime, highest) : highest;
        anyPoints = true;
    }
}

void MyPlotModel::GetDatasets(std::vector<YDataset*>& out) {
    out.assign(m_datasets.begin(), m_datasets.end());
}

void MyPlotModel::GetVisibleDatasets(std::vector<XyDataset*>& out) {
    out.assign(m_datasets.begin(), m_datasets.end());
}

wxString MyPlotModel::GetUnit() {
    if (m_datasets.empty()) {
        return wxString();
    }
    const wxString& unit = m_datasets.front()->GetUnit();
    for (const TrendDataset* dataset : m_datasets) {
        if (dataset->GetUnit() != unit) {
            return wxString();
        }
    }
    return unit;
}

bool MyPlotModel::IsComplete() {
    return m_engine != nullptr && m_engine->IsTraceFile();
}
