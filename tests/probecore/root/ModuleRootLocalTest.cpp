// The module root's own program: it points the process-wide logger at its folders,
// which no other test program may see.

#include "probecore/engine/ModuleRootLocal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "basekit/VaeLogger.h"
#include "probecore/config/NameResolver.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IFilterConfig.h"
#include "probecore/include/INameTable.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/ICaptureObj.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/StatisticId.h"
#include "tests/dissect/TraceFileTestSupport.h"
#include "tests/probecore/engine/LiveTestSupport.h"

namespace {

size_t ThreadCount() {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

// The root released whatever a test left.
class ModuleRootTest : public testing::Test {
protected:
    void TearDown() override { IModuleRoot::RealseInstance(); }
};

TEST_F(ModuleRootTest, GettersMakeTheRootAndReleaseForgetsIt) {
    IModuleRoot::RealseInstance();  // none yet: nothing happens
    IConfigManager* config = IModuleRoot::GetConfigManager();
    ASSERT_NE(config, nullptr);
    EXPECT_NE(dynamic_cast<ModuleRootLocal*>(IModuleRoot::GetInstance()), nullptr);
    EXPECT_NE(IModuleRoot::GetTraceFileObjManager(), nullptr);
    EXPECT_EQ(IModuleRoot::GetConfigManager(), config) << "one root until it is released";
    IModuleRoot::RealseInstance();
    IModuleRoot::RealseInstance();
    EXPECT_NE(IModuleRoot::GetInstance(), nullptr) << "a getter after the release makes a fresh root";
}

TEST_F(ModuleRootTest, InitializeMakesTheFoldersAndStartsTheLog) {
    tracetest::ScratchDir base;
    IModuleRoot::Initialize(base.Path());
    for (const char* folder : {"config", "log", "temp"}) {
        EXPECT_TRUE(std::filesystem::is_directory(base / folder)) << folder;
    }
    VaeLogger::AddLine("----------------- START -----------------");
    const std::string log = VaeLogger::GetCurrentFile();
    EXPECT_EQ(std::filesystem::path(log).parent_path(), std::filesystem::path(base / "log"));
    EXPECT_EQ(std::filesystem::path(log).filename().string().rfind("tarvine", 0), 0u) << log;
    EXPECT_NE(tracetest::ReadText(log).find("----------------- START -----------------"), std::string::npos);
}

// The resolvers used to keep the first root's name table for the whole process: a
// second root after a release read a deleted table.
TEST_F(ModuleRootTest, ResolversFollowTheRootThroughAReleaseAndANewStart) {
    tracetest::ScratchDir first;
    IModuleRoot::Initialize(first.Path());
    ASSERT_EQ(IModuleRoot::GetConfigManager()->GetNameTable()->AddEntry(ENTRY_NAME_IP,
                                                                       {L"10.1.1.1", L"Alpha", 0}, true),
              RESULT_OK);
    const NameResolver early;
    EXPECT_EQ(early.GetName(ENTRY_NAME_IP, "10.1.1.1"), "Alpha");
    IModuleRoot::RealseInstance();
    EXPECT_EQ(early.GetName(ENTRY_NAME_IP, "10.1.1.1"), "10.1.1.1") << "no root, no name table";

    tracetest::ScratchDir second;
    IModuleRoot::Initialize(second.Path());
    const NameResolver late;
    EXPECT_EQ(late.GetName(ENTRY_NAME_IP, "10.1.1.1"), "10.1.1.1");
    ASSERT_EQ(IModuleRoot::GetConfigManager()->GetNameTable()->AddEntry(ENTRY_NAME_IP,
                                                                       {L"10.1.1.1", L"Beta", 0}, true),
              RESULT_OK);
    EXPECT_EQ(late.GetName(ENTRY_NAME_IP, "10.1.1.1"), "Beta");
    EXPECT_EQ(early.GetName(ENTRY_NAME_IP, "10.1.1.1"), "Beta");
}

// A release saves what changed: the entry is there for the next start in the same folder.
TEST_F(ModuleRootTest, ReleaseSavesTheConfiguration) {
    tracetest::ScratchDir base;
    IModuleRoot::Initialize(base.Path());
    ASSERT_EQ(IModuleRoot::GetConfigManager()->GetNameTable()->AddEntry(ENTRY_NAME_IP,
                                                                       {L"10.2.2.2", L"Kept", 0}, true),
              RESULT_OK);
    IModuleRoot::RealseInstance();
    IModuleRoot::Initialize(base.Path());
    EXPECT_EQ(IModuleRoot::GetConfigManager()->GetNameTable()->GetName(ENTRY_NAME_IP, L"10.2.2.2"), L"Kept");
}

// Damaged configuration files: the engine still starts, on defaults, and the log says
// which file it could not read.
TEST_F(ModuleRootTest, DamagedConfigurationStartsOnDefaults) {
    tracetest::ScratchDir base;
    std::filesystem::create_directories(base / "config");
    for (const char* file : {"general.xml", "filter.xml", "nametable.xml"}) {
        tracetest::WriteBytes(base / ("config/" + std::string(file)), "<?xml garbage", 13);
    }
    IModuleRoot::Initialize(base.Path());
    IConfigManager* config = IModuleRoot::GetConfigManager();
    ASSERT_NE(config->GetGeneralConfig(), nullptr);
    EXPECT_TRUE(config->GetFilterConfig()->GetFilters().empty());
    EXPECT_EQ(config->GetNameTable()->GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"");
    const std::string log = tracetest::ReadText(VaeLogger::GetCurrentFile());
    for (const char* file : {"general.xml", "filter.xml", "nametable.xml"}) {
        EXPECT_NE(log.find(file), std::string::npos) << file << " in\n" << log;
    }
}

// A settings file the start could not read holds the user's settings: it is kept
// aside at once, and the release at exit, which saves what changed, leaves every
// kind where it is until an edit saves over it. The protocols' built-in table,
// merged into the nothing read, used to write "protocol.xml" over at every exit.
TEST_F(ModuleRootTest, ReleaseLeavesEveryUnreadSettingsFileWhereItIs) {
    const char* const kFiles[] = {"general.xml",      "dissect.xml",       "protocol.xml",
                                  "graph.xml",        "filter.xml",        "nametable.xml",
                                  "eventsetting.xml", "advancedevent.xml", "statisticevent.xml",
                                  "packetevent.xml",  "component.xml"};
    static_assert(std::size(kFiles) == IConfigManager::SLOT_COUNT, "one file a component");
    const struct {
        const char* what;
        std::string bytes;
    } kShapes[] = {
        {"not XML", "<?xml damaged"},
        {"an archive of nothing the component holds",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
         "<boost_serialization signature=\"serialization::archive\" version=\"19\"><x/></boost_serialization>\n"},
    };
    for (const auto& shape : kShapes) {
        SCOPED_TRACE(shape.what);
        tracetest::ScratchDir base;
        std::filesystem::create_directories(base / "config");
        for (const char* file : kFiles) {
            tracetest::WriteBytes(base / ("config/" + std::string(file)), shape.bytes.data(), shape.bytes.size());
        }
        IModuleRoot::Initialize(base.Path());
        EXPECT_EQ(IModuleRoot::GetConfigManager()->GetUnreadFiles().size(), std::size(kFiles));
        IModuleRoot::RealseInstance();
        for (const char* file : kFiles) {
            EXPECT_EQ(tracetest::ReadText(base / ("config/" + std::string(file))), shape.bytes) << file;
            EXPECT_EQ(tracetest::ReadText(base / ("config/" + std::string(file) + ".bak")), shape.bytes) << file;
        }
    }
}

// The live road through the root on a veth pair of the test's own: monitor and capture
// take every frame; a release with both running stops them, joins the receive thread
// and leaves no thread behind.
TEST_F(ModuleRootTest, LiveCaptureAndAReleaseWhileRunning) {
    SKIP_UNLESS_LIVE();
    livetest::VethPair veth;
    ASSERT_TRUE(veth.Made());
    const size_t threadsBefore = ThreadCount();
    tracetest::ScratchDir base;
    IModuleRoot::Initialize(base.Path());
    IMonitorObj* monitor = IModuleRoot::GetMonitorObj();
    ICaptureObj* capture = IModuleRoot::GetCaptureObj();
    ASSERT_NE(monitor, nullptr);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(monitor->GetVaEngine(), nullptr) << "no engine before Start";
    ASSERT_TRUE(monitor->Start(veth.Adapter(), true));
    ASSERT_TRUE(capture->Start());

    const std::vector<livetest::Bytes> sent = veth.Replay("http.pcap");
    ASSERT_EQ(sent.size(), 100u);
    CaptureStatistics statistics;
    ASSERT_TRUE(livetest::WaitUntil([&] { return capture->GetStatistics(statistics).packetsCaptured >= 100; }));
    ASSERT_TRUE(livetest::WaitUntil([&] {
        return monitor->GetVaEngine()->GetStatistic(MakeStatisticId(kModulePhyGeneral, 1)) >= 100.0;
    }));
    EXPECT_EQ(monitor->GetTotalPackets(), 100u);
    EXPECT_EQ(capture->GetDissectEngine()->GetPacketCount(), 100u);
    EXPECT_GT(ThreadCount(), threadsBefore) << "the receive thread runs";

    IModuleRoot::RealseInstance();
    EXPECT_EQ(ThreadCount(), threadsBefore);
}

}  // namespace
