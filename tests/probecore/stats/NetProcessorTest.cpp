// The net/transport layer over hand-made frames: counters, ICMP types and codes,
// checksum checks with their events, registration by option, the slow-connection
// event and Clear.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "NetTestSupport.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/include/ListRecords.h"
#include "probecore/stats/HostListLocal.h"
#include "probecore/stats/MatrixListLocal.h"

using namespace nettest;
using frametest::Cut;

namespace {

// Counter ids that moved from 0, of every net/transport counter.
std::set<uint32_t> Moved(const NetEngine& net) {
    // Tests compare the whole set, so a counter that moved without reason fails them just as a
    // missing one does.
    std::set<uint32_t> moved;
    for (uint32_t counter = 0; counter < NetProcessor::kCounters; ++counter) {
        if (net.Counter(counter) != 0.0) {
            moved.insert(counter);
        }
    }
    return moved;
}

// The checksum bytes stay 0, which is wrong for an echo request (the sum would be 0xF7FF), yet no
// event follows: CountersOffStillFeedTablesAndChecks expects the IP checksum event alone for such
// a message.
Bytes Icmp(uint8_t type, uint8_t code) {
    return Bytes{type, code, 0, 0, 0, 0, 0, 0};
}

}  // namespace

TEST(NetProcessorTest, IcmpTypesAndCodesCountOnTheirRows) {
    constexpr uint32_t kIp = NetProcessor::kIpPackets, kBytes = NetProcessor::kIpBytes,
                       kIcmpPackets = NetProcessor::kIcmpPackets;
    // A type has one row, and types 3, 5, 11 and 12 have rows for their codes right behind it.
    // Type 3 counts on 12 and on 13 + code up to code 15, so code 3 gives 16 and code 15 gives 28,
    // while code 20 moves 12 alone. Type 5 counts on 30 and 31 + code up to code 3. Types without
    // a row, such as 1 or 255, move only the three shared counters.
    struct Case {
        uint8_t type, code;
        std::set<uint32_t> counters;  // ICMP counters beside IP packets, bytes and ICMP packets
    } cases[] = {
        {0, 0, {11}},      {3, 3, {12, 16}}, {3, 0, {12, 13}},  {3, 15, {12, 28}}, {3, 20, {12}},
        {4, 0, {29}},      {5, 0, {30, 31}}, {5, 3, {30, 34}},  {5, 4, {30}},      {8, 0, {35}},
        {9, 0, {36}},      {10, 0, {37}},    {11, 0, {38, 39}}, {11, 1, {38, 40}}, {11, 2, {38}},
        {12, 1, {41, 43}}, {12, 2, {41}},    {13, 0, {44}},     {14, 0, {45}},     {15, 0, {46}},
        {16, 0, {47}},     {17, 0, {48}},    {18, 0, {49}},     {1, 0, {}},        {2, 0, {}},
        {6, 0, {}},        {7, 0, {}},       {19, 0, {}},       {255, 255, {}},
    };
    for (const Case& c : cases) {
        // A new engine for each case, so that the moved counters come from this one frame.
        NetEngine net;
        net.Feed(IpFrame(kIcmp, Icmp(c.type, c.code)));
        std::set<uint32_t> expected = c.counters;
        expected.insert({kIp, kBytes, kIcmpPackets});
        EXPECT_EQ(Moved(net), expected) << "type " << int(c.type) << " code " << int(c.code);
        // Moved only tells that a counter is not 0; this checks that it went up by one. The byte
        // counter is left out because it holds a frame length.
        for (uint32_t counter : c.counters) {
            EXPECT_EQ(net.Counter(counter), 1.0) << "type " << int(c.type) << " counter " << counter;
        }
    }
}

TEST(NetProcessorTest, IcmpHeadersOutsideTheDatagramAreNotRead) {
    // A later fragment's first bytes are data (8 = echo request here); a one-byte
    // ICMP payload holds no code; bytes past the IP total length are padding.
    const Bytes laterFragment = IpFrame(kIcmp, Icmp(8, 0), 0x00B9);
    // The total length is fixed at 21 when the frame is built, so the three zeros added next lie
    // outside the datagram. Read as a code, the first of them would make this an echo request,
    // type 8 code 0.
    Bytes oneByte = IpFrame(kIcmp, Bytes{8});
    oneByte = oneByte + Bytes{0, 0, 0};
    for (const Bytes& frame : {laterFragment, oneByte}) {
        NetEngine net;
        net.Feed(frame);
        // The packet counts as ICMP by the protocol field of its IP header, which needs no ICMP
        // header.
        EXPECT_EQ(net.Counter(NetProcessor::kIcmpPackets), 1.0);
        uint32_t icmp[NetProcessor::kIcmpCounters];
        net.Net().GetIcmpCounters(icmp);
        // A set drops duplicates, so it equals {0} only if each of the counters is 0.
        EXPECT_EQ(std::set<uint32_t>(std::begin(icmp), std::end(icmp)), std::set<uint32_t>{0});
    }
}

TEST(NetProcessorTest, GeneralCounters) {
    NetEngine net;
    net.Feed(IpFrame(kTcp, TcpSegment(0x03)));  // SYN and FIN
    net.Feed(IpFrame(kTcp, TcpSegment(0x14)));  // RST ACK
    // UDP without checksum: the destinations below are not the sum's.
    net.Feed(IpFrame(kUdp, frametest::Udp(1, 2, 10) + Bytes{1, 2}, 0, 1, 255));  // 10.0.0.255: neither
    Bytes broadcast = IpFrame(kUdp, frametest::Udp(1, 2, 8));
    for (size_t i = kL3 + 16; i < kL3 + 20; ++i) {
        broadcast[i] = 255;
    }
    // The destination is part of the header sum. Without sealing again, the frame would raise a
    // checksum event and break the last expectation of this test.
    SealIp(broadcast);
    net.Feed(broadcast);
    Bytes multicast = IpFrame(47, Bytes(4));
    multicast[kL3 + 16] = 224;
    multicast[kL3 + 19] = 1;
    SealIp(multicast);
    net.Feed(multicast);
    net.Feed(frametest::Eth(0x0806) + Bytes(28));            // not IPv4
    net.Feed(Cut(IpFrame(kUdp, UdpSegment({})), kL3 + 19));  // 19 header bytes

    NetSummary s;
    net.Net().GetSummary(s);
    // Seven frames went in; the ARP frame and the one cut a byte short of an IP header leave no
    // trace in these counts.
    EXPECT_EQ(s.ipPackets, 5u);
    EXPECT_EQ(s.tcpPackets, 2u);
    EXPECT_EQ(s.udpPackets, 2u);
    EXPECT_EQ(s.otherPackets, 1u);
    EXPECT_EQ(s.icmpPackets, 0u);
    EXPECT_EQ(s.synPackets, 1u);
    EXPECT_EQ(s.finPackets, 1u);
    EXPECT_EQ(s.rstPackets, 1u);
    EXPECT_EQ(s.broadcastPackets, 1u);
    EXPECT_EQ(s.multicastPackets, 1u);
    // Frame lengths with the check sequence: 14 + 20 + 20 TCP, twice; 14 + 20 + 10
    // UDP; 14 + 20 + 8; 14 + 20 + 4.
    EXPECT_EQ(s.ipBytes, 2 * 58u + 48 + 46 + 42);
    // The sum is 252, four bytes of check sequence included for each frame. The lookup by
    // statistic id must give the same number as the summary.
    EXPECT_EQ(net.Counter(NetProcessor::kIpBytes), double(s.ipBytes));
    EXPECT_TRUE(net.raised.empty());
}

TEST(NetProcessorTest, CountersOffStillFeedTablesAndChecks) {
    NetOptions options = NetEngine::AllOn();
    options.general = false;
    options.icmp = false;
    NetEngine net(options);
    Bytes bad = IpFrame(kIcmp, Icmp(8, 0));
    bad[kL3 + 8] = 1;  // TTL changed, checksum kept
    net.Feed(bad);
    // The general and ICMP counters stay at 0 with their options off, but the checksum check has
    // its own option and still counts and raises its event.
    EXPECT_TRUE(Moved(net) == std::set<uint32_t>{NetProcessor::kBadIpChecksums});
    EXPECT_EQ(net.raised, (std::vector<NetEngine::Raised>{{EventOf(NetProcessor::kEventIpChecksum), 0}}));
    EXPECT_EQ(NetHostListLocal(net.Net().GetNetHostList()).GetCount(), 2u);
    EXPECT_EQ(NetMatrixListLocal(net.Net().GetNetMatrixList()).GetCount(), 1u);
}

TEST(NetProcessorTest, RegistrationFollowsTheOptions) {
    // The general option brings modules 500 and 501 with 8 and 4 statistics, icmp brings 502 with
    // 39. Module 503 is there in each case with 2 statistics and event 3; ipChecksum adds one
    // statistic and event 0, transChecksum two statistics and events 1 and 2. So the last case has
    // 8 + 4 + (2 + 2).
    struct Case {
        bool general, ipChecksum, transChecksum, icmp;
        std::vector<uint32_t> modules;
        size_t statistics;
        std::vector<uint32_t> events;
    } cases[] = {
        {true, true, true, true, {500, 501, 502, 503}, 8 + 4 + 39 + 5, {0, 1, 2, 3}},
        {false, true, true, true, {502, 503}, 39 + 5, {0, 1, 2, 3}},
        {false, false, false, false, {503}, 2, {3}},
        {true, false, true, false, {500, 501, 503}, 8 + 4 + 4, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        NetOptions options;
        options.general = c.general;
        options.ipChecksum = c.ipChecksum;
        options.transChecksum = c.transChecksum;
        options.icmp = c.icmp;
        NetEngine net(options);
        const EngineRegistry& registry = net.engine->GetRegistry();
        std::vector<uint32_t> modules, events;
        for (const ModuleInfo& module : registry.GetModules()) {
            // The registry also holds modules of other layers, so the range picks out those of
            // net/transport.
            if (module.id >= kFirstNetModule && module.id < kFirstAppModule) {
                modules.push_back(module.id);
            }
        }
        size_t statistics = 0;
        for (const StatisticInfo& statistic : registry.GetStatistics()) {
            // The comparison adds 1 for a statistic of this layer and 0 for another.
            statistics += LayerOfModule(ModuleOf(statistic.id)) == Layer::NetTransport;
        }
        for (const EventInfo* event : registry.GetEvents()) {
            if (ModuleOf(event->id) == kModuleNetAdvanced) {
                events.push_back(CounterOf(event->id));
            }
        }
        const std::string where = "general " + std::to_string(c.general) + " ip " +
                                  std::to_string(c.ipChecksum) + " trans " + std::to_string(c.transChecksum) +
                                  " icmp " + std::to_string(c.icmp);
        // Modules and events are compared as vectors, so the order in which the registry lists
        // them counts too.
        EXPECT_EQ(modules, c.modules) << where;
        EXPECT_EQ(statistics, c.statistics) << where;
        EXPECT_EQ(events, c.events) << where;
        // Unregistered counters still read, as 0.
        EXPECT_EQ(net.Counter(NetProcessor::kIpBytes), 0.0) << where;
    }
    NetEngine net;
    const EngineRegistry& registry = net.engine->GetRegistry();
    EXPECT_EQ(registry.GetModuleTitle(MakeStatisticId(kModuleNetTcp, 0)), L"TCP");
    // Ids run on across the modules instead of starting at 0 in each: 26 is the row of type 3,
    // code 13 (13 + 13).
    EXPECT_EQ(registry.GetStatisticName(MakeStatisticId(kModuleNetIcmp, 26)),
              L"Communication administratively filtered");
    EXPECT_EQ(registry.GetStatisticName(MakeStatisticId(kModuleNetTcp, 52)), L"TCP Retries");
    const EventInfo* slow = registry.FindEvent(EventOf(NetProcessor::kEventSlowTcp));
    // The fatal form ends the test here, before the null pointer would be dereferenced below; the
    // size check does the same for parameters[0].
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(slow->name, L"Slow TCP connection");
    EXPECT_EQ(slow->severity, 1u);
    ASSERT_EQ(slow->parameters.size(), 1u);
    EXPECT_EQ(slow->parameters[0].key, L"threshold");
    EXPECT_EQ(slow->parameters[0].title, L"Connection setup time(msec)");
    EXPECT_EQ(slow->parameters[0].defaultValue, 10000u);
    EXPECT_EQ(slow->parameters[0].minimum, 50u);
    EXPECT_EQ(slow->parameters[0].maximum, 180000u);
    // The parameter has to point at the threshold inside this same EventInfo, so that a value
    // written through it reaches the event itself and not a copy.
    EXPECT_EQ(slow->parameters[0].variable, &slow->threshold);
    EXPECT_EQ(registry.FindEvent(EventOf(NetProcessor::kEventTcpChecksum))->severity, 4u);
}

TEST(NetProcessorTest, EachBadChecksumRaisesOneEvent) {
    // The frame is taken by value, so the originals stay intact for other cases. Flipping a single
    // bit always changes a ones' complement sum.
    const auto corrupt = [](Bytes frame, size_t at) {
        frame[at] ^= 0x40;
        return frame;
    };
    // The odd payloads make odd segments (121 and 41 bytes), so the sum has to deal with a last
    // byte that has no partner.
    const Bytes tcp = IpFrame(kTcp, TcpSegment(0x18, Counting(101)));
    const Bytes udp = IpFrame(kUdp, UdpSegment(Counting(33)));
    Bytes noUdpSum = IpFrame(kUdp, UdpSegment(Counting(33)));
    // The IP checksum covers the IP header only, so clearing the UDP field needs no new seal.
    Put16(noUdpSum, kL3 + 20 + 6, 0);
    Bytes badIp = tcp;
    badIp[kL3 + 8] ^= 1;
    struct Case {
        const char* what;
        Bytes frame;
        // In the cut TCP case the wrong byte is the one not captured, though it is still in the
        // buffer: reading past the captured length would raise an event. The cut UDP frame is
        // right, but a sum over its captured part alone would not be.
        uint32_t captured;  // 0: all
        std::vector<uint32_t> events;
        NetSummary counts;
    } cases[] = {
        {"good TCP", tcp, 0, {}, {}},
        {"good UDP", udp, 0, {}, {}},
        {"TCP payload byte",
         corrupt(tcp, tcp.size() - 1),
         0,
         {NetProcessor::kEventTcpChecksum},
         {.badTcpChecksums = 1}},
        {"UDP payload byte",
         corrupt(udp, udp.size() - 5),
         0,
         {NetProcessor::kEventUdpChecksum},
         {.badUdpChecksums = 1}},
        {"UDP checksum 0: none computed", corrupt(noUdpSum, noUdpSum.size() - 1), 0, {}, {}},
        {"IP header", badIp, 0, {NetProcessor::kEventIpChecksum}, {.badIpChecksums = 1}},
        {"IP and TCP",
         corrupt(badIp, badIp.size() - 1),
         0,
         {NetProcessor::kEventIpChecksum, NetProcessor::kEventTcpChecksum},
         {.badIpChecksums = 1, .badTcpChecksums = 1}},
        {"TCP cut by the capture: not judged",
         corrupt(tcp, tcp.size() - 1),
         uint32_t(tcp.size() - 1),
         {},
         {}},
        {"UDP cut by the capture: not judged", udp, uint32_t(udp.size() - 10), {}, {}},
    };
    for (const Case& c : cases) {
        NetEngine net;
        net.Feed(c.frame, 0, 7, c.captured);
        std::vector<NetEngine::Raised> expected;
        for (uint32_t event : c.events) {
            expected.push_back({EventOf(event), 7});
        }
        // Order matters: with both sums wrong, the IP event comes before the TCP one. Each must
        // carry packet number 7, the index fed above.
        EXPECT_EQ(net.raised, expected) << c.what;
        NetSummary s;
        net.Net().GetSummary(s);
        EXPECT_EQ(s.badIpChecksums, c.counts.badIpChecksums) << c.what;
        EXPECT_EQ(s.badTcpChecksums, c.counts.badTcpChecksums) << c.what;
        EXPECT_EQ(s.badUdpChecksums, c.counts.badUdpChecksums) << c.what;
    }
}

// The IP header sum over every word of the header, options included, with carries
// out of each 16-bit column (addresses and id of all ones).
TEST(NetProcessorTest, IpHeaderSumCoversOptionsAndCarries) {
    const Bytes udp = UdpSegment(Counting(12));
    // Builds a header of ihl 32-bit words: 6 gives 4 option bytes, 15 the longest header of 60
    // bytes with 40 of options. The fill goes into the id (4, 5) and the source address (12 to
    // 15).
    const auto header = [&](uint8_t ihl, uint8_t fill) {
        const size_t options = (ihl - 5u) * 4u;
        Bytes frame = frametest::Eth(0x0800) +
                      frametest::Ipv4(ihl, uint16_t(ihl * 4 + udp.size()), 0, kUdp) + Bytes(options, 1) + udp;
        for (size_t at : {4, 5, 12, 13, 14, 15}) {
            frame[kL3 + at] = fill;
        }
        // The field must be 0 while the sum is formed. SealIp would not do here, as it sums 20
        // bytes and leaves the options out.
        Put16(frame, kL3 + 10, 0);
        Put16(frame, kL3 + 10, VaeUtil::CalcCheckSum(frame.data() + kL3, ihl * 4u));
        return frame;
    };
    // The position counts from the start of the IP header: 22 lies in the first option word (20 to
    // 23), and 59 is the last byte of a 60-byte header.
    const auto flip = [](Bytes frame, size_t at) {
        frame[kL3 + at] ^= 0x80;
        return frame;
    };
    struct Case {
        const char* what;
        Bytes frame;
        uint32_t bad;
    } cases[] = {
        {"plain", header(5, 0), 0},
        {"ones", header(5, 0xFF), 0},
        {"ones, id flipped", flip(header(5, 0xFF), 4), 1},
        {"options", header(6, 0xFF), 0},
        {"options, option byte flipped", flip(header(6, 0xFF), 22), 1},
        {"longest options", header(15, 0x7F), 0},
        {"longest options, last byte flipped", flip(header(15, 0x7F), 59), 1},
    };
    for (const Case& c : cases) {
        NetEngine net;
        net.Feed(c.frame);
        NetSummary s;
        net.Net().GetSummary(s);
        EXPECT_EQ(s.badIpChecksums, c.bad) << c.what;
    }
}

TEST(NetProcessorTest, FragmentsAreCheckedEachAndTheDatagramOnce) {
    // A UDP datagram in three fragments, each IP header wrong, the UDP sum wrong.
    Bytes datagram = UdpSegment(Counting(3000));
    // Flipped after the checksum was written, so the sum is wrong only once the datagram is put
    // together.
    datagram[100] ^= 1;
    NetEngine net;
    // The datagram has 3008 bytes, which leaves 48 for the last piece. Offsets must be multiples
    // of 8 because the header stores them divided by 8: 1480 becomes 185 and 2960 becomes 370.
    const size_t pieces[][2] = {{0, 1480}, {1480, 1480}, {2960, datagram.size() - 2960}};
    for (uint32_t i = 0; i < 3; ++i) {
        Bytes fragment = Fragment(kUdp, datagram, pieces[i][0], pieces[i][1], i < 2);
        // Changes the TTL after the header was sealed. The fragment must still reach the
        // reassembly, or the UDP event expected below could not come.
        fragment[kL3 + 8] ^= 1;
        net.Feed(fragment, i, i);
    }
    const uint32_t ip = EventOf(NetProcessor::kEventIpChecksum),
                   udp = EventOf(NetProcessor::kEventUdpChecksum);
    // The datagram carries the packet number of its first-seen fragment.
    EXPECT_EQ(net.raised, (std::vector<NetEngine::Raised>{{ip, 0}, {ip, 1}, {ip, 2}, {udp, 0}}));
    NetSummary s;
    net.Net().GetSummary(s);
    EXPECT_EQ(s.fragmentPackets, 3u);
    // Each fragment counts as a UDP packet by its protocol field, while the UDP checksum is judged
    // once, on the whole datagram.
    EXPECT_EQ(s.udpPackets, 3u);
    EXPECT_EQ(s.badUdpChecksums, 1u);
    EXPECT_EQ(s.badIpChecksums, 3u);

    // The same datagram whole and right: no event.
    NetEngine good;
    const Bytes right = UdpSegment(Counting(3000));
    for (uint32_t i = 0; i < 3; ++i) {
        good.Feed(Fragment(kUdp, right, pieces[i][0], pieces[i][1], i < 2), i, i);
    }
    EXPECT_TRUE(good.raised.empty());
    // A completed datagram must leave the reassembly and not stay behind as one still waiting.
    EXPECT_EQ(good.Net().GetReassembly().GetInProgressCount(), 0u);
}

TEST(NetProcessorTest, SlowConnectionAtTheThreshold) {
    struct Case {
        // In nanoseconds: the default threshold of 10000 msec is 10000000000, which already raises
        // the event, and one less does not. The largest value would be -1 in a signed comparison
        // and so raise nothing.
        uint64_t setup;
        bool raised;
    } cases[] = {
        {10000000000ULL, true},
        {9999999999ULL, false},
        {0, false},
        {~0ULL, true},
    };
    for (const Case& c : cases) {
        NetEngine net;
        Parsed parsed(IpFrame(kTcp, TcpSegment(0x12)), 0, 3);
        // Called directly with the setup time, so no handshake has to be played. The frame only
        // supplies the packet number, 3, for the event.
        net.Net().CheckConnectionSetup(parsed.frame, c.setup);
        EXPECT_EQ(net.raised.size(), c.raised ? 1u : 0u) << c.setup;
        if (c.raised) {
            EXPECT_EQ(net.raised[0], (NetEngine::Raised{EventOf(NetProcessor::kEventSlowTcp), 3}));
        }
    }
}

TEST(NetProcessorTest, ClearKeepsOptionsAndRegistrations) {
    NetEngine net;
    net.Feed(IpFrame(kIcmp, Icmp(3, 3)));
    net.Net().CountTcpRetry();
    // The first 1480 of 2008 bytes with more to follow: the datagram stays incomplete, and after
    // the Finish below it counts as uncompleted.
    net.Feed(Fragment(kUdp, UdpSegment(Counting(2000)), 0, 1480, true));
    net.Net().GetReassembly().Finish();
    EXPECT_EQ(net.Counter(NetProcessor::kUncompletedFragments), 1.0);
    EXPECT_EQ(net.Counter(NetProcessor::kTcpRetries), 1.0);
    // Taken before Clear so that the registrations can be compared with it afterwards.
    const size_t statistics = net.engine->GetRegistry().GetStatistics().size();
    net.engine->Clear();
    EXPECT_TRUE(Moved(net).empty());
    EXPECT_EQ(NetHostListLocal(net.Net().GetNetHostList()).GetCount(), 0u);
    EXPECT_EQ(net.engine->GetRegistry().GetStatistics().size(), statistics);
    // An echo reply moves counter 11 only while the ICMP option is on, so this shows that Clear
    // kept the options.
    net.Feed(IpFrame(kIcmp, Icmp(0, 0)));
    EXPECT_EQ(net.Counter(11), 1.0);
    // kCounters is one past the last counter id; such an id reads as 0.
    EXPECT_EQ(net.Counter(NetProcessor::kCounters), 0.0);
}
