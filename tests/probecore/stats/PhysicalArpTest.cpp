#include "probecore/stats/PhysicalArp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine/FrameBytes.h"
#include "StatsTestSupport.h"
#include "probecore/engine/EngineRegistry.h"

using namespace statstest;
using namespace frametest;

namespace {

// Hosts 10.0.0.n.
constexpr uint8_t A = 1, B = 2, C = 3;

class PhysicalArpTest : public ::testing::Test {
protected:
    // An ARP frame of IPv4 over Ethernet from sender to target; cut to captured
    // bytes of ARP header when given.
    bool Arp(uint16_t operation, uint32_t sender, uint32_t target, uint64_t time, size_t captured = 28) {
        Bytes arp = Be16(1) + Be16(0x0800) + Bytes{6, 4} + Be16(operation) +
                    Bytes{2, 0, 0, 0, 0, 1} + Ip4(sender) + Bytes{0, 0, 0, 0, 0, 0} + Ip4(target);
        const Bytes bytes = Eth(0x0806) + Cut(arp, captured);
        ConstructFrame frame;
        frame.data = bytes.data();
        frame.capturedLength = static_cast<uint32_t>(bytes.size());
        frame.wireLength = 60;
        frame.timestamp = time;
        EXPECT_TRUE(frame.Construct(VaEngine::kCrcLength));
        return m_arp.Process(frame);
    }
    bool Request(uint32_t sender, uint32_t target, uint64_t time) { return Arp(1, sender, target, time); }
    bool Reply(uint32_t sender, uint32_t target, uint64_t time) { return Arp(2, sender, target, time); }

    // requests, replies, requests without reply, replies without request, pending.
    std::vector<double> Tally() const {
        return {m_arp.GetStatistic(2), m_arp.GetStatistic(3), m_arp.GetStatistic(4), m_arp.GetStatistic(5),
                double(m_arp.GetPendingCount())};
    }

    // 10.0.n/256.n%256 for the large tables; 10.0.0.n for small n.
    static Bytes Ip4(uint32_t n) { return Bytes{10, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)}; }

    VaEngine m_engine{0, 0, 0, VaEngine::kCrcLength};
    PhysicalArp m_arp{m_engine};
};

using Counts = std::vector<double>;

TEST_F(PhysicalArpTest, RegistersItsModuleUntranslated) {
    const EngineRegistry& registry = m_engine.GetRegistry();
    ASSERT_EQ(registry.GetModules().size(), 1u);
    EXPECT_EQ(registry.GetModules()[0].key, L"phy.arp");
    EXPECT_EQ(registry.GetModules()[0].title, L"ARP");
    ASSERT_EQ(registry.GetStatistics().size(), 6u);
    EXPECT_EQ(registry.GetStatisticName(MakeStatisticId(kModulePhyArp, 4)), L"Reqeusts Without Reply");
}

TEST_F(PhysicalArpTest, RequestsMatchTheirReplies) {
    // An answered request.
    Request(A, B, 0);
    Reply(B, A, kSecond);
    EXPECT_EQ(Tally(), (Counts{1, 1, 0, 0, 0}));

    // Asked again before the answer: the first request went unanswered.
    m_arp.Clear();
    Request(A, B, 0);
    Request(A, B, 10 * kSecond);
    Reply(B, A, 12 * kSecond);
    EXPECT_EQ(Tally(), (Counts{2, 1, 1, 0, 0}));

    // B asking for A while A's request for B waits is the same pair.
    m_arp.Clear();
    Request(A, B, 0);
    Request(B, A, kSecond);
    EXPECT_EQ(Tally(), (Counts{2, 0, 1, 0, 1}));

    // A gratuitous reply, and a reply between other hosts, answer nothing.
    Reply(C, C, 2 * kSecond);
    Reply(C, A, 2 * kSecond);
    EXPECT_EQ(Tally(), (Counts{2, 2, 1, 2, 1}));
    // A reply either way answers the pair.
    Reply(A, B, 3 * kSecond);
    EXPECT_EQ(Tally(), (Counts{2, 3, 1, 2, 0}));
    // Since the last Clear.
    EXPECT_EQ(m_arp.GetStatistic(0), 5.0);
    EXPECT_EQ(m_arp.GetStatistic(1), 5.0 * 64);
}

TEST_F(PhysicalArpTest, AnUnansweredRequestExpiresAfterThirtySeconds) {
    Request(A, B, 0);
    Request(A, C, 5 * kSecond);
    m_arp.OnTimer(30 * kSecond, kSecond);  // exactly 30 s: still waiting
    EXPECT_EQ(Tally(), (Counts{2, 0, 0, 0, 2}));
    m_arp.OnTimer(30 * kSecond + 1, 1);
    EXPECT_EQ(Tally(), (Counts{2, 0, 1, 0, 1}));
    // A refreshed request waits from its last sighting.
    Request(A, C, 20 * kSecond);
    m_arp.OnTimer(36 * kSecond, kSecond);
    EXPECT_EQ(Tally(), (Counts{3, 0, 2, 0, 1}));
    // A tick older than the request does not expire it.
    m_arp.OnTimer(kSecond, kSecond);
    EXPECT_EQ(Tally(), (Counts{3, 0, 2, 0, 1}));
    m_arp.OnTimer(51 * kSecond, kSecond);
    EXPECT_EQ(Tally(), (Counts{3, 0, 3, 0, 0}));
}

TEST_F(PhysicalArpTest, FinishCountsWhatStillWaitsAndKeepsIt) {
    Request(A, B, 0);
    Request(A, C, 0);
    Request(B, C, 0);
    m_arp.Finish();
    EXPECT_EQ(Tally(), (Counts{3, 0, 3, 0, 3}));
    m_arp.Clear();
    EXPECT_EQ(Tally(), (Counts{0, 0, 0, 0, 0}));
    EXPECT_EQ(m_arp.GetStatistic(1), 0.0);
}

TEST_F(PhysicalArpTest, AShortHeaderCountsInTheTotalsOnly) {
    EXPECT_FALSE(Arp(1, A, B, 0, 27));
    EXPECT_EQ(m_arp.GetStatistic(0), 1.0);
    EXPECT_EQ(m_arp.GetStatistic(1), 64.0);
    EXPECT_EQ(Tally(), (Counts{0, 0, 0, 0, 0}));
    EXPECT_TRUE(Arp(1, A, B, 0, 28));
    // Other operations (RARP) are counted and go no further.
    EXPECT_TRUE(Arp(3, A, B, 0));
    EXPECT_EQ(Tally(), (Counts{1, 0, 0, 0, 1}));
}

TEST_F(PhysicalArpTest, AFullTablePushesOutTheLeastRecentlySeenRequest) {
    for (uint32_t n = 0; n < PhysicalArp::kMaxPending; ++n) {
        Request(1000000 + n, 2000000 + n, n);
    }
    // The oldest was seen again: the second oldest goes first.
    Request(1000000, 2000000, kSecond);
    EXPECT_EQ(Tally(), (Counts{50001, 0, 1, 0, 50000}));
    Request(3000000, 4000000, 2 * kSecond);
    EXPECT_EQ(Tally(), (Counts{50002, 0, 2, 0, 50000}));
    Reply(2000001, 1000001, 3 * kSecond);  // pushed out: no longer waiting
    Reply(2000000, 1000000, 3 * kSecond);
    Reply(4000000, 3000000, 3 * kSecond);
    EXPECT_EQ(Tally(), (Counts{50002, 3, 2, 1, 49998}));
}

}  // namespace
