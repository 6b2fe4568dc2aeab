// Every shared capture taken the whole road a user takes with a trace file: open,
// index, post analysis, then statistics by id, host and conversation views,
// applications and flows, a flow's packets, a display filter, a find in each scope
// and the filtered list saved and read back, each against the reference answers.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "FilterSelections.h"
#include "basekit/VaeUtil.h"
#include "probecore/engine/Filter.h"
#include "probecore/engine/TraceFileObjLocal.h"
#include "probecore/include/AppFlow.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/IFilterConfig.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/stats/PhysicalStat.h"
#include "tests/dissect/TraceFileTestSupport.h"
#include "tests/probecore/stats/StatsTestSupport.h"

using capturetest::CapturePath;
using capturetest::ReferenceTable;

namespace {

std::vector<std::string> SharedCaptures() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(capturetest::CapturesFolder())) {
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        if ((extension == ".pcap" || extension == ".enc") &&
            std::filesystem::exists(capturetest::OptionalCapturePath(name + ".fields.tsv"))) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Progress {
    std::vector<unsigned> reports;
    static bool Report(void* context, unsigned percent) {
        static_cast<Progress*>(context)->reports.push_back(percent);
        return true;
    }
};

Address IpOf(const std::string& text) {
    uint8_t bytes[4] = {};
    EXPECT_EQ(inet_pton(AF_INET, text.c_str(), bytes), 1) << text;
    return Address(Address::IPV4, bytes);
}

Address MacOfText(const std::string& text) {
    return statstest::MacOf(text.c_str());
}

std::string ReferenceIpText(const std::string& raw) {
    Address address(Address::IPV4, reinterpret_cast<const uint8_t*>(raw.data()));
    return address.ToString();
}

// The frames (0-based) of the reference whose outer IPv4 header and TCP or UDP ports
// belong to the conversation of flow, either way round, within the flow's first and
// last packet time (a later connection may use the same ports). A fragment that
// tshark shows without ports (they are on the datagram's last fragment) belongs to
// it by its addresses.
std::vector<uint32_t> ConversationFrames(const ReferenceTable& fields, const AppFlow& flow) {
    const std::string client = ReferenceIpText(flow.GetStringAttr(AppFlow::FLOW_STRING_CLIENT_IP));
    const std::string server = ReferenceIpText(flow.GetStringAttr(AppFlow::FLOW_STRING_SERVER_IP));
    const std::string clientPort = std::to_string(flow.GetIntAttr(AppFlow::FLOW_INT_CLIENT_PORT));
    const std::string serverPort = std::to_string(flow.GetIntAttr(AppFlow::FLOW_INT_SERVER_PORT));
    // Our times and tshark's may differ by less than a Sniffer tick.
    const uint64_t first = flow.GetU64Attr(AppFlow::FLOW_U64_FIRST_TIME) - 1000;
    const uint64_t last = flow.GetU64Attr(AppFlow::FLOW_U64_LAST_TIME) + 1000;
    std::vector<uint32_t> frames;
    for (size_t row = 0; row < fields.Rows(); ++row) {
        const uint64_t time = capturetest::EpochNs(fields.Get(row, "frame.time_epoch"));
        if (time < first || time > last) {
            continue;
        }
        const std::string transport = fields.First(row, "ip.proto") == "6" ? "tcp" : "udp";
        const std::string src = fields.First(row, "ip.src");
        const std::string dst = fields.First(row, "ip.dst");
        const std::string srcPort = fields.First(row, transport + ".srcport");
        const std::string dstPort = fields.First(row, transport + ".dstport");
        const bool fragment = srcPort.empty() && (fields.First(row, "ip.flags.mf") == "1" ||
                                                  fields.First(row, "ip.frag_offset") != "0");
        if ((src == client && dst == server && ((srcPort == clientPort && dstPort == serverPort) || fragment)) ||
            (src == server && dst == client && ((srcPort == serverPort && dstPort == clientPort) || fragment))) {
            frames.push_back(static_cast<uint32_t>(row));
        }
    }
    return frames;
}

// The largest TCP flow of every application, or of any protocol when none is TCP.
const AppFlow* LargestFlow(IVaEngine& engine, uint64_t& flows) {
    std::vector<ApplicationItem> applications;
    engine.GetApplicationList(applications);
    const AppFlow* best = nullptr;
    uint64_t bestPackets = 0;
    bool bestTcp = false;
    flows = 0;
    for (const ApplicationItem& item : applications) {
        const AppObject* app = engine.GetAppObj(item.id);
        EXPECT_NE(app, nullptr) << wxString(item.name);
        for (uint32_t i = 0; app != nullptr && app->GetFlow(i) != nullptr; ++i) {
            const AppFlow* flow = app->GetFlow(i);
            ++flows;
            const uint64_t packets = flow->GetU64Attr(AppFlow::FLOW_U64_PACKETS_TO_CLIENT) +
                                     flow->GetU64Attr(AppFlow::FLOW_U64_PACKETS_TO_SERVER);
            const bool tcp = flow->GetBoolAttr(AppFlow::FLOW_BOOL_TCP);
            if ((tcp && !bestTcp) || (tcp == bestTcp && packets > bestPackets)) {
                best = flow;
                bestPackets = packets;
                bestTcp = tcp;
            }
        }
    }
    return best;
}

// The first of the shipped filters that selects something in capture.
std::string ChooseFilter(const filtertest::Selections& selections, const std::string& capture) {
    for (const char* name : {"HTTP", "DNS", "Mail", "TCP", "UDP", "ICMP", "ARP"}) {
        const auto found = selections.find(name);
        if (found != selections.end() && found->second.count(capture) != 0 && !found->second.at(capture).empty()) {
            return name;
        }
    }
    return {};
}

const FilterData* ShippedFilter(IConfigManager& config, const std::string& name) {
    for (const FilterData* data : config.GetFilterConfig()->GetFilters()) {
        if (wxString(data->GetName()).utf8_string() == name) {
            return data;
        }
    }
    return nullptr;
}

// Index of the first packet whose bytes hold text; -1 when none does.
int32_t FirstWithBytes(const std::vector<tracetest::Packet>& packets, const std::string& text) {
    const std::vector<uint8_t> needle(text.begin(), text.end());
    for (size_t i = 0; i < packets.size(); ++i) {
        if (std::search(packets[i].bytes.begin(), packets[i].bytes.end(), needle.begin(), needle.end()) !=
            packets[i].bytes.end()) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

}  // namespace

TEST(TraceFileEndToEndTest, EveryCaptureTheWholeRoad) {
    const std::vector<std::string> captures = SharedCaptures();
    ASSERT_GE(captures.size(), 11u);
    const filtertest::Selections selections = filtertest::ReadSelections();
    enginetest::TestConfig config(true);  // the shipped configuration, events and graphs included
    for (const std::string& name : captures) {
        SCOPED_TRACE(name);
        const ReferenceTable fields(CapturePath(name + ".fields.tsv"));
        const tracetest::Reference reference = tracetest::LoadReference(name);
        ASSERT_EQ(fields.Rows(), reference.count);

        // Open and index, then post analysis: these files are small, so one report.
        TraceFileObjLocal object(*config);
        ASSERT_EQ(object.Load(CapturePath(name), nullptr, nullptr), RESULT_OK);
        EXPECT_EQ(object.GetLastError(), RESULT_OK);
        IDissectEngine* dissect = object.GetDissectEngine();
        IVaEngine* engine = object.GetVaEngine();
        ASSERT_NE(dissect, nullptr);
        ASSERT_NE(engine, nullptr);
        EXPECT_TRUE(engine->IsTraceFile());
        ASSERT_EQ(dissect->GetPacketCount(), reference.count);
        Progress progress;
        ASSERT_EQ(object.DoPostAnalysis(&Progress::Report, &progress), RESULT_OK);
        EXPECT_EQ(progress.reports, std::vector<unsigned>{0});

        // Statistics by id: every frame, its bytes with the check sequence.
        uint64_t bytes = 0;
        for (uint32_t length : reference.wireLengths) {
            bytes += length + statstest::kCheckSequence;
        }
        EXPECT_EQ(engine->GetStatistic(MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalPackets)),
                  double(reference.count));
        EXPECT_EQ(engine->GetStatistic(MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalBytes)),
                  double(bytes));

        // Hosts and conversations of both layers through the views the GUI reads.
        PhysicalSummary physical;
        engine->GetPhysicalSummary(physical);
        const std::string stats = statstest::ReadText(CapturePath(name + ".stats.txt"));
        statstest::CompareWithTables<PHY_MATRIX_TRAIT>(
            stats, "Ethernet", dynamic_cast<const PhyHostListLocal&>(*engine->GetPhyHostList()),
            dynamic_cast<const PhyMatrixListLocal&>(*engine->GetPhyMatrixList()), MacOfText,
            physical.firstFrameTime);
        if (stats.find("IPv4 Endpoints") != std::string::npos) {
            statstest::CompareWithTables<NET_MATRIX_TRAIT>(
                stats, "IPv4", dynamic_cast<const NetHostListLocal&>(*engine->GetNetHostList()),
                dynamic_cast<const NetMatrixListLocal&>(*engine->GetNetMatrixList()), IpOf, physical.firstFrameTime);
        }

        // Applications and flows; the packets of the largest flow are the frames of
        // its conversation, listed in two steps.
        uint64_t flows = 0;
        const AppFlow* flow = LargestFlow(*engine, flows);
        EXPECT_EQ(engine->GetStatistic(MakeStatisticId(kFirstAppModule, 1)), double(flows));
        if (flow != nullptr) {
            const uint64_t packets = flow->GetU64Attr(AppFlow::FLOW_U64_PACKETS_TO_CLIENT) +
                                     flow->GetU64Attr(AppFlow::FLOW_U64_PACKETS_TO_SERVER);
            std::vector<uint32_t> listed;
            engine->GetFlowPackets(flow, listed, 2);
            EXPECT_EQ(listed.size(), std::min<uint64_t>(packets, 2));
            engine->GetFlowPackets(flow, listed, 0);
            EXPECT_EQ(listed.size(), packets);
            if (flow->GetBoolAttr(AppFlow::FLOW_BOOL_TCP)) {
                EXPECT_EQ(listed, ConversationFrames(fields, *flow));
            } else {
                const std::vector<uint32_t> frames = ConversationFrames(fields, *flow);
                for (uint32_t n : listed) {
                    EXPECT_TRUE(std::binary_search(frames.begin(), frames.end(), n)) << "packet " << n;
                }
            }
        }

        // A display filter: the shown list is what tshark selects.
        const std::string filterName = ChooseFilter(selections, name);
        ASSERT_FALSE(filterName.empty());
        const FilterData* data = ShippedFilter(*config, filterName);
        ASSERT_NE(data, nullptr) << filterName;
        const std::unique_ptr<Filter> filter = data->CreateFilter();
        dissect->ApplyFilter(filter.get(), nullptr, nullptr);
        ASSERT_TRUE(dissect->IsFiltered());
        const filtertest::FrameList& expected = selections.at(filterName).at(name);
        std::vector<unsigned> shown;
        for (uint32_t frame : expected) {
            shown.push_back(frame - 1);
        }
        EXPECT_EQ(dissect->GetFilteredList(), shown) << filterName;
        ASSERT_EQ(dissect->GetFilteredCount(), shown.size());

        // Find in the hex scope walks the shown list: the first shown packet whose
        // bytes hold the text. Then in each scope over all packets.
        const std::vector<tracetest::Packet> packets = tracetest::ReadAll(CapturePath(name));
        std::vector<tracetest::Packet> shownPackets;
        for (unsigned real : shown) {
            shownPackets.push_back(packets[real]);
        }
        const std::string hexText = packets.back().bytes.size() > 40
                                        ? std::string(packets.back().bytes.end() - 6, packets.back().bytes.end())
                                        : std::string("\x08\x00", 2);
        EXPECT_EQ(dissect->FindPacket(hexText, false, IDissectEngine::FIND_IN_HEX, 0, nullptr, nullptr),
                  FirstWithBytes(shownPackets, hexText));

        // The filtered list saved and read back by our reader.
        configtest::TempDir dir;
        const std::string saved = dir.Path() + "filtered.pcap";
        ASSERT_TRUE(object.SaveAs(saved.c_str(), TRACE_FILE_LIBPCAP, true));
        if (const char* keep = std::getenv("TARVINE_KEEP_SAVED")) {
            // files/check_saved_with_capinfos.sh reads these back with capinfos.
            std::filesystem::copy_file(saved, std::string(keep) + "/" + name + "." + filterName + "." +
                                                  std::to_string(shown.size()) + ".pcap",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        const std::vector<tracetest::Packet> reread = tracetest::ReadAll(saved);
        ASSERT_EQ(reread.size(), shownPackets.size());
        for (size_t i = 0; i < reread.size(); ++i) {
            EXPECT_EQ(reread[i].bytes, shownPackets[i].bytes) << "saved packet " << i;
            EXPECT_EQ(reread[i].wireLength, shownPackets[i].wireLength) << "saved packet " << i;
        }

        dissect->ClearFilter();
        EXPECT_EQ(dissect->FindPacket(hexText, false, IDissectEngine::FIND_IN_HEX, 0, nullptr, nullptr),
                  FirstWithBytes(packets, hexText));
        // The summary scope reads the Info texts, which equal tshark's for ARP rows.
        int32_t firstArp = -1;
        for (size_t row = 0; row < fields.Rows() && firstArp < 0; ++row) {
            if (fields.Get(row, "_ws.col.Protocol") == "ARP" &&
                fields.Get(row, "_ws.col.Info").find("Who has") != std::string::npos) {
                firstArp = static_cast<int32_t>(row);
            }
        }
        EXPECT_EQ(dissect->FindPacket("Who has", false, IDissectEngine::FIND_IN_SUMMARY, 0, nullptr, nullptr),
                  firstArp);
        // The detail scope reads the tree: the first frame with an IPv4 or ARP
        // address of the test network in it.
        int32_t firstAddress = -1;
        for (size_t row = 0; row < fields.Rows() && firstAddress < 0; ++row) {
            if (fields.Get(row, "ip.src").rfind("10.99.", 0) == 0 || !fields.Get(row, "arp.opcode").empty()) {
                firstAddress = static_cast<int32_t>(row);
            }
        }
        EXPECT_EQ(dissect->FindPacket("10.99.", false, IDissectEngine::FIND_IN_DETAIL, 0, nullptr, nullptr),
                  firstAddress);
    }
}
