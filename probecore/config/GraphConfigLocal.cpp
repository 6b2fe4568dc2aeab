/*
 * Keeps a list of graphs, edits it by name and moves it to and from files. Adding, changing and
 * deleting look the name up with Find, then either refuse with a message or change the list and
 * raise the changed flag. A load reads the file and bounds its numbers in ReadGraphs, passes the
 * result through MergeImport, which an import uses too, and swaps what is kept into the live list.
 * IsEditable decides what a merge may keep.
 */
#include "probecore/config/GraphConfigLocal.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "basekit/VaeLogger.h"
#include "probecore/config/ArchiveImport.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/MergeByKey.h"
#include "probecore/config/PersistentIDArchive.h"
#include "probecore/include/EditableName.h"

// Written by a free function, so each field's element is "graph.<field>".
template <class Archive>
void serialize(Archive& archive, GraphSetting& graph, unsigned /*version*/) {
    using boost::serialization::make_nvp;
    KeepOfName(archive);
    archive& BOOST_SERIALIZATION_NVP(graph.graphName);
    archive& make_nvp("graph.statistics", AsList(graph.statistics));
    archive& BOOST_SERIALIZATION_NVP(graph.interval);
    archive& BOOST_SERIALIZATION_NVP(graph.durationValue);
    archive& BOOST_SERIALIZATION_NVP(graph.durationUnit);
    archive& BOOST_SERIALIZATION_NVP(graph.enable);
}

template <class Archive>
void GraphConfigLocal::serialize(Archive& archive, unsigned /*version*/) {
    // The merge refuses a name too long to compose within the limit: read no further.
    const NamesCut cut(archive, kMaxNameLength);
    // cut has to be a named object: it lives to the end of the function and so still applies while
    // the list is read here. A temporary would be gone already.
    archive& boost::serialization::make_nvp("m_graphs", AsList(m_graphs));
}

// Compares names exactly, so case counts, as does the way an accented letter is composed. The
// position holds only until the list next changes.
int GraphConfigLocal::Find(const std::wstring& name) const {
    for (size_t i = 0; i < m_graphs.size(); ++i) {
        if (m_graphs[i].graphName == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Hands out a copy, so changing it does not touch the list. When the name is not listed, out keeps
// what it held.
bool GraphConfigLocal::GetGraph(const std::wstring& name, GraphSetting& out) {
    const int found = Find(name);
    if (found < 0) {
        return false;
    }
    out = m_graphs[found];
    return true;
}

// With the list full, even a graph whose name is already listed gets the message about the limit.
bool GraphConfigLocal::AddGraph(const GraphSetting& graph) {
    // The limit is tested before the name.
    if (m_graphs.size() >= kMaxGraphs) {
        return Refuse(wxString::Format(_("Too many graphs (should not more than %d)!"), int(kMaxGraphs)));
    }
    if (Find(graph.graphName) >= 0) {
        return Refuse(_("The graph with the same name already exists!"));
    }
    m_graphs.push_back(graph);
    SetNeedSave(true);
    return true;
}

// A graph may keep its own name, so the clash test runs only on a rename: A to A passes, A to B is
// refused while B is listed. That test comes first, so its message wins when the old name is
// missing too.
bool GraphConfigLocal::ModifyGraph(const std::wstring& oldName, const GraphSetting& graph) {
    if (graph.graphName != oldName && Find(graph.graphName) >= 0) {
        return Refuse(_("The graph with the same name already exists!"));
    }
    const int found = Find(oldName);
    if (found < 0) {
        return Refuse(_("The graph doesn't exist!"));
    }
    // Replaced in place, so the graph keeps its position in the list even under a new name.
    m_graphs[found] = graph;
    SetNeedSave(true);
    return true;
}

bool GraphConfigLocal::DeleteGraph(const std::wstring& name) {
    const int found = Find(name);
    if (found < 0) {
        return Refuse(_("The graph doesn't exist!"));
    }
    m_graphs.erase(m_graphs.begin() + found);
    SetNeedSave(true);
    return true;
}

// The flag is raised even when the list is empty or each graph already had the wanted state.
bool GraphConfigLocal::EnableAllGraphs(bool enable) {
    for (GraphSetting& graph : m_graphs) {
        graph.enable = enable;
    }
    SetNeedSave(true);
    return true;
}

// The archive reads a whole component, so a temporary one takes the file and gives up its list at
// the end. On failure graphs is left as it was.
bool GraphConfigLocal::ReadGraphs(const std::string& path, std::vector<GraphSetting>& graphs) {
    GraphConfigLocal read;
    if (!ConfigArchive::Read(path, read, kMaxImportBytes)) {
        return false;
    }
    // Engines divide by the interval and size their series by the duration.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    for (GraphSetting& graph : read.m_graphs) {
        // As the graph editor bounds it: a longer interval samples too seldom to draw.
        ConfigArchive::Clamp(path, "graph.interval", graph.interval, kMinInterval, kMaxInterval);
        // Only the lower end is corrected here. A duration above kMaxDuration is not shortened but
        // fails IsEditable in the merge that follows.
        ConfigArchive::Clamp(path, "graph.durationValue", graph.durationValue, 1, kMax);
        ConfigArchive::Clamp(path, "graph.durationUnit", graph.durationUnit, DURATION_MINUTES, DURATION_DAYS);
    }
    graphs.swap(read.m_graphs);
    return true;
}

// Works on two temporaries, one for what the file holds and one for what is kept. The live list is
// touched only by the swap, after the last step that can fail the load.
bool GraphConfigLocal::LoadFile(const std::string& path) {
    GraphConfigLocal read;
    if (!ReadGraphs(path, read.m_graphs)) {
        return false;
    }
    // The user's own file keeps what an import of it would keep.
    GraphConfigLocal loaded;
    ImportCounts counts;
    // loaded starts empty, so names can clash only within the file, and the limit on graphs counts
    // the file's own.
    loaded.MergeImport(path, read, counts);
    m_graphs.swap(loaded.m_graphs);
    NoteLoaded(path, CountLeftOut(counts), std::move(counts.leftOut));
    return true;
}

bool GraphConfigLocal::Save(const std::string& path) {
    return ConfigArchive::Write(path, "graph_config", *this);
}

// Writes the graphs in the order of names, each once, and skips names that are not listed: B, A, B
// gives B, A. An empty request writes no file, but one in which no name is found still writes an
// empty list.
bool GraphConfigLocal::Export(const std::string& path, const std::vector<std::wstring>& names) {
    if (names.empty()) {
        return false;
    }
    GraphConfigLocal out;
    std::vector<bool> taken(m_graphs.size());
    for (const std::wstring& name : names) {
        const int found = Find(name);
        if (found >= 0 && !taken[found]) {
            taken[found] = true;
            out.m_graphs.push_back(m_graphs[found]);
        }
    }
    return out.Save(path);
}

// Rounds up, so a last, partly filled interval gets its sample: one minute at an interval of 7
// gives (60 + 6) / 7 = 9. A negative duration gives 0, and an interval below 1 counts as 1, which
// rules out a division by zero.
uint64_t IGraphConfig::GetSampleCount(const GraphSetting& graph) {
    // Minutes are at most 2^31 x 1440, seconds below 2^48: no product wraps here.
    const int64_t seconds = std::max<int64_t>(graph.GetDurationMinutes(), 0) * 60;
    const int64_t interval = std::max<int32_t>(graph.interval, 1);
    return uint64_t((seconds + interval - 1) / interval);
}

bool IGraphConfig::IsEditable(const GraphSetting& graph) {
    // The sample count is tested last, when interval, duration and unit are known to be in range.
    // It is a limit of its own, since a long duration with a short interval can pass the single
    // tests and still need too many samples.
    if (!IsEditableName(graph.graphName, kMaxNameLength) || graph.interval < kMinInterval ||
        graph.interval > kMaxInterval || graph.durationValue < kMinDuration ||
        graph.durationValue > kMaxDuration || graph.durationUnit < DURATION_MINUTES ||
        graph.durationUnit > DURATION_DAYS || graph.statistics.empty() ||
        graph.statistics.size() > kMaxStatistics || GetSampleCount(graph) > kMaxSamples) {
        return false;
    }
    // Each statistic is looked for among those after it, so a graph that names one twice is
    // refused. The size test above keeps this pairwise search short.
    for (size_t i = 0; i < graph.statistics.size(); ++i) {
        if (std::find(graph.statistics.begin() + i + 1, graph.statistics.end(), graph.statistics[i]) !=
            graph.statistics.end()) {
            return false;
        }
    }
    return true;
}

// The size limit is the one ReadGraphs uses, so a file that is small enough to load is small
// enough to import.
std::unique_ptr<ExchangeConfig::FileImport> GraphConfigLocal::NewImport(const std::string& path) {
    return std::make_unique<ArchiveImport<GraphConfigLocal>>(*this, path, kMaxImportBytes);
}

void GraphConfigLocal::MergeImport(const std::string& /*path*/, GraphConfigLocal& read, ImportCounts& counts) {
    // Checked as read: an import refuses what Load would bring into range. Names are
    // kept in the form the editor brings them to (an NFD name is composed, not refused).
    for (GraphSetting& graph : read.m_graphs) {
        // Done before the merge, because the name is also the key there: two spellings of one name
        // would otherwise count as two graphs.
        graph.graphName = EditableNameForm(graph.graphName);
    }
    // An interval below kMinInterval shows the difference between the two callers: LoadFile has
    // raised it by now and the graph can stay, while in an import IsEditable turns the graph down.
    // Graphs are moved out of read, so its list is not to be used afterwards.
    MergeByKey(
        m_graphs, read.m_graphs, kMaxGraphs, counts, [](const GraphSetting& graph) { return graph.graphName; },
        [](const GraphSetting& graph) { return IsEditable(graph); },
        [](GraphSetting& stored, GraphSetting& graph) { stored = std::move(graph); }, [](const GraphSetting&) {},
        [] { VaeLogger::AddLineV("The number of graphs exceeds the limit (%d)", int(kMaxGraphs)); });
}
