#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <string>

#include "LiveTestSupport.h"
#include "probecore/config/AdvEventConfigLocal.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/EventManagerLocal.h"
#include "probecore/engine/MonitorObjLocal.h"
#include "probecore/engine/PacketFeed.h"
#include "probecore/engine/PcapLibrary.h"
#include "probecore/engine/ThreadRealtimeRx.h"
#include "probecore/engine/VaEngineLocal.h"
#include "probecore/include/StatisticEvent.h"
#include "probecore/include/StatisticId.h"
#include "probecore/stats/PhysicalStat.h"

namespace {

using configtest::LogCapture;
using configtest::TempDir;
using livetest::Bytes;
using livetest::VethPair;
using livetest::WaitUntil;
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A monitor over the stored configuration of a fresh folder, as the module root makes it.
struct Monitor {
    Monitor() {
        config.SetBaseDir(dir.Path());
        monitor.SetConfigManager(&config);
    }
    double EnginePackets() {
        return monitor.GetVaEngine()->GetStatistic(MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalPackets));
    }
    TempDir dir;
    ConfigManagerLocal config;
    MonitorObjLocal monitor;
};

// A monitor on a veth pair whose drop counts the test sets, starting at the ones given.
struct StandInDrops {
    StandInDrops(uint32_t drop, uint32_t interfaceDrop) {
        livetest::DropCountsStandIn::Set(drop, interfaceDrop);
        started = veth.Made() && kernel.Installed() && m.monitor.Start(veth.Adapter(), true);
    }
    VethPair veth;
    livetest::DropCountsStandIn kernel;  // outlives the monitor's thread
    Monitor m;
    bool started = false;
};

void SendNumbered(const VethPair& veth, uint32_t count, uint32_t first = 0) {
    for (uint32_t i = 0; i < count; ++i) {
        ASSERT_TRUE(veth.Send(livetest::NumberedFrame(first + i)));
    }
}

TEST(MonitorObjLocalTest, DescriptionsAreCutBetweenTheirQuotes) {
    struct Case {
        const char* description;
        const char* shown;
    };
    const Case cases[] = {
        {"Network adapter 'Intel(R) PRO/1000' on local host", "Intel(R) PRO/1000"},
        {"Adapter 'it's quoted' twice", "it's quoted"},
        {"Only one 'quote here", "quote here"},
        {"No quotes at all", "No quotes at all"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MonitorObjLocal::CutDescription(c.description), c.shown) << c.description;
    }
}

TEST(MonitorObjLocalTest, AdapterListGivesAddressMacMtuSpeedAndCarrier) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    ASSERT_TRUE(livetest::Ip({"addr", "add", "10.77.9.1/24", "dev", veth.Capture()}));
    Monitor m;
    std::vector<AdapterInfo> list(1);  // the list is appended to, not replaced
    ASSERT_TRUE(m.monitor.GetAdapterList(list));
    const AdapterInfo* found = nullptr;
    for (const AdapterInfo& adapter : list) {
        std::printf("adapter %-12s %-18s mac %s ip %s/%s speed %u mtu %u carrier %u\n", adapter.name.c_str(),
                    adapter.description.c_str(), adapter.macAddress.ToString().c_str(),
                    adapter.ipAddress.ToString().c_str(), adapter.netmask.ToString().c_str(), adapter.linkSpeed,
                    adapter.maxFrameSize, adapter.linkUp);
        EXPECT_NE(adapter.name, "any");
        if (adapter.name == veth.Capture()) {
            found = &adapter;
        }
    }
    EXPECT_EQ(list.front().name, "");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->type, AdapterInfo::NETWORK);
    EXPECT_EQ(found->macAddress.ToString(), VethPair::kMacCapture);
    EXPECT_EQ(found->ipAddress.ToString(), "10.77.9.1");
    EXPECT_EQ(found->netmask.ToString(), "255.255.255.0");
    EXPECT_EQ(found->maxFrameSize, 9000u);
    EXPECT_EQ(found->linkSpeed, 10000u * 10000u);  // veth reports 10000 Mb/s
    EXPECT_EQ(found->linkUp, 1u);

    // The carrier follows the peer; a name that is no device gets nothing.
    ASSERT_TRUE(m.monitor.Start(*found, true));
    EXPECT_TRUE(m.monitor.IsLinkUp());
    ASSERT_TRUE(livetest::Ip({"link", "set", veth.Peer(), "down"}));
    AdapterInfo down = *found;
    EXPECT_TRUE(MonitorObjLocal::QueryAdapter(down));
    EXPECT_EQ(down.linkUp, 0u);
    EXPECT_FALSE(m.monitor.IsLinkUp());
    m.monitor.Stop();
    for (const char* name : {"no-such-device", "../tvc", "", "."}) {
        AdapterInfo none;
        none.name = name;
        EXPECT_FALSE(MonitorObjLocal::QueryAdapter(none)) << name;
        EXPECT_EQ(none.linkSpeed, 0u);
        EXPECT_EQ(none.macAddress.kind, Address::NONE);
    }
}

TEST(MonitorObjLocalTest, TheLoopbackPseudoAdapterHasAnEngineAndNoThread) {
    Monitor m;
    EXPECT_EQ(m.monitor.GetVaEngine(), nullptr);
    AdapterInfo loopback;
    loopback.type = AdapterInfo::LOOPBACK;
    loopback.name = "no-such-device";
    ASSERT_TRUE(m.monitor.Start(loopback, true));
    EXPECT_NE(m.monitor.GetVaEngine(), nullptr);
    EXPECT_EQ(m.monitor.GetThread(), nullptr);
    EXPECT_TRUE(m.monitor.IsLinkUp());
    m.monitor.Pause();
    m.monitor.Resume();
    m.monitor.ResetStatistics();
    m.monitor.Stop();
    EXPECT_EQ(m.monitor.GetTotalPackets(), 0u);
}

// A frame of which fewer bytes than an Ethernet header were captured is counted by
// the monitor and the engine, with its wire length, and goes on (to a capture).
// The receive thread's step is driven here directly.
TEST(MonitorObjLocalTest, FramesShorterThanAHeaderAreCountedAndHandedOn) {
    Monitor m;
    AdapterInfo loopback;
    loopback.type = AdapterInfo::LOOPBACK;
    ASSERT_TRUE(m.monitor.Start(loopback, true));
    const Bytes bytes(10, 0xAB);
    struct Case {
        uint32_t captured;
        uint32_t wire;
    };
    for (const Case c : {Case{10, 60}, Case{0, 1514}, Case{10, 10}}) {
        ConstructFrame frame;
        frame.data = c.captured != 0 ? bytes.data() : nullptr;
        frame.capturedLength = c.captured;
        frame.wireLength = c.wire;
        m.monitor.OnPacket(frame);
    }
    EXPECT_EQ(m.monitor.GetTotalPackets(), 3u);
    EXPECT_EQ(m.EnginePackets(), 3.0);
    EXPECT_EQ(
        m.monitor.GetVaEngine()->GetStatistic(MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalBytes)),
        64.0 + 1518 + 14);
    m.monitor.Stop();
}

// The tick the receive thread closes a second with says what the second held:
// the events its frames raised (each of these frames fails its IP header sum)
// and those the tick itself raised for it (a statistic event that has held for
// its duration), and the second's utilisation unrounded, so a few small frames
// on a 10 Gbit/s link stand above 0 where the hundredths of GetUtilization read
// 0. The receive thread's step is driven here directly.
TEST(MonitorObjLocalTest, ATickHoldsItsSecondsEventsAndUnroundedUtilisation) {
    constexpr uint64_t kSecond = 1000000000;
    Monitor m;
    // The advanced events' settings come from the engine being made, as the module
    // root connects them.
    static_cast<AdvEventConfigLocal*>(m.config.GetAdvEventConfig())
        ->SetRegisterMgrSource([&]() -> IRegisterMgr* {
            return m.monitor.GetVaEngine() != nullptr ? m.monitor.GetVaEngine()->GetRegisterMgr() : nullptr;
        });
    AdapterInfo loopback;
    loopback.type = AdapterInfo::LOOPBACK;
    loopback.linkSpeed = 100000000;  // 10 Gbit/s in units of 100 bit/s
    ASSERT_TRUE(m.monitor.Start(loopback, true));
    StatisticEvent busy;
    busy.name = L"Busy";
    busy.actionKind = ACTION_KIND_NONE;
    busy.statPid = {L"phy.general", PhysicalStat::kTotalPackets};
    busy.sampleType = 1;
    busy.threshold = 0.5;
    busy.duration = 0;  // raised by the tick after the one that saw it hold
    m.monitor.GetEngine()->GetEvents().AddStatisticEvent(busy);
    Bytes bytes(60, 0);
    bytes[12] = 0x08;  // IPv4, header checksum 0: its sum fails
    bytes[14] = 0x45;
    bytes[17] = 46;
    bytes[22] = 64;
    bytes[23] = 253;
    const uint64_t start = 1765500000 * kSecond;
    auto send = [&](int count, uint64_t at) {
        for (int i = 0; i < count; ++i) {
            ConstructFrame frame;
            frame.data = bytes.data();
            frame.capturedLength = uint32_t(bytes.size());
            frame.wireLength = uint32_t(bytes.size());
            frame.timestamp = at;
            m.monitor.OnPacket(frame);
        }
    };
    struct Second {
        int frames;
        uint32_t events;  // the total at the second's end
    };
    const Second seconds[] = {{3, 3}, {2, 3 + 2 + 1}, {0, 6}};
    for (size_t k = 0; k < std::size(seconds); ++k) {
        SCOPED_TRACE(k);
        send(seconds[k].frames, start + k * kSecond);
        m.monitor.OnSecondTick(start + (k + 1) * kSecond, kSecond);
        const MonitorTick tick = m.monitor.GetLastTick();
        EXPECT_EQ(tick.end, start + (k + 1) * kSecond);
        EXPECT_EQ(tick.events, seconds[k].events);
        EXPECT_EQ(m.monitor.GetVaEngine()->GetEventManager()->GetTotalEventCount(), seconds[k].events);
        // A 60-byte frame as a packet socket hands it, without its 4 bytes of check
        // sequence, costs the wire 84: 64 with them, 20 of preamble and gap; over
        // 10^8 units of 100 bit/s.
        EXPECT_DOUBLE_EQ(tick.utilization, seconds[k].frames * 84 * 800 / 100000001.0);
        EXPECT_EQ(m.monitor.GetUtilization(), 0u) << "below a hundredth of a percent";
    }
    m.monitor.ResetStatistics();
    EXPECT_EQ(m.monitor.GetLastTick().events, 0u) << "a reset's tick counts from 0";
    m.monitor.Stop();
}

TEST(MonitorObjLocalTest, InjectedFramesAreCountedExactlyByMonitorAndEngine) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    Monitor m;
    ASSERT_TRUE(m.monitor.Start(veth.Adapter(), true));
    const std::vector<Bytes> sent = veth.Replay("mixed.pcap");
    ASSERT_EQ(sent.size(), 331u);
    EXPECT_TRUE(WaitUntil([&] { return m.monitor.GetTotalPackets() >= sent.size(); }));
    EXPECT_TRUE(WaitUntil([&] { return m.EnginePackets() >= double(sent.size()); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(m.monitor.GetTotalPackets(), sent.size());
    EXPECT_EQ(m.EnginePackets(), double(sent.size()));
    ASSERT_NE(m.monitor.GetThread(), nullptr);
    EXPECT_EQ(m.monitor.GetThread()->GetKernelDrops(), 0u);
    m.monitor.Stop();
}

// A quiet line still ticks: the second with traffic gives a utilisation, the
// quiet seconds after it bring it back to 0 though no packet arrives.
TEST(MonitorObjLocalTest, AQuietLineStillTicksOnceASecond) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    Monitor m;
    ASSERT_TRUE(m.monitor.Start(veth.Adapter(), true));  // speed 0: the default 100 Mbit/s
    const auto start = Clock::now();
    bool busy = false;
    // 1 MB/s of frames for up to 3 s, until a tick has measured it.
    for (uint32_t n = 0; n < 3000 && !busy; n += 100) {
        for (uint32_t i = 0; i < 100; ++i) {
            ASSERT_TRUE(veth.Send(livetest::NumberedFrame(n + i, 1000)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        busy = m.monitor.GetUtilization() > 0;
    }
    ASSERT_TRUE(busy) << "no tick with traffic in " << MsSince(start) << " ms";
    EXPECT_GT(m.monitor.GetUtilization(), 100u);  // over 1 % of 100 Mbit/s
    EXPECT_LT(m.monitor.GetUtilization(), 10000u);
    const auto quiet = Clock::now();
    EXPECT_TRUE(WaitUntil([&] { return m.monitor.GetUtilization() == 0; }, std::chrono::seconds(4)));
    std::printf("quiet tick after %lld ms\n", MsSince(quiet));
    m.monitor.Stop();
}

TEST(MonitorObjLocalTest, PauseResumeAndStopAnswerPromptly) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    Monitor m;
    ASSERT_TRUE(m.monitor.Start(veth.Adapter(), true));
    SendNumbered(veth, 10);
    ASSERT_TRUE(WaitUntil([&] { return m.monitor.GetTotalPackets() == 10; }));

    // The bound is the 250 ms read timeout; a loaded machine gets slack, not a pass
    // for a loop that never looks at its state.
    auto start = Clock::now();
    m.monitor.Pause();
    const long long pause = MsSince(start);
    EXPECT_LT(pause, 1000);
    // A resume the loop has not yet woken to, overtaken by the next pause (a
    // capture's stop then start) used to leave Pause waiting for ever.
    for (int i = 0; i < 20; ++i) {
        m.monitor.Resume();
        m.monitor.Pause();
    }
    SendNumbered(veth, 20, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(m.monitor.GetTotalPackets(), 10u) << "counted while paused";
    m.monitor.Resume();
    // The kernel kept them: all are read after the pause.
    EXPECT_TRUE(WaitUntil([&] { return m.monitor.GetTotalPackets() == 30; }));

    m.monitor.Pause();
    start = Clock::now();
    m.monitor.Stop();  // from pause
    const long long stopPaused = MsSince(start);
    EXPECT_LT(stopPaused, 1000);
    EXPECT_EQ(m.monitor.GetThread(), nullptr);

    ASSERT_TRUE(m.monitor.SwitchAdapter(veth.Adapter(), true));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    start = Clock::now();
    m.monitor.Stop();  // from run, on a quiet line
    const long long stopRunning = MsSince(start);
    EXPECT_LT(stopRunning, 1000);
    std::printf("pause %lld ms, stop when paused %lld ms, stop when running %lld ms\n", pause, stopPaused,
                stopRunning);
    m.monitor.Stop();  // nothing left to stop
}

TEST(MonitorObjLocalTest, ResetStatisticsZeroesMonitorAndEngine) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    Monitor m;
    ASSERT_TRUE(m.monitor.Start(veth.Adapter(), true));
    SendNumbered(veth, 12);
    ASSERT_TRUE(WaitUntil([&] { return m.EnginePackets() == 12; }));
    m.monitor.ResetStatistics();
    EXPECT_EQ(m.monitor.GetTotalPackets(), 0u);
    EXPECT_EQ(m.EnginePackets(), 0.0);
    SendNumbered(veth, 5);
    EXPECT_TRUE(WaitUntil([&] { return m.monitor.GetTotalPackets() == 5 && m.EnginePackets() == 5; }));
    m.monitor.Stop();
}

// Packets the kernel dropped reach the monitor's interface while it monitors: a
// burst into the capture buffer of a paused receive thread overflows it. A reset
// starts the count again, as it does the packets.
TEST(MonitorObjLocalTest, KernelDropsAreReportedAndStartAgainAtAReset) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    Monitor m;
    ASSERT_TRUE(m.monitor.Start(veth.Adapter(), true));
    EXPECT_EQ(m.monitor.GetKernelDrops(), 0u);
    m.monitor.Pause();
    // 16,000 frames of 1,400 bytes: well over the 8 MiB the buffer holds.
    constexpr uint32_t kSent = 16000;
    const Bytes frame = livetest::NumberedFrame(0, 1400);
    uint32_t sent = 0;
    for (uint32_t i = 0; i < kSent; ++i) {
        sent += veth.Send(frame) ? 1 : 0;
    }
    m.monitor.Resume();
    ASSERT_TRUE(WaitUntil([&] { return m.monitor.GetKernelDrops() > 0; }))
        << m.monitor.GetTotalPackets() << " packets of " << sent;
    ASSERT_TRUE(WaitUntil([&] {
        const uint64_t drops = m.monitor.GetKernelDrops();
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // a tick samples them
        return m.monitor.GetKernelDrops() == drops;
    }));
    EXPECT_LE(m.monitor.GetTotalPackets() + m.monitor.GetKernelDrops(), sent);
    EXPECT_GT(m.monitor.GetTotalPackets(), 0u);

    m.monitor.ResetStatistics();
    EXPECT_EQ(m.monitor.GetKernelDrops(), 0u);
    EXPECT_EQ(m.monitor.GetTotalPackets(), 0u);
    SendNumbered(veth, 5);
    EXPECT_TRUE(WaitUntil([&] { return m.monitor.GetTotalPackets() == 5; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(m.monitor.GetKernelDrops(), 0u) << "nothing dropped since the reset";
    m.monitor.Stop();
    EXPECT_EQ(m.monitor.GetKernelDrops(), 0u) << "no receive thread";
}

// Every frame the kernel saw is counted or dropped in exactly one generation: a
// reset under a held receive thread closes the old generation with the drops read
// while it was held (the kernel's count at the clear), and the frames the kernel
// still holds are the new generation's. A burst larger than the kernel's 8 MiB
// buffer makes it drop deterministically; one it holds whole drops nothing.
TEST(MonitorObjLocalTest, AResetUnderAHeldReceiveSideCountsEachFrameInOneGeneration) {
    SKIP_UNLESS_LIVE();
    struct Case {
        uint32_t burst;  // frames of 1,400 bytes sent while held
        bool drops;
    };
    for (const Case c : {Case{16000, true}, Case{2000, false}}) {
        SCOPED_TRACE(c.burst);
        VethPair veth;
        ASSERT_TRUE(veth.Made());
        Monitor m;
        ASSERT_TRUE(m.monitor.Start(veth.Adapter(), true));
        SendNumbered(veth, 10);  // counted before the hold
        ASSERT_TRUE(WaitUntil([&] { return m.monitor.GetTotalPackets() == 10; }));
        m.monitor.Pause();
        uint64_t watched = 10;
        const Bytes frame = livetest::NumberedFrame(0, 1400);
        for (uint32_t i = 0; i < c.burst; ++i) {
            watched += veth.Send(frame) ? 1 : 0;
        }
        const uint64_t counted = m.monitor.GetTotalPackets();
        const uint64_t dropped = m.monitor.GetKernelDrops();
        m.monitor.ResetStatistics();
        m.monitor.Resume();
        // The new generation reads what the kernel held; nothing is dropped any more.
        const auto total = [&] { return counted + dropped + m.monitor.GetTotalPackets() + m.monitor.GetKernelDrops(); };
        WaitUntil([&] { return total() >= watched; });
        std::printf("watched %llu: before the reset counted %llu, dropped %llu; after it counted %llu, dropped %llu\n",
                    static_cast<unsigned long long>(watched), static_cast<unsigned long long>(counted),
                    static_cast<unsigned long long>(dropped),
                    static_cast<unsigned long long>(m.monitor.GetTotalPackets()),
                    static_cast<unsigned long long>(m.monitor.GetKernelDrops()));
        EXPECT_EQ(counted, 10u);
        EXPECT_EQ(dropped > 0, c.drops);
        EXPECT_GT(m.monitor.GetTotalPackets(), 0u);
        EXPECT_EQ(m.monitor.GetKernelDrops(), 0u);
        EXPECT_EQ(total(), watched);
        m.monitor.Stop();
    }
}

// One reading of the kernel's drops closes a generation and opens the next, however
// long the engine's reset takes: a burst the kernel drops while the reset holds the
// receive side (the hold stands for a large engine) is the new generation's, and
// every frame the kernel saw is counted or dropped in exactly one generation, with
// the receive side held by the user across the reset (after a burst dropped before
// it) or running into it.
TEST(MonitorObjLocalTest, DropsDuringASlowResetAreTheNewGenerations) {
    SKIP_UNLESS_LIVE();
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held by the user" : "running");
        VethPair veth;
        ASSERT_TRUE(veth.Made());
        Monitor m;
        ASSERT_TRUE(m.monitor.Start(veth.Adapter(), true));
        const Bytes frame = livetest::NumberedFrame(0, 1400);
        uint64_t watched = 0;
        const auto burst = [&](uint32_t frames) {
            for (uint32_t i = 0; i < frames; ++i) {
                watched += veth.Send(frame) ? 1 : 0;
            }
        };
        if (held) {
            m.monitor.Pause();
            burst(16000);  // well over the kernel's 8 MiB
        } else {
            burst(2000);  // read as it comes, some of it perhaps after the reset
        }
        m.monitor.SetResetHold([&] { burst(16000); });
        m.monitor.ResetStatistics();
        m.monitor.SetResetHold(nullptr);
        if (held) {
            m.monitor.Resume();
        }
        const MonitorObjLocal::Generation old = m.monitor.GetLastGeneration();
        const auto total = [&] {
            return old.packets + old.kernelDrops + m.monitor.GetTotalPackets() + m.monitor.GetKernelDrops();
        };
        WaitUntil([&] { return total() >= watched; });
        std::printf("watched %llu: the closed generation counted %llu, dropped %llu; the new one counted %llu, "
                    "dropped %llu\n",
                    static_cast<unsigned long long>(watched), static_cast<unsigned long long>(old.packets),
                    static_cast<unsigned long long>(old.kernelDrops),
                    static_cast<unsigned long long>(m.monitor.GetTotalPackets()),
                    static_cast<unsigned long long>(m.monitor.GetKernelDrops()));
        EXPECT_EQ(old.kernelDrops > 0, held);
        EXPECT_GT(m.monitor.GetKernelDrops(), 0u) << "the burst during the reset";
        EXPECT_EQ(total(), watched);
        m.monitor.Stop();
    }
}

// Drops the kernel makes while the receive thread is held reach the monitor while
// it is held, or as it resumes when nobody read them meanwhile: not a tick later,
// after which a reset would have taken them from every generation.
TEST(MonitorObjLocalTest, KernelDropsMadeWhileHeldAreReadWhileHeldAndAtTheResume) {
    SKIP_UNLESS_LIVE();
    StandInDrops live(0, 0);
    ASSERT_TRUE(live.started);
    Monitor& m = live.m;
    struct Case {
        uint32_t drop;
        uint32_t interfaceDrop;
        bool readWhileHeld;
    };
    for (const Case c : {Case{40, 2, true}, Case{100, 7, false}}) {
        SCOPED_TRACE(c.drop);
        m.monitor.Pause();
        livetest::DropCountsStandIn::Set(c.drop, c.interfaceDrop);
        if (c.readWhileHeld) {
            EXPECT_EQ(m.monitor.GetKernelDrops(), c.drop + c.interfaceDrop);
        }
        m.monitor.Resume();
        EXPECT_EQ(m.monitor.GetKernelDrops(), c.drop + c.interfaceDrop);
    }
    m.monitor.Stop();
}

// A reset taken just before libpcap's 32-bit drop count wraps: the drops since the
// reset are counted across the wrap, not read as a count that started again.
TEST(MonitorObjLocalTest, KernelDropsSinceAResetAreCountedAcrossTheWrap) {
    SKIP_UNLESS_LIVE();
    StandInDrops live(0xFFFFFFF0u, 2);
    ASSERT_TRUE(live.started);
    Monitor& m = live.m;
    m.monitor.ResetStatistics();
    EXPECT_EQ(m.monitor.GetKernelDrops(), 0u);
    // 16 to the wrap, 32 after it, and 3 more at the interface.
    livetest::DropCountsStandIn::Set(0x20, 5);
    EXPECT_TRUE(WaitUntil([&] { return m.monitor.GetKernelDrops() == 51; }))  // the next tick samples
        << m.monitor.GetKernelDrops();
    m.monitor.Stop();
}

TEST(MonitorObjLocalTest, SwitchAdapterWatchesTheNewOneWithTheEngineReset) {
    SKIP_UNLESS_LIVE();
    VethPair first;
    VethPair second;
    ASSERT_TRUE(first.Made() && second.Made());
    Monitor m;
    AdapterInfo adapter = first.Adapter();
    adapter.linkSpeed = 10000;  // 1 Mbit/s
    ASSERT_TRUE(m.monitor.Start(adapter, true));
    auto* engine = static_cast<VaEngineLocal*>(m.monitor.GetVaEngine());
    EXPECT_EQ(engine->GetCore().GetLinkSpeed(), 10000u);
    SendNumbered(first, 8);
    ASSERT_TRUE(WaitUntil([&] { return m.EnginePackets() == 8; }));

    ASSERT_TRUE(m.monitor.SwitchAdapter(second.Adapter(), true));  // speed 0
    EXPECT_EQ(m.monitor.GetVaEngine(), engine);                      // the same engine
    EXPECT_EQ(engine->GetCore().GetLinkSpeed(), VaEngine::kDefaultLinkSpeed);
    EXPECT_EQ(m.monitor.GetTotalPackets(), 0u);
    EXPECT_EQ(m.EnginePackets(), 0.0);
    SendNumbered(first, 4);
    SendNumbered(second, 7);
    ASSERT_TRUE(WaitUntil([&] { return m.monitor.GetTotalPackets() >= 7; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m.monitor.GetTotalPackets(), 7u);
    EXPECT_EQ(m.EnginePackets(), 7.0);
    m.monitor.Stop();
}

// A switch to an adapter that cannot be opened fails with the reason and leaves
// the monitor watching the adapter it had, its statistics untouched.
TEST(MonitorObjLocalTest, AFailedSwitchKeepsMonitoringWhereItWas) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    Monitor m;
    ASSERT_TRUE(m.monitor.Start(veth.Adapter(), true));
    EXPECT_EQ(m.monitor.GetLastErrorText(), "");
    SendNumbered(veth, 6);
    ASSERT_TRUE(WaitUntil([&] { return m.EnginePackets() == 6; }));
    AdapterInfo missing = veth.Adapter();
    missing.name = "no-such-adapter";
    missing.description = "No such adapter";
    EXPECT_FALSE(m.monitor.SwitchAdapter(missing, true));
    EXPECT_NE(m.monitor.GetLastErrorText().find("no-such-adapter"), std::string::npos)
        << m.monitor.GetLastErrorText();
    EXPECT_EQ(m.monitor.GetAdapter().name, veth.Capture());
    ASSERT_NE(m.monitor.GetThread(), nullptr);
    EXPECT_EQ(m.monitor.GetTotalPackets(), 6u);
    EXPECT_EQ(m.EnginePackets(), 6.0);
    SendNumbered(veth, 4, 6);
    EXPECT_TRUE(WaitUntil([&] { return m.monitor.GetTotalPackets() == 10 && m.EnginePackets() == 10; }));
    // A switch that works clears the reason.
    ASSERT_TRUE(m.monitor.SwitchAdapter(veth.Adapter(), true));
    EXPECT_EQ(m.monitor.GetLastErrorText(), "");
    m.monitor.Stop();
}

// The receive thread is the process's one: a second monitor object that is
// started on the loopback pseudo adapter, stopped or deleted must not take it
// from the monitor that runs it.
TEST(MonitorObjLocalTest, AnotherMonitorLeavesTheReceiveThreadAlone) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    Monitor m;
    ASSERT_TRUE(m.monitor.Start(veth.Adapter(), true));
    ThreadRealtimeRx* thread = m.monitor.GetThread();
    ASSERT_NE(thread, nullptr);
    {
        Monitor other;
        AdapterInfo loopback;
        loopback.type = AdapterInfo::LOOPBACK;
        ASSERT_TRUE(other.monitor.Start(loopback, true));
        other.monitor.Stop();
        other.monitor.Stop();
    }
    EXPECT_EQ(ThreadRealtimeRx::GetInstance(), thread);
    EXPECT_TRUE(thread->IsAlive());
    SendNumbered(veth, 5);
    EXPECT_TRUE(WaitUntil([&] { return m.monitor.GetTotalPackets() == 5; }));
    m.monitor.Stop();
    EXPECT_EQ(m.monitor.GetThread(), nullptr);
}

// An adapter the process may not open says why in the monitor's own text, not
// only in the log. The check runs in a child that gave up root.
TEST(MonitorObjLocalTest, AnAdapterWithoutTheRightToCaptureSaysSo) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe[0]);
        std::string text = "could not drop root";
        if (setgid(65534) == 0 && setuid(65534) == 0) {
            PacketFeed feed;
            text = feed.Open(veth.Adapter(), true) ? "opened" : feed.GetError();
        }
        (void)!write(pipe[1], text.data(), text.size());
        _exit(0);
    }
    close(pipe[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(pipe[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, size_t(n));
    }
    close(pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_NE(text.find("needs root or CAP_NET_RAW"), std::string::npos) << text;
    EXPECT_NE(text.find(veth.Capture()), std::string::npos) << text;

    // Reasons of other failures reach the monitor's text the same way.
    Monitor m;
    AdapterInfo missing;
    missing.name = "no-such-adapter";
    EXPECT_FALSE(m.monitor.Start(missing, true));
    EXPECT_NE(m.monitor.GetLastErrorText().find("no-such-adapter"), std::string::npos)
        << m.monitor.GetLastErrorText();
}

// The device goes away under the receive thread: one log line a second, and Stop
// still joins at once.
TEST(MonitorObjLocalTest, ADeletedInterfaceIsLoggedAndStopStillJoins) {
    SKIP_UNLESS_LIVE();
    auto veth = std::make_unique<VethPair>();
    ASSERT_TRUE(veth->Made());
    Monitor m;
    ASSERT_TRUE(m.monitor.Start(veth->Adapter(), true));
    LogCapture log;
    veth.reset();  // deletes the pair
    const std::string line = "Failed to get packet from packet feed.";
    auto count = [&] {
        const std::string text = log.Text();
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_TRUE(WaitUntil([&] { return count() >= 1; }, std::chrono::seconds(5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    EXPECT_LE(count(), 4u) << "more than one line a second";
    const auto start = Clock::now();
    m.monitor.Stop();
    EXPECT_LT(MsSince(start), 1000);
}

TEST(MonitorObjLocalTest, WithoutLibpcapMonitoringIsUnavailableWithTheReasonLogged) {
    Monitor m;
    LogCapture log;
    PcapLibrary::OverrideLibraryNames("libpcap-missing.so.9");
    std::vector<AdapterInfo> list;
    EXPECT_FALSE(m.monitor.GetAdapterList(list));
    AdapterInfo adapter;
    adapter.name = "lo";
    EXPECT_FALSE(m.monitor.Start(adapter, true));
    EXPECT_NE(m.monitor.GetVaEngine(), nullptr);  // the engine stays, showing zeros
    EXPECT_EQ(m.monitor.GetThread(), nullptr);
    EXPECT_NE(m.monitor.GetLastErrorText().find("libpcap"), std::string::npos)
        << m.monitor.GetLastErrorText();
    PcapLibrary::OverrideLibraryNames("");
    const std::string text = log.Text();
    EXPECT_NE(text.find("Failed to load symbols from libpcap !"), std::string::npos) << text;
    EXPECT_NE(text.find("Start packet feed failed!"), std::string::npos) << text;
    EXPECT_TRUE(list.empty());
}

// Destroying a running monitor stops and joins its thread before the engine goes
// (ASan sees any use of the engine after it).
TEST(MonitorObjLocalTest, DestroyingARunningMonitorJoinsItsThreadFirst) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    {
        Monitor m;
        ASSERT_TRUE(m.monitor.Start(veth.Adapter(), true));
        std::thread sender([&] {
            for (uint32_t i = 0; i < 2000; ++i) {
                veth.Send(livetest::NumberedFrame(i));
            }
        });
        ASSERT_TRUE(WaitUntil([&] { return m.monitor.GetTotalPackets() > 0; }));
        sender.join();
    }
    SUCCEED();
}

}  // namespace
