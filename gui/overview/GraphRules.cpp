/*
 * Holds the window-free logic behind the graph list, the graph editor and the plot panel.
 * GraphRows filters copies of the configured graphs and sorts them in place, so a reload has to be
 * followed by a new sort. StatisticList keeps its selection index valid through each edit of its
 * items. The free functions turn settings, import counts, coverage and zoom steps into texts,
 * colours and factors, with out-of-range units and steps caught by a check or a clamp.
 */
#include "gui/overview/GraphRules.h"

#include <wx/intl.h>

#include <algorithm>

#include "gui/base/EditorHelpers.h"

wxString GetDurationUnitName(int unit) {
    // Filled on the first call, so that call must come after the locale is set up, or the
    // untranslated words stay for the whole run.
    static const wxString names[] = {_("minute"), _("hour"), _("day")};
    return unit >= 0 && unit < 3 ? names[unit] : wxString();
}

wxString FormatGraphInterval(int32_t interval) {
    return wxString::Format(_("%d second(s)"), int(interval));
}

wxString FormatGraphDuration(const GraphSetting& graph) {
    // A value of 2 with unit 1 gives "2 hour(s)" in English.
    return wxString::Format("%d %s(s)", int(graph.durationValue), GetDurationUnitName(graph.durationUnit));
}

wxString DuplicateGraphName(const wxString& name) {
    return name + _(" (copy)");
}

wxString GraphPictureName(const wxString& title) {
    wxString name;
    for (wxUniChar c : title) {
        // Replaces one for one, so "CPU/Load" becomes "CPU_Load" and only an empty title reaches
        // the fallback "graph".
        name += (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) ? wxUniChar('_') : c;
    }
    return name.empty() ? wxString("graph") : name;
}

wxString GraphImportNotice(const ImportCounts& counts) {
    wxString text;
    // The counts appear only when the limit refused something: 5 added and none refused adds no
    // text here.
    if (counts.refused > 0) {
        text = wxString::Format(_("Graphs added: %zu, replaced: %zu, refused: %zu.\n"
                                  "No more than %d graphs can be kept."),
                                counts.added, counts.replaced, counts.refused, int(IGraphConfig::kMaxGraphs));
    }
    const wxString invalid = ImportInvalidText(counts.invalid, counts.leftOut);
    if (!invalid.empty()) {
        text += (text.empty() ? "" : "\n") + invalid;
    }
    return text;
}

// Rebuilds the rows, which drops an earlier sort and invalidates references got from Row().
void GraphRows::Reload(const std::vector<GraphSetting>& graphs) {
    m_rows.clear();
    for (const GraphSetting& graph : graphs) {
        if (m_enabledOnly && !graph.enable) {
            continue;
        }
        if (m_search.empty() || graph.graphName.find(m_search) != std::wstring::npos) {
            m_rows.push_back(graph);
        }
    }
}

bool GraphRows::SetSearchText(const std::wstring& text) {
    if (text == m_search) {
        return false;
    }
    m_search = text;
    return true;
}

bool GraphRows::Sort(int column, bool descending) {
    const auto less = [column](const GraphSetting& a, const GraphSetting& b) {
        switch (column) {
            case GRAPH_COLUMN_ENABLED:
                // Puts disabled graphs before enabled ones in ascending order.
                return !a.enable && b.enable;
            case GRAPH_COLUMN_NAME:
                return a.graphName < b.graphName;
            case GRAPH_COLUMN_INTERVAL:
                return a.interval < b.interval;
            default:
                // Compares minutes, because durationValue alone means different spans in different
                // units. Also the branch for unknown columns, which the check below turns away
                // before any sorting.
                return a.GetDurationMinutes() < b.GetDurationMinutes();
        }
    };
    if (column < GRAPH_COLUMN_ENABLED || column > GRAPH_COLUMN_DURATION) {
        return false;
    }
    // Descending swaps the arguments instead of negating the result: equal rows then still compare
    // false both ways, as std::stable_sort needs, and keep their order. Intervals 5, 10, 5 become
    // 10, 5, 5 with the first 5 still ahead of the other.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const GraphSetting& a, const GraphSetting& b) {
        return descending ? less(b, a) : less(a, b);
    });
    return true;
}

void StatisticList::Assign(const std::vector<PersistentID>& items) {
    m_items = items;
    // The old index referred to the replaced list.
    m_selected = -1;
}

void StatisticList::Select(int row) {
    // The sign is tested before the cast, as a negative row would turn into a huge size_t. With 3
    // items, row 3 selects nothing.
    m_selected = row >= 0 && size_t(row) < m_items.size() ? row : -1;
}

// Does not test the length limit; CanAdd() answers that.
bool StatisticList::Add(const PersistentID& statistic) {
    const auto found = std::find(m_items.begin(), m_items.end(), statistic);
    if (found != m_items.end()) {
        m_selected = int(found - m_items.begin());
        return false;
    }
    m_items.push_back(statistic);
    m_selected = int(m_items.size()) - 1;
    return true;
}

void StatisticList::DeleteSelected() {
    if (m_selected < 0) {
        return;
    }
    m_items.erase(m_items.begin() + m_selected);
    // Goes back to the first row wherever the deleted one stood: deleting C from A, B, C selects
    // A.
    m_selected = m_items.empty() ? -1 : 0;
}

void StatisticList::MoveSelected(bool down) {
    if (down ? !CanMoveDown() : !CanMoveUp()) {
        return;
    }
    const int other = down ? m_selected + 1 : m_selected - 1;
    std::swap(m_items[m_selected], m_items[other]);
    // The selection follows the moved item: B moved down in A, B, C gives A, C, B with row 2
    // selected.
    m_selected = other;
}

GraphCoverage CoverageOf(int datasets, size_t statistics) {
    // Tested first, so a count of 0 is None even for a graph without statistics, and the cast
    // below sees only positive numbers.
    if (datasets <= 0) {
        return GraphCoverage::None;
    }
    return size_t(datasets) < statistics ? GraphCoverage::Part : GraphCoverage::All;
}

wxColour CoverageColour(GraphCoverage coverage) {
    switch (coverage) {
        case GraphCoverage::None:
            return wxColour(255, 92, 92);
        case GraphCoverage::Part:
            return wxColour(255, 255, 128);
        default:
            // Fails IsOk(), by which GraphPanel::CreateTree() knows to leave the row uncoloured.
            return wxColour();
    }
}

double ZoomFactor(int step) {
    step = std::clamp(step, 0, kZoomStepCount - 1);
    // Step 6 is the factor 1: step 8 gives 1 << 2 = 4.0 and step 3 gives 1 / 8 = 0.125. The labels
    // in ZoomLabel() repeat these values by hand, so both must change together.
    return step >= 6 ? double(1 << (step - 6)) : 1.0 / double(1 << (6 - step));
}

wxString ZoomLabel(int step) {
    static const char* const labels[kZoomStepCount] = {"1.5625%", "3.125%", "6.25%", "12.5%", "25%",
                                                       "50%",     "100%",   "200%",  "400%"};
    return labels[std::clamp(step, 0, kZoomStepCount - 1)];
}
