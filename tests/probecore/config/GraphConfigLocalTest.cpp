/*
 * Exercises the local graph configuration through its calls: editing the list, the flag that marks
 * it as needing a save, the XML it writes and reads, and merging an imported file. Most tests
 * build graphs with the helpers, act on a fresh GraphConfigLocal, then compare the list, the last
 * error text or the captured log. Refused edits are checked through GetLastError, while problems
 * met in files are mostly looked for in the log. Load and Import treat bad values differently:
 * Load corrects a number and keeps the graph, Import drops the graph and counts it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "probecore/config/GraphConfigLocal.h"
#include "tests/probecore/config/ConfigTestSupport.h"

using namespace configtest;

namespace {

// GoogleTest builds a new fixture object for each test, so the files and log text of one test are
// not seen by the next.
class GraphConfigTest : public ::testing::Test {
protected:
    // The name is appended as it stands, so the separator has to come from the end of the folder's
    // own path.
    std::string Path(const std::string& name) const { return m_dir.Path() + name; }
    std::string Log() const { return m_log.Text(); }

    TempDir m_dir;
    LogCapture m_log;
};

// The one statistic matters: an import refuses a graph without any. The counter lets two graphs of
// the same name differ, which shows whether an entry was really replaced.
GraphSetting MakeGraph(const std::wstring& name, uint32_t counter = 0) {
    GraphSetting graph;
    graph.graphName = name;
    graph.statistics.push_back({L"phy.general", counter});
    return graph;
}

// Graph i gets counter i and, in an empty list, index i, so "graph 1" is found at GetGraphs()[1].
// A failed ASSERT_TRUE leaves only this helper; the calling test runs on.
void Fill(GraphConfigLocal& config, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        ASSERT_TRUE(config.AddGraph(MakeGraph(L"graph " + std::to_wstring(i), i)));
    }
}

// Keeps the list's order, so comparing the result checks positions as well as names.
std::vector<std::wstring> Names(GraphConfigLocal& config) {
    std::vector<std::wstring> names;
    for (const GraphSetting& graph : config.GetGraphs()) {
        names.push_back(graph.graphName);
    }
    return names;
}

TEST_F(GraphConfigTest, NewGraphSamplesEverySecondForEightHours) {
    const GraphSetting graph;
    EXPECT_EQ(graph.interval, 1);
    EXPECT_EQ(graph.durationValue, 8);
    EXPECT_EQ(graph.durationUnit, DURATION_HOURS);
    // 8 hours * 60 = 480 minutes.
    EXPECT_EQ(graph.GetDurationMinutes(), 480);
    EXPECT_TRUE(graph.enable);
    EXPECT_TRUE(graph.statistics.empty());
    EXPECT_TRUE(graph.graphName.empty());
}

TEST_F(GraphConfigTest, EditsRefuseWithoutChanging) {
    GraphConfigLocal config;
    Fill(config, 499);
    ASSERT_TRUE(config.AddGraph(MakeGraph(L"last")));
    // The list now holds 499 + 1 = 500 graphs and "graph 0" is also a duplicate. The error names
    // the limit, so fullness is tested before the name.
    EXPECT_FALSE(config.AddGraph(MakeGraph(L"graph 0")));
    EXPECT_STREQ(config.GetLastError(), L"Too many graphs (should not more than 500)!");
    EXPECT_EQ(config.GetGraphs().size(), 500u);

    ASSERT_TRUE(config.DeleteGraph(L"last"));
    EXPECT_FALSE(config.DeleteGraph(L"last"));
    EXPECT_STREQ(config.GetLastError(), L"The graph doesn't exist!");
    // The same call with a free place: 499 graphs are left, and now the duplicate name is the
    // reason.
    EXPECT_FALSE(config.AddGraph(MakeGraph(L"graph 0")));
    EXPECT_STREQ(config.GetLastError(), L"The graph with the same name already exists!");

    // Keeping the name replaces every field in place, the statistics included.
    GraphSetting changed = MakeGraph(L"graph 1", 5);
    changed.statistics.push_back({L"net.general", 3});
    changed.interval = 10;
    changed.durationUnit = DURATION_DAYS;
    changed.enable = false;
    ASSERT_TRUE(config.ModifyGraph(L"graph 1", changed));
    EXPECT_EQ(config.GetGraphs()[1], changed);

    // Renaming onto another graph's name is refused, whereas the change above kept its own name
    // and did not count as its own duplicate.
    EXPECT_FALSE(config.ModifyGraph(L"graph 1", MakeGraph(L"graph 2")));
    EXPECT_STREQ(config.GetLastError(), L"The graph with the same name already exists!");
    EXPECT_FALSE(config.ModifyGraph(L"nobody", MakeGraph(L"new")));
    EXPECT_STREQ(config.GetLastError(), L"The graph doesn't exist!");
    EXPECT_EQ(config.GetGraphs()[1], changed);
    EXPECT_EQ(config.GetGraphs().size(), 499u);

    // A failed lookup must leave the caller's object alone, so it starts with values that would
    // show any overwriting.
    GraphSetting out = MakeGraph(L"untouched", 9);
    EXPECT_FALSE(config.GetGraph(L"nobody", out));
    EXPECT_EQ(out, MakeGraph(L"untouched", 9));
    EXPECT_TRUE(config.GetGraph(L"graph 1", out));
    EXPECT_EQ(out, changed);
}

TEST_F(GraphConfigTest, EnableAllIsWrittenAtEverySave) {
    GraphConfigLocal config;
    ASSERT_TRUE(config.Load(std::string(TARVINE_TEST_DIR) + "/../probecore/config/data/graph.dft"));
    EXPECT_FALSE(config.IsNeedSave());
    // The dashboards ship with these graphs.
    GraphSetting shipped;
    EXPECT_TRUE(config.GetGraph(L"Current Utilization", shipped));
    EXPECT_TRUE(config.GetGraph(L"Packet Size Distribution", shipped));

    ASSERT_TRUE(config.EnableAllGraphs(false));
    EXPECT_TRUE(config.IsNeedSave());
    ASSERT_TRUE(config.Save(Path("graph.xml")));
    // Save does not lower the flag; it stays up until something else clears it, as
    // SetNeedSave(false) does in other tests.
    EXPECT_TRUE(config.IsNeedSave());
    const std::string text = ReadFile(Path("graph.xml"));
    // No graph may still be written as enabled. The second check is needed because a file without
    // the element at all would pass this one.
    EXPECT_EQ(text.find("<graph.enable>1</graph.enable>"), std::string::npos);
    EXPECT_NE(text.find("<graph.enable>0</graph.enable>"), std::string::npos);
}

TEST_F(GraphConfigTest, FileFormAndRoundTrip) {
    GraphConfigLocal config;
    GraphSetting graph = MakeGraph(L"Verkehr \u00fcber \u65e5\u672c", 4);
    graph.statistics.push_back({L"app.golobal", 1});
    // These four fields differ from the defaults of 1, 8, hours and enabled, so a field lost in
    // writing or reading cannot pass unnoticed. The second graph covers the defaults.
    graph.interval = 5;
    graph.durationValue = 2;
    graph.durationUnit = DURATION_DAYS;
    graph.enable = false;
    ASSERT_TRUE(config.AddGraph(graph));
    ASSERT_TRUE(config.AddGraph(MakeGraph(L"second")));
    ASSERT_TRUE(config.Save(Path("graph.xml")));
    EXPECT_EQ(ReadFile(Path("graph.xml")), ReadFile(FixturePath("graph-golden.xml")));

    // Reads the fixture, not the file just saved, so an error made alike in writing and reading
    // would still show.
    GraphConfigLocal loaded;
    ASSERT_TRUE(loaded.Load(FixturePath("graph-golden.xml")));
    EXPECT_EQ(loaded.GetGraphs(), config.GetGraphs());
    // 2 days * 1440 = 2880 minutes.
    EXPECT_EQ(loaded.GetGraphs()[0].GetDurationMinutes(), 2880);
}

TEST_F(GraphConfigTest, NumbersOutOfRangeAreCorrected) {
    GraphConfigLocal loaded;
    ASSERT_TRUE(loaded.Load(FixturePath("graph-out-of-range.xml")));
    ASSERT_EQ(loaded.GetGraphs().size(), 2u);
    const GraphSetting& graph = loaded.GetGraphs()[0];
    EXPECT_EQ(graph.interval, 1);                  // was 0: engines divide by it
    EXPECT_EQ(graph.durationValue, 1);             // was -8
    EXPECT_EQ(graph.durationUnit, DURATION_DAYS);  // was 9
    EXPECT_NE(Log().find("graph.interval = 0 is out of range"), std::string::npos);

    // A load that fails keeps the graphs already in the list.
    GraphConfigLocal damaged;
    Fill(damaged, 1);
    EXPECT_FALSE(damaged.Load(FixturePath("graph-wrong-element.xml")));
    EXPECT_EQ(Names(damaged), std::vector<std::wstring>{L"graph 0"});
    EXPECT_NE(Log().find("file=" + FixturePath("graph-wrong-element.xml") + ", err:"), std::string::npos);
}

// The interval is bounded on load as the graph editor bounds it: a hand-edited
// interval up to 2^31 - 1 s used to reach the engines.
TEST_F(GraphConfigTest, IntervalIsBoundedAsTheEditorBoundsIt) {
    const std::pair<int32_t, int32_t> cases[] = {
        {INT32_MAX, IGraphConfig::kMaxInterval},
        {IGraphConfig::kMaxInterval + 1, IGraphConfig::kMaxInterval},
        {IGraphConfig::kMaxInterval, IGraphConfig::kMaxInterval},
        {-5, IGraphConfig::kMinInterval},
    };
    for (const auto& [stored, loaded] : cases) {
        GraphConfigLocal config;
        GraphSetting graph = MakeGraph(L"hand-edited");
        graph.interval = stored;
        // AddGraph takes an interval outside the range, which lets the test make its "hand-edited"
        // file with Save.
        ASSERT_TRUE(config.AddGraph(graph));
        ASSERT_TRUE(config.Save(Path("graph.xml")));
        GraphConfigLocal read;
        ASSERT_TRUE(read.Load(Path("graph.xml")));
        ASSERT_EQ(read.GetGraphs().size(), 1u);
        EXPECT_EQ(read.GetGraphs()[0].interval, loaded) << stored;
    }
}

TEST_F(GraphConfigTest, ExportAndImport) {
    GraphConfigLocal config;
    Fill(config, 3);
    // Lowered here so that the check after Export shows that exporting does not raise it.
    config.SetNeedSave(false);
    // An empty selection fails before a file is created.
    EXPECT_FALSE(config.Export(Path("none.gph"), {}));
    EXPECT_FALSE(Exists(Path("none.gph")));
    EXPECT_FALSE(config.Export(Path("missing/x.gph"), {L"graph 0"}));
    EXPECT_NE(Log().find("Failed to open config file: " + Path("missing/x.gph")), std::string::npos);

    // Read back, the graphs stand in the order asked for, not the list's: "nobody" is skipped and
    // the repeated "graph 2" appears once.
    ASSERT_TRUE(config.Export(Path("two.gph"), {L"graph 2", L"nobody", L"graph 0", L"graph 2"}));
    EXPECT_FALSE(config.IsNeedSave());
    GraphConfigLocal other;
    ASSERT_TRUE(other.Import(Path("two.gph")));
    EXPECT_EQ(Names(other), (std::vector<std::wstring>{L"graph 2", L"graph 0"}));
    EXPECT_TRUE(other.IsNeedSave());

    // Into a full list: listed names are overwritten in place, the rest is dropped once.
    GraphConfigLocal full;
    // One place is left. "new 1" takes index 499, "graph 0" then replaces index 0 although the
    // list is full, and "new 2" and "new 3" are dropped. Import still returns true.
    Fill(full, 499);
    GraphSetting changed = MakeGraph(L"graph 0", 77);
    GraphConfigLocal source;
    ASSERT_TRUE(source.AddGraph(MakeGraph(L"new 1")));
    ASSERT_TRUE(source.AddGraph(changed));
    ASSERT_TRUE(source.AddGraph(MakeGraph(L"new 2")));
    ASSERT_TRUE(source.AddGraph(MakeGraph(L"new 3")));
    ASSERT_TRUE(source.Save(Path("in.gph")));
    ASSERT_TRUE(full.Import(Path("in.gph")));
    EXPECT_EQ(full.GetGraphs().size(), 500u);
    EXPECT_EQ(full.GetGraphs()[0], changed);
    EXPECT_EQ(full.GetGraphs()[499].graphName, L"new 1");
    const std::string log = Log();
    const std::string line = "The number of graphs exceeds the limit (500)";
    ASSERT_NE(log.find(line), std::string::npos);
    // Searching from one past the first match proves that two dropped graphs give a single log
    // line.
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos);

    EXPECT_FALSE(full.Import(Path("absent.gph")));
}

// Graphs the editor refuses used to be imported (and ranges silently clamped).
TEST_F(GraphConfigTest, ImportRefusesWhatTheEditorRefusesAndCountsIt) {
    // Each change breaks a graph that is otherwise valid. For the samples, 3 days at one a second
    // are 259,200, refused, while the 172,800 of 2 days pass further down.
    const struct {
        const char* what;
        void (*change)(GraphSetting&);
    } kCases[] = {
        {"empty name", [](GraphSetting& g) { g.graphName.clear(); }},
        {"name of 101 characters", [](GraphSetting& g) { g.graphName = std::wstring(101, L'g'); }},
        {"direction override", [](GraphSetting& g) { g.graphName = L"a\u202eb"; }},
        {"carriage return", [](GraphSetting& g) { g.graphName = L"a\rb"; }},
        {"interval 0", [](GraphSetting& g) { g.interval = 0; }},
        {"interval 601", [](GraphSetting& g) { g.interval = 601; }},
        {"duration 0", [](GraphSetting& g) { g.durationValue = 0; }},
        {"duration 100001", [](GraphSetting& g) { g.durationValue = 100001; }},
        {"unknown unit", [](GraphSetting& g) { g.durationUnit = DurationUnit(7); }},
        {"too many samples", [](GraphSetting& g) { g.durationUnit = DURATION_DAYS, g.durationValue = 3; }},
        {"no statistic", [](GraphSetting& g) { g.statistics.clear(); }},
        {"21 statistics",
         [](GraphSetting& g) {
             // Counters 1 to 20 join the existing 0, giving 21 different statistics, so the
             // refusal is for the number and not for a repeat.
             for (uint32_t i = 1; i <= 20; ++i) {
                 g.statistics.push_back({L"phy.general", i});
             }
         }},
        {"a statistic twice", [](GraphSetting& g) { g.statistics.push_back(g.statistics[0]); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        GraphConfigLocal source;
        GraphSetting bad = MakeGraph(L"bad");
        c.change(bad);
        // Pushed straight into the list, past AddGraph's checks. It stands before "good", which
        // shows that the import goes on after a refused graph.
        source.GetGraphs().push_back(bad);  // as a file could hold it
        ASSERT_TRUE(source.AddGraph(MakeGraph(L"good")));
        ASSERT_TRUE(source.Save(Path("in.gph")));

        GraphConfigLocal config;
        Fill(config, 1);
        ImportCounts counts;
        ASSERT_TRUE(config.Import(Path("in.gph"), counts));
        EXPECT_EQ(counts.invalid, 1u);
        EXPECT_EQ(counts.added, 1u);
        EXPECT_EQ(Names(config), (std::vector<std::wstring>{L"graph 0", L"good"}));
    }
    // The editor's extremes pass: two days at one sample a second, twenty statistics.
    GraphSetting widest = MakeGraph(std::wstring(100, L'w'));
    widest.durationUnit = DURATION_DAYS;
    widest.durationValue = 2;
    // 19 more statistics with the one from MakeGraph make 20.
    for (uint32_t i = 1; i < 20; ++i) {
        widest.statistics.push_back({L"phy.general", i});
    }
    GraphConfigLocal source;
    ASSERT_TRUE(source.AddGraph(widest));
    ASSERT_TRUE(source.Save(Path("in.gph")));
    GraphConfigLocal config;
    ImportCounts counts;
    ASSERT_TRUE(config.Import(Path("in.gph"), counts));
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.invalid, 0u);
    // An NFD name is brought to the form the editor keeps, as the editor would: it
    // used to be dropped.
    GraphConfigLocal decomposed;
    decomposed.GetGraphs().push_back(MakeGraph(L"cafe\u0301"));
    ASSERT_TRUE(decomposed.Save(Path("nfd.gph")));
    // The counts object is used again: added is 1 afterwards, not 2, so an import replaces the
    // earlier counts.
    ASSERT_TRUE(config.Import(Path("nfd.gph"), counts));
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(config.GetGraphs().back().graphName, L"caf\u00e9");
}

TEST_F(GraphConfigTest, ImportRefusesAFileFarTooLargeUnread) {
    // One byte over the limit. Blanks are not valid XML either, so the failure alone proves
    // little; the error text and the log below tell the size check from a failed read.
    WriteFile(Path("huge.gph"), std::string(IGraphConfig::kMaxImportBytes + 1, ' '));
    GraphConfigLocal config;
    Fill(config, 2);
    config.SetNeedSave(false);
    ImportCounts counts;
    EXPECT_FALSE(config.Import(Path("huge.gph"), counts));
    EXPECT_EQ(Names(config), (std::vector<std::wstring>{L"graph 0", L"graph 1"}));
    EXPECT_FALSE(config.IsNeedSave());
    EXPECT_NE(std::wstring(config.GetLastError()).find(L"too large to import"), std::wstring::npos);
    EXPECT_EQ(Log().find("Failed to read config file"), std::string::npos) << Log();
}

}  // namespace
