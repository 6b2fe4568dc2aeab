// The four event components as the configuration manager holds them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ConfigTestSupport.h"
#include "EventTestSupport.h"
#include "probecore/config/AdvEventConfigLocal.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/RegisterMgrLocal.h"
#include "probecore/include/IAdvEventConfig.h"
#include "probecore/include/IEventSetting.h"
#include "probecore/include/IPktEventConfig.h"
#include "probecore/include/IStatEventConfig.h"

using namespace configtest;
using namespace eventtest;

namespace {

class OneModuleRegistry : public RegisterMgrLocal {
public:
    // A base class is constructed before the members, so the base gets the address of an m_modules
    // that does not exist yet. The registration waits for the constructor body, where both do.
    OneModuleRegistry() : RegisterMgrLocal(&m_modules) { m_modules.RegisterModule(503, L"net.advanced", L"Advanced"); }

private:
    EngineRegistry m_modules;
};

// A program folder whose "config" holds the shipped default files.
void ShipEventDefaults(const std::string& base) {
    for (const char* name : {"statisticevent.dft", "packetevent.dft"}) {
        WriteFile(base + "config/" + name,
                  ReadFile(std::string(TARVINE_TEST_DIR) + "/../probecore/config/data/" + name));
    }
}

}  // namespace

TEST(EventComponentsInManagerTest, FirstStartReadsTheDefaultsAndWritesOnlyWhatChanged) {
    TempDir dir;
    ShipEventDefaults(dir.Path());
    OneModuleRegistry registry;
    {
        ConfigManagerLocal manager;
        manager.SetBaseDir(dir.Path());
        manager.LoadAll();
        EXPECT_EQ(manager.GetStatEventConfig()->GetEvents().size(), 4u);
        EXPECT_EQ(manager.GetPktEventConfig()->GetEvents().size(), 2u);
        // ShipEventDefaults copies no file for the event settings, so 2000 is the value in force
        // without one.
        EXPECT_EQ(manager.GetEventSetting()->GetMaxEvents(), 2000);

        // Settings looked at, not changed: nothing to write.
        auto* advanced = static_cast<AdvEventConfigLocal*>(manager.GetAdvEventConfig());
        // The lambda holds registry by reference, so registry is declared outside the manager's
        // block and outlives the manager, whose destructor runs at the closing brace.
        advanced->SetRegisterMgrSource([&] { return &registry; });
        EventInfo event;
        // The shift binds tighter than the or: 503 * 65536 + 2 = 32964610, with the id of the
        // module registered above in the upper 16 bits and 2 in the lower ones.
        event.id = 503 << 16 | 2;
        ASSERT_NE(advanced->GetEventSettingEx(event), nullptr);
        manager.SaveAll();
        EXPECT_FALSE(Exists(manager.GetConfigDir() + "advancedevent.xml"));
        EXPECT_FALSE(Exists(manager.GetConfigDir() + "statisticevent.xml"));

        // Two components are changed and no SaveAll follows, so their files can come only from the
        // manager's destructor.
        manager.GetEventSetting()->AddAction(MakeExecute());
        manager.GetStatEventConfig()->EnableAllEvents(false);
    }
    // Written at exit: the changed components, under their own names.
    const std::string config = dir.Path() + "config/";
    EXPECT_TRUE(Exists(config + "eventsetting.xml"));
    EXPECT_TRUE(Exists(config + "statisticevent.xml"));
    EXPECT_FALSE(Exists(config + "packetevent.xml"));
    EXPECT_FALSE(Exists(config + "advancedevent.xml"));

    ConfigManagerLocal again;
    again.SetBaseDir(dir.Path());
    again.LoadAll();
    const std::unique_ptr<ActionBase> execute(MakeExecute());
    // The list's text equals one action's text plus a line end, so the action came back once and
    // with nothing beside it.
    EXPECT_EQ(Describe(again.GetEventSetting()->GetActions()), Describe(execute.get()) + "\n");
    EXPECT_FALSE(again.GetStatEventConfig()->GetEvents()[0]->enable);
}
