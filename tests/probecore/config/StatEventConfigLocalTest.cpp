/*
 * Checks how a list of statistic events is copied, saved, loaded and imported. The tests flatten
 * events to text, with Describe for the full state or the local Names for a short form, and
 * compare strings, so order and content are checked together. Input comes from fixtures, from the
 * shipped defaults file, or from EventFile, whose text is written into a TempDir and then loaded.
 * Where a log line is expected, the LogCapture is created before the load that should write it.
 */
#include "probecore/config/StatEventConfigLocal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "EventTestSupport.h"

using namespace configtest;
using namespace eventtest;

namespace {

// A statistic event file as the archive writes it, one event per name; enable[i]
// false writes that event disabled. The component's own checks are not applied.
std::string EventFile(const std::vector<std::wstring>& names, const std::vector<bool>& enable = {}) {
    std::string items;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        // Boost's XML archive describes a class in full at its first object and refers back to it
        // afterwards. Object ids start at _1 because the root element holds _0, so the second
        // event gets _2.
        items += i == 0 ? "<item class_id=\"1\" tracking_level=\"1\" version=\"0\" object_id=\"_1\">"
                        : "<item class_id_reference=\"1\" object_id=\"_" + id + "\">";
        // The name goes in without XML escaping, so callers must not pass names with markup
        // characters such as & or <.
        items += "<event.name>" + wxString(names[i]).utf8_string() +
                 "</event.name><event.severity>1</event.severity><event.actionKind>0</event.actionKind>"
                 "<event.action class_id=\"-1\"></event.action>";
        // Tracking level 0 means the archive keeps no identity for this member, hence no object_id
        // here.
        items +=
            i == 0 ? "<event.statPid class_id=\"2\" tracking_level=\"0\" version=\"0\">" : "<event.statPid>";
        // The 1-based position doubles as the pid id, which lets a test tell which of two events
        // with one name survived. An index past the end of enable counts as enabled, so an empty
        // list enables every event.
        items += "<pid.mod>phy.general</pid.mod><pid.id>" + id +
                 "</pid.id></event.statPid><event.sampleType>0</event.sampleType>"
                 "<event.relation>0</event.relation><event.threshold>1</event.threshold>"
                 "<event.duration>5</event.duration><event.enable>" +
                 std::string(i < enable.size() && !enable[i] ? "0" : "1") + "</event.enable></item>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
           "<!DOCTYPE boost_serialization>\n"
           "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
           "<stat_event_config class_id=\"0\" tracking_level=\"1\" version=\"0\" object_id=\"_0\">\n"
           "<m_events><count>" +
           std::to_string(names.size()) + "</count><item_version>0</item_version>\n" + items +
           "</m_events>\n</stat_event_config>\n</boost_serialization>\n";
}

// Gives "name/pid id" and a space for each event in list order, with "-" before the space when
// disabled: a disabled third event "a" reads "a/3- ".
std::string Names(const StatEventConfigLocal& config) {
    std::string text;
    for (const StatisticEvent* event : config.GetEvents()) {
        text += wxString(event->name).utf8_string() + "/" + std::to_string(event->statPid.id) +
                (event->enable ? "" : "-") + " ";
    }
    return text;
}

}  // namespace

TEST(StatEventConfigLocalTest, NewEventDefaults) {
    StatisticEvent event;
    EXPECT_EQ(Describe(event), "Untitled event|1|0|/0|0|0|10|5|1|null");
}

TEST(StatEventConfigLocalTest, CopiesOwnTheirActions) {
    auto samples = SampleStatEvents();
    const std::string first = Describe(samples[0]);
    StatisticEvent copy(samples[0]);
    StatisticEvent assigned = samples[1];
    assigned = samples[0];  // drops its old state, takes a clone
    // Self-assignment must not delete the action before cloning it.
    assigned = assigned;
    // Destroys the originals, so a copy that only shared their action would now point at freed
    // memory.
    samples.clear();
    EXPECT_EQ(Describe(copy), first);
    EXPECT_EQ(Describe(assigned), first);
    EXPECT_NE(copy.action, assigned.action);
}

TEST(StatEventConfigLocalTest, SavesTheGoldenFileAndReadsItBack) {
    TempDir dir;
    StatEventConfigLocal saved;
    for (const auto& event : SampleStatEvents()) {
        ASSERT_TRUE(saved.AddEvent(event));
    }
    ASSERT_TRUE(saved.Save(dir.Path() + "statisticevent.xml"));
    EXPECT_EQ(ReadFile(dir.Path() + "statisticevent.xml"), ReadFile(FixturePath("sevt-golden.xml")));

    // Both fixtures must load to the very events added above, whatever their bytes.
    for (const char* file : {"sevt-golden.xml", "sevt-v5.xml"}) {
        SCOPED_TRACE(file);
        StatEventConfigLocal loaded;
        ASSERT_TRUE(loaded.Load(FixturePath(file)));
        EXPECT_EQ(Describe(loaded.GetEvents()), Describe(saved.GetEvents()));
        EXPECT_FALSE(loaded.IsNeedSave());
    }
}

TEST(StatEventConfigLocalTest, LoadKeepsNamesUniqueAndTheLimit) {
    TempDir dir;
    const std::string repeats = dir.Path() + "repeats.xml";
    WriteFile(repeats, EventFile({L"a", L"b", L"a"}, {true, true, false}));
    StatEventConfigLocal config;
    ASSERT_TRUE(config.Load(repeats));
    // The later one replaces the earlier where it stood.
    EXPECT_EQ(Names(config), "a/3- b/2 ");

    std::vector<std::wstring> many;
    // Names e0 to e501, two more than the limit of 500. The load still succeeds and keeps the
    // first 500, ending at e499. Had "a" and "b" from the previous load stayed, the last name
    // would differ, so this also shows that Load replaces the list.
    for (int i = 0; i < 502; ++i) {
        many.push_back(L"e" + std::to_wstring(i));
    }
    const std::string big = dir.Path() + "big.xml";
    WriteFile(big, EventFile(many));
    LogCapture log;
    ASSERT_TRUE(config.Load(big));
    EXPECT_EQ(config.GetEvents().size(), 500u);
    EXPECT_EQ(config.GetEvents().back()->name, L"e499");
    EXPECT_NE(log.Text().find("The number of statistic events exceeds the limit (500)"), std::string::npos);
}

TEST(StatEventConfigLocalTest, NumbersOutOfRangeAreCorrectedWithALogLine) {
    LogCapture log;
    StatEventConfigLocal config;
    // Bad numbers do not fail the load; the event is kept with substitutes.
    ASSERT_TRUE(config.Load(FixturePath("sevt-out-of-range.xml")));
    ASSERT_EQ(config.GetEvents().size(), 1u);
    const StatisticEvent& event = *config.GetEvents()[0];
    EXPECT_EQ(event.severity, 1u);
    EXPECT_EQ(event.actionKind, ACTION_KIND_OWN);
    EXPECT_EQ(event.sampleType, 1);
    EXPECT_EQ(event.relation, 0);
    for (const char* line :
         {"event.severity = 3 is out of range, 1 used", "event.actionKind = 9 is out of range, 2 used",
          "event.sampleType = 5 is out of range, 1 used", "event.relation = -1 is out of range, 0 used"}) {
        EXPECT_NE(log.Text().find(line), std::string::npos) << line;
    }
}

TEST(StatEventConfigLocalTest, DamagedFilesLeaveTheListAsItWas) {
    const struct {
        const char* file;
        const char* error;
    } kFiles[] = {
        // Two events naming one action object would delete it twice.
        {"sevt-shared-action.xml", "an object is named twice"},
        {"sevt-wrong-element.xml", "err:"},
    };
    for (const auto& [file, error] : kFiles) {
        SCOPED_TRACE(file);
        StatEventConfigLocal config;
        // The list is filled first, so that a failed read that emptied it would show.
        for (const auto& event : SampleStatEvents()) {
            config.AddEvent(event);
        }
        const std::string before = Describe(config.GetEvents());
        LogCapture log;
        EXPECT_FALSE(config.Load(FixturePath(file)));
        EXPECT_FALSE(config.Import(FixturePath(file)));
        EXPECT_EQ(Describe(config.GetEvents()), before);
        EXPECT_NE(log.Text().find("Failed to read config file:"), std::string::npos);
        EXPECT_NE(log.Text().find(error), std::string::npos) << log.Text();
    }
}

TEST(StatEventConfigLocalTest, ShippedDefaultsLoad) {
    StatEventConfigLocal config;
    // Climbs out of the test directory to read the component's own data file, not a fixture.
    ASSERT_TRUE(config.Load(std::string(TARVINE_TEST_DIR) + "/../probecore/config/data/statisticevent.dft"));
    // No "-" appears, so all four events must be enabled, in this order.
    EXPECT_EQ(Names(config), "High utilization/4 Broadcast storm/3 Physical errors/14 TCP reset flood/10 ");
    for (const StatisticEvent* event : config.GetEvents()) {
        EXPECT_FALSE(event->statPid.mod.empty());
        EXPECT_TRUE(IsSeverityFlag(event->severity));
    }
    EXPECT_FALSE(config.IsNeedSave());
}
