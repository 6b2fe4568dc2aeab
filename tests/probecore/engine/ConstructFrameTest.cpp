/*
 * Checks how a frame record is built from raw bytes, using hand-made packets. Fill points a record
 * at the bytes, Construct parses them, and Describe turns the result into one line that is
 * compared as text. Records are usually loaded with a full TCP packet first, so a field the parser
 * fails to reset is seen. Later tests cover cut frames, the failure counter that thins log lines
 * and is shared between frames, batches compared with frames built singly, and the parse steps
 * called one by one on a reassembled datagram.
 */
#include "probecore/engine/ConstructFrame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "../config/ConfigTestSupport.h"
#include "FrameBytes.h"

using namespace frametest;

namespace {

// Every parsed field of the record, in one line.
std::string Describe(const ConstructFrame& f) {
    char text[512];
    // The bars split link, network and transport fields. An address that was not parsed prints as
    // nothing, which leaves a bare ">". Reassembly state, direction and packet index are not in
    // the line, so tests that care about them check them separately.
    std::snprintf(text, sizeof text,
                  "st=%u len=%u %s>%s vlan=%u type=%04x l3=%u | %s %s>%s p=%u frag=%04x ipl=%d l4=%u | %s "
                  "%u>%u f=%02x pl=%d po=%d",
                  f.status, f.frameLength, f.srcMac.ToString().c_str(), f.dstMac.ToString().c_str(), f.vlanId,
                  f.etherType, f.l3Offset, f.ipHeaderBad ? "bad" : "ok", f.srcIp.ToString().c_str(),
                  f.dstIp.ToString().c_str(), f.ipProtocol, f.fragmentWord, f.ipPayloadLength, f.l4Offset,
                  f.l4HeaderBad ? "bad" : "ok", f.srcPort, f.dstPort, f.tcpFlags, f.l4PayloadLength,
                  f.payloadOffset);
    return text;
}

const std::string kMacs = "02:00:00:00:00:01>02:00:00:00:00:02";
// The tail expected when no IPv4 header was looked at. Both headers read "ok" because the bad
// flags are set only for a header that was tried and rejected.
const std::string kNoIp = " | ok > p=0 frag=0000 ipl=0 l4=0 | ok 0>0 f=00 pl=0 po=0";
const std::string kIps = " | ok 10.0.0.1>10.0.0.2 ";

// Sets just the four inputs and leaves the parsed fields as they were, which is what lets old
// values show. The record keeps a pointer into the bytes, so the caller's buffer has to outlive
// its use; a temporary must not be passed.
void Fill(ConstructFrame& frame, const Bytes& bytes, uint32_t wireLength, uint32_t status = 0) {
    frame.data = bytes.data();
    frame.capturedLength = static_cast<uint32_t>(bytes.size());
    frame.wireLength = wireLength;
    frame.status = status;
}

// A TCP packet with every field set, parsed into the record before each case, so a
// field the case does not write would show its value.
const Bytes kDirty = Eth(0x8100) + Vlan(7, 0x0800) + Ipv4(5, 60, 0x4000, 6) + Tcp(1111, 2222, 5, 0x3f) +
                     Pad(20, 0xee);

}  // namespace

TEST(ConstructFrameTest, ParsesEachCaseAndLeavesNothingOfThePreviousPacket) {
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t wireLength;  // 0: unknown, the captured length stands for it
        // Flags the source already set on the frame. With 0x90 the parse is refused although the
        // bytes hold a whole header, and the value stays in the record as 144.
        uint32_t status;
        // False when the link header can't be parsed or the source flagged the frame. A broken IP
        // or TCP header still gives true and shows as "bad" in the expected line.
        bool result;
        // Worked out by hand from the bytes. For IPv4 behind SNAP, 14 + 8 puts the IP header at
        // 22, 20 more gives 42, and the UDP header ends at 50; the 62 captured bytes plus 4 make
        // len 66. Lengths follow the IP header where it is smaller than the capture: the padded
        // datagram has 26 bytes behind its IP header, but total length 28 leaves ipl 8. The
        // payload length is signed and not clamped for UDP: an IP payload of 6 minus the 8-byte
        // header gives -2.
        std::string expected;
    } cases[] = {
        {"60-byte ARP frame, crc 4", Eth(0x0806) + Pad(46), 60, 0, true,
         "st=0 len=64 " + kMacs + " vlan=65535 type=0806 l3=14" + kNoIp},
        {"wire length 0: the captured length counts", Eth(0x0806) + Pad(28), 0, 0, true,
         "st=0 len=46 " + kMacs + " vlan=65535 type=0806 l3=14" + kNoIp},
        {"13 bytes", Pad(13, 0xff), 13, 0, false,
         "st=3 len=17 > vlan=65535 type=0000 l3=0" + kNoIp},
        {"10 bytes", Pad(10, 0xff), 0, 0, false, "st=3 len=14 > vlan=65535 type=0000 l3=0" + kNoIp},
        {"auto-negotiation frame from the source", Eth(0x0800) + Ipv4(5, 20, 0, 1), 34, 0x90, false,
         "st=144 len=38 > vlan=65535 type=0000 l3=0" + kNoIp},
        {"802.3 with SNAP", Eth(46) + Snap(0x0806) + Pad(38), 60, 0, true,
         "st=0 len=64 " + kMacs + " vlan=65535 type=0806 l3=22" + kNoIp},
        {"802.3 with SNAP, IPv4 behind it", Eth(48) + Snap(0x0800) + Ipv4(5, 28, 0, 17) + Udp(53, 1000, 8) + Pad(12),
         0, 0, true,
         "st=0 len=66 " + kMacs + " vlan=65535 type=0800 l3=22" + kIps +
             "p=17 frag=0000 ipl=8 l4=42 | ok 53>1000 f=00 pl=0 po=50"},
        {"802.3, 7 bytes behind the header: no SNAP type", Eth(38) + Pad(7), 60, 0, true,
         "st=0 len=64 " + kMacs + " vlan=65535 type=0000 l3=14" + kNoIp},
        {"tag 0x6005: VLAN 5, priority dropped", Eth(0x8100) + Vlan(0x6005, 0x0800) + Ipv4(5, 28, 0, 17) +
                                                     Udp(68, 67, 8),
         0, 0, true,
         "st=0 len=50 " + kMacs + " vlan=5 type=0800 l3=18" + kIps +
             "p=17 frag=0000 ipl=8 l4=38 | ok 68>67 f=00 pl=0 po=46"},
        {"tag cut by the capture", Eth(0x8100) + Be16(5), 64, 0, false,
         "st=0 len=68 " + kMacs + " vlan=65535 type=0000 l3=0" + kNoIp},
        {"two tags: the inner tag's type, not IPv4", Eth(0x8100) + Vlan(100, 0x8100) + Vlan(200, 0x0800) +
                                                         Ipv4(5, 20, 0, 1),
         0, 0, true, "st=0 len=46 " + kMacs + " vlan=100 type=8100 l3=18" + kNoIp},
        {"19 IPv4 header bytes", Eth(0x0800) + Cut(Ipv4(5, 40, 0, 6), 19), 0, 0, true,
         "st=0 len=37 " + kMacs + " vlan=65535 type=0800 l3=14 | bad > p=0 frag=0000 ipl=0 l4=0 | ok 0>0 f=00 pl=0 "
                                  "po=0"},
        {"IHL 4", Eth(0x0800) + Ipv4(4, 40, 0, 6) + Pad(20), 0, 0, true,
         "st=0 len=58 " + kMacs + " vlan=65535 type=0800 l3=14 | bad > p=0 frag=0000 ipl=0 l4=0 | ok 0>0 f=00 pl=0 "
                                  "po=0"},
        {"IHL 15, 30 header bytes captured", Eth(0x0800) + Ipv4(15, 80, 0, 6) + Pad(10), 0, 0, true,
         "st=0 len=48 " + kMacs + " vlan=65535 type=0800 l3=14 | bad > p=0 frag=0000 ipl=0 l4=0 | ok 0>0 f=00 pl=0 "
                                  "po=0"},
        {"IHL 6 with its option", Eth(0x0800) + Ipv4(6, 32, 0, 17) + Pad(4) + Udp(1, 2, 8), 0, 0, true,
         "st=0 len=50 " + kMacs + " vlan=65535 type=0800 l3=14" + kIps +
             "p=17 frag=0000 ipl=8 l4=38 | ok 1>2 f=00 pl=0 po=46"},
        {"total length below the header", Eth(0x0800) + Ipv4(5, 10, 0, 1) + Pad(8), 0, 0, true,
         "st=0 len=46 " + kMacs + " vlan=65535 type=0800 l3=14" + kIps + "p=1 frag=0000 ipl=0 l4=34 | ok 0>0 f=00 "
                                                                        "pl=0 po=0"},
        {"total length past the capture", Eth(0x0800) + Ipv4(5, 1500, 0, 1) + Pad(8), 1514, 0, true,
         "st=0 len=1518 " + kMacs + " vlan=65535 type=0800 l3=14" + kIps +
             "p=1 frag=0000 ipl=8 l4=34 | ok 0>0 f=00 pl=0 po=0"},
        {"Ethernet padding after a short datagram", Eth(0x0800) + Ipv4(5, 28, 0, 17) + Udp(7, 9, 8) + Pad(18), 60, 0,
         true,
         "st=0 len=64 " + kMacs + " vlan=65535 type=0800 l3=14" + kIps +
             "p=17 frag=0000 ipl=8 l4=34 | ok 7>9 f=00 pl=0 po=42"},
        {"first fragment of a UDP datagram", Eth(0x0800) + Ipv4(5, 1500, 0x2000, 17) + Udp(5000, 7777, 3008) +
                                                 Pad(1472),
         0, 0, true,
         "st=0 len=1518 " + kMacs + " vlan=65535 type=0800 l3=14" + kIps +
             "p=17 frag=2000 ipl=1480 l4=34 | ok 5000>7777 f=00 pl=1472 po=42"},
        {"later fragment: no ports", Eth(0x0800) + Ipv4(5, 1500, 0x20b9, 17) + Pad(1480, 0x11), 0, 0, true,
         "st=0 len=1518 " + kMacs + " vlan=65535 type=0800 l3=14" + kIps +
             "p=17 frag=20b9 ipl=1480 l4=34 | ok 0>0 f=00 pl=0 po=0"},
        {"TCP SYN with options", Eth(0x0800) + Ipv4(5, 60, 0x4000, 6) + Tcp(40000, 80, 10, 0x02) + Pad(20), 0, 0,
         true,
         "st=0 len=78 " + kMacs + " vlan=65535 type=0800 l3=14" + kIps +
             "p=6 frag=4000 ipl=40 l4=34 | ok 40000>80 f=02 pl=0 po=74"},
        {"TCP data", Eth(0x0800) + Ipv4(5, 45, 0x4000, 6) + Tcp(80, 40000, 5, 0x18) + Pad(5), 0, 0, true,
         "st=0 len=63 " + kMacs + " vlan=65535 type=0800 l3=14" + kIps +
             "p=6 frag=4000 ipl=25 l4=34 | ok 80>40000 f=18 pl=5 po=54"},
        {"TCP data offset 4: bad, ports and flags kept", Eth(0x0800) + Ipv4(5, 40, 0, 6) + Tcp(80, 81, 4, 0x11), 0,
         0, true,
         "st=0 len=58 " + kMacs + " vlan=65535 type=0800 l3=14" + kIps +
             "p=6 frag=0000 ipl=20 l4=34 | bad 80>81 f=11 pl=0 po=0"},
        {"TCP options past the capture", Eth(0x0800) + Ipv4(5, 80, 0, 6) + Tcp(80, 81, 15, 0x10) + Pad(4), 0, 0,
         true,
         "st=0 len=62 " + kMacs + " vlan=65535 type=0800 l3=14" + kIps +
             "p=6 frag=0000 ipl=24 l4=34 | bad 80>81 f=10 pl=0 po=0"},
        {"TCP header cut at 19 bytes", Eth(0x0800) + Ipv4(5, 40, 0, 6) + Cut(Tcp(80, 81, 5, 0x10), 19), 0, 0,
         true,
         "st=0 len=57 " + kMacs + " vlan=65535 type=0800 l3=14" + kIps +
             "p=6 frag=0000 ipl=19 l4=34 | bad 0>0 f=00 pl=0 po=0"},
        {"UDP header cut at 7 bytes", Eth(0x0800) + Ipv4(5, 28, 0, 17) + Cut(Udp(1, 2, 8), 7), 0, 0, true,
         "st=0 len=45 " + kMacs + " vlan=65535 type=0800 l3=14" + kIps +
             "p=17 frag=0000 ipl=7 l4=34 | bad 0>0 f=00 pl=0 po=0"},
        {"IP payload 6, UDP header captured whole", Eth(0x0800) + Ipv4(5, 26, 0, 17) + Udp(1, 2, 8), 0, 0, true,
         "st=0 len=46 " + kMacs + " vlan=65535 type=0800 l3=14" + kIps +
             "p=17 frag=0000 ipl=6 l4=34 | ok 1>2 f=00 pl=-2 po=42"},
        {"ICMP: network fields only", Eth(0x0800) + Ipv4(5, 28, 0, 1) + Bytes{8, 0} + Pad(6), 0, 0, true,
         "st=0 len=46 " + kMacs + " vlan=65535 type=0800 l3=14" + kIps +
             "p=1 frag=0000 ipl=8 l4=34 | ok 0>0 f=00 pl=0 po=0"},
    };
    ConstructFrame frame;
    for (const Case& c : cases) {
        // Reloads the full TCP packet before each case, so that no case depends on the one before
        // it.
        Fill(frame, kDirty, 0);
        ASSERT_TRUE(frame.Construct(4));
        // Set by hand to values other than the defaults, so the checks at the end of the loop
        // prove that Construct clears them, also in the cases where it returns false.
        frame.reassemblyState = ConstructFrame::REASM_DATAGRAM;
        frame.direction = 1;

        Fill(frame, c.bytes, c.wireLength, c.status);
        EXPECT_EQ(frame.Construct(4), c.result) << c.name;
        EXPECT_EQ(Describe(frame), c.expected) << c.name;
        EXPECT_EQ(frame.reassemblyState, ConstructFrame::REASM_NONE) << c.name;
        EXPECT_EQ(frame.direction, 0) << c.name;
    }
}

// The wire length decides the outcome. Ten bytes of a 100-byte frame were cut by the capture and
// throw; ten bytes with nothing missing are a short frame and return false. ConstructLogged turns
// both into true, so the caller carries on with the frame.
TEST(ConstructFrameTest, AFrameCutBeforeItsLinkHeaderThrowsOrIsLogged) {
    const Bytes dirty = kDirty;
    // Four bytes less than the 14-byte Ethernet header, so the type field is missing.
    const Bytes cut = Cut(Eth(0x0800), 10);
    ConstructFrame frame;
    ConstructFailures failures;
    Fill(frame, cut, 100);
    EXPECT_THROW(frame.Construct(4), SlicedException);
    Fill(frame, cut, 0);  // 10 bytes, nothing missing: merely too short
    EXPECT_FALSE(frame.Construct(4));
    EXPECT_EQ(frame.status, ConstructFrame::kStatusTooShort);
    // Still a frame for the engine (the physical statistics count it).
    Fill(frame, cut, 0);
    EXPECT_TRUE(frame.ConstructLogged(4, failures));

    // Created only now, so it sees just the output of the calls that follow.
    configtest::LogCapture log;
    Fill(frame, dirty, 0);
    // Gives the record addresses, ports and a VLAN to lose; the expected line below shows them
    // cleared although the parse threw.
    ASSERT_TRUE(frame.Construct(4));
    Fill(frame, cut, 100);
    // Fill doesn't touch the index, and the log line quotes it.
    frame.packetIndex = 17;
    // A few bytes of a longer frame: it goes on too, unparsed, with its wire length.
    EXPECT_TRUE(frame.ConstructLogged(4, failures));
    // Status 4 marks the cut frame, as opposed to 3 for one that is merely short. The length is
    // the 100 bytes on the wire plus 4, not the 10 captured.
    EXPECT_EQ(Describe(frame), "st=4 len=104 > vlan=65535 type=0000 l3=0" + kNoIp);
    // The count is 1 although the same counter was already passed in for the short frame, so a
    // frame that is merely too short is not counted as a failure.
    EXPECT_NE(log.Text().find("Construct(index=17, Packet size limited during capture)! (1 so far)"),
              std::string::npos)
        << log.Text();
}

// A source's failures thin its log lines whatever frame they come in: a live
// source's receive thread makes a new frame each run period, and the thinning used
// to restart with it, so every pause and every Reset All logged the first failure
// again. Another source's failures are counted apart.
TEST(ConstructFrameTest, ASourceThinsItsFailureLinesAcrossTheFramesItMakes) {
    const Bytes cut = Cut(Eth(0x0800), 10);
    configtest::LogCapture log;
    // Holds the count outside the frame and so outlives each of the five frames below. Moving it
    // into the loop would log every period as a first failure.
    ConstructFailures source;
    for (uint32_t period = 0; period < 5; ++period) {
        ConstructFrame fresh;  // one run period's frame
        Fill(fresh, cut, 100);
        fresh.packetIndex = 30 + period;
        EXPECT_TRUE(fresh.ConstructLogged(4, source));
    }
    // A second counter starts from zero, so packet 40 is logged as number 1 although five failures
    // came before it.
    ConstructFailures other;
    ConstructFrame frame;
    Fill(frame, cut, 100);
    frame.packetIndex = 40;
    EXPECT_TRUE(frame.ConstructLogged(4, other));
    // The first, second and fourth of the source's five; the other source's first.
    const struct {
        uint32_t index;
        // The number the line must show. Packet 32 is the third failure and is not logged, yet it
        // is counted, which is why packet 33 says 4.
        const char* count;  // empty: not logged
    } lines[] = {{30, "1"}, {31, "2"}, {32, ""}, {33, "4"}, {34, ""}, {40, "1"}};
    for (const auto& line : lines) {
        // The comma after the index keeps a number from matching the start of a longer one.
        const std::string start = "Construct(index=" + std::to_string(line.index) + ", ";
        const size_t at = log.Text().find(start);
        // For a thinned failure the absence of its line is the thing to prove, so the text check
        // below is skipped.
        if (*line.count == '\0') {
            EXPECT_EQ(at, std::string::npos) << "packet " << line.index << " logged:\n" << log.Text();
            continue;
        }
        EXPECT_NE(log.Text().find(start + "Packet size limited during capture)! (" + line.count + " so far)"),
                  std::string::npos)
            << "packet " << line.index << ":\n" << log.Text();
    }
}

// A source's batch: each frame whose record was read is what SetPacket and
// ConstructLogged make of that record alone, numbered from the batch's first
// packet, its failures counted and logged in the source's order; a frame whose
// record was not read keeps what it held.
TEST(ConstructFrameTest, ABatchBuildsEachReadFrameAsItWouldBeBuiltAlone) {
    const Bytes arp = Eth(0x0806) + Pad(46);
    const Bytes udp = Eth(0x0800) + Ipv4(5, 28, 0, 17) + Udp(53, 1000, 8);
    const Bytes cut = Cut(Eth(0x0800), 10);
    // Mixes good frames with the ways a record can fall out. Entries 1 and 6 are cut by the
    // capture and count as failures. Entry 2 was not read, entry 3 is refused for its status and
    // entry 4 is too short; none of these three adds to the count.
    const struct {
        const Bytes* bytes;
        uint32_t wireLength;
        uint32_t status;
        ResultCode result;
    } records[] = {{&kDirty, 0, 0, RESULT_OK},  {&cut, 100, 0, RESULT_OK}, {&udp, 0, 0, RESULT_FILE_CORRUPT},
                   {&arp, 60, 0x90, RESULT_OK}, {&cut, 0, 0, RESULT_OK},   {&udp, 0, 0, RESULT_OK},
                   {&cut, 90, 0, RESULT_OK}};
    constexpr uint32_t kCount = std::size(records);
    // Not zero, so a batch that numbered its frames from its own start would fail the index check.
    constexpr uint32_t kFirst = 500;
    FrameData read[kCount];
    ResultCode results[kCount];
    ConstructFrame batch[kCount];
    for (uint32_t i = 0; i < kCount; ++i) {
        read[i].data = records[i].bytes->data();
        read[i].capturedLength = static_cast<uint32_t>(records[i].bytes->size());
        read[i].wireLength = records[i].wireLength;
        read[i].status = records[i].status;
        // Differs for each entry, as does the error value below, so a record applied to the wrong
        // frame is noticed.
        read[i].timestamp = 1000 + i;
        read[i].phyErrors = i;
        results[i] = records[i].result;
        // Gives each frame a parsed packet and index 7 beforehand. The unread entry has to keep
        // exactly these, and the others have to replace them.
        Fill(batch[i], kDirty, 0);  // what the frame held before
        batch[i].packetIndex = 7;
        ASSERT_TRUE(batch[i].Construct(4));
    }
    configtest::LogCapture batchLog;
    ConstructFailures batchFailures;
    ConstructFrame::ConstructRecords(batch, read, results, kCount, kFirst, 4, batchFailures);
    // Copied before the single frames are built, since those log the same messages and could
    // otherwise satisfy the checks meant for the batch.
    const std::string batchLines = batchLog.Text();

    // A counter of its own, so that both runs start at zero and their totals can be compared.
    ConstructFailures aloneFailures;
    for (uint32_t i = 0; i < kCount; ++i) {
        ConstructFrame alone;
        // Repeats the state the batch frame started from; otherwise the unread entry would have
        // nothing to be compared with.
        Fill(alone, kDirty, 0);
        alone.packetIndex = 7;
        ASSERT_TRUE(alone.Construct(4));
        // Mirrors the rule for the batch: with a failed result neither SetPacket nor
        // ConstructLogged runs, so this frame stays at index 7 with the old packet.
        if (results[i] == RESULT_OK) {
            alone.SetPacket(read[i], kFirst + i);
            alone.ConstructLogged(4, aloneFailures);
        }
        EXPECT_EQ(Describe(batch[i]), Describe(alone)) << i;
        EXPECT_EQ(batch[i].packetIndex, alone.packetIndex) << i;
        EXPECT_EQ(batch[i].timestamp, alone.timestamp) << i;
        EXPECT_EQ(batch[i].phyErrors, alone.phyErrors) << i;
        // Compares the pointers, not the bytes: both frames have to refer to the same buffer.
        EXPECT_EQ(batch[i].data, alone.data) << i;
    }
    // Stated as a number as well, because comparing the two counters alone would pass if both were
    // wrong in the same way.
    EXPECT_EQ(batchFailures.count, 2u);
    EXPECT_EQ(batchFailures.count, aloneFailures.count);
    // The indexes are 500 + 1 and 500 + 6. The second line reading 2 shows that the entries
    // between them left the counter alone.
    for (const char* line : {"Construct(index=501, Packet size limited during capture)! (1 so far)",
                             "Construct(index=506, Packet size limited during capture)! (2 so far)"}) {
        EXPECT_NE(batchLines.find(line), std::string::npos) << batchLines;
    }
}

TEST(ConstructFrameTest, TransportStepRunsAgainOnAReassembledDatagram) {
    // The first fragment's ports and payload, as reassembly hands the datagram back.
    const Bytes datagram = Eth(0x0800) + Ipv4(5, 3028, 0, 17) + Udp(46066, 7778, 3008) + Pad(3000);
    // The fragment word 0x20b9 is the more-fragments bit plus offset 0xb9, or 185 units of 8
    // bytes: 1480. Being nonzero, it keeps the transport step from reading ports.
    const Bytes later = Eth(0x0800) + Ipv4(5, 1500, 0x20b9, 17) + Pad(1480);
    ConstructFrame frame;
    Fill(frame, later, 0);
    ASSERT_TRUE(frame.Construct(4));
    // Confirms the starting point: the ports found further down can only come from the second
    // parse.
    EXPECT_EQ(frame.srcPort, 0);

    Fill(frame, datagram, 0);
    // The three steps are called directly, in this order, because each one starts at the offset
    // the step before it recorded.
    ASSERT_TRUE(ParseEthernetHeader(frame, 4));
    ASSERT_TRUE(ParseIpHeader(frame));
    ASSERT_TRUE(ParseTransportHeader(frame));
    EXPECT_EQ(frame.srcPort, 46066);
    EXPECT_EQ(frame.dstPort, 7778);
    // The total length of 3028 less 20 bytes of IP header and 8 of UDP header, so the payload is
    // the whole datagram's and not one fragment's.
    EXPECT_EQ(frame.l4PayloadLength, 3000);
}
