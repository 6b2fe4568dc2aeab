/*
 * Checks that packet events own deep copies of their action and rules, that saving gives the
 * golden file byte for byte, and that loading repairs bad numbers but refuses a rule shared by two
 * events. Most checks go through Describe, which turns events into text, so one string comparison
 * covers a whole event. Fixture files supply the stored forms.
 */
#include "probecore/config/PktEventConfigLocal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "EventTestSupport.h"

using namespace configtest;
using namespace eventtest;

TEST(PktEventConfigLocalTest, NewEventDefaults) {
    PacketEvent event;
    EXPECT_EQ(Describe(event), "Untitled event|1|0|0||1|null");
}

TEST(PktEventConfigLocalTest, CopiesOwnTheirActionAndRules) {
    auto samples = SamplePktEvents();
    const std::string first = Describe(samples[0]);
    PacketEvent copy(samples[0]);
    // Starts out holding the second sample's rules, so the next assignment has to replace existing
    // contents, and the one after it assigns the object to itself.
    PacketEvent assigned = samples[1];
    assigned = samples[0];
    assigned = assigned;
    // Destroys the sources before the texts are compared; a copy that shared pointers would now
    // read freed rules.
    samples.clear();
    EXPECT_EQ(Describe(copy), first);
    EXPECT_EQ(Describe(assigned), first);
    EXPECT_NE(copy.rules[0], assigned.rules[0]);
    EXPECT_NE(copy.rules[0]->GetChildRules()[0], assigned.rules[0]->GetChildRules()[0]);
}

TEST(PktEventConfigLocalTest, SavesTheGoldenFileAndReadsItBack) {
    TempDir dir;
    PktEventConfigLocal saved;
    for (const auto& event : SamplePktEvents()) {
        ASSERT_TRUE(saved.AddEvent(event));
    }
    ASSERT_TRUE(saved.Save(dir.Path() + "packetevent.xml"));
    EXPECT_EQ(ReadFile(dir.Path() + "packetevent.xml"), ReadFile(FixturePath("pevt-golden.xml")));

    for (const char* file : {"pevt-golden.xml", "pevt-v5.xml"}) {
        SCOPED_TRACE(file);
        PktEventConfigLocal loaded;
        ASSERT_TRUE(loaded.Load(FixturePath(file)));
        // Both fixtures, golden and v5, must give the same events as the ones saved above.
        EXPECT_EQ(Describe(loaded.GetEvents()), Describe(saved.GetEvents()));
    }
}

TEST(PktEventConfigLocalTest, NumbersOutOfRangeAreCorrectedWithALogLine) {
    LogCapture log;
    PktEventConfigLocal config;
    ASSERT_TRUE(config.Load(FixturePath("pevt-out-of-range.xml")));
    // A bad number does not cost the event: both entries stay and only the field is replaced, so
    // severity 0 becomes 1 and belongsTo 7 becomes 2.
    ASSERT_EQ(config.GetEvents().size(), 2u);
    EXPECT_EQ(config.GetEvents()[1]->severity, 1u);
    EXPECT_EQ(config.GetEvents()[1]->belongsTo, 2);
    EXPECT_NE(log.Text().find("event.severity = 0 is out of range, 1 used"), std::string::npos);
    EXPECT_NE(log.Text().find("event.belongsTo = 7 is out of range, 2 used"), std::string::npos);
}

TEST(PktEventConfigLocalTest, ARuleNamedByTwoEventsIsRefused) {
    PktEventConfigLocal config;
    LogCapture log;
    // Both events would own, and delete, the one rule.
    EXPECT_FALSE(config.Load(FixturePath("pevt-shared-rule.xml")));
    EXPECT_FALSE(config.Import(FixturePath("pevt-shared-rule.xml")));
    EXPECT_TRUE(config.GetEvents().empty());
    EXPECT_NE(log.Text().find("an object is named twice"), std::string::npos) << log.Text();
}

TEST(PktEventConfigLocalTest, ShippedDefaultsLoad) {
    PktEventConfigLocal config;
    ASSERT_TRUE(config.Load(std::string(TARVINE_TEST_DIR) + "/../probecore/config/data/packetevent.dft"));
    EXPECT_EQ(Describe(config.GetEvents()),
              "Telnet session|2|1|0|Port(23 <-> Any);|1|null\n"
              "Physical frame errors|2|2|0|Error(C,A,R,F,O,J,V,S);|1|null\n");
}
