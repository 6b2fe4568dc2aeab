#pragma once

// The decisions of the graph manager, the graph editor and the plot panel, free of
// windows so they are checked without a display: the limits of a graph and its
// sample count, the texts of the graph list, the rows the list shows (search,
// enabled-only, stable sort), the editor's working list of statistics, the zoom
// steps of the curve chart and the names proposed for copies and pictures. GUI
// thread (the texts are translated).

#include <wx/colour.h>
#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

#include "probecore/include/IGraphConfig.h"
#include "probecore/include/PersistentID.h"

// Limits of one graph: the configuration's, which an import checks too.
constexpr int kMaxGraphTitle = int(IGraphConfig::kMaxNameLength);  // characters
constexpr int kMinGraphInterval = IGraphConfig::kMinInterval;      // seconds
constexpr int kMaxGraphInterval = IGraphConfig::kMaxInterval;      // seconds
constexpr int kMinGraphDuration = IGraphConfig::kMinDuration;      // duration units
constexpr int kMaxGraphDuration = IGraphConfig::kMaxDuration;      // duration units
constexpr uint64_t kMaxGraphSamples = IGraphConfig::kMaxSamples;   // two days at one sample a second
constexpr size_t kMaxGraphStatistics = IGraphConfig::kMaxStatistics;

// ceil(duration in seconds / interval), in 64 bits so no duration wraps; an
// interval below 1 reads as 1 and a duration below 0 as 0.
inline uint64_t GetSampleCount(const GraphSetting& graph) {
    return IGraphConfig::GetSampleCount(graph);
}
// Whether the sample count is within kMaxGraphSamples.
inline bool IsSampleCountAllowed(const GraphSetting& graph) { return GetSampleCount(graph) <= kMaxGraphSamples; }

// "minute", "hour" or "day" (translated once and kept); "" for another unit.
wxString GetDurationUnitName(int unit);
// "%d second(s)" (translated) with the interval.
wxString FormatGraphInterval(int32_t interval);
// "%d %s(s)" with the duration value and the unit's name.
wxString FormatGraphDuration(const GraphSetting& graph);
// The name proposed for a duplicate: name followed by " (copy)" (translated).
wxString DuplicateGraphName(const wxString& name);
// A file name for a picture of the graph: the title with "/", "\" and control
// characters replaced by "_"; "graph" when nothing is left.
wxString GraphPictureName(const wxString& title);
// What to tell the user after an import: empty when every graph of the file was
// taken, else how many were added, replaced and refused at the limit.
wxString GraphImportNotice(const ImportCounts& counts);

// The model columns of the graph list.
enum GraphColumn { GRAPH_COLUMN_ENABLED = 0, GRAPH_COLUMN_NAME, GRAPH_COLUMN_INTERVAL, GRAPH_COLUMN_DURATION };

// The graphs a list shows: copies of the configured graphs in stored order whose
// name holds the search text (exact code units; empty finds all), the disabled
// ones left out when enabledOnly.
class GraphRows {
public:
    explicit GraphRows(bool enabledOnly) : m_enabledOnly(enabledOnly) {}

    // Copies the passing graphs again, in stored order.
    void Reload(const std::vector<GraphSetting>& graphs);
    // Stores the text; false when it equals the stored one (nothing to reload).
    bool SetSearchText(const std::wstring& text);
    const std::wstring& GetSearchText() const { return m_search; }
    // Stable: rows that compare equal keep their order. False for an unknown column.
    bool Sort(int column, bool descending);

    bool IsEnabledOnly() const { return m_enabledOnly; }
    const std::vector<GraphSetting>& Rows() const { return m_rows; }
    GraphSetting& Row(size_t index) { return m_rows[index]; }

private:
    bool m_enabledOnly;
    std::wstring m_search;
    std::vector<GraphSetting> m_rows;
};

// The editor's working copy of a graph's statistics with its one selected row
// (-1: none), and when each of its buttons is enabled.
class StatisticList {
public:
    void Assign(const std::vector<PersistentID>& items);
    const std::vector<PersistentID>& Items() const { return m_items; }
    size_t Size() const { return m_items.size(); }
    int GetSelection() const { return m_selected; }
    // -1 or a row below Size(); anything else selects nothing.
    void Select(int row);

    // Appends and selects it; a statistic already listed (same module key and
    // number) is selected instead and false returned.
    bool Add(const PersistentID& statistic);
    // Removes the selected row and selects the first one; nothing without a selection.
    void DeleteSelected();
    // Swaps the selected row with its neighbour above or below and keeps it
    // selected; nothing without a selection or a neighbour.
    void MoveSelected(bool down);

    bool CanAdd() const { return m_items.size() < kMaxGraphStatistics; }
    bool CanDelete() const { return m_items.size() >= 2 && m_selected >= 0; }
    bool CanMoveUp() const { return m_selected > 0; }
    bool CanMoveDown() const { return m_selected >= 0 && size_t(m_selected) + 1 < m_items.size(); }

private:
    std::vector<PersistentID> m_items;
    int m_selected = -1;
};

// How many of a graph's statistics an engine plots.
enum class GraphCoverage { All, Part, None };
GraphCoverage CoverageOf(int datasets, size_t statistics);
// The tree row's background of a coverage: red for none, yellow for part, and an
// invalid colour (the tree's own) for all.
wxColour CoverageColour(GraphCoverage coverage);

// The curve chart's zoom steps: factors 2^-6 to 2^2, labels "1.5625%" to "400%".
constexpr int kZoomStepCount = 9;
constexpr int kDefaultZoomStep = 6;
double ZoomFactor(int step);
wxString ZoomLabel(int step);
