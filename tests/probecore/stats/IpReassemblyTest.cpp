// IP fragment reassembly over hand-made fragments: orders of arrival, overlaps and
// duplicates, the reassembly states, expiry, the limit of datagrams in progress,
// truncated fragments, the largest datagram, Finish and Clear, and the re-use of
// finished entries.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../TestClock.h"
#include "../../dissect/TraceFileTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "NetTestSupport.h"
#include "probecore/stats/IpReassembly.h"

using namespace nettest;

namespace {

using testclock::kSecond;

// Bytes [offset, offset + length) of the datagram, more-fragments set unless last.
struct Piece {
    size_t offset, length;
    bool last;
};

// The payload of a completed datagram equals the datagram sent.
void ExpectDatagram(const ConstructFrame& frame, const Bytes& datagram, const std::string& where) {
    EXPECT_EQ(frame.reassemblyState, ConstructFrame::REASM_DATAGRAM) << where;
    ASSERT_EQ(frame.ipPayloadLength, int32_t(datagram.size())) << where;
    ASSERT_EQ(frame.capturedLength, frame.l4Offset + datagram.size()) << where;
    EXPECT_EQ(std::memcmp(frame.data + frame.l4Offset, datagram.data(), datagram.size()), 0) << where;
}

}  // namespace

TEST(IpReassemblyTest, EveryOrderGivesOneWholeDatagram) {
    const Bytes datagram = UdpSegment(Counting(1992));  // 2000 bytes
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        size_t completes;  // index of the piece that completes it
        std::vector<uint32_t> states;
        size_t opener;  // the piece whose packet number the datagram keeps
    } cases[] = {
        {"in order", {{0, 1480, false}, {1480, 520, true}}, 1, {1, 2}, 0},
        {"reversed", {{1480, 520, true}, {0, 1480, false}}, 1, {3, 3}, 0},
        {"duplicate first", {{0, 1480, false}, {0, 1480, false}, {1480, 520, true}}, 2, {1, 2, 2}, 0},
        {"duplicate last", {{1480, 520, true}, {1480, 520, true}, {0, 1480, false}}, 2, {3, 3, 3}, 0},
        {"overlaps the end of a run", {{0, 1480, false}, {1000, 1000, true}}, 1, {1, 2}, 0},
        {"overlaps the start of a run", {{1480, 520, true}, {0, 1600, false}}, 1, {3, 3}, 0},
        {"middle last", {{0, 800, false}, {1600, 400, true}, {800, 800, false}}, 2, {1, 2, 2}, 0},
        {"one fragment bridges two runs",
         {{0, 504, false}, {1504, 496, true}, {496, 1016, false}},
         2,
         {1, 2, 2},
         0},
        {"inside a run", {{0, 1480, false}, {8, 800, false}, {1480, 520, true}}, 2, {1, 2, 2}, 0},
    };
    for (const Case& c : cases) {
        IpReassembly reassembly;
        std::vector<Bytes> frames;
        for (const Piece& piece : c.pieces) {
            frames.push_back(Fragment(kUdp, datagram, piece.offset, piece.length, !piece.last));
        }
        std::vector<uint32_t> states;
        for (size_t i = 0; i < frames.size(); ++i) {
            Parsed parsed(frames[i], i * kSecond, uint32_t(10 + i));
            const bool completed = reassembly.Process(parsed.frame);
            EXPECT_EQ(completed, i == c.completes) << c.what << ": piece " << i;
            states.push_back(parsed.frame.reassemblyState);
            if (parsed.frame.reassemblyState == ConstructFrame::REASM_PORTS_KNOWN) {
                EXPECT_EQ(parsed.frame.srcPort, 1000) << c.what;
                EXPECT_EQ(parsed.frame.dstPort, 2000) << c.what;
            }
            if (completed) {
                ConstructFrame& whole = reassembly.GetCompletedFrame();
                ExpectDatagram(whole, datagram, c.what);
                EXPECT_EQ(whole.packetIndex, 10 + c.opener) << c.what;
                EXPECT_EQ(whole.timestamp, c.opener * kSecond) << c.what;
                EXPECT_EQ(whole.frameLength, 0u) << c.what;
                EXPECT_EQ(whole.fragmentWord, 0u) << c.what;
                ASSERT_TRUE(ParseTransportHeader(whole)) << c.what;
                EXPECT_EQ(whole.srcPort, 1000) << c.what;
                EXPECT_EQ(whole.l4PayloadLength, 1992) << c.what;
            }
        }
        EXPECT_EQ(states, c.states) << c.what;
        EXPECT_EQ(reassembly.GetInProgressCount(), 0u) << c.what;
        EXPECT_EQ(reassembly.GetUncompletedCount(), 0u) << c.what;
    }
}

TEST(IpReassemblyTest, AnyArrivalOrderFitsTheBuffer) {
    // An 8100-byte datagram whose last fragment comes first: the first buffer must
    // reach its end, not eight times its 100 bytes.
    const Bytes datagram = UdpSegment(Counting(8092));
    IpReassembly reassembly;
    std::vector<Bytes> frames{Fragment(kUdp, datagram, 8000, 100, false)};
    for (size_t offset = 0; offset < 8000; offset += 1480) {
        frames.push_back(Fragment(kUdp, datagram, offset, std::min<size_t>(1480, 8000 - offset), true));
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        Parsed parsed(frames[i]);
        ASSERT_EQ(reassembly.Process(parsed.frame), i + 1 == frames.size()) << i;
    }
    ExpectDatagram(reassembly.GetCompletedFrame(), datagram, "last first");
}

TEST(IpReassemblyTest, TheLargestDatagramIsCutAt65535Bytes) {
    // A fragment at the highest offset reaches past 65535 payload bytes.
    const Bytes datagram = Counting(65528 + 100);
    IpReassembly reassembly;
    std::vector<Bytes> frames{Fragment(kIcmp, datagram, 65528, 100, false)};
    for (size_t offset = 0; offset < 65528; offset += 1480) {
        frames.push_back(Fragment(kIcmp, datagram, offset, std::min<size_t>(1480, 65528 - offset), true));
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        Parsed parsed(frames[i]);
        ASSERT_EQ(reassembly.Process(parsed.frame), i + 1 == frames.size()) << i;
    }
    ExpectDatagram(reassembly.GetCompletedFrame(), Bytes(datagram.begin(), datagram.begin() + 65535), "cut");
}

// Entries of completed and expired datagrams are re-used: a later, smaller datagram
// (its fragments in reverse, so a gap is open meanwhile) comes out exactly as sent,
// nothing of the earlier one left in it, and allocates nothing.
TEST(IpReassemblyTest, ReusedEntriesGiveExactDatagramsWithoutAllocating) {
    IpReassembly reassembly;
    const Bytes big = UdpSegment(Counting(4000, 7));
    const Bytes expired = UdpSegment(Counting(2000, 9));
    std::vector<std::unique_ptr<Parsed>> warm;
    for (size_t offset = 0; offset < big.size(); offset += 1480) {
        const size_t length = std::min<size_t>(1480, big.size() - offset);
        warm.push_back(std::make_unique<Parsed>(Fragment(kUdp, big, offset, length, offset + length < big.size(), 1)));
    }
    warm.push_back(std::make_unique<Parsed>(Fragment(kUdp, expired, 0, 1480, true, 2)));
    for (auto& parsed : warm) {
        reassembly.Process(parsed->frame);
    }
    ExpectDatagram(reassembly.GetCompletedFrame(), big, "warm-up");
    reassembly.OnTimer(61 * kSecond, kSecond);  // the second one expires
    ASSERT_EQ(reassembly.GetInProgressCount(), 0u);

    const Bytes small = UdpSegment(Counting(2500, 3));
    Parsed last(Fragment(kUdp, small, 1480, small.size() - 1480, false, 3), 62 * kSecond);
    Parsed first(Fragment(kUdp, small, 0, 1480, true, 3), 62 * kSecond);
    const size_t before = alloccount::Allocations();
    EXPECT_FALSE(reassembly.Process(last.frame));
    EXPECT_TRUE(reassembly.Process(first.frame));
    EXPECT_EQ(alloccount::Allocations() - before, 0u);
    ExpectDatagram(reassembly.GetCompletedFrame(), small, "re-used");
}

TEST(IpReassemblyTest, ATruncatedFragmentCompletesButIsNotAnalysed) {
    const Bytes datagram = UdpSegment(Counting(1992));
    const Bytes first = Fragment(kUdp, datagram, 0, 1480, true);
    const Bytes last = Fragment(kUdp, datagram, 1480, 520, false);
    IpReassembly reassembly;
    Parsed a(first, 0, 0, uint32_t(first.size() - 100));  // cut by the capture
    EXPECT_FALSE(reassembly.Process(a.frame));
    Parsed b(last);
    EXPECT_FALSE(reassembly.Process(b.frame));
    EXPECT_EQ(reassembly.GetInProgressCount(), 0u);
    reassembly.Finish();
    EXPECT_EQ(reassembly.GetUncompletedCount(), 0u);
}

TEST(IpReassemblyTest, DatagramsExpireSixtySecondsAfterTheirFirstFragment) {
    const Bytes datagram = UdpSegment(Counting(2992));
    const Bytes first = Fragment(kUdp, datagram, 0, 1480, true, 1);
    const Bytes last = Fragment(kUdp, datagram, 2960, 40, false, 1);
    const Bytes other = Fragment(kUdp, datagram, 0, 1480, true, 2);
    IpReassembly reassembly;
    Parsed a(first, 0);
    reassembly.Process(a.frame);
    Parsed b(other, 10 * kSecond);
    reassembly.Process(b.frame);
    Parsed c(last, 50 * kSecond);  // joins, does not refresh
    reassembly.Process(c.frame);
    reassembly.OnTimer(60 * kSecond - 1, kSecond);
    EXPECT_EQ(reassembly.GetInProgressCount(), 2u);
    reassembly.OnTimer(60 * kSecond, kSecond);
    EXPECT_EQ(reassembly.GetInProgressCount(), 1u);
    EXPECT_EQ(reassembly.GetUncompletedCount(), 1u);
    reassembly.OnTimer(5 * kSecond, kSecond);  // a tick before the frame time expires nothing
    EXPECT_EQ(reassembly.GetInProgressCount(), 1u);
    // The missing middle now opens a datagram of its own.
    Parsed middle(Fragment(kUdp, datagram, 1480, 1480, true, 1), 61 * kSecond);
    EXPECT_FALSE(reassembly.Process(middle.frame));
    EXPECT_EQ(middle.frame.reassemblyState, ConstructFrame::REASM_NO_PORTS);
    reassembly.Finish();
    EXPECT_EQ(reassembly.GetUncompletedCount(), 3u);
    EXPECT_EQ(reassembly.GetInProgressCount(), 0u);
    reassembly.Clear();
    EXPECT_EQ(reassembly.GetUncompletedCount(), 0u);
}

// The clock stepped back an hour after a datagram opened: it expires sixty seconds
// after the step, not an hour later.
TEST(IpReassemblyTest, ADatagramOpenedBeforeTheClockSteppedBackStillExpires) {
    const uint64_t opened = 10000 * kSecond;
    const uint64_t back = opened - 3600 * kSecond;
    const Bytes datagram = UdpSegment(Counting(2992));
    IpReassembly reassembly;
    Parsed first(Fragment(kUdp, datagram, 0, 1480, true, 1), opened);
    reassembly.Process(first.frame);
    reassembly.OnTimer(opened + kSecond, kSecond);
    reassembly.OnTimer(back + kSecond, kSecond);  // the reference restarted at back
    reassembly.OnTimer(back + 59 * kSecond, kSecond);
    EXPECT_EQ(reassembly.GetInProgressCount(), 1u);
    reassembly.OnTimer(back + 60 * kSecond, kSecond);
    EXPECT_EQ(reassembly.GetInProgressCount(), 0u);
    EXPECT_EQ(reassembly.GetUncompletedCount(), 1u);
}

TEST(IpReassemblyTest, AtMost2000DatagramsInProgress) {
    const Bytes datagram = UdpSegment(Counting(1992));
    std::vector<Bytes> firsts;
    for (uint32_t id = 0; id < IpReassembly::kMaxDatagrams + 3; ++id) {
        firsts.push_back(Fragment(kUdp, datagram, 0, 1480, true, uint16_t(id)));
    }
    tracetest::LogCapture log;
    IpReassembly reassembly;
    for (uint32_t id = 0; id < firsts.size(); ++id) {
        Parsed parsed(firsts[id]);
        EXPECT_FALSE(reassembly.Process(parsed.frame));
        EXPECT_EQ(parsed.frame.reassemblyState, id < IpReassembly::kMaxDatagrams ? 1u : 0u) << id;
    }
    EXPECT_EQ(reassembly.GetInProgressCount(), IpReassembly::kMaxDatagrams);
    // Three refusals, logged at the first and the second only.
    const std::string text = log.Text();
    const std::string line = "There are too many uncompleted IP fragments (2000)!!";
    size_t lines = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 2u);
    // A datagram in progress still completes; then there is room again.
    Parsed last(Fragment(kUdp, datagram, 1480, 520, false, 7));
    EXPECT_TRUE(reassembly.Process(last.frame));
    Parsed refused(firsts.back());
    reassembly.Process(refused.frame);
    EXPECT_EQ(refused.frame.reassemblyState, ConstructFrame::REASM_FIRST);
}

TEST(IpReassemblyTest, KeysAreOrderedAndIncludeTheProtocol) {
    const Bytes datagram = UdpSegment(Counting(1992));
    IpReassembly reassembly;
    Parsed first(Fragment(kUdp, datagram, 0, 1480, true));
    reassembly.Process(first.frame);
    // Same id, other protocol; same id, the addresses swapped: other datagrams.
    Parsed otherProtocol(Fragment(kTcp, datagram, 1480, 520, false));
    EXPECT_FALSE(reassembly.Process(otherProtocol.frame));
    Bytes swapped = Fragment(kUdp, datagram, 1480, 520, false);
    std::swap_ranges(swapped.begin() + kL3 + 12, swapped.begin() + kL3 + 16, swapped.begin() + kL3 + 16);
    Parsed reverse(swapped);
    EXPECT_FALSE(reassembly.Process(reverse.frame));
    EXPECT_EQ(reassembly.GetInProgressCount(), 3u);
    const IpFragmentKeyHash hash;
    const IpFragmentKey key{first.frame.srcIp, first.frame.dstIp, 17, 0x1234};
    // Keyed over every part: a key differing in any one hashes apart.
    EXPECT_EQ(hash(key), hash(IpFragmentKey(key)));
    for (const IpFragmentKey& other : {IpFragmentKey{key.destination, key.source, 17, 0x1234},
                                       IpFragmentKey{key.source, key.destination, 6, 0x1234},
                                       IpFragmentKey{key.source, key.destination, 17, 0x1235}}) {
        EXPECT_NE(hash(key), hash(other));
    }
}

TEST(IpReassemblyTest, AnEmptyFragmentIsIgnored) {
    IpReassembly reassembly;
    Parsed empty(IpFrame(kUdp, {}, 0x2000));
    EXPECT_FALSE(reassembly.Process(empty.frame));
    EXPECT_EQ(reassembly.GetInProgressCount(), 0u);
}
