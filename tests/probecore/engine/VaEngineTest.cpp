#include "probecore/engine/VaEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../TestClock.h"
#include "../config/ConfigTestSupport.h"
#include "../stats/RecordingProcessor.h"
#include "FrameBytes.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/PacketClock.h"
#include "probecore/stats/PhysicalProcessor.h"

using namespace frametest;

namespace {

using testclock::kSecond;

struct Raised {
    std::vector<std::wstring> names;
    static void Hook(void* context, const EventInfo* event, const ConstructFrame* /*frame*/) {
        static_cast<Raised*>(context)->names.push_back(event->name);
    }
};

}  // namespace

TEST(VaEngineTest, ConstructionDefaults) {
    configtest::LogCapture log;
    VaEngine ethernet(0, 0, 0, VaEngine::kCrcLength);
    EXPECT_EQ(log.Text().find("Only Ethernet"), std::string::npos);
    EXPECT_EQ(ethernet.GetLinkSpeed(), VaEngine::kDefaultLinkSpeed);
    EXPECT_FALSE(ethernet.IsTraceFile());
    EXPECT_EQ(ethernet.SetLinkSpeed(100000), 100000u);
    EXPECT_EQ(ethernet.GetPhysical().GetLinkSpeed(), 100000u);
    EXPECT_EQ(ethernet.SetLinkSpeed(0), VaEngine::kDefaultLinkSpeed);
    EXPECT_EQ(ethernet.GetPhysical().GetLinkSpeed(), VaEngine::kDefaultLinkSpeed);
    // 1,250,000 bytes in a second on 100 Mbit/s.
    EXPECT_EQ(ethernet.CalcUtilization(0, 1250000, kSecond), 999u);

    VaEngine tokenRing(1, 160000, 0x101, VaEngine::kCrcLength);
    EXPECT_NE(log.Text().find("Only Ethernet medium type is supported!!"), std::string::npos);
    EXPECT_TRUE(tokenRing.IsTraceFile());
    EXPECT_EQ(tokenRing.GetLinkSpeed(), 160000u);
    // It still analyses the frames it is given.
    std::string journal;
    tokenRing.GetPhysical().Install(PhysicalProcessor::PART_STAT, Recording("stat", journal));
    const Bytes arp = Eth(0x0806) + Pad(46);
    ConstructFrame frame;
    frame.data = arp.data();
    frame.capturedLength = 60;
    ASSERT_TRUE(frame.Construct(tokenRing.GetCrcLength()));
    tokenRing.Process(frame);
    EXPECT_EQ(journal, "stat");
}

TEST(VaEngineTest, ProcessClearsTheFlowMarkOfEveryFrame) {
    VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
    std::string journal;
    engine.GetPhysical().Install(PhysicalProcessor::PART_STAT, Recording("stat", journal));
    engine.GetPhysical().Install(PhysicalProcessor::PART_HOSTS, Recording("hosts", journal));
    engine.Initialize();
    const Bytes short10 = Pad(10);
    const Bytes udp = Eth(0x0800) + Ipv4(5, 28, 0, 17) + Udp(1, 2, 8);
    for (const Bytes* bytes : {&short10, &udp}) {
        ConstructFrame frame;
        ConstructFailures failures;
        frame.data = bytes->data();
        frame.capturedLength = static_cast<uint32_t>(bytes->size());
        frame.ConstructLogged(4, failures);
        frame.flowSerial = 7;
        frame.appId = 1002;
        engine.Process(frame);
        EXPECT_EQ(frame.flowSerial, ConstructFrame::kNoFlow);
        EXPECT_EQ(frame.appId, ConstructFrame::kNoApp);
    }
    // The 10-byte frame stops after the statistics.
    EXPECT_EQ(journal, "stat stat hosts");
}

TEST(VaEngineTest, StatisticsDispatchByModuleId) {
    struct Case {
        uint32_t module;
        Layer layer;
    } cases[] = {
        {0, Layer::Physical},        {2, Layer::Physical},         {499, Layer::Physical},
        {500, Layer::NetTransport},  {999, Layer::NetTransport},   {1000, Layer::Application},
        {1009, Layer::Application},  {65535, Layer::Application},
    };
    VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
    std::string journal;
    // The physical layer's recorder answers module + counter / 1000; the other two
    // layers have no counters yet and read 0.
    engine.GetPhysical().Install(PhysicalProcessor::PART_STAT, Recording("stat", journal));
    engine.GetPhysical().Install(PhysicalProcessor::PART_ARP, Recording("arp", journal));
    for (const Case& c : cases) {
        EXPECT_EQ(LayerOfModule(c.module), c.layer) << c.module;
        const double value = engine.GetStatistic(MakeStatisticId(c.module, 7));
        EXPECT_EQ(value, c.layer == Layer::Physical ? c.module + 0.007 : 0.0) << c.module;
    }
}

TEST(VaEngineTest, TimerListRunsInOrder) {
    VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
    std::string journal;
    RecordingProcessor reassembly("reassembly", journal);
    RecordingProcessor http("http", journal);
    engine.GetPhysical().Install(PhysicalProcessor::PART_STAT, Recording("stat", journal));
    engine.AddTimer(&reassembly);
    engine.AddTimer(&http);
    engine.OnTimer(3 * kSecond, kSecond + 1);
    engine.Finish();
    EXPECT_EQ(journal,
              "stat.tick(3000000000,1000000001) reassembly.tick(3000000000,1000000001) "
              "http.tick(3000000000,1000000001) stat.finish reassembly.finish http.finish");
}

TEST(VaEngineTest, EventsNeedTheHookTheFlagAndTheThreshold) {
    VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
    EventInfo* slow = engine.GetRegistry().RegisterEvent(kModuleNetAdvanced, 0, L"slow", 4);
    slow->threshold = 500;
    engine.RaiseEvent(slow, nullptr);  // no hook yet: nothing happens
    Raised raised;
    engine.SetEventHook(&Raised::Hook, &raised);
    engine.RaiseEventOverThreshold(slow, nullptr, 499);
    engine.RaiseEventOverThreshold(slow, nullptr, 500);
    engine.RaiseEvent(slow, nullptr);
    slow->enabled = false;
    engine.RaiseEvent(slow, nullptr);
    engine.RaiseEventOverThreshold(slow, nullptr, 0xFFFFFFFF);
    EXPECT_EQ(raised.names, (std::vector<std::wstring>{L"slow", L"slow"}));
}

TEST(PacketClockTest, TicksAfterMoreThanOneSecondOfPacketTime) {
    struct Step {
        uint64_t time;
        bool ticks;
        uint64_t elapsed;
    } steps[] = {
        {10 * kSecond + kSecond / 2, false, 0},  // 0.5 s
        {11 * kSecond, false, 0},                // exactly 1 s: no tick
        {11 * kSecond + kSecond / 2, true, 1500000000},
        {11 * kSecond, false, 0},               // older than the last tick: none, nothing wraps
        {12 * kSecond, false, 0},               // exactly 1 s after that older time
        {12 * kSecond + 1, true, kSecond + 1},  // it restarted the reference
        {kSecond, false, 0},                    // a merged file going back in time
        {2 * kSecond + kSecond / 2, true, kSecond + kSecond / 2},
    };
    PacketClock clock(10 * kSecond);
    for (const Step& s : steps) {
        uint64_t elapsed = 0;
        EXPECT_EQ(clock.Advance(s.time, elapsed), s.ticks) << s.time;
        EXPECT_EQ(elapsed, s.elapsed) << s.time;
    }
    EXPECT_EQ(clock.Since(kSecond), 0u);
    EXPECT_EQ(clock.GetLast(), 2 * kSecond + kSecond / 2);
}

// The system clock stepped back an hour while the line ran: the ticks go on a
// second later at the new time, with sane elapsed values, instead of waiting an
// hour for the old reference. One far-future packet does the same in reverse.
TEST(PacketClockTest, AClockSteppedBackAnHourKeepsTicking) {
    constexpr uint64_t kHour = 3600 * kSecond;
    const uint64_t start = 1700000000ull * kSecond;
    PacketClock clock(start);
    std::vector<uint64_t> ticks;
    std::vector<uint64_t> elapsedValues;
    // 250 ms steps for 5 s, then the clock steps back an hour and runs 5 s more.
    for (int i = 1; i <= 40; ++i) {
        const uint64_t now = (i <= 20 ? start : start - kHour) + uint64_t(i) * kSecond / 4;
        uint64_t elapsed = 0;
        if (clock.Advance(now, elapsed)) {
            ticks.push_back(now);
            elapsedValues.push_back(elapsed);
        }
    }
    ASSERT_GE(ticks.size(), 6u);
    size_t after = 0;
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_LE(elapsedValues[i], 2 * kSecond) << i;  // neither huge nor wrapped
        after += ticks[i] < start ? 1 : 0;
    }
    EXPECT_GE(after, 3u);  // seconds 7 to 10 of the run tick on the stepped clock

    uint64_t elapsed = 0;
    const uint64_t future = start + 10 * 365 * 24 * kHour;
    EXPECT_TRUE(clock.Advance(future, elapsed));
    EXPECT_FALSE(clock.Advance(start, elapsed));
    EXPECT_TRUE(clock.Advance(start + kSecond + 1, elapsed));
    EXPECT_EQ(elapsed, kSecond + 1);
}

TEST(PacketClockTest, TheWallClockTicksWhileNoPacketArrives) {
    using namespace std::chrono;
    const uint64_t before = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    const uint64_t wall = PacketClock::WallNow();
    EXPECT_EQ(wall % 1000000, 0u);  // milliseconds
    EXPECT_LE(wall, before + 1000000);
    EXPECT_GE(wall + 1000000, before);

    // A run period started 1.5 s ago; the read timed out: the wall clock stands in.
    PacketClock clock(PacketClock::WallNow() - 1500 * 1000000ull);
    uint64_t elapsed = 0;
    EXPECT_TRUE(clock.Advance(PacketClock::WallNow(), elapsed));
    EXPECT_GE(elapsed, 1500 * 1000000ull);
    EXPECT_LT(elapsed, 60 * kSecond);
    EXPECT_FALSE(clock.Advance(PacketClock::WallNow(), elapsed));
}
