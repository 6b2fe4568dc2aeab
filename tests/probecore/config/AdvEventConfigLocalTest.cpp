/*
 * Tests the store of per-event settings: creation on first request, lookup by event, changes, and
 * the round trip through the XML file. An event carries a numeric id, which the store turns into a
 * persistent module name through the registry its source callback returns; the fixture supplies a
 * small real registry for that. Describe() gives a setting as one string starting with
 * module/number, severity and on/off state. Several tests compare pointers as well, since callers
 * keep and edit the settings handed out.
 */
#include "probecore/config/AdvEventConfigLocal.h"

#include <gtest/gtest.h>

#include <string>

#include "ConfigTestSupport.h"
#include "EventTestSupport.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/RegisterMgrLocal.h"

using namespace configtest;
using namespace eventtest;

namespace {

// A real registry that knows a few modules by id.
class TestRegistry : public RegisterMgrLocal {
public:
    // The base is constructed before m_modules, so it is handed the address of a member that does
    // not exist yet and may only keep it until the body has run.
    TestRegistry() : RegisterMgrLocal(&m_modules) {
        m_modules.RegisterModule(503, L"net.advanced", L"Advanced");
        m_modules.RegisterModule(1004, L"app.DNS", L"DNS");
    }

private:
    EngineRegistry m_modules;
};

EventInfo Event(uint32_t module, uint32_t number, uint32_t severity = 2, bool enabled = true) {
    EventInfo event;
    // Module in the upper 16 bits, event number in the lower: 1004 and 3 give 65798144 + 3 =
    // 65798147. A number above 65535 would spill into the module.
    event.id = module << 16 | number;
    event.severity = severity;
    event.enabled = enabled;
    return event;
}

class AdvEventConfigLocalTest : public ::testing::Test {
protected:
    AdvEventConfigLocalTest() {
        m_config.SetRegisterMgrSource([this] { return &m_registry; });
    }

    // Declared before m_config, so it is destroyed after it: the callback set in the constructor
    // hands out its address.
    TestRegistry m_registry;
    AdvEventConfigLocal m_config;
    TempDir m_dir;
};

TEST_F(AdvEventConfigLocalTest, FirstRequestCreatesTheSettingFromTheEventsDefaults) {
    AdvEventSetting* setting = m_config.GetEventSettingEx(Event(1004, 3, 8, false));
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(Describe(*setting), "app.DNS/3|8|0|0||null");
    // Severity 1 and enabled differ from the first request, yet the same setting comes back: the
    // event's defaults count only when the setting is created.
    EXPECT_EQ(m_config.GetEventSettingEx(Event(1004, 3, 1, true)), setting);
    // Looking at a setting is no change: it is written with a later one.
    EXPECT_FALSE(m_config.IsNeedSave());
}

TEST_F(AdvEventConfigLocalTest, SettingsHandedOutStayValidWhileTheListGrows) {
    AdvEventSetting* first = m_config.GetEventSettingEx(Event(503, 0));
    ASSERT_NE(first, nullptr);
    for (uint32_t number = 1; number < 2000; ++number) {
        ASSERT_NE(m_config.GetEventSettingEx(Event(503, number)), nullptr);
    }
    // The settings used to be moved by the growing vector.
    EXPECT_EQ(Describe(*first), "net.advanced/0|2|1|0||null");
    // The address must still be the one in the list, not merely readable: an edit through first
    // has to reach what is saved.
    EXPECT_EQ(m_config.GetEventSettingEx(Event(503, 0)), first);
}

// Callers use the answer without a check: it used to be null here.
TEST_F(AdvEventConfigLocalTest, AnIdThatCannotBeConvertedGivesADisabledSettingAndStoresNothing) {
    LogCapture log;
    // A module the engine does not know, then no engine at all, then no source.
    AdvEventSetting* unknown = m_config.GetEventSettingEx(Event(77, 1, 4, true));
    ASSERT_NE(unknown, nullptr);
    // No module name before the slash, but number 1 and severity 4 are the event's own. The state
    // is off although the event asks for on.
    EXPECT_EQ(Describe(*unknown), "/1|4|0|0||null");
    unknown->enable = true;  // a caller's edit of it reaches nothing
    m_config.SetRegisterMgrSource([] { return nullptr; });
    AdvEventSetting* noEngine = m_config.GetEventSettingEx(Event(1004, 3, 8, true));
    ASSERT_NE(noEngine, nullptr);
    EXPECT_EQ(Describe(*noEngine), "/3|8|0|0||null");
    EXPECT_FALSE(m_config.EnableEvent(Event(1004, 3), true));
    // Off again in spite of the edit through unknown and the EnableEvent call: neither carries
    // over into a later answer.
    EXPECT_FALSE(m_config.GetEventSettingEx(Event(1004, 3))->enable);
    m_config.SetRegisterMgrSource(nullptr);
    ASSERT_NE(m_config.GetEventSettingEx(Event(1004, 3)), nullptr);
    EXPECT_FALSE(m_config.IsNeedSave());
    EXPECT_NE(
        log.Text().find("Convert true ID to persistent ID failed in AdvEventConfigLocal::GetEventSettingEx"),
        std::string::npos);

    // The count in the file shows what the pointers cannot: none of the substitute settings
    // entered the list.
    ASSERT_TRUE(m_config.Save(m_dir.Path() + "advancedevent.xml"));
    EXPECT_NE(ReadFile(m_dir.Path() + "advancedevent.xml").find("<count>0</count>"), std::string::npos);
}

TEST_F(AdvEventConfigLocalTest, SetEventSettingKeepsTheStoredOnOffState) {
    ASSERT_TRUE(m_config.EnableEvent(Event(1004, 3), false));
    EXPECT_TRUE(m_config.IsNeedSave());
    // Cleared so that the check after SetEventSetting sees the flag raised by that call, not the
    // one left by EnableEvent.
    m_config.SetNeedSave(false);
    AdvEventSetting* stored = m_config.GetEventSettingEx(Event(1004, 3));

    const auto samples = SampleAdvSettings();
    // The sample must be on while the stored setting is off; with equal states the test could not
    // tell keeping from overwriting.
    ASSERT_TRUE(samples[0].enable);
    m_config.SetEventSetting(samples[0]);
    EXPECT_TRUE(m_config.IsNeedSave());
    // The stored setting is updated in place, so a pointer obtained earlier sees the new values.
    EXPECT_EQ(m_config.GetEventSettingEx(Event(1004, 3)), stored);
    AdvEventSetting expected = samples[0];
    expected.enable = false;
    EXPECT_EQ(Describe(*stored), Describe(expected));
    // Equal in content but a different object: the store holds its own copy of the action, and the
    // sample keeps its own.
    EXPECT_NE(stored->action, samples[0].action);

    // A setting for an event without one is stored as given.
    m_config.SetEventSetting(samples[1]);
    EXPECT_EQ(Describe(*m_config.GetEventSettingEx(Event(503, 1))), Describe(samples[1]));
}

TEST_F(AdvEventConfigLocalTest, SavesTheGoldenFileAndReadsItBack) {
    for (const auto& setting : SampleAdvSettings()) {
        m_config.SetEventSetting(setting);
    }
    ASSERT_TRUE(m_config.Save(m_dir.Path() + "advancedevent.xml"));
    EXPECT_FALSE(m_config.IsNeedSave());
    EXPECT_EQ(ReadFile(m_dir.Path() + "advancedevent.xml"), ReadFile(FixturePath("advevt-golden.xml")));

    AdvEventConfigLocal loaded;
    loaded.SetRegisterMgrSource([this] { return &m_registry; });
    // Read from the fixture rather than from the file just saved, into a fresh store, so nothing
    // set above can supply the answers.
    ASSERT_TRUE(loaded.Load(FixturePath("advevt-golden.xml")));
    const auto samples = SampleAdvSettings();
    EXPECT_EQ(Describe(*loaded.GetEventSettingEx(Event(1004, 3))), Describe(samples[0]));
    EXPECT_EQ(Describe(*loaded.GetEventSettingEx(Event(503, 1))), Describe(samples[1]));
    EXPECT_FALSE(loaded.IsNeedSave());
}

TEST_F(AdvEventConfigLocalTest, ASettingStoredTwiceKeepsTheLaterOne) {
    LogCapture log;
    ASSERT_TRUE(m_config.Load(FixturePath("advevt-repeats.xml")));
    const AdvEventSetting* setting = m_config.GetEventSettingEx(Event(1004, 3));
    // The later one, with its severity and kind corrected.
    EXPECT_EQ(Describe(*setting), "app.DNS/3|1|0|0||null");
    EXPECT_NE(log.Text().find("setting.severity = 12 is out of range, 1 used"), std::string::npos);
    EXPECT_NE(log.Text().find("setting.actionKind = -1 is out of range, 0 used"), std::string::npos);

    // The list holds one setting for the event, so it is written once.
    m_config.EnableEvent(Event(1004, 3), true);
    ASSERT_TRUE(m_config.Save(m_dir.Path() + "advancedevent.xml"));
    AdvEventConfigLocal reloaded;
    reloaded.SetRegisterMgrSource([this] { return &m_registry; });
    ASSERT_TRUE(reloaded.Load(m_dir.Path() + "advancedevent.xml"));
    EXPECT_EQ(Describe(*reloaded.GetEventSettingEx(Event(1004, 3))), "app.DNS/3|1|1|0||null");
    EXPECT_NE(ReadFile(m_dir.Path() + "advancedevent.xml").find("<count>1</count>"), std::string::npos);
}

}  // namespace
