// The application layer's per-packet paths allocate nothing once its flow objects
// exist: frames of known flows (TCP tracking included), new flows that take over
// or re-use flow objects, and pending flows re-used from the free list; nor does a
// new flow object while the table has room (its storage is reserved up front).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/AllocationCounter.h"
#include "AppTestSupport.h"

using namespace apptest;

namespace {

// Segments parsed ahead, so that feeding them allocates nothing of the test's own.
class ParsedSegments {
public:
    void Add(const Segment& s) {
        m_bytes.push_back(std::make_unique<Bytes>(SegmentBytes(s)));
        auto frame = std::make_unique<ConstructFrame>();
        frame->data = m_bytes.back()->data();
        frame->capturedLength = frame->wireLength = uint32_t(m_bytes.back()->size());
        frame->timestamp = s.time;
        EXPECT_TRUE(frame->Construct(VaEngine::kCrcLength));
        m_frames.push_back(std::move(frame));
    }
    void FeedAll(VaEngine& engine) {
        for (const auto& frame : m_frames) {
            engine.Process(*frame);
        }
    }

private:
    std::vector<std::unique_ptr<Bytes>> m_bytes;
    std::vector<std::unique_ptr<ConstructFrame>> m_frames;
};

TEST(AppAllocationTest, SteadyStateAllocatesNothing) {
    AppEngine e([](AppManager& app) {
        app.AddApplication(kAppHttp, 2, 2, "80");
        app.AddApplication(kAppDns, 2, 1, "53");
    });
    // Warm-up: both tables full, TCP hole vectors with room, a pending flow freed.
    ParsedSegments warmUp;
    for (uint16_t port = 1000; port < 1002; ++port) {
        warmUp.Add(Udp(port, 53, 20, 0));
        Segment data = Tcp(kAck, 0, 100);
        data.srcPort = port;
        data.seq = 5000;
        warmUp.Add(data);
        data.seq = 5300;  // a gap
        warmUp.Add(data);
    }
    warmUp.Add(Tcp(kSyn, 0, 0, true, 81));
    warmUp.Add(Tcp(kSyn | kAck, kMs, 0, false, 81));  // to "Others"; the pending flow is free
    warmUp.FeedAll(*e.engine);

    ParsedSegments steady;
    // Known flows, a retransmission and a filled gap among them.
    Segment known = Tcp(kAck, kSecond, 100);
    known.srcPort = 1000;
    known.seq = 5100;
    steady.Add(known);
    known.seq = 5000;
    steady.Add(known);
    steady.Add(Udp(53, 1001, 40, kSecond, true));
    // New flows 30 s later: each takes over the oldest flow of its full table.
    steady.Add(Udp(2000, 53, 20, 31 * kSecond));
    Segment fresh = Tcp(kAck, 31 * kSecond, 100);
    fresh.srcPort = 2000;
    steady.Add(fresh);
    // A new pending flow in the freed object, handed to the full HTTP table.
    Segment syn = Tcp(kSyn, 32 * kSecond);
    syn.srcPort = 3000;
    steady.Add(syn);
    Segment synAck = Tcp(kSyn | kAck, 32 * kSecond + kMs, 0, false);
    synAck.dstPort = 3000;
    steady.Add(synAck);

    const size_t before = alloccount::Allocations();
    steady.FeedAll(*e.engine);
    EXPECT_EQ(alloccount::Allocations() - before, 0u);
    EXPECT_EQ(e.Stat(kAppDns, AppObject::APP_RECYCLED_FLOWS), 1.0);
    EXPECT_EQ(e.Stat(kAppHttp, AppObject::APP_RECYCLED_FLOWS), 2.0);
    EXPECT_EQ(e.Stat(kAppHttp, AppObject::APP_RETRIES), 1.0);
}

TEST(AppAllocationTest, NewFlowsBelowTheLimitAllocateNothing) {
    AppEngine e([](AppManager& app) {
        app.AddApplication(kAppHttp, 100, 2, "80");
        app.AddApplication(kAppDns, 100, 1, "53");
    });
    // Warm-up: one flow of each, and a pending flow freed for re-use.
    ParsedSegments warmUp;
    warmUp.Add(Udp(1000, 53, 20, 0));
    warmUp.Add(Tcp(kSyn, 0, 0, true, 80));
    warmUp.Add(Tcp(kSyn | kAck, kMs, 0, false, 80));
    warmUp.FeedAll(*e.engine);

    // New conversations, each a new flow object of its application.
    ParsedSegments fresh;
    for (uint16_t port = 2000; port < 2010; ++port) {
        fresh.Add(Udp(port, 53, 20, kSecond));
        Segment syn = Tcp(kSyn, kSecond);
        syn.srcPort = port;
        fresh.Add(syn);
        Segment synAck = Tcp(kSyn | kAck, kSecond + kMs, 0, false);
        synAck.dstPort = port;
        fresh.Add(synAck);
    }
    const size_t before = alloccount::Allocations();
    fresh.FeedAll(*e.engine);
    EXPECT_EQ(alloccount::Allocations() - before, 0u);
    EXPECT_EQ(e.Application(kAppDns)->GetFlowCount(), 11u);
    EXPECT_EQ(e.Application(kAppHttp)->GetFlowCount(), 11u);
}

}  // namespace
