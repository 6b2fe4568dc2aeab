#include "probecore/engine/PacketFlowIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../stats/AppTestSupport.h"
#include "../stats/StatsTestSupport.h"
#include "FrameBytes.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"
#include "tests/CaptureReference.h"

using namespace frametest;

namespace {

constexpr FlowMark kNoFlow{};
constexpr uint32_t kBlock = 1u << PacketFlowIndex::kBlockShift;

// "10.99.1.10" from the 4 raw bytes of a flow's address attribute.
std::string IpText(const std::string& raw) {
    std::string text;
    for (size_t i = 0; i < raw.size(); ++i) {
        text += (i ? "." : "") + std::to_string(uint8_t(raw[i]));
    }
    return text;
}

// Client and server address and port of a flow, or of a reference row in either direction.
std::string Endpoints(const std::string& a, const std::string& aPort, const std::string& b,
                      const std::string& bPort) {
    const std::string one = a + "/" + aPort;
    const std::string two = b + "/" + bPort;
    return one < two ? one + " " + two : two + " " + one;
}

// Records packets 0..count-1 at times base + n, each marked by mark(n).
template <class MarkFn>
void RecordAll(PacketFlowIndex& index, uint32_t count, uint64_t base, MarkFn mark) {
    for (uint32_t n = 0; n < count; ++n) {
        index.Record(n, mark(n), base + n);
    }
}

}  // namespace

TEST(PacketFlowIndexTest, MarksGrowInStepsAndStartWithNoFlow) {
    PacketFlowIndex index;
    EXPECT_EQ(index.GetMarkCount(), 4096u);
    EXPECT_EQ(index.GetMark(4095), kNoFlow);
    RecordAll(index, 5000, 1, [](uint32_t) { return FlowMark{1, 1002}; });
    EXPECT_EQ(index.GetMarkCount(), 8192u) << "5000 packets grow the marks once";
    EXPECT_EQ(index.GetMark(4999), (FlowMark{1, 1002}));
    EXPECT_EQ(index.GetMark(5000), kNoFlow);
    // A jump far beyond the marks grows them to just past the number.
    index.Record(100000, FlowMark{2, 1004}, 100000);
    EXPECT_EQ(index.GetMarkCount(), 100001u);
    EXPECT_EQ(index.GetMark(99999), kNoFlow);
    EXPECT_EQ(index.GetMark(100000), (FlowMark{2, 1004}));
    // Room for a whole file at once (past the first block times' reach too): the
    // marks are its count, and recording its last packet grows nothing.
    index.Reserve(1500000);
    EXPECT_EQ(index.GetMarkCount(), 1500000u);
    index.Record(1499999, FlowMark{3, 1002}, 200000);
    EXPECT_EQ(index.GetMarkCount(), 1500000u);
    EXPECT_EQ(index.GetMark(1499999), (FlowMark{3, 1002}));
    EXPECT_EQ(index.GetMark(1499998), kNoFlow);
    EXPECT_EQ(index.FindStart(200000),
              1499999u >> PacketFlowIndex::kBlockShift << PacketFlowIndex::kBlockShift);
}

TEST(PacketFlowIndexTest, ListsAFlowInPiecesAndNeverTheNoFlowMark) {
    PacketFlowIndex index;
    // Flow 7 takes every third packet of 30; flow 8 the others except the unmarked
    // multiples of 5.
    RecordAll(index, 30, 1000, [](uint32_t n) {
        return n % 3 == 0 ? FlowMark{7, 1002} : n % 5 == 0 ? kNoFlow : FlowMark{8, 1001};
    });
    std::vector<uint32_t> out;
    index.GetSerialPackets(7, 10, 1000, out, 3);
    EXPECT_EQ(out, (std::vector<uint32_t>{0, 3, 6}));
    // The same vector again, no maximum: the other seven.
    index.GetSerialPackets(7, 10, 1000, out, 0);
    EXPECT_EQ(out, (std::vector<uint32_t>{0, 3, 6, 9, 12, 15, 18, 21, 24, 27}));
    // A full vector is left alone.
    index.GetSerialPackets(7, 10, 1000, out, 0);
    EXPECT_EQ(out.size(), 10u);
    // The count stops the walk even when more packets carry the serial.
    std::vector<uint32_t> few;
    index.GetSerialPackets(8, 4, 1000, few, 0);
    EXPECT_EQ(few, (std::vector<uint32_t>{1, 2, 4, 7}));

    std::vector<uint32_t> none{42};
    index.GetSerialPackets(kNoFlow.serial, 100, 1000, none, 0);
    EXPECT_EQ(none, std::vector<uint32_t>{42}) << "unmarked packets belong to no flow";
    // A pending flow handed over: its packets move to the final flow.
    index.SetMark(1, FlowMark{7, 1002});
    std::vector<uint32_t> moved;
    index.GetSerialPackets(7, 2, 1000, moved, 0);
    EXPECT_EQ(moved, (std::vector<uint32_t>{0, 1}));
}

TEST(PacketFlowIndexTest, BlockSearchSkipsBlocksThatEndedBeforeTheFlow) {
    PacketFlowIndex index;
    // Four blocks; packet n at time 10 * n, so block b ends at 10 * (2048 b + 2047).
    for (uint32_t n = 0; n < 4 * kBlock; ++n) {
        index.Record(n, FlowMark{n, 1001}, 10ull * n);
    }
    const uint64_t endOf2 = 10ull * (3 * kBlock - 1);
    struct Case {
        uint64_t first;
        uint32_t start;
    } cases[] = {
        {0, 0},                          // inside block 0
        {10ull * (2 * kBlock + 5), kBlock},  // in block 2: read from block 1
        {endOf2, 2 * kBlock},            // the latest time of block 2: from block 2 itself
        {endOf2 + 10, 2 * kBlock},       // first packet of block 3
        {10ull * 4 * kBlock, 4 * kBlock},  // later than everything: nothing to read
    };
    for (const Case& c : cases) {
        EXPECT_EQ(index.FindStart(c.first), c.start) << "first " << c.first;
    }
    // The search does not hide a flow whose first packet opens a block.
    std::vector<uint32_t> out;
    index.GetSerialPackets(3 * kBlock, 1, endOf2 + 10, out, 0);
    EXPECT_EQ(out, std::vector<uint32_t>{3 * kBlock});
}

// Merged or edited files can go back in time; the block times then say nothing.
TEST(PacketFlowIndexTest, TimeGoingBackwardsSearchesFromTheStart) {
    PacketFlowIndex index;
    for (uint32_t n = 0; n < 3 * kBlock; ++n) {
        // Block 1 was recorded an hour earlier than blocks 0 and 2.
        const uint64_t time = (n >> PacketFlowIndex::kBlockShift) == 1 ? n : 3600000000000ull + n;
        index.Record(n, n == kBlock + 7 || n == 2 * kBlock + 1 ? FlowMark{5, 1001} : kNoFlow, time);
    }
    EXPECT_EQ(index.FindStart(3600000000000ull + 2 * kBlock), 0u);
    std::vector<uint32_t> out;
    index.GetSerialPackets(5, 2, kBlock + 7, out, 0);
    EXPECT_EQ(out, (std::vector<uint32_t>{kBlock + 7, 2 * kBlock + 1}));
}

// The GUI lists while post analysis still records and grows the index.
TEST(PacketFlowIndexTest, ConcurrentListingWhileRecordingSeesOnlyWholeEntries) {
    PacketFlowIndex index;
    constexpr uint32_t kPackets = 300000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (uint32_t n = 0; n < kPackets; ++n) {
            index.Record(n, n % 2 == 0 ? FlowMark{9, 1002} : FlowMark{10, 1003}, n);
        }
        done = true;
    });
    size_t lists = 0;
    while (!done || lists == 0) {
        std::vector<uint32_t> out;
        index.GetSerialPackets(9, kPackets / 2, 0, out, 0);
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i], 2 * i) << "list " << lists;
        }
        ++lists;
    }
    writer.join();
    std::vector<uint32_t> all;
    index.GetSerialPackets(10, kPackets / 2, 0, all, 0);
    ASSERT_EQ(all.size(), kPackets / 2);
    EXPECT_EQ(all.back(), kPackets - 1);
}

TEST(PacketFlowIndexTest, OnlyTraceFileEnginesRecordEveryFrame) {
    VaEngine live(0, 0, 0, VaEngine::kCrcLength);
    EXPECT_EQ(live.GetFlowIndex(), nullptr);

    VaEngine trace(0, 0, 1, VaEngine::kCrcLength);
    trace.Initialize();
    ASSERT_NE(trace.GetFlowIndex(), nullptr);
    const Bytes udp = Eth(0x0800) + Ipv4(5, 28, 0, 17) + Udp(1, 2, 8) + Pad(18);
    const Bytes short10 = Pad(10);
    for (uint32_t n = 0; n < 5000; ++n) {
        const Bytes& bytes = n % 100 == 99 ? short10 : udp;
        ConstructFrame frame;
        ConstructFailures failures;
        frame.data = bytes.data();
        frame.capturedLength = uint32_t(bytes.size());
        frame.wireLength = frame.capturedLength;
        frame.packetIndex = n;
        frame.timestamp = 1000000000ull * n;
        frame.ConstructLogged(VaEngine::kCrcLength, failures);
        // A stale mark from an earlier packet must not reach the index.
        frame.flowSerial = 3;
        frame.appId = 1002;
        trace.Process(frame);
    }
    EXPECT_EQ(trace.GetFlowIndex()->GetMarkCount(), 8192u);
    // The short frames (non-zero status) are recorded too, as no flow.
    EXPECT_EQ(trace.GetFlowIndex()->GetMark(99), kNoFlow);
    EXPECT_EQ(trace.GetFlowIndex()->FindStart(1000000000ull * 4999), 2 * kBlock);
}

// Post analysis of real captures: every flow of every application lists exactly the
// frames of its connection, as many as it counted, and flows that share ports
// (a reused connection) split the connection's frames between them.
TEST(PacketFlowIndexTest, FlowsOfRealCapturesListTheirConnectionsFrames) {
    for (const char* name : {"http.pcap", "dns.pcap", "pop3.pcap", "smtp.pcap", "mixed.pcap"}) {
        apptest::AppEngine app([](AppManager& manager) {
            manager.AddApplication(kAppHttp, 1000, 2, "80,8080,8200");
            manager.AddApplication(kAppDns, 1000, 1, "53");
            manager.AddApplication(kAppPop3, 1000, 2, "110");
            manager.AddApplication(kAppSmtp, 1000, 2, "25");
        });
        statstest::ForEachFrame(name, VaEngine::kCrcLength,
                                [&](ConstructFrame& frame, const FrameData&) { app.engine->Process(frame); });
        app.engine->Finish();

        // Reference frames (0-based) by connection endpoints.
        std::map<std::string, std::vector<uint32_t>> connections;
        const capturetest::ReferenceTable rows(capturetest::CapturePath(std::string(name) + ".fields.tsv"));
        for (size_t row = 0; row < rows.Rows(); ++row) {
            for (const char* proto : {"tcp", "udp"}) {
                const std::string src = rows.Get(row, std::string(proto) + ".srcport");
                if (!src.empty() && rows.Get(row, "icmp.type").empty()) {
                    connections[Endpoints(rows.First(row, "ip.src"), src, rows.First(row, "ip.dst"),
                                          rows.Get(row, std::string(proto) + ".dstport"))]
                        .push_back(uint32_t(row));
                }
            }
        }
        std::map<std::string, std::vector<uint32_t>> listed;
        size_t flows = 0;
        for (uint16_t id : {kAppOthers, kAppHttp, kAppDns, kAppPop3, kAppSmtp}) {
            for (AppFlow* flow : app.Flows(id)) {
                std::vector<uint32_t> out;
                app.engine->GetFlowIndex()->GetFlowPackets(flow, out, 0);
                EXPECT_EQ(out.size(), apptest::Packets(*flow)) << name << " " << flow->GetStringAttr(0);
                const std::string key =
                    Endpoints(IpText(flow->GetStringAttr(AppFlow::FLOW_STRING_CLIENT_IP)),
                              std::to_string(flow->GetIntAttr(AppFlow::FLOW_INT_CLIENT_PORT)),
                              IpText(flow->GetStringAttr(AppFlow::FLOW_STRING_SERVER_IP)),
                              std::to_string(flow->GetIntAttr(AppFlow::FLOW_INT_SERVER_PORT)));
                listed[key].insert(listed[key].end(), out.begin(), out.end());
                ++flows;
            }
        }
        EXPECT_GT(flows, 0u) << name;
        for (auto& [key, frames] : listed) {
            std::sort(frames.begin(), frames.end());
            EXPECT_EQ(frames, connections[key]) << name << " " << key;
        }
        EXPECT_EQ(listed.size(), connections.size()) << name;
    }
}
