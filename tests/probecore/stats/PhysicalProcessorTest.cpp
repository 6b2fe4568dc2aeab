#include "probecore/stats/PhysicalProcessor.h"

#include <gtest/gtest.h>

#include <string>

#include "../engine/FrameBytes.h"
#include "RecordingProcessor.h"
#include "probecore/engine/VaEngine.h"

using namespace frametest;

namespace {

class PhysicalProcessorTest : public ::testing::Test {
protected:
    // Every part installed, as Initialize would with every option on.
    void InstallAll() {
        // Indexed by Part value: the order must follow the enum, and a new part needs a name here,
        // or the loop reads past the array.
        const char* names[] = {"stat", "arp", "vlan", "hosts", "matrix"};
        for (int part = 0; part < PhysicalProcessor::PART_COUNT; ++part) {
            m_physical.Install(PhysicalProcessor::Part(part), Recording(names[part], m_journal));
        }
    }

    std::string m_journal;
    VaEngine m_engine{0, 0, 0, VaEngine::kCrcLength};
    PhysicalProcessor& m_physical = m_engine.GetPhysical();
};

TEST_F(PhysicalProcessorTest, DispatchesEachFrameToItsProcessors) {
    InstallAll();
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t wireLength;
        uint32_t status;
        bool passed;      // on to the net/transport layer
        const char* seen; // the processors that got it, in order
    } cases[] = {
        {"IPv4", Eth(0x0800) + Ipv4(5, 28, 0, 17) + Udp(1, 2, 8) + Pad(18), 60, 0, true, "stat hosts matrix"},
        {"ARP", Eth(0x0806) + Pad(46), 60, 0, true, "stat arp hosts matrix"},
        {"tagged ARP", Eth(0x8100) + Vlan(100, 0x0806) + Pad(28), 0, 0, true, "stat arp vlan hosts matrix"},
        {"tagged IPv4", Eth(0x8100) + Vlan(5, 0x0800) + Ipv4(5, 20, 0, 1), 0, 0, true, "stat vlan hosts matrix"},
        {"ARP in 802.3/SNAP", Eth(36) + Snap(0x0806) + Pad(28), 0, 0, true, "stat arp hosts matrix"},
        // Not parsed as a tag, but still a MAC frame for the tables.
        {"tag cut by the capture", Eth(0x8100) + Be16(5), 64, 0, true, "stat hosts matrix"},
        {"10 bytes", Pad(10, 0xff), 10, 0, false, "stat"},
        {"auto-negotiation status from the source", Eth(0x0806) + Pad(46), 60, 0x90, false, "stat"},
    };
    ConstructFrame frame;
    ConstructFailures failures;
    for (const Case& c : cases) {
        frame.data = c.bytes.data();
        frame.capturedLength = static_cast<uint32_t>(c.bytes.size());
        frame.wireLength = c.wireLength;
        frame.status = c.status;
        frame.ConstructLogged(VaEngine::kCrcLength, failures);
        m_journal.clear();
        EXPECT_EQ(m_physical.Process(frame), c.passed) << c.name;
        EXPECT_EQ(m_journal, c.seen) << c.name;
    }
}

TEST_F(PhysicalProcessorTest, OnlyStatisticsAndArpWantTheTick) {
    InstallAll();
    // A part installs once.
    m_physical.Install(PhysicalProcessor::PART_ARP, Recording("arp2", m_journal));
    m_engine.OnTimer(5, 2);
    m_engine.Finish();
    // Plain "arp" instead of "arp2" shows that the second Install left the first processor in its
    // slot.
    EXPECT_EQ(m_journal, "stat.tick(5,2) arp.tick(5,2) stat.finish arp.finish");
    m_journal.clear();
    m_engine.Clear();
    EXPECT_EQ(m_journal, "stat.clear arp.clear vlan.clear hosts.clear matrix.clear");
}

TEST_F(PhysicalProcessorTest, StatisticsByModule) {
    // Nothing installed (every processor disabled): zeros, and good frames still pass.
    EXPECT_EQ(m_physical.GetStatistic(MakeStatisticId(kModulePhyGeneral, 1)), 0.0);
    EXPECT_EQ(m_physical.GetStatistic(MakeStatisticId(kModulePhyArp, 1)), 0.0);
    const Bytes arp = Eth(0x0806) + Pad(46);
    ConstructFrame frame;
    frame.data = arp.data();
    frame.capturedLength = 60;
    frame.wireLength = 60;
    ASSERT_TRUE(frame.Construct(4));
    EXPECT_TRUE(m_physical.Process(frame));

    InstallAll();
    // The recording processors answer module + counter / 1000; module 2 is ARP's.
    m_physical.Install(PhysicalProcessor::PART_STAT, nullptr);
    // An answer of 0 + 4 / 1000 instead of 0.0 shows that installing nullptr did not empty the
    // statistics slot.
    EXPECT_EQ(m_physical.GetStatistic(MakeStatisticId(kModulePhyGeneral, 4)), 0.004);
    EXPECT_EQ(m_physical.GetStatistic(MakeStatisticId(kModulePhyErrors, 15)), 3.015);
    EXPECT_EQ(m_physical.GetStatistic(MakeStatisticId(kModulePhyArp, 5)), 2.005);
    EXPECT_EQ(m_physical.GetStatistic(MakeStatisticId(499, 1)), 499.001);
}

// Speeds are in units of 100 bit/s, so 1000000 is 100 Mbit/s and 10000000 is 1 Gbit/s.
// SetLinkSpeed returns the speed now in force, which for 0 is the default.
TEST_F(PhysicalProcessorTest, LinkSpeedZeroMeansOneHundredMegabit) {
    EXPECT_EQ(m_physical.GetLinkSpeed(), 1000000u);
    EXPECT_EQ(m_physical.SetLinkSpeed(10000000), 10000000u);
    EXPECT_EQ(m_physical.SetLinkSpeed(0), 1000000u);
}

}  // namespace
