// The graph views' decisions without a window: the sample limit (in 64 bits), the
// list rows (case-sensitive search, enabled-only, stable sorts), the editor's
// statistic list, zoom steps and names; and import/export against the real graph
// configuration in the test's folder (round trip, the 500-graph limit with its
// counts, a damaged file).
#include <gtest/gtest.h>
#include <wx/ffile.h>

#include <string>
#include <vector>

#include "gui/overview/GraphEditDlg.h"
#include "gui/overview/GraphRules.h"
#include "probecore/config/GraphConfigLocal.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// The defaults give a graph that passes the sample check: 8 hours at one sample a second is 28800
// samples. The single statistic is the same for each graph, so tests that compare whole settings
// differ in the arguments alone.
GraphSetting Graph(const std::wstring& name, int32_t interval = 1, int32_t value = 8,
                   DurationUnit unit = DURATION_HOURS, bool enable = true) {
    GraphSetting graph;
    graph.graphName = name;
    graph.interval = interval;
    graph.durationValue = value;
    graph.durationUnit = unit;
    graph.enable = enable;
    graph.statistics.push_back(PersistentID{L"phy", 1});
    return graph;
}

// Keeps the order of the input, so one comparison checks both which graphs are there and how they
// are sorted.
std::vector<std::wstring> Names(const std::vector<GraphSetting>& graphs) {
    std::vector<std::wstring> names;
    for (const GraphSetting& graph : graphs) {
        names.push_back(graph.graphName);
    }
    return names;
}

}  // namespace

TEST(GraphRules, SampleCountIsCheckedIn64Bits) {
    // The count is the duration in seconds divided by the interval, rounded up: one minute at 7 s
    // is 60 / 7 = 8.57, so 9. The rows with 172800 and 172801 minutes at 60 s pin the limit, which
    // is itself still allowed. An interval of 0 counts like 1 s, and a negative duration gives 0
    // samples rather than a huge unsigned number.
    const struct {
        int32_t interval;
        int32_t value;
        DurationUnit unit;
        uint64_t samples;
        bool allowed;
    } cases[] = {
        {1, 2, DURATION_DAYS, 172800, true},
        {1, 48, DURATION_HOURS, 172800, true},
        {1, 49, DURATION_HOURS, 176400, false},
        {1, 3, DURATION_DAYS, 259200, false},
        {10, 20, DURATION_DAYS, 172800, true},
        {60, 172800, DURATION_MINUTES, 172800, true},
        {60, 172801, DURATION_MINUTES, 172801, false},
        {7, 1, DURATION_MINUTES, 9, true},  // rounded up
        {600, 100000, DURATION_DAYS, 14400000, false},
        // 49711 days are 4 295 030 400 s: a 32-bit product wraps to 63 104 samples.
        {1, 49711, DURATION_DAYS, 4295030400ull, false},
        // Values no editor writes but a file may hold.
        {0, 1, DURATION_MINUTES, 60, true},
        {1, -5, DURATION_HOURS, 0, true},
    };
    // The messages repeat interval, value and unit because the line number of a failure is the
    // same for each row of the table.
    for (const auto& c : cases) {
        const GraphSetting graph = Graph(L"g", c.interval, c.value, c.unit);
        EXPECT_EQ(GetSampleCount(graph), c.samples) << c.interval << " s, " << c.value << " x unit " << c.unit;
        EXPECT_EQ(IsSampleCountAllowed(graph), c.allowed) << c.interval << " s, " << c.value << " x unit " << c.unit;
    }
}

TEST(GraphRules, RowsSearchExactlyAndSortStably) {
    // The set has ties on purpose: "sixty" and "an hour" both last 3600 s, and "Traffic" and
    // "sixty" share the interval of 1 s. Two graphs are disabled, and the names mix upper and
    // lower case first letters.
    const std::vector<GraphSetting> stored = {
        Graph(L"Traffic", 1, 90, DURATION_MINUTES),          Graph(L"traffic out", 5, 2, DURATION_HOURS, false),
        Graph(L"TCP", 10, 1, DURATION_DAYS),                 Graph(L"sixty", 1, 60, DURATION_MINUTES),
        Graph(L"an hour", 2, 1, DURATION_HOURS, false),
    };
    GraphRows rows(false);
    rows.Reload(stored);
    EXPECT_EQ(Names(rows.Rows()), Names(stored));
    // The result tells whether the text changed, that is, whether a reload is worth doing. The
    // filter itself is applied by the next Reload, so each change of text here is followed by one.
    EXPECT_TRUE(rows.SetSearchText(L"traffic"));
    EXPECT_FALSE(rows.SetSearchText(L"traffic")) << "the same text: nothing to reload";
    rows.Reload(stored);
    EXPECT_EQ(Names(rows.Rows()), std::vector<std::wstring>{L"traffic out"}) << "case-sensitive";
    // The capital T matches "Traffic" and "TCP" but not "traffic out", whose letters are lower
    // case.
    rows.SetSearchText(L"T");
    rows.Reload(stored);
    EXPECT_EQ(Names(rows.Rows()), (std::vector<std::wstring>{L"Traffic", L"TCP"}));
    rows.SetSearchText(L"");
    rows.Reload(stored);

    // Descending is not the ascending list reversed: "sixty" stays before "an hour" both ways,
    // because ties keep their stored order. By name, capitals come before small letters, so "TCP"
    // and "Traffic" precede "an hour". By enabled state, ascending puts the disabled graphs first.
    const struct {
        int column;
        bool descending;
        std::vector<std::wstring> names;
    } sorts[] = {
        // 60 minutes and 1 hour are equal and keep their stored order.
        {GRAPH_COLUMN_DURATION, false, {L"sixty", L"an hour", L"Traffic", L"traffic out", L"TCP"}},
        {GRAPH_COLUMN_DURATION, true, {L"TCP", L"traffic out", L"Traffic", L"sixty", L"an hour"}},
        {GRAPH_COLUMN_ENABLED, false, {L"traffic out", L"an hour", L"Traffic", L"TCP", L"sixty"}},
        {GRAPH_COLUMN_NAME, false, {L"TCP", L"Traffic", L"an hour", L"sixty", L"traffic out"}},
        {GRAPH_COLUMN_INTERVAL, true, {L"TCP", L"traffic out", L"an hour", L"Traffic", L"sixty"}},
    };
    for (const auto& sort : sorts) {
        rows.Reload(stored);  // every sort starts from the stored order, as after a refresh
        ASSERT_TRUE(rows.Sort(sort.column, sort.descending));
        EXPECT_EQ(Names(rows.Rows()), sort.names) << "column " << sort.column << " descending " << sort.descending;
    }
    // A column that cannot be sorted by is refused with false.
    EXPECT_FALSE(rows.Sort(4, false));

    // The flag given to the constructor filters out disabled graphs on its own, without a search
    // text.
    GraphRows enabled(true);
    enabled.Reload(stored);
    EXPECT_EQ(Names(enabled.Rows()), (std::vector<std::wstring>{L"Traffic", L"TCP", L"sixty"}));
}

TEST(GraphRules, StatisticListButtonsAndMoves) {
    StatisticList list;
    const PersistentID a{L"phy", 1}, b{L"phy", 2}, c{L"net", 1};
    // Assigning a list selects nothing, so Delete is off at first for want of a selection and,
    // after Select(0), because one statistic must remain.
    list.Assign({a});
    EXPECT_EQ(list.GetSelection(), -1);
    EXPECT_TRUE(list.CanAdd());
    EXPECT_FALSE(list.CanDelete());
    list.Select(0);
    EXPECT_FALSE(list.CanDelete()) << "the last statistic stays";
    EXPECT_FALSE(list.CanMoveUp());
    EXPECT_FALSE(list.CanMoveDown());

    // Add puts the new statistic at the end and selects it: after b and c the list is a, b, c with
    // row 2 selected.
    EXPECT_TRUE(list.Add(b));
    EXPECT_TRUE(list.Add(c));
    EXPECT_EQ(list.GetSelection(), 2);
    // The duplicate is found by value, as this is a new object equal to a. The false result goes
    // with a moved selection, from row 2 to row 0.
    EXPECT_FALSE(list.Add(PersistentID{L"phy", 1})) << "listed already: selected, not added";
    EXPECT_EQ(list.GetSelection(), 0);
    EXPECT_EQ(list.Size(), 3u);

    // Down then up again restores the order; the moved statistic stays selected.
    list.MoveSelected(true);
    // True moves down: a goes from row 0 to row 1 and changes places with b.
    EXPECT_EQ(list.Items(), (std::vector<PersistentID>{b, a, c}));
    EXPECT_EQ(list.GetSelection(), 1);
    list.MoveSelected(false);
    EXPECT_EQ(list.Items(), (std::vector<PersistentID>{a, b, c}));
    EXPECT_EQ(list.GetSelection(), 0);
    list.MoveSelected(false);
    EXPECT_EQ(list.Items(), (std::vector<PersistentID>{a, b, c})) << "no row above the first";
    list.Select(2);
    EXPECT_FALSE(list.CanMoveDown());
    list.MoveSelected(true);
    EXPECT_EQ(list.Items(), (std::vector<PersistentID>{a, b, c}));

    EXPECT_TRUE(list.CanDelete());
    list.DeleteSelected();
    EXPECT_EQ(list.Items(), (std::vector<PersistentID>{a, b}));
    EXPECT_EQ(list.GetSelection(), 0) << "the first row is selected after a delete";
    // Row 7 does not exist in a list of two, so the selection is cleared instead of being kept at
    // the old row.
    list.Select(7);
    EXPECT_EQ(list.GetSelection(), -1);
    list.DeleteSelected();
    EXPECT_EQ(list.Size(), 2u) << "nothing selected: nothing deleted";

    // Each id must be new, since Add refuses a listed statistic and the list would then stop
    // growing, leaving this loop without an end.
    for (uint32_t i = 10; list.Size() < kMaxGraphStatistics; ++i) {
        list.Add(PersistentID{L"app", i});
    }
    EXPECT_FALSE(list.CanAdd()) << "twenty statistics at most";
}

TEST(GraphRules, NamesZoomAndCoverage) {
    EXPECT_EQ(DuplicateGraphName("Traffic"), "Traffic (copy)");
    // Characters unfit for a file name, here both slashes and the tab, each become one underscore.
    // An empty title still gives a usable name.
    EXPECT_EQ(GraphPictureName("in/out\\now"), "in_out_now");
    EXPECT_EQ(GraphPictureName("a\tb"), "a_b");
    EXPECT_EQ(GraphPictureName(""), "graph");
    EXPECT_EQ(FormatGraphInterval(5), "5 second(s)");
    EXPECT_EQ(FormatGraphDuration(Graph(L"g", 1, 90, DURATION_MINUTES)), "90 minute(s)");
    EXPECT_EQ(FormatGraphDuration(Graph(L"g", 1, 2, DURATION_DAYS)), "2 day(s)");
    EXPECT_EQ(FormatSampleInterval(1), "1 second");
    EXPECT_EQ(FormatSampleInterval(5), "5 seconds");

    // Each step doubles the one before, from 1/64 at step 0 to 4 at step 8. Powers of two are
    // exact in a double, which is why the factors can be compared for equality.
    const double factors[kZoomStepCount] = {0.015625, 0.03125, 0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0};
    const char* labels[kZoomStepCount] = {"1.5625%", "3.125%", "6.25%", "12.5%", "25%", "50%", "100%", "200%", "400%"};
    for (int step = 0; step < kZoomStepCount; ++step) {
        EXPECT_EQ(ZoomFactor(step), factors[step]) << step;
        EXPECT_EQ(ZoomLabel(step), labels[step]) << step;
    }
    EXPECT_EQ(ZoomFactor(kDefaultZoomStep), 1.0);

    // The arguments are the number of known statistics and the total: 2 of 3 is partial. Full
    // coverage gives an invalid colour, which stands for leaving the row as it is.
    EXPECT_EQ(CoverageOf(0, 3), GraphCoverage::None);
    EXPECT_EQ(CoverageOf(2, 3), GraphCoverage::Part);
    EXPECT_EQ(CoverageOf(3, 3), GraphCoverage::All);
    EXPECT_EQ(CoverageColour(GraphCoverage::None), wxColour(255, 92, 92));
    EXPECT_EQ(CoverageColour(GraphCoverage::Part), wxColour(255, 255, 128));
    EXPECT_FALSE(CoverageColour(GraphCoverage::All).IsOk());
}

TEST(GraphRules, ImportAndExportThroughTheGraphConfiguration) {
    const std::string folder = guitest::TestHome();
    GraphConfigLocal config;
    for (const wchar_t* name : {L"one", L"two", L"three"}) {
        ASSERT_TRUE(config.AddGraph(Graph(name, 5, 2, DURATION_DAYS)));
    }
    // Round trip of two of them, in the order asked.
    ASSERT_TRUE(config.Export(folder + "two.gph", {L"three", L"one"}));
    GraphConfigLocal other;
    ImportCounts counts;
    ASSERT_TRUE(other.Import(folder + "two.gph", counts));
    EXPECT_EQ(Names(other.GetGraphs()), (std::vector<std::wstring>{L"three", L"one"}));
    // The whole setting is compared, not just the name. "three" is third in the source but first
    // in the file, hence the indexes 2 and 0.
    EXPECT_EQ(other.GetGraphs()[0], config.GetGraphs()[2]);
    EXPECT_EQ(counts.added, 2u);
    EXPECT_EQ(counts.replaced + counts.refused, 0u);
    // An import that refused nothing has no notice, even though it added graphs.
    EXPECT_TRUE(GraphImportNotice(counts).empty());

    // At the limit: overwrites still apply, wherever they stand in the file, and the
    // counts say what was refused.
    GraphConfigLocal source;
    // Interval 30 sets this graph apart from the "graph 3" in the full list, which has interval 1,
    // so a replacement can be told from a graph left alone.
    GraphSetting changed = Graph(L"graph 3", 30);
    ASSERT_TRUE(source.AddGraph(Graph(L"new 1")));
    ASSERT_TRUE(source.AddGraph(Graph(L"new 2")));
    ASSERT_TRUE(source.AddGraph(changed));
    ASSERT_TRUE(source.Save(folder + "in.gph"));
    GraphConfigLocal full;
    // Leaves one free place, 499 of 500. "new 1" takes it, "new 2" is refused, and "graph 3" still
    // replaces its namesake although it comes after the refusal.
    for (size_t i = 0; i < IGraphConfig::kMaxGraphs - 1; ++i) {
        ASSERT_TRUE(full.AddGraph(Graph(L"graph " + std::to_wstring(i))));
    }
    // The same counts object still holds the two additions of the earlier import. Expecting 1
    // below means that Import starts its totals afresh.
    ASSERT_TRUE(full.Import(folder + "in.gph", counts));
    EXPECT_EQ(full.GetGraphs().size(), IGraphConfig::kMaxGraphs);
    EXPECT_EQ(full.GetGraphs().back().graphName, L"new 1");
    EXPECT_EQ(full.GetGraphs()[3], changed);
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.replaced, 1u);
    EXPECT_EQ(counts.refused, 1u);
    EXPECT_EQ(GraphImportNotice(counts),
              "Graphs added: 1, replaced: 1, refused: 1.\nNo more than 500 graphs can be kept.");
    // Graphs the editor refuses are told as well, alone or after the limit.
    counts.invalid = 2;
    EXPECT_TRUE(GraphImportNotice(counts).StartsWith(
        "Graphs added: 1, replaced: 1, refused: 1.\nNo more than 500 graphs can be kept.\n"
        "2 entries of the file were refused: their editor would not take them"))
        << GraphImportNotice(counts);
    // One invalid entry is enough for a notice, with singular wording and no line of counts before
    // it, as the limit refused nothing.
    EXPECT_TRUE(GraphImportNotice(ImportCounts{3, 0, 0, 1, {}})
                    .StartsWith("1 entry of the file was refused: its editor"));

    // A damaged file changes nothing.
    {
        // The inner block closes the file before it is imported, so the cut-off text is on disk by
        // then. The XML breaks off inside the count element.
        wxFFile damaged(wxString(folder + "damaged.gph"), "w");
        ASSERT_TRUE(damaged.Write("<?xml version=\"1.0\"?><graph_config><m_graphs><count>2"));
    }
    // A copy, so that a failed import which had already emptied or partly filled the list would
    // show up in the comparison.
    const std::vector<GraphSetting> before = other.GetGraphs();
    EXPECT_FALSE(other.Import(folder + "damaged.gph", counts));
    EXPECT_EQ(other.GetGraphs(), before);
    EXPECT_FALSE(other.Import(folder + "absent.gph", counts));
    EXPECT_EQ(other.GetGraphs(), before);
}
