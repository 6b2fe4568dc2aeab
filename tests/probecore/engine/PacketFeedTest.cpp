#include "probecore/engine/PacketFeed.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>

#include <chrono>

#include "LiveTestSupport.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/PacketClock.h"
#include "probecore/engine/PcapLibrary.h"

namespace {

using configtest::LogCapture;
using livetest::Bytes;
using livetest::VethPair;

// Restores the real library names at the end of a test that changed them.
struct LibraryNames {
    explicit LibraryNames(const std::string& names) { PcapLibrary::OverrideLibraryNames(names); }
    ~LibraryNames() { PcapLibrary::OverrideLibraryNames(""); }
};

TEST(PacketFeedTest, WithoutLibpcapNothingOpensButTraceFilesStillRead) {
    struct Case {
        const char* names;
        const char* logged;
    };
    const Case cases[] = {
        {"libpcap-missing.so.9;libpcap-missing.so", "libpcap not found (tried libpcap-missing.so.9, libpcap-missing.so)"},
        // A library that loads but is not libpcap: the first missing function is named.
        {"libz.so.1", "libpcap has no pcap_findalldevs"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        {
            LibraryNames missing(c.names);
            EXPECT_EQ(PcapLibrary::Get(), nullptr) << c.names;
            PacketFeed feed;
            AdapterInfo adapter;
            adapter.name = "lo";
            EXPECT_FALSE(feed.Open(adapter, true));
            EXPECT_FALSE(feed.IsOpen());
            EXPECT_EQ(VethPair::ReadCapture("dns.pcap").size(), 32u);
        }
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
        // Once the library is there again, the next use loads it.
        EXPECT_NE(PcapLibrary::Get(), nullptr);
    }
}

TEST(PacketFeedTest, ReadsInjectedFramesWholeAndInOrder) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made()) << "ip link add veth";
    PacketFeed feed;
    ASSERT_TRUE(feed.Open(veth.Adapter(), true));

    const uint64_t before = PacketClock::WallNow();
    std::vector<Bytes> sent;
    for (uint32_t i = 0; i < 50; ++i) {
        sent.push_back(livetest::NumberedFrame(i, 60 + i * 29));
        ASSERT_TRUE(veth.Send(sent.back()));
    }
    std::vector<Bytes> read;
    ConstructFrame frame;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (read.size() < sent.size() && std::chrono::steady_clock::now() < end) {
        const int r = feed.Next(frame);
        ASSERT_GE(r, 0);
        if (r == 1) {
            read.emplace_back(frame.data, frame.data + frame.capturedLength);
            EXPECT_EQ(frame.wireLength, frame.capturedLength);
            EXPECT_GE(frame.timestamp + 1000000, before);  // the wall clock is to the ms
            EXPECT_LE(frame.timestamp, PacketClock::WallNow() + 1000000);
        }
    }
    EXPECT_EQ(read, sent);
    // What was sent carries a right IPv4 header checksum.
    EXPECT_EQ(VaeUtil::CalcCheckSum(sent.front().data() + 14, 20), 0);
    // Nothing else is on the line: the next read times out empty.
    EXPECT_EQ(feed.Next(frame), 0);
    EXPECT_EQ(feed.GetDrops(), 0u);
}

// libpcap's two drop counts are 32-bit and wrap after 2^32 packets: the feed's count
// goes on past the wrap, each count on its own, and starts again only with a newly
// opened adapter (whose counts start at 0). A failed reading keeps the last count.
TEST(PacketFeedTest, DropCountsGoOnAcrossTheirWrap) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    livetest::DropCountsStandIn kernel;
    ASSERT_TRUE(kernel.Installed());
    constexpr uint64_t kWrap = 1ull << 32;
    struct Reading {
        const char* what;
        bool reopen;  // the adapter is closed and opened again first
        bool fails;   // libpcap answers no counts
        uint32_t drop, interfaceDrop;
        uint64_t count;  // GetDrops
    };
    const Reading readings[] = {
        {"none yet", false, false, 0, 0, 0},
        {"growing", false, false, 1000, 7, 1007},
        {"just below the wrap", false, false, 0xFFFFFFF0u, 9, 0xFFFFFFF0ull + 9},
        {"ps_drop wrapped", false, false, 0x20, 9, kWrap + 0x20 + 9},
        {"a failed reading", false, true, 0, 0, kWrap + 0x20 + 9},
        {"ps_ifdrop just below", false, false, 0x30, 0xFFFFFFFFu, kWrap + 0x30 + 0xFFFFFFFFull},
        {"ps_ifdrop wrapped", false, false, 0x30, 4, 2 * kWrap + 0x30 + 4},
        {"the same again", false, false, 0x30, 4, 2 * kWrap + 0x30 + 4},
        {"opened again: counts from 0", true, false, 5, 1, 6},
        {"and on", false, false, 500, 1, 501},
    };
    PacketFeed feed;
    ASSERT_TRUE(feed.Open(veth.Adapter(), true));
    for (const Reading& reading : readings) {
        SCOPED_TRACE(reading.what);
        if (reading.reopen) {
            feed.Close();
            EXPECT_EQ(feed.GetDrops(), 0u) << "closed";
            ASSERT_TRUE(feed.Open(veth.Adapter(), true));
        }
        livetest::DropCountsStandIn::Set(reading.drop, reading.interfaceDrop);
        if (reading.fails) {
            livetest::DropCountsStandIn::Fail();
        }
        EXPECT_EQ(feed.GetDrops(), reading.count);
    }
}

// Capture needs CAP_NET_RAW: a process without it gets a logged reason, not a crash.
TEST(PacketFeedTest, WithoutCapNetRawOpeningFailsWithTheReason) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    ASSERT_NE(PcapLibrary::Get(), nullptr);
    LogCapture log;
    const AdapterInfo adapter = veth.Adapter();
    const int code = configtest::RunInChild([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (syscall(SYS_capget, &header, data) != 0) {
            return 4;
        }
        const uint32_t bit = 1u << (CAP_NET_RAW % 32);
        data[CAP_NET_RAW / 32].effective &= ~bit;
        data[CAP_NET_RAW / 32].permitted &= ~bit;
        if (syscall(SYS_capset, &header, data) != 0) {
            return 5;
        }
        PacketFeed feed;
        return feed.Open(adapter, true) ? 1 : 0;
    });
    ASSERT_EQ(code, 0);
    const std::string text = log.Text();
    EXPECT_NE(text.find("Unable to open the adapter (" + adapter.name + ")"), std::string::npos) << text;
    EXPECT_NE(text.find("capture needs root or CAP_NET_RAW"), std::string::npos) << text;
}

}  // namespace
