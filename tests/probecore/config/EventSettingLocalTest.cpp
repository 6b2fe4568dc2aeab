/*
 * Tests how an event setting owns its actions, tracks unsaved changes and moves to and from XML. A
 * setting starts from defaults, is changed through its setters or filled by a helper, and is then
 * compared as text: one string for the actions, one for the five numbers. The changed mark is
 * sticky, so tests clear it, or start from a fresh object, before checking that a step sets it.
 * Files are written to a temporary directory and read from fixtures, and log output is captured
 * where a failure or a clamp must be reported.
 */
#include "probecore/config/EventSettingLocal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "EventTestSupport.h"

using namespace configtest;
using namespace eventtest;

namespace {

// Three global actions, one of each kind, and every number off its default.
void Fill(EventSettingLocal& setting) {
    // The setting takes over each raw pointer, so nothing is deleted here. The save test compares
    // this content with event-golden.xml, so a change here needs the same change in that fixture.
    setting.AddAction(MakeSound(1));
    setting.AddAction(MakeExecute(6));
    setting.AddAction(MakeEmail(15));
    setting.SetMaxPendingActions(25);
    setting.SetMaxEvents(5000);
    setting.SetFullBehavior(0);
    setting.SetMinInterval(300);
    setting.SetDisableTraceAction(false);
}

// The order is pending actions, events, full behavior, interval, trace flag. The flag is promoted
// to int and prints as 1 or 0, so a filled setting gives "25 5000 0 300 0".
std::string Numbers(const EventSettingLocal& setting) {
    return std::to_string(setting.GetMaxPendingActions()) + " " + std::to_string(setting.GetMaxEvents()) +
           " " + std::to_string(setting.GetFullBehavior()) + " " + std::to_string(setting.GetMinInterval()) +
           " " + std::to_string(setting.IsDisableTraceAction());
}

}  // namespace

TEST(EventSettingLocalTest, Defaults) {
    EventSettingLocal setting;
    EXPECT_TRUE(setting.GetActions().empty());
    EXPECT_EQ(Numbers(setting), "10 2000 1 60 1");
    EXPECT_FALSE(setting.IsNeedSave());
}

TEST(EventSettingLocalTest, SettersMarkChangedOnlyWhenTheValueChanges) {
    const struct {
        const char* name;
        std::function<void(EventSettingLocal&)> same;
        std::function<void(EventSettingLocal&)> other;
    } kCases[] = {
        {"pending", [](auto& s) { s.SetMaxPendingActions(10); }, [](auto& s) { s.SetMaxPendingActions(11); }},
        {"events", [](auto& s) { s.SetMaxEvents(2000); }, [](auto& s) { s.SetMaxEvents(5000); }},
        {"full", [](auto& s) { s.SetFullBehavior(1); }, [](auto& s) { s.SetFullBehavior(0); }},
        {"interval", [](auto& s) { s.SetMinInterval(60); }, [](auto& s) { s.SetMinInterval(1); }},
        {"trace", [](auto& s) { s.SetDisableTraceAction(true); },
         [](auto& s) { s.SetDisableTraceAction(false); }},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.name);
        EventSettingLocal setting;
        // The unchanged value has to come first: once the other setter has marked the object, a
        // wrong mark from this one could not be seen.
        row.same(setting);
        EXPECT_FALSE(setting.IsNeedSave());
        row.other(setting);
        EXPECT_TRUE(setting.IsNeedSave());
    }
}

TEST(EventSettingLocalTest, AddActionTakesItOverAndMarksChanged) {
    EventSettingLocal setting;
    ActionBase* action = MakeSound();
    setting.AddAction(action);
    // A null action is ignored, so the size stays 1.
    setting.AddAction(nullptr);
    ASSERT_EQ(setting.GetActions().size(), 1u);
    EXPECT_EQ(setting.GetActions()[0], action);
    // An added action used to be lost at exit unless something else had changed.
    EXPECT_TRUE(setting.IsNeedSave());
}

TEST(EventSettingLocalTest, SetActionsKeepsClonesOfTheCallersActions) {
    EventSettingLocal setting;
    setting.AddAction(MakeSound());
    // Clears the mark left by AddAction, so that the later check can only pass through SetActions.
    setting.SetNeedSave(false);

    std::vector<ActionBase*> mine = {MakeExecute(), nullptr, MakeEmail()};
    setting.SetActions(mine);
    // Taken while the caller's actions still exist, and without the null entry, which SetActions
    // skips.
    const std::string expected = Describe(std::vector<ActionBase*>{mine[0], mine[2]});
    // Deleting the originals before the comparison shows that the setting holds its own clones.
    // Deleting the null entry does nothing.
    for (ActionBase* action : mine) {
        delete action;
    }
    EXPECT_EQ(Describe(setting.GetActions()), expected);
    EXPECT_TRUE(setting.IsNeedSave());

    setting.SetNeedSave(false);
    // An empty list removes the actions held so far, which counts as a change too.
    setting.SetActions({});
    EXPECT_TRUE(setting.GetActions().empty());
    EXPECT_TRUE(setting.IsNeedSave());
}

TEST(EventSettingLocalTest, SetActionsWithItsOwnListSurvives) {
    EventSettingLocal setting;
    setting.AddAction(MakeSound());
    setting.AddAction(MakeEmail());
    // Compared as text because SetActions stores clones, whose addresses may differ.
    const std::string before = Describe(setting.GetActions());
    // The list handed in is the one being replaced: it used to be read after deletion.
    setting.SetActions(setting.GetActions());
    EXPECT_EQ(Describe(setting.GetActions()), before);
}

TEST(EventSettingLocalTest, SavesTheGoldenFileAndReadsItBack) {
    TempDir dir;
    EventSettingLocal saved;
    Fill(saved);
    ASSERT_TRUE(saved.Save(dir.Path() + "eventsetting.xml"));
    EXPECT_FALSE(saved.IsNeedSave());
    EXPECT_EQ(ReadFile(dir.Path() + "eventsetting.xml"), ReadFile(FixturePath("event-golden.xml")));

    EventSettingLocal loaded;
    // Loads the fixture, not the file just saved, so reading is checked independently of writing.
    ASSERT_TRUE(loaded.Load(FixturePath("event-golden.xml")));
    EXPECT_EQ(Describe(loaded.GetActions()), Describe(saved.GetActions()));
    EXPECT_EQ(Numbers(loaded), "25 5000 0 300 0");
    EXPECT_FALSE(loaded.IsNeedSave());
}

TEST(EventSettingLocalTest, AFailedSaveKeepsTheComponentMarked) {
    TempDir dir;
    EventSettingLocal setting;
    // Differs from the default of 60, so the setting is marked before the save is tried.
    setting.SetMinInterval(5);
    LogCapture log;
    // The directory "missing" was never created, so the file cannot be opened.
    EXPECT_FALSE(setting.Save(dir.Path() + "missing/eventsetting.xml"));
    EXPECT_TRUE(setting.IsNeedSave());
    EXPECT_NE(log.Text().find("Failed to open config file: " + dir.Path() + "missing/eventsetting.xml"),
              std::string::npos);
}

TEST(EventSettingLocalTest, NumbersOutOfRangeAreClampedWithALogLine) {
    LogCapture log;
    EventSettingLocal setting;
    ASSERT_TRUE(setting.Load(FixturePath("event-out-of-range.xml")));
    // A capacity of 0 or a billion events would reach the action ring and the event log.
    EXPECT_EQ(Numbers(setting), "10 100000 7 -5 1");
    EXPECT_NE(log.Text().find("m_maxPendingActions = 0 is out of range, 10 used"), std::string::npos);
    EXPECT_NE(log.Text().find("m_maxEvents = 1000000000 is out of range, 100000 used"), std::string::npos);
}

TEST(EventSettingLocalTest, DamagedFilesLeaveTheSettingsAsTheyWere) {
    const struct {
        const char* file;
        const char* error;
    } kFiles[] = {
        // One action object named twice would be deleted twice.
        {"event-shared-action.xml", "an object is named twice"},
        {"event-unknown-action.xml", "unregistered class"},
        {"event-truncated.xml", "err:"},
    };
    for (const auto& [file, error] : kFiles) {
        SCOPED_TRACE(file);
        LogCapture log;
        EventSettingLocal setting;
        // With values off their defaults, a failed load that reset the setting would show up as
        // "10 2000 1 60 1" instead of "25 5000 0 300 0".
        Fill(setting);
        setting.SetNeedSave(false);
        const std::string before = Describe(setting.GetActions()) + Numbers(setting);
        EXPECT_FALSE(setting.Load(FixturePath(file)));
        EXPECT_EQ(Describe(setting.GetActions()) + Numbers(setting), before);
        EXPECT_NE(log.Text().find("Failed to read config file:"), std::string::npos);
        EXPECT_NE(log.Text().find(file), std::string::npos);
        EXPECT_NE(log.Text().find(error), std::string::npos) << log.Text();
    }
}
