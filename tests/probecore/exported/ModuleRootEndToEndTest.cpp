// The engine library as the program uses it: this program includes probecore's
// exported headers (probecore/include) and nothing else of probecore, starts the
// library through the module root, takes trace files the whole road and releases
// everything (the sanitizers see what is left).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "basekit/VaeLogger.h"
#include "probecore/include/AppFlow.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/Filter.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/EventLog.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/IEventManager.h"
#include "probecore/include/IEventSetting.h"
#include "probecore/include/IFilterConfig.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/INetHostList.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/IPktEventConfig.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/PacketEvent.h"
#include "probecore/include/RuleData.h"
#include "probecore/include/StatisticId.h"
#include "tests/dissect/TraceFileTestSupport.h"
#include "tests/probecore/engine/FilterSelections.h"

using tracetest::ReadText;

namespace {

// Only the closing line carries its own CR LF. The start line can therefore be searched for in the
// log as it stands, while the check for the end line spells out the text without the break.
constexpr const char kStart[] = "----------------- START -----------------";
constexpr const char kEnd[] = "------------------ END ------------------\r\n";

// A program folder as an install lays it out: the shipped defaults in "config".
void InstallShippedData(const tracetest::ScratchDir& program) {
    // The data folder is taken relative to the test directory that the build passes in as
    // TARVINE_TEST_DIR, as a sibling tree of it. The filesystem calls here have no error_code
    // argument, so a wrong path throws and fails the test instead of leaving an empty config
    // folder.
    const std::filesystem::path data = std::string(TARVINE_TEST_DIR) + "/../probecore/config/data";
    std::filesystem::create_directories(program / "config");
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        // The copy is flat, file name by file name. copy_file without options throws when the
        // target exists, so call this once per scratch folder.
        std::filesystem::copy_file(entry.path(), program / ("config/" + entry.path().filename().string()));
    }
}

// The addresses of one endpoints table of a capture's tshark statistics.
size_t EndpointCount(const std::string& capture, const std::string& title) {
    // A small state machine over the text: lines are skipped until one equals the title exactly,
    // then rows that begin with a digit are counted until a line starting with "====". Column
    // headings and blank lines inside the table do not count, and rulers before the title do not
    // stop the scan. A title that is absent gives 0. Rows must start with a digit, which suits
    // IPv4 addresses but not addresses that start with a letter.
    std::istringstream in(ReadText(tracetest::Capture(capture + ".stats.txt")));
    size_t count = 0;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line == title) {
            inside = true;
        } else if (inside && line.rfind("====", 0) == 0) {
            break;
        } else if (inside && !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
            ++count;
        }
    }
    return count;
}

// Progress callback for the loads, analyses, filters and finds below. It ignores the context,
// which is why nullptr is passed with it, and it answers true each time.
bool Go(void*, unsigned) {
    return true;
}

}  // namespace

// No configuration files at all: the engine starts on its defaults.
TEST(ModuleRootEndToEndTest, StartsAndStopsOnAnEmptyFolder) {
    const tracetest::ScratchDir program;
    IModuleRoot::Initialize(program.Path());
    VaeLogger::AddLine(kStart);
    IConfigManager* config = IModuleRoot::GetConfigManager();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetLogDir(), program / "log/");
    EXPECT_NE(ReadText(VaeLogger::GetCurrentFile()).find(kStart), std::string::npos);
    ASSERT_NE(config->GetFilterConfig(), nullptr);

    ITraceFileObjManager* files = IModuleRoot::GetTraceFileObjManager();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->GetTraceFileCount(), 0u);
    EXPECT_FALSE(files->IsFileOpened(program / "none.pcap"));
    files->CloseTraceFileObj(program / "none.pcap");  // not open: nothing happens

    IModuleRoot::RealseInstance();
    // Written after the root is released: the logger has to outlive the root and still append to
    // its current file.
    VaeLogger::AddLine(kEnd);
    EXPECT_NE(ReadText(VaeLogger::GetCurrentFile()).find("------------------ END ------------------"),
              std::string::npos);
}

// Open, index, post analysis, statistics, views, flows, a filter and a find, for
// captures of both formats, through the objects the root hands out.
TEST(ModuleRootEndToEndTest, TraceFilesTakeTheWholeRoad) {
    const tracetest::ScratchDir program;
    InstallShippedData(program);
    IModuleRoot::Initialize(program.Path());
    VaeLogger::AddLine(kStart);
    ITraceFileObjManager* files = IModuleRoot::GetTraceFileObjManager();
    const filtertest::Selections selections = filtertest::ReadSelections();
    FilterData* httpFilter = IModuleRoot::GetConfigManager()->GetFilterConfig()->GetFilter(L"HTTP");
    ASSERT_NE(httpFilter, nullptr) << "the shipped filters are loaded";
    // Made once and applied to all three captures, so it has to live outside the loop. The
    // unique_ptr keeps ownership here; ApplyFilter gets the bare pointer.
    const std::unique_ptr<Filter> http = httpFilter->CreateFilter();

    for (const char* capture : {"http.pcap", "mixed.pcap", "dns.enc"}) {
        const std::string path = tracetest::Capture(capture);
        ITraceFileObj* file = files->GetTraceFileObj(path);
        ASSERT_NE(file, nullptr) << capture;
        // Load comes before the post analysis, and the statistics, flows and filter results are
        // read only after both have returned RESULT_OK.
        ASSERT_EQ(file->Load(path, &Go, nullptr), RESULT_OK) << capture;
        ASSERT_EQ(file->DoPostAnalysis(&Go, nullptr), RESULT_OK) << capture;

        const tracetest::Reference reference = tracetest::LoadReference(capture);
        IVaEngine* engine = file->GetVaEngine();
        ASSERT_NE(engine, nullptr);
        PhysicalSummary summary;
        ASSERT_TRUE(engine->GetPhysicalSummary(summary));
        EXPECT_EQ(summary.totalPackets, reference.count) << capture;
        uint64_t bytes = 0;
        for (uint32_t length : reference.wireLengths) {
            // The engine is expected to count four bytes more per packet than the reference's wire
            // length: lengths 60 and 100 give 64 + 104 = 168.
            bytes += length + 4;
        }
        EXPECT_EQ(summary.totalBytes, bytes) << capture;
        // The same packet count read by statistic id instead of through the summary. Statistics
        // are doubles, and whole numbers of this size convert exactly, so comparing for equality
        // is fine.
        EXPECT_EQ(engine->GetStatistic(MakeStatisticId(kModulePhyGeneral, 1)), double(reference.count));
        ASSERT_NE(engine->GetNetHostList(), nullptr);
        EXPECT_EQ(engine->GetNetHostList()->GetCount(), EndpointCount(capture, "IPv4 Endpoints")) << capture;

        // Every flow of every application lists as many packets as it counted.
        std::vector<ApplicationItem> applications;
        engine->GetApplicationList(applications);
        size_t flows = 0;
        for (const ApplicationItem& item : applications) {
            AppObject* application = engine->GetAppObj(item.id);
            ASSERT_NE(application, nullptr);
            // GetFlow answers nullptr past the last index, which ends the loop. The counter flows
            // runs on across the applications, while i restarts for each one.
            for (uint32_t i = 0; application->GetFlow(i) != nullptr; ++i, ++flows) {
                const AppFlow* flow = application->GetFlow(i);
                std::vector<uint32_t> packets;
                engine->GetFlowPackets(flow, packets, 0);
                EXPECT_EQ(packets.size(), flow->GetU64Attr(AppFlow::FLOW_U64_PACKETS_TO_CLIENT) +
                                              flow->GetU64Attr(AppFlow::FLOW_U64_PACKETS_TO_SERVER))
                    << capture << " " << flow->GetStringAttr(AppFlow::FLOW_STRING_DESCRIPTION);
            }
        }
        // Without this, a capture that produced no flows would pass the loop above with nothing
        // compared.
        EXPECT_GT(flows, 0u) << capture;

        IDissectEngine* packets = file->GetDissectEngine();
        ASSERT_NE(packets, nullptr);
        EXPECT_EQ(packets->GetPacketCount(), reference.count);
        packets->ApplyFilter(http.get(), &Go, nullptr);
        std::vector<unsigned> expected;
        for (uint32_t frame : selections.at("HTTP").at(capture)) {
            // The selections number frames from 1 and the engine numbers packets from 0, so frame
            // 1 is expected as packet 0.
            expected.push_back(frame - 1);
        }
        EXPECT_EQ(packets->GetFilteredList(), expected) << capture;
        // The first request among the shown packets, by its bytes.
        const capturetest::ReferenceTable fields(tracetest::Capture(std::string(capture) + ".fields.tsv"));
        int32_t firstGet = -1;
        for (size_t shown = 0; shown < expected.size() && firstGet < 0; ++shown) {
            // Two numberings meet here: expected[shown] is the packet's index in the capture, but
            // the result is its position among the shown packets. If the filter shows packets 3, 5
            // and 9 and the first GET is packet 5, the answer is 1. It stays -1 when no shown
            // packet is a GET.
            firstGet = fields.Get(expected[shown], "http.request.method") == "GET" ? int32_t(shown) : -1;
        }
        EXPECT_EQ(packets->FindPacket("GET ", false, IDissectEngine::FIND_IN_HEX, 0, &Go, nullptr), firstGet)
            << capture;
    }
    EXPECT_EQ(files->GetTraceFileCount(), 3u);
    IModuleRoot::RealseInstance();  // closes the three
}

// One object per file whatever the spelling; a file that fails to load keeps its
// entry until it is closed.
TEST(ModuleRootEndToEndTest, OneObjectPerFile) {
    const tracetest::ScratchDir program;
    IModuleRoot::Initialize(program.Path());
    ITraceFileObjManager* files = IModuleRoot::GetTraceFileObjManager();
    const std::string path = tracetest::Capture("dns.pcap");
    ITraceFileObj* file = files->GetTraceFileObj(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Load(path, &Go, nullptr), RESULT_OK);
    std::filesystem::create_symlink(path, program / "link.pcap");
    // Goes up from the capture's folder and back down by name, so the path only resolves while
    // that folder is called "captures".
    const std::string dotted = std::filesystem::path(path).parent_path().string() + "/./../captures/dns.pcap";
    for (const std::string& spelling : {path, dotted, program / "link.pcap"}) {
        EXPECT_TRUE(files->IsFileOpened(spelling)) << spelling;
        EXPECT_EQ(files->GetTraceFileObj(spelling), file) << spelling;
    }
    EXPECT_EQ(files->GetTraceFileCount(), 1u);

    // Asking for an object does not touch on whether the file exists: a pointer comes back and the
    // failure shows up in Load.
    ITraceFileObj* missing = files->GetTraceFileObj(program / "missing.pcap");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Load(program / "missing.pcap", &Go, nullptr), RESULT_FILE_NOT_FOUND);
    EXPECT_EQ(files->GetTraceFileCount(), 2u);
    EXPECT_TRUE(files->IsFileOpened(program / "missing.pcap"));
    files->CloseTraceFileObj(program / "missing.pcap");
    EXPECT_FALSE(files->IsFileOpened(program / "missing.pcap"));
    EXPECT_EQ(files->GetTraceFileCount(), 1u);

    // Closing through the link must close the object that was opened under the real path. The
    // pointer in file is not to be used after this.
    files->CloseTraceFileObj(program / "link.pcap");
    EXPECT_FALSE(files->IsFileOpened(path));
    // Neither of these two objects is loaded, so closing all of them must also cope with objects
    // that hold no data yet.
    files->GetTraceFileObj(path);
    files->GetTraceFileObj(tracetest::Capture("http.pcap"));
    files->CloseAllTraceFileObj();
    EXPECT_EQ(files->GetTraceFileCount(), 0u);
    IModuleRoot::RealseInstance();
}

// Closing a file whose post analysis runs on a worker waits for the analysis to end
// (the sanitizers would see the object deleted under it).
TEST(ModuleRootEndToEndTest, ConcurrentCloseWaitsForAPostAnalysis) {
    const tracetest::ScratchDir program;
    IModuleRoot::Initialize(program.Path());
    ITraceFileObjManager* files = IModuleRoot::GetTraceFileObjManager();
    const std::string path = tracetest::Capture("pop3.pcap");
    ITraceFileObj* file = files->GetTraceFileObj(path);
    ASSERT_EQ(file->Load(path, &Go, nullptr), RESULT_OK);

    // The hook is a plain function pointer, so Progress is static and finds its Run through the
    // context. The flag is atomic because the worker sets it while the main thread polls it. The
    // sleep of 100 ms per call keeps the analysis busy long enough for the close to arrive in the
    // middle of it.
    struct Run {
        std::atomic<bool> entered{false};
        static bool Progress(void* context, unsigned) {
            static_cast<Run*>(context)->entered = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return true;
        }
    } run;
    // A plain integer is enough: the worker writes it and the main thread reads it only after
    // join.
    uint32_t result = 0;
    std::thread worker([&] { result = file->DoPostAnalysis(&Run::Progress, &run); });
    // Waits for the first progress call, which proves that the analysis is under way. Closing
    // earlier could delete the object before the worker has entered it. The loop relies on the
    // analysis reporting progress at least once.
    while (!run.entered) {
        std::this_thread::yield();
    }
    files->CloseTraceFileObj(path);
    worker.join();
    // RESULT_OK shows that the analysis ran to its end and was not cut short by the close.
    EXPECT_EQ(result, RESULT_OK);
    EXPECT_EQ(files->GetTraceFileCount(), 0u);
    IModuleRoot::RealseInstance();
}

// A packet event of the user's configuration fires on every matching packet of a
// trace file opened through the root.
TEST(ModuleRootEndToEndTest, ConfiguredEventsFireOnATraceFile) {
    const tracetest::ScratchDir program;
    InstallShippedData(program);
    IModuleRoot::Initialize(program.Path());
    IConfigManager* config = IModuleRoot::GetConfigManager();
    // The final check wants one log record per matching packet, however close together the packets
    // are, so no minimum interval may hold any back.
    config->GetEventSetting()->SetMinInterval(0);
    PacketEvent dns;
    dns.name = L"DNS seen";
    dns.actionKind = ACTION_KIND_NONE;
    auto* port = new RuleDataPort;
    // Either direction, so that queries sent to port 53 and answers coming from it both match.
    port->SetDirection(PAIR_EITHER);
    port->SetPorts1(PORT_LIST, "53");
    dns.rules = {port};
    // The event is in the configuration before the file's object is requested and its packets are
    // analysed.
    ASSERT_TRUE(config->GetPktEventConfig()->AddEvent(dns));

    const std::string path = tracetest::Capture("dns.pcap");
    ITraceFileObj* file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
    ASSERT_EQ(file->Load(path, &Go, nullptr), RESULT_OK);
    ASSERT_EQ(file->DoPostAnalysis(&Go, nullptr), RESULT_OK);
    IEventManager* events = file->GetVaEngine()->GetEventManager();
    ASSERT_NE(events, nullptr);
    size_t fired = 0;
    for (uint32_t i = 0; i < events->GetEventLogCount(); ++i) {
        EventLog record;
        ASSERT_TRUE(events->GetEventLog(i, record));
        // The log may also hold records of other events, so only those whose description is this
        // event's name are counted.
        fired += record.description == L"DNS seen" ? 1 : 0;
    }
    EXPECT_EQ(fired, filtertest::ReadSelections().at("DNS").at("dns.pcap").size());
    IModuleRoot::RealseInstance();
}
