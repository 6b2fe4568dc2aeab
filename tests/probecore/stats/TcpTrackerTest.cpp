// TCP connection tracking of a flow, through a real engine: state, set-up time and
// the "Slow TCP connection" event, windows per direction, retransmissions.

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "probecore/stats/AppFlowBase.h"

using namespace apptest;

namespace {

// Each test feeds hand-built segments one at a time into a fresh engine, then fetches the single
// flow they form and reads its tracker's results through the flow's attributes. Segment times are
// nanoseconds counted from a SYN at 0 in the set-up tests, so an expected set-up time equals the
// time of the segment that ends it. Order of feeding matters, since state, windows and expected
// sequence numbers build up from one segment to the next.
constexpr uint32_t kSlowTcp = MakeStatisticId(kModuleNetAdvanced, NetProcessor::kEventSlowTcp);

Segment ToServer(uint8_t flags, uint64_t time, uint32_t seq = 1, uint32_t payload = 0) {
    Segment s;
    s.flags = flags;
    s.time = time;
    s.seq = seq;
    s.payload = payload;
    return s;
}

// Addresses and ports are swapped together, so the segment is the reverse direction of the same
// connection ToServer describes.
Segment ToClient(uint8_t flags, uint64_t time, uint32_t seq = 1, uint32_t payload = 0) {
    Segment s = ToServer(flags, time, seq, payload);
    std::swap(s.src, s.dst);
    std::swap(s.srcPort, s.dstPort);
    return s;
}

// A wrong count only records a failure; with no flow at all, at(0) then throws instead of handing
// back a bad reference. The reference points into the engine's flow, so a test can feed more
// segments and read the new values through it.
AppFlowBase& OnlyFlow(AppEngine& e) {
    const std::vector<AppFlow*> flows = e.Flows(kAppHttp);
    EXPECT_EQ(flows.size(), 1u);
    return *static_cast<AppFlowBase*>(flows.at(0));
}

TEST(TcpTrackerTest, SetupTimeRunsFromTheSynToTheFirstSegmentWithoutSyn) {
    AppEngine e(HttpAndDns);
    e.Feed(ToServer(kSyn, 0));
    e.Feed(ToClient(kSyn | kAck, 1 * kMs));
    // The SYN,ACK at 1 ms still carries SYN and does not end the measurement; this ACK does,
    // giving 3 ms - 0 = 3 ms.
    e.Feed(ToServer(kAck, 3 * kMs));
    AppFlowBase& flow = OnlyFlow(e);
    EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_SETUP_TIME), 3 * kMs);
    EXPECT_EQ(flow.GetTcpState(), TcpTracker::TCP_ESTABLISHED);
    // One FIN from one side is enough to close, and the later ACK neither reopens the flow nor
    // measures again.
    e.Feed(ToServer(kFin | kAck, 4 * kMs));
    EXPECT_EQ(flow.GetTcpState(), TcpTracker::TCP_CLOSED);
    e.Feed(ToServer(kAck, 5 * kMs));
    EXPECT_EQ(flow.GetTcpState(), TcpTracker::TCP_CLOSED);
    EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_SETUP_TIME), 3 * kMs);
}

TEST(TcpTrackerTest, SlowConnectionEventAtTheThreshold) {
    struct Row {
        uint64_t setup;  // ns
        bool raised;
    };
    // The threshold is inclusive: exactly 10 s raises the event, one nanosecond less does not.
    const Row rows[] = {{9999 * kMs, false}, {10000 * kMs, true}, {10000 * kMs - 1, false}};
    for (const Row& row : rows) {
        // A new engine for each row keeps the events of earlier rows out of the count.
        AppEngine e(HttpAndDns);
        e.Feed(ToServer(kSyn, 0));
        e.Feed(ToClient(kSyn | kAck, row.setup / 2));
        e.Feed(ToServer(kAck, row.setup));
        EXPECT_EQ(std::count(e.raised.begin(), e.raised.end(), kSlowTcp), row.raised ? 1 : 0) << row.setup;
    }
}

// A SYN answered by RST,ACK (a refused connection) or by a FIN: the answer is the
// first segment without SYN, so the set-up time runs to it (what a user compares
// with an initial round-trip time), and the RST or FIN then closes the connection.
TEST(TcpTrackerTest, SynAnsweredByResetOrFinMeasuresTheAnswerAndCloses) {
    // The SYN is at 0, so after is both the time of the answer and the set-up time expected.
    struct Row {
        uint8_t answer;
        uint64_t after;
        bool slow;
    };
    const Row rows[] = {
        {uint8_t(kRst | kAck), 2 * kMs, false},
        {uint8_t(kRst), 3 * kMs, false},
        {uint8_t(kFin | kAck), 4 * kMs, false},
        {uint8_t(kRst | kAck), 20 * kSecond, true},
    };
    for (const Row& row : rows) {
        AppEngine e(HttpAndDns);
        e.Feed(ToServer(kSyn, 0));
        e.Feed(ToClient(row.answer, row.after));
        e.Feed(ToServer(kAck, row.after + kMs, 2, 10));  // data would classify the pending flow
        // State and set-up time are read after Finish, so they must survive both the late data and
        // the end of the run.
        e.engine->Finish();
        AppFlowBase& flow = OnlyFlow(e);
        EXPECT_EQ(flow.GetTcpState(), TcpTracker::TCP_CLOSED) << int(row.answer);
        EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_SETUP_TIME), row.after) << int(row.answer);
        EXPECT_EQ(std::count(e.raised.begin(), e.raised.end(), kSlowTcp), row.slow ? 1 : 0)
            << int(row.answer);
    }
}

TEST(TcpTrackerTest, FirstFrameWithoutSynNeverMeasuresSetup) {
    AppEngine e(HttpAndDns);
    // With no SYN there is no start to measure from, though traffic alone makes the flow
    // established.
    e.Feed(ToServer(kAck, 0, 1, 100));
    e.Feed(ToClient(kAck, kMs, 1, 100));
    AppFlowBase& flow = OnlyFlow(e);
    EXPECT_EQ(flow.GetTcpState(), TcpTracker::TCP_ESTABLISHED);
    EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_SETUP_TIME), TcpTracker::kNoSetupTime);
}

TEST(TcpTrackerTest, WindowsPerDirection) {
    AppEngine e(HttpAndDns);
    uint32_t seq = 1;
    // The smallest window comes in the middle, so keeping just the first or last value would fail.
    // The sequence numbers 1, 11, 21 follow the 10-byte payloads, so nothing is repeated.
    for (const uint16_t window : {8192, 4096, 65535}) {
        Segment s = ToServer(kAck, seq * kMs, seq, 10);
        s.window = window;
        e.Feed(s);
        seq += 10;
    }
    AppFlowBase& flow = OnlyFlow(e);
    EXPECT_EQ(flow.GetIntAttr(AppFlow::FLOW_INT_MIN_WINDOW_TO_SERVER), 4096u);
    EXPECT_EQ(flow.GetIntAttr(AppFlow::FLOW_INT_MAX_WINDOW_TO_SERVER), 65535u);
    // A window is filed under the direction its segment travels, so the client's segments leave
    // this side unset.
    EXPECT_EQ(flow.GetIntAttr(AppFlow::FLOW_INT_MIN_WINDOW_TO_CLIENT), TcpTracker::kNoWindow);
    EXPECT_EQ(flow.GetIntAttr(AppFlow::FLOW_INT_MAX_WINDOW_TO_CLIENT), TcpTracker::kNoWindow);
    Segment reply = ToClient(kAck, 10 * kMs, 500);
    reply.window = 1000;
    e.Feed(reply);  // a pure acknowledgement still gives its window
    EXPECT_EQ(flow.GetIntAttr(AppFlow::FLOW_INT_MIN_WINDOW_TO_CLIENT), 1000u);
    EXPECT_EQ(flow.GetIntAttr(AppFlow::FLOW_INT_MAX_WINDOW_TO_CLIENT), 1000u);
}

TEST(TcpTrackerTest, RetransmissionsCountInFlowApplicationAndNetLayer) {
    AppEngine e(HttpAndDns);
    // SYN and FIN take one sequence number each; pure acknowledgements none.
    e.Feed(ToServer(kSyn, 0, 999));
    e.Feed(ToClient(kSyn | kAck, kMs, 4999));
    e.Feed(ToServer(kAck, 2 * kMs, 1000));
    e.Feed(ToServer(kAck, 3 * kMs, 1000, 100));
    // 1000 + 100 bytes makes 1100 the next new number, and after this segment 1200, which the FIN
    // below uses.
    e.Feed(ToServer(kAck, 4 * kMs, 1100, 100));
    e.Feed(ToServer(kAck, 5 * kMs, 1100, 100));  // again
    e.Feed(ToServer(kAck, 6 * kMs, 1000));       // a pure ACK with an old number
    e.Feed(ToClient(kAck, 7 * kMs, 5000, 50));
    e.Feed(ToClient(kAck, 8 * kMs, 5000, 50));  // again
    e.Feed(ToServer(kFin | kAck, 9 * kMs, 1200));
    e.Feed(ToServer(kFin | kAck, 10 * kMs, 1200));  // the FIN again
    AppFlowBase& flow = OnlyFlow(e);
    // One repeated data segment each way plus the repeated FIN: both directions add up to 3.
    EXPECT_EQ(flow.GetIntAttr(AppFlow::FLOW_INT_RETRIES), 3u);
    EXPECT_EQ(e.Stat(kAppHttp, AppObject::APP_RETRIES), 3.0);
    EXPECT_EQ(e.engine->GetNet().GetStatistic(NetProcessor::kTcpRetries), 3.0);
}

TEST(TcpTrackerTest, UdpFlowHasNoTracker) {
    AppEngine e(HttpAndDns);
    e.Feed(apptest::Udp(1025, 53, 30));
    const std::vector<AppFlow*> flows = e.Flows(kAppDns);
    ASSERT_EQ(flows.size(), 1u);
    const AppFlow& flow = *flows[0];
    EXPECT_FALSE(flow.GetBoolAttr(AppFlow::FLOW_BOOL_TCP));
    // The loop relies on the window attributes having consecutive indexes between these two.
    for (uint32_t index = AppFlow::FLOW_INT_MIN_WINDOW_TO_SERVER;
         index <= AppFlow::FLOW_INT_MAX_WINDOW_TO_CLIENT; ++index) {
        EXPECT_EQ(flow.GetIntAttr(index), 0xFFFFFFFFu) << index;
    }
    EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_SETUP_TIME), ~uint64_t(0));
    EXPECT_EQ(static_cast<const AppFlowBase&>(flow).GetTcpState(), TcpTracker::TCP_NONE);
}

}  // namespace
