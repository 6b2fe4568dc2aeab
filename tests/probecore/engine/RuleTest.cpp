/*
 * Checks which frames pass once rule descriptions have been compiled into runtime rules, filters
 * and packet event filters. A test builds frames from raw bytes, builds a RuleData tree or a
 * FilterData, compiles it, and calls Match on the parsed frames. Most expectations are strings of
 * '1' and '0' with one character per frame, so the order of the frames vector gives the strings
 * their meaning. The rule helpers return raw pointers, which a test either wraps in a unique_ptr,
 * hands to a parent rule or FilterData, or deletes itself. Later tests cover child rules, records
 * reused between packets, and the cheap screen that runs ahead of a packet event's rules.
 */
#include "probecore/engine/Rule.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "basekit/FrameData.h"
#include "probecore/engine/Filter.h"
#include "probecore/engine/PacketEventFilter.h"
#include "probecore/engine/RulePort.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/RuleData.h"
#include "tests/probecore/engine/RuleTestSupport.h"

using namespace ruletest;

namespace {

// One character per frame: '1' where the compiled rule passes.
std::string Picture(const RuleData& description, const std::vector<const Parsed*>& frames) {
    // Compiles the description anew on each call, so a test can add children to the same
    // description and call this again to see their effect.
    const std::unique_ptr<Rule> rule = description.CreateRule();
    std::string picture;
    for (const Parsed* parsed : frames) {
        // Appends in the order of the vector: character i belongs to frames[i]. Reordering a
        // test's frames means reordering each of its expected strings.
        picture += rule->Match(parsed->frame) ? '1' : '0';
    }
    return picture;
}

// A filter of the given top-level descriptions.
std::unique_ptr<Filter> MakeFilter(std::initializer_list<RuleData*> rules) {
    // The FilterData is local and gone when this returns, while callers go on matching with the
    // filter. The filter therefore has to hold compiled rules of its own and nothing that points
    // into data.
    FilterData data;
    for (RuleData* rule : rules) {
        data.AddRuleData(rule);
    }
    return data.CreateFilter();
}

}  // namespace

// Frames: TCP A->B, TCP B->A, UDP C->A, ARP request from A (broadcast).
TEST(RuleTest, AddressDirections) {
    // The last column, ARP, tells the link layer from the network layer: it has MAC addresses for
    // the MAC rules to test, but no IPv4 header for the IPv4 rules.
    const Parsed aToB(TcpFrame(kMacA, kMacB, kIpA, kIpB, 40000, 80));
    const Parsed bToA(TcpFrame(kMacB, kMacA, kIpB, kIpA, 80, 40000));
    const Parsed cToA(UdpFrame(kMacC, kMacA, kIpC, kIpA, 5353, 53));
    const Parsed arp(ArpFrame(kMacA));
    const std::vector<const Parsed*> frames{&aToB, &bToA, &cToA, &arp};

    // These are the text forms of kMacA and kMacB. One row below spells the first with dashes and
    // capitals and expects the same result, so the parser has to accept both spellings.
    const char* macA = "00:0c:29:3a:51:10";
    const char* macB = "52:54:00:6b:12:20";
    // The table holds raw pointers, because the entries of a braced array of const structs cannot
    // be moved out into a unique_ptr. The loop below takes ownership of each.
    struct Case {
        RuleData* rule;
        const char* expected;
    };
    // First-to-second compares the first operand with the source: A sends frames 0 and 3, giving
    // "1001". Second-to-first compares it with the destination: frames 1 and 2 go to A, giving
    // "0110", and the ARP frame drops out because it goes to broadcast. Either direction is the
    // union, "1111". With both operands set, the two ends must match together, so macA and macB in
    // either direction leave only the two frames between A and B, "1100".
    const Case cases[] = {
        {AddressRule(PAIR_FIRST_TO_SECOND, ADDRESS_MAC, macA, ADDRESS_NONE, ""), "1001"},
        {AddressRule(PAIR_SECOND_TO_FIRST, ADDRESS_MAC, macA, ADDRESS_NONE, ""), "0110"},
        {AddressRule(PAIR_EITHER, ADDRESS_MAC, macA, ADDRESS_NONE, ""), "1111"},
        {AddressRule(PAIR_EITHER, ADDRESS_MAC, macA, ADDRESS_MAC, macB), "1100"},
        {AddressRule(PAIR_FIRST_TO_SECOND, ADDRESS_MAC, macA, ADDRESS_MAC, macB), "1000"},
        {AddressRule(PAIR_SECOND_TO_FIRST, ADDRESS_MAC, macA, ADDRESS_MAC, macB), "0100"},
        {AddressRule(PAIR_SECOND_TO_FIRST, ADDRESS_MAC, "ff:ff:ff:ff:ff:ff", ADDRESS_NONE, ""), "0001"},
        {AddressRule(PAIR_FIRST_TO_SECOND, ADDRESS_MAC, "00-0C-29-3A-51-10", ADDRESS_NONE, ""), "1001"},
        // The kind of the first operand chooses: an IPv4 second never equals a MAC address.
        {AddressRule(PAIR_EITHER, ADDRESS_MAC, macA, ADDRESS_IPV4, "10.99.1.20"), "0000"},
        {AddressRule(PAIR_EITHER, ADDRESS_IPV4, "10.99.1.10", ADDRESS_NONE, ""), "1110"},
        {AddressRule(PAIR_EITHER, ADDRESS_IPV4, "10.99.1.10", ADDRESS_IPV4, "10.99.1.20"), "1100"},
        {AddressRule(PAIR_SECOND_TO_FIRST, ADDRESS_IPV4, "10.99.1.10", ADDRESS_IPV4, "10.99.1.20"), "0100"},
        {AddressRule(PAIR_FIRST_TO_SECOND, ADDRESS_IPV4, "10.99.1.30", ADDRESS_IPV4, "10.99.1.10"), "0010"},
        // Not IPv4: the own test fails, so the not-flag passes the ARP frame.
        {AddressRule(PAIR_EITHER, ADDRESS_IPV4, "10.99.1.10", ADDRESS_NONE, "", true), "0001"},
        // A second operand that does not parse stands for any address.
        {AddressRule(PAIR_FIRST_TO_SECOND, ADDRESS_IPV4, "10.99.1.20", ADDRESS_IPV4, "10.99.1"), "0100"},
        // A first operand that does not parse matches nothing.
        {AddressRule(PAIR_EITHER, ADDRESS_IPV4, "10.99.1.300", ADDRESS_NONE, ""), "0000"},
        {AddressRule(PAIR_EITHER, ADDRESS_NONE, "", ADDRESS_NONE, ""), "0000"},
        {AddressRule(PAIR_EITHER, ADDRESS_NONE, "", ADDRESS_NONE, "", true), "1111"},
        {AddressRule(static_cast<PairDirection>(3), ADDRESS_MAC, macA, ADDRESS_NONE, ""), "0000"},
    };
    for (const Case& c : cases) {
        // Takes over the row's rule, so it is freed at the end of the pass. EXPECT_EQ does not
        // leave the loop on a mismatch, so the remaining rows are still checked and freed.
        const std::unique_ptr<RuleData> rule(c.rule);
        EXPECT_EQ(Picture(*rule, frames), c.expected) << Describe(*rule);
    }
}

// Frames: TCP 40000->80, UDP 53->5353, TCP 1024->8080, ICMP, a later UDP fragment,
// a first TCP fragment 80->40000 (more-fragments set: it carries the ports).
TEST(RuleTest, PortListsRangesAndFragments) {
    const Parsed tcp(TcpFrame(kMacA, kMacB, kIpA, kIpB, 40000, 80));
    const Parsed udp(UdpFrame(kMacB, kMacA, kIpB, kIpA, 53, 5353));
    const Parsed tcp1024(TcpFrame(kMacA, kMacB, kIpA, kIpB, 1024, 8080));
    // ICMP has no ports, so this column is '1' only for a negated rule, where the failing own test
    // is inverted.
    const Parsed icmp(Ethernet(kMacB, kMacA, 0x0800, Ipv4(kIpA, kIpB, 1, IcmpEcho())));
    // The later fragment's bytes at the transport offset read like ports 53 -> 53.
    const Parsed laterFragment(UdpFrame(kMacA, kMacB, kIpA, kIpB, 53, 53, Text("tail"), 185));
    const Parsed firstFragment(TcpFrame(kMacB, kMacA, kIpB, kIpA, 80, 40000, Text("head"), 0x2000));
    const std::vector<const Parsed*> frames{&tcp, &udp, &tcp1024, &icmp, &laterFragment, &firstFragment};

    struct Case {
        RuleData* rule;
        const char* expected;
    };
    // List "80" in either direction gives "100001": frame 0 goes to port 80 and the first fragment
    // comes from it, while 8080 is a different port. With source 80 and destination 30000 to
    // 65535, only the first fragment, 80->40000, fits, giving "000001"; either direction adds
    // 40000->80. In the range "65616-80" the first side becomes 65616 - 65536 = 80, so the range
    // is the single port 80. The negated list gives "011110", which includes the two frames
    // without usable ports.
    const Case cases[] = {
        {PortRule(PAIR_EITHER, PORT_LIST, "80", PORT_ANY, ""), "100001"},
        {PortRule(PAIR_EITHER, PORT_LIST, "80,8080", PORT_ANY, ""), "101001"},
        {PortRule(PAIR_EITHER, PORT_LIST, "53,109-110", PORT_ANY, ""), "010000"},
        {PortRule(PAIR_FIRST_TO_SECOND, PORT_LIST, "53", PORT_ANY, ""), "010000"},
        {PortRule(PAIR_SECOND_TO_FIRST, PORT_LIST, "53", PORT_ANY, ""), "000000"},
        {PortRule(PAIR_FIRST_TO_SECOND, PORT_LIST, "53", PORT_LIST, "5353"), "010000"},
        {PortRule(PAIR_SECOND_TO_FIRST, PORT_LIST, "5353", PORT_LIST, "53"), "010000"},
        // A range typed high-low is the same range.
        {PortRule(PAIR_FIRST_TO_SECOND, PORT_RANGE, "1024-80", PORT_ANY, ""), "001001"},
        {PortRule(PAIR_FIRST_TO_SECOND, PORT_RANGE, "80-1024", PORT_ANY, ""), "001001"},
        {PortRule(PAIR_SECOND_TO_FIRST, PORT_RANGE, " 1024 - 80 ", PORT_ANY, ""), "100000"},
        {PortRule(PAIR_FIRST_TO_SECOND, PORT_LIST, "80", PORT_RANGE, "65535-30000"), "000001"},
        {PortRule(PAIR_EITHER, PORT_LIST, "80", PORT_RANGE, "65535-30000"), "100001"},
        // Only the low 16 bits of a range side count: 65616 is 80.
        {PortRule(PAIR_EITHER, PORT_RANGE, "65616-80", PORT_ANY, ""), "100001"},
        // A range without a minus sign is one port; one side without digits, nothing.
        {PortRule(PAIR_EITHER, PORT_RANGE, "8080", PORT_ANY, ""), "001000"},
        {PortRule(PAIR_EITHER, PORT_RANGE, "x-80", PORT_ANY, ""), "000000"},
        {PortRule(PAIR_EITHER, PORT_RANGE, "80-", PORT_ANY, ""), "000000"},
        {PortRule(PAIR_EITHER, PORT_LIST, "", PORT_ANY, ""), "000000"},
        {PortRule(PAIR_EITHER, static_cast<PortType>(7), "80", PORT_ANY, ""), "000000"},
        // Any port on both sides: every TCP or UDP frame that carries ports.
        {PortRule(PAIR_EITHER, PORT_ANY, "", PORT_ANY, ""), "111001"},
        {PortRule(PAIR_EITHER, PORT_LIST, "80", PORT_ANY, "", true), "011110"},
        {PortRule(static_cast<PairDirection>(-1), PORT_ANY, "", PORT_ANY, ""), "000000"},
    };
    for (const Case& c : cases) {
        // The message below casts the rule down to RuleDataPort to print its direction. That is
        // valid only while each row of this table comes from PortRule.
        const std::unique_ptr<RuleData> rule(c.rule);
        EXPECT_EQ(Picture(*rule, frames), c.expected)
            << Describe(*rule) << " direction " << static_cast<RuleDataPort*>(rule.get())->GetDirection();
    }
}

// One operand over ports at the edges of the lookup's words and of the 16-bit space.
TEST(RuleTest, PortOperandPassesExactlyItsPorts) {
    // 63 and 64 lie on either side of a 64-bit word boundary, 0 and 65535 are the ends of the port
    // space, and 108 to 111 surround the range 109-110, so a bound that is off by one changes a
    // character.
    const uint16_t probes[] = {0, 1, 63, 64, 80, 108, 109, 110, 111, 65534, 65535};
    struct Case {
        PortType type;
        const char* text;
        const char* expected;  // one character per probe
    };
    // For "110,80,109-110" the probes 80, 109 and 110 pass while 108 and 111 do not, giving
    // "00001011000". A port named twice does no harm. Both ends of a range belong to it, so
    // "111-109" passes 109, 110 and 111. Text without a valid range, or an unknown type, gives an
    // operand that passes no port.
    const Case cases[] = {
        {PORT_ANY, "", "11111111111"},
        {PORT_ANY, "80", "11111111111"},  // the text of an any-operand is not read
        {PORT_LIST, "0,63,64,65535", "10110000001"},
        {PORT_LIST, "110,80,109-110", "00001011000"},
        {PORT_LIST, "1", "01000000000"},
        {PORT_LIST, "", "00000000000"},
        {PORT_RANGE, "65535-0", "11111111111"},
        {PORT_RANGE, "63-64", "00110000000"},
        {PORT_RANGE, "111-109", "00000011100"},
        {PORT_RANGE, "0", "10000000000"},
        {PORT_RANGE, "65534", "00000000010"},
        {PORT_RANGE, "x-80", "00000000000"},
        {static_cast<PortType>(7), "80", "00000000000"},
    };
    for (const Case& c : cases) {
        // Tests the operand without a rule or a frame, so a wrong character here points at the
        // parsing or the port lookup and not at directions or header checks.
        const RulePort::Operand operand = RulePort::Operand::Parse(c.type, c.text);
        std::string picture;
        for (const uint16_t port : probes) {
            picture += operand.Passes(port) ? '1' : '0';
        }
        EXPECT_EQ(picture, c.expected) << "type " << c.type << " text '" << c.text << "'";
    }
}

// Frames: TCP, UDP, ARP, ICMP in VLAN 5, an unparsed frame (status 1) of IPv4 bytes.
TEST(RuleTest, ProtocolsLengthsAndErrors) {
    // The second argument sets the frame's physical error flags and the third its status. The
    // error rules read the flags, while a non-zero status keeps the protocol rules away from the
    // headers, even where the bytes are plain IPv4 and TCP.
    const Parsed tcp(TcpFrame(kMacA, kMacB, kIpA, kIpB, 40000, 80), PHY_ERR_CRC);
    const Parsed udp(UdpFrame(kMacB, kMacA, kIpB, kIpA, 53, 5353, Bytes(1472, 0x55)));
    const Parsed arp(ArpFrame(kMacA), PHY_ERR_RUNT | PHY_ERR_SYMBOL);
    const Parsed vlanIcmp(Ethernet(kMacB, kMacA, 0x0800, Ipv4(kIpA, kIpB, 1, IcmpEcho()), 5));
    const Parsed unparsed(TcpFrame(kMacA, kMacB, kIpA, kIpB, 40000, 80), PHY_ERR_CODE_VIOLATION, 1);
    const std::vector<const Parsed*> frames{&tcp, &udp, &arp, &vlanIcmp, &unparsed};
    // frameLength: 54 + 4, 1514 + 4, 42 + 4, 46 + 4, 54 + 4.
    ASSERT_EQ(udp.frame.frameLength, 1518u);

    struct Case {
        RuleData* rule;
        const char* expected;
    };
    // Length limits are inclusive and 0 means no limit: a minimum of 58 passes the lengths 58,
    // 1518 and 58, giving "11001", and a minimum of 59 leaves only 1518. An error rule passes when
    // the frame has at least one of its bits, so the symbol bit finds the ARP frame although that
    // also has the runt bit, and a mask of 0 finds nothing. A protocol value is not cut to 16
    // bits: 0x10800 does not match type 0x0800.
    const Case cases[] = {
        {ProtoRule(PROTOCOL_ETHERNET, 0x0800), "11010"},
        {ProtoRule(PROTOCOL_ETHERNET, 0x0806), "00100"},
        {ProtoRule(PROTOCOL_ETHERNET, 0x8100), "00000"},  // the type behind the tag counts
        {ProtoRule(PROTOCOL_ETHERNET, 0x10800), "00000"},
        {ProtoRule(PROTOCOL_IPV4, 6), "10000"},
        {ProtoRule(PROTOCOL_IPV4, 17), "01000"},
        {ProtoRule(PROTOCOL_IPV4, 1), "00010"},
        {ProtoRule(PROTOCOL_IPV4, 6, true), "01111"},
        {ProtoRule(static_cast<ProtocolType>(2), 0x0800), "00000"},
        // Lengths and errors test unparsed frames too.
        {LengthRule(0, 0), "11111"},
        {LengthRule(58, 0), "11001"},
        {LengthRule(59, 0), "01000"},
        {LengthRule(0, 58), "10111"},
        {LengthRule(50, 1518), "11011"},
        {LengthRule(50, 1517), "10011"},
        {ErrorRule(0), "00000"},
        {ErrorRule(0xFF), "10101"},
        {ErrorRule(PHY_ERR_SYMBOL), "00100"},
        {ErrorRule(PHY_ERR_CRC, true), "01111"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<RuleData> rule(c.rule);
        EXPECT_EQ(Picture(*rule, frames), c.expected)
            << Describe(*rule);
    }
}

// A value rule reads 1, 2, 4 or 8 bytes at a header base plus a signed offset, applies the mask
// and compares. If a byte lies outside the captured data, or the frame lacks that base, the rule
// fails whatever the operator. Rows with ">= 0" rely on this: an unsigned number always satisfies
// the comparison, so false can only mean that nothing was read.
TEST(RuleTest, ValuesAtOffsetsAndWidths) {
    // 14 + 20 + 20 + 17 bytes; the payload ends in "TP/1\r\n\r\n".
    const Parsed http(TcpFrame(kMacA, kMacB, kIpA, kIpB, 40000, 80, Text("GET /x HTTP/1\r\n\r\n")));
    // The frame has 71 bytes, so last is 70 and end is 71. A read of width w fits at end - w and
    // runs over at end - w + 1; the rows below test both for widths 1, 2 and 4.
    const uint32_t last = http.frame.capturedLength - 1;
    // Signed, because offsets in a ValueSpec may be negative, as in the row that reads the
    // Ethernet type two bytes before the network header.
    const int32_t end = static_cast<int32_t>(http.frame.capturedLength);
    // Ties the rows counted from the end to the bytes they expect. If the payload is changed, this
    // stops the test before those rows fail in less obvious ways.
    ASSERT_EQ(http.bytes[last], 0x0A);
    // The VLAN tag moves the IPv4 header from byte 14 to byte 18. The row that reads protocol 6 at
    // network offset 9 passes only if the base moves with it.
    const Parsed vlan(Ethernet(kMacB, kMacA, 0x0800, Ipv4(kIpA, kIpB, 6, frametest::Tcp(1, 2, 5, 0x12)), 5));
    const Parsed icmp(Ethernet(kMacB, kMacA, 0x0800, Ipv4(kIpA, kIpB, 1, IcmpEcho())));
    // The fragment offset counts units of 8 bytes, so 185 means 1480 bytes into the datagram. What
    // follows the IPv4 header is then data from the middle, not a transport header, and the
    // transport base must not be used.
    const Parsed laterFragment(UdpFrame(kMacA, kMacB, kIpA, kIpB, 53, 53, Text("GET "), 185));
    const Parsed arp(ArpFrame(kMacA));
    // Status 1 marks the frame as not parsed. Offsets from the frame start still work, since they
    // need only the bytes, but header bases do not.
    const Parsed unparsed(TcpFrame(kMacA, kMacB, kIpA, kIpB, 40000, 80), 0, 1);

    // The frame is held by reference, so the Parsed objects above have to outlive the table.
    struct Case {
        const char* what;
        const Parsed& frame;
        ValueSpec spec;
        bool expected;
    };
    // Bytes 12 and 13 are 08 00: 0x0800 in network order, 0x0008 read as little-endian. The rule's
    // value is cut to the width, so 0x106 at width 1 compares as 6, but it is not masked: 0x18
    // under mask 0x08 can never be equal. As a signed 16-bit number, port 40000 is 40000 - 65536 =
    // -25536, and the value may be given in that form or as 0x9C40. The two extreme offsets check
    // that base plus offset does not overflow into a valid position.
    const Case cases[] = {
        {"Ethernet type", http, {2, FROM_FRAME, 12, OP_EQUAL, 0x0800, 0xFFFF}, true},
        {"little-endian type", http, {2, FROM_FRAME, 12, OP_EQUAL, 0x0008, 0xFFFF, false, false}, true},
        {"little-endian, network value", http, {2, FROM_FRAME, 12, OP_EQUAL, 0x0800, 0xFFFF, false, false}, false},
        {"unknown base counts from the frame", http, {2, static_cast<OffsetFrom>(9), 12, OP_EQUAL, 0x0800}, true},
        {"type behind a VLAN tag", vlan, {1, FROM_NETWORK, 9, OP_EQUAL, 6}, true},
        {"network base minus two is the type", http, {2, FROM_NETWORK, -2, OP_EQUAL, 0x0800}, true},
        {"before the frame", http, {1, FROM_FRAME, -1, OP_GREATER_EQUAL, 0}, false},
        {"width 1 at the last byte", http, {1, FROM_FRAME, end - 1, OP_EQUAL, 0x0A}, true},
        {"width 1 one past", http, {1, FROM_FRAME, end, OP_GREATER_EQUAL, 0}, false},
        {"width 2 ending at the last byte", http, {2, FROM_FRAME, end - 2, OP_EQUAL, 0x0D0A}, true},
        {"width 2 one past", http, {2, FROM_FRAME, end - 1, OP_GREATER_EQUAL, 0}, false},
        {"width 4 ending at the last byte", http, {4, FROM_FRAME, end - 4, OP_EQUAL, 0x0D0A0D0A}, true},
        {"width 4 one past", http, {4, FROM_FRAME, end - 3, OP_GREATER_EQUAL, 0}, false},
        {"width 8 ending at the last byte", http, {8, FROM_FRAME, end - 8, OP_EQUAL, 0x54502F310D0A0D0AULL}, true},
        {"width 3", http, {3, FROM_FRAME, 0, OP_GREATER_EQUAL, 0}, false},
        {"width 0", http, {0, FROM_FRAME, 0, OP_GREATER_EQUAL, 0}, false},
        {"value cut to the width", http, {1, FROM_NETWORK, 9, OP_EQUAL, 0x106}, true},
        {"mask", http, {1, FROM_TRANSPORT, 13, OP_EQUAL, 0x08, 0x08}, true},
        {"value not masked", http, {1, FROM_TRANSPORT, 13, OP_EQUAL, 0x18, 0x08}, false},
        {"TTL <= 64", http, {1, FROM_NETWORK, 8, OP_LESS_EQUAL, 64}, true},
        {"TTL < 64", http, {1, FROM_NETWORK, 8, OP_LESS, 64}, false},
        {"TTL > 63", http, {1, FROM_NETWORK, 8, OP_GREATER, 63}, true},
        {"TTL >= 65", http, {1, FROM_NETWORK, 8, OP_GREATER_EQUAL, 65}, false},
        {"TTL != 64", http, {1, FROM_NETWORK, 8, OP_NOT_EQUAL, 64}, false},
        {"unknown operator", http, {1, FROM_NETWORK, 8, static_cast<Operator>(6), 64}, false},
        // Port 40000 is 0x9C40: negative as a signed 16-bit number.
        {"signed source port < 0", http, {2, FROM_TRANSPORT, 0, OP_LESS, 0, 0xFFFF, true}, true},
        {"unsigned source port > 32767", http, {2, FROM_TRANSPORT, 0, OP_GREATER, 32767, 0xFFFF}, true},
        {"signed value -25536", http, {2, FROM_TRANSPORT, 0, OP_EQUAL, static_cast<uint64_t>(-25536), 0xFFFF, true}, true},
        {"signed value given in 16 bits", http, {2, FROM_TRANSPORT, 0, OP_EQUAL, 0x9C40, 0xFFFF, true}, true},
        {"application data", http, {4, FROM_APPLICATION, 0, OP_EQUAL, 0x47455420}, true},
        {"application data of ICMP", icmp, {1, FROM_APPLICATION, 0, OP_GREATER_EQUAL, 0}, false},
        {"transport base of ICMP", icmp, {1, FROM_TRANSPORT, 0, OP_EQUAL, 8}, true},
        {"transport base of a later fragment", laterFragment, {1, FROM_TRANSPORT, 0, OP_GREATER_EQUAL, 0}, false},
        {"network base of ARP", arp, {1, FROM_NETWORK, 0, OP_GREATER_EQUAL, 0}, false},
        {"frame base of an unparsed frame", unparsed, {2, FROM_FRAME, 12, OP_EQUAL, 0x0800}, true},
        {"network base of an unparsed frame", unparsed, {1, FROM_NETWORK, 0, OP_GREATER_EQUAL, 0}, false},
        {"largest offset", http, {1, FROM_APPLICATION, INT32_MAX, OP_GREATER_EQUAL, 0}, false},
        {"smallest offset", http, {1, FROM_APPLICATION, INT32_MIN, OP_GREATER_EQUAL, 0}, false},
    };
    for (const Case& c : cases) {
        // Here the table stores plain specs, so the description is created only when its row runs.
        const std::unique_ptr<RuleData> rule(ValueRule(c.spec));
        EXPECT_EQ(rule->CreateRule()->Match(c.frame.frame), c.expected) << c.what;
    }
}

// A pattern is searched between start and end, both counted from the base, and must lie entirely
// inside. "/index" covers payload bytes 4 to 9, so the window 4 to 10 holds it and 4 to 9 cuts off
// its last byte: end is exclusive. An end of 0, or one not above start, leaves the window open up
// to the end of the data.
TEST(RuleTest, PatternsInWindows) {
    const std::string payload = "GET /index.html HTTP/1.1\r\nHost: shop.test\r\n\r\n";
    const Parsed http(TcpFrame(kMacA, kMacB, kIpA, kIpB, 40000, 80, Text(payload)));
    const Parsed udp(UdpFrame(kMacB, kMacA, kIpB, kIpA, 1900, 1900, Text("NOTIFY * HTTP/1.1\r\n")));
    const Parsed laterFragment(UdpFrame(kMacA, kMacB, kIpA, kIpB, 53, 53, Text("GET "), 185));
    const Parsed arp(ArpFrame(kMacA));
    // Same bytes as the first frame but with status 1, so a difference between the two comes from
    // the parse state and not from the content.
    const Parsed unparsed(TcpFrame(kMacA, kMacB, kIpA, kIpB, 40000, 80, Text(payload)), 0, 1);
    // An IPv6 header (version 6, UDP next, hop limit 64) behind its Ethernet header.
    const Parsed ipv6(Ethernet(
        kMacB, kMacA, 0x86DD,
        Bytes{0x60, 0, 0, 0, 0, 8, 17, 64} + frametest::Pad(32, 0xfe) + frametest::Udp(547, 546, 8)));
    // The payload is 45 bytes long. A start of 44 still reaches the final 0a, while 45 leaves
    // nothing to search.
    const uint32_t payloadSize = static_cast<uint32_t>(payload.size());

    struct Case {
        const char* what;
        const Parsed& frame;
        RuleData* rule;
        bool expected;
    };
    // With the payload at byte 54, a start of 0xFFFFFFF0 would wrap in 32 bits to 54 - 16 = 38,
    // ahead of "GET", and find it by mistake. Bars in a text pattern switch to hex and back, so
    // "1.1|0d0a|Host" spans the line break. The ports 40000 and 80 are the bytes 9c 40 00 50. The
    // IPv6 frame does contain 02 23, its source port 547, so that row fails for lack of a
    // transport base and not for lack of the bytes.
    const Case cases[] = {
        {"anywhere in the frame", http, PatternRule(PATTERN_TEXT, L"GET ", false, FROM_FRAME, 0, 0), true},
        {"window just holds it", http, PatternRule(PATTERN_TEXT, L"GET ", false, FROM_APPLICATION, 0, 4),
         true},
        {"window one short", http, PatternRule(PATTERN_TEXT, L"GET ", false, FROM_APPLICATION, 0, 3), false},
        {"window starts after it", http, PatternRule(PATTERN_TEXT, L"GET ", false, FROM_APPLICATION, 1, 0),
         false},
        {"window 4 to 10 holds it", http,
         PatternRule(PATTERN_TEXT, L"/index", false, FROM_APPLICATION, 4, 10), true},
        {"window 4 to 9 does not", http, PatternRule(PATTERN_TEXT, L"/index", false, FROM_APPLICATION, 4, 9),
         false},
        {"end not above start is ignored", http,
         PatternRule(PATTERN_TEXT, L"/index", false, FROM_APPLICATION, 4, 2), true},
        {"any case", http, PatternRule(PATTERN_TEXT, L"HOST: SHOP", true, FROM_APPLICATION, 0, 0), true},
        {"case-sensitive", http, PatternRule(PATTERN_TEXT, L"HOST: SHOP", false, FROM_APPLICATION, 0, 0),
         false},
        {"hex at the very end", http, PatternRule(PATTERN_HEX, L"0d 0a 0d 0a", false, FROM_APPLICATION, 0, 0),
         true},
        {"hex and text mixed", http, PatternRule(PATTERN_TEXT, L"1.1|0d0a|Host", false, FROM_FRAME, 0, 0),
         true},
        {"start at the last byte", http,
         PatternRule(PATTERN_HEX, L"0a", false, FROM_APPLICATION, payloadSize - 1, 0), true},
        {"start one past", http, PatternRule(PATTERN_HEX, L"0a", false, FROM_APPLICATION, payloadSize, 0),
         false},
        // A start near 2^32 must not wrap around into the frame.
        {"huge start", http, PatternRule(PATTERN_TEXT, L"GET", false, FROM_APPLICATION, 0xFFFFFFF0u, 0),
         false},
        {"transport header ports", http,
         PatternRule(PATTERN_HEX, L"9c 40 00 50", false, FROM_TRANSPORT, 0, 4), true},
        {"network header protocol", http, PatternRule(PATTERN_HEX, L"06", false, FROM_NETWORK, 9, 10), true},
        {"UDP payload", udp, PatternRule(PATTERN_TEXT, L"notify", true, FROM_APPLICATION, 0, 6), true},
        {"later fragment has no payload base", laterFragment,
         PatternRule(PATTERN_TEXT, L"GET", false, FROM_APPLICATION, 0, 0), false},
        {"later fragment, frame base", laterFragment,
         PatternRule(PATTERN_TEXT, L"GET", false, FROM_FRAME, 0, 0), true},
        {"IPv6 network header", ipv6,
         PatternRule(PATTERN_HEX, L"60 00 00 00 00 08 11", false, FROM_NETWORK, 0, 7), true},
        {"IPv6 next header at 6", ipv6, PatternRule(PATTERN_HEX, L"11 40", false, FROM_NETWORK, 6, 8), true},
        {"IPv6 has no transport base here", ipv6,
         PatternRule(PATTERN_HEX, L"02 23", false, FROM_TRANSPORT, 0, 0), false},
        {"ARP has no network base", arp, PatternRule(PATTERN_HEX, L"00 01", false, FROM_NETWORK, 0, 0),
         false},
        {"unparsed frame, frame base", unparsed, PatternRule(PATTERN_TEXT, L"Host", false, FROM_FRAME, 0, 0),
         true},
        {"unparsed frame, payload base", unparsed,
         PatternRule(PATTERN_TEXT, L"Host", false, FROM_APPLICATION, 0, 0), false},
        {"unknown base", http, PatternRule(PATTERN_TEXT, L"GET", false, static_cast<OffsetFrom>(4), 0, 0),
         false},
        // A pattern that does not parse is empty and found nowhere.
        {"odd hex digits", http, PatternRule(PATTERN_HEX, L"0d 0a 0", false, FROM_FRAME, 0, 0), false},
        {"odd hex digits, not", http, PatternRule(PATTERN_HEX, L"0d 0a 0", false, FROM_FRAME, 0, 0, true),
         true},
        {"empty pattern", http, PatternRule(PATTERN_TEXT, L"", false, FROM_FRAME, 0, 0), false},
    };
    for (const Case& c : cases) {
        // Owns the row's description for this pass; the compiled rule in the next statement is a
        // temporary that lives until Match has returned.
        const std::unique_ptr<RuleData> rule(c.rule);
        EXPECT_EQ(rule->CreateRule()->Match(c.frame.frame), c.expected) << c.what;
    }
}

// A node and its children: the node's own test (the not-flag inverts only that) and
// at least one child. Frames: TCP to port 53, UDP to 53, ARP, UDP to 123.
TEST(RuleTest, NotFlagWithChildren) {
    const Parsed tcp53(TcpFrame(kMacA, kMacB, kIpA, kIpB, 40000, 53));
    const Parsed udp53(UdpFrame(kMacA, kMacB, kIpA, kIpB, 40000, 53));
    const Parsed arp(ArpFrame(kMacA));
    const Parsed udp123(UdpFrame(kMacA, kMacB, kIpA, kIpB, 40000, 123));
    const std::vector<const Parsed*> frames{&tcp53, &udp53, &arp, &udp123};

    // Without children only the own test counts: not TCP gives "0111", where ARP passes because
    // the TCP test fails on it.
    std::unique_ptr<RuleData> notTcp(ProtoRule(PROTOCOL_IPV4, 6, true));
    EXPECT_EQ(Picture(*notTcp, frames), "0111");
    notTcp->AddChildRule(PortRule(PAIR_EITHER, PORT_LIST, "53", PORT_ANY, ""));
    notTcp->AddChildRule(ProtoRule(PROTOCOL_ETHERNET, 0x0806));
    // Children narrow the parent and are alternatives to each other. UDP to 53 passes through the
    // port child and ARP through the Ethernet child. UDP to 123 passes the parent but neither
    // child. TCP to 53 would satisfy the port child, but the parent has already refused it.
    EXPECT_EQ(Picture(*notTcp, frames), "0110");
    EXPECT_EQ(notTcp->CreateRule()->GetChildCount(), 2u);

    // A negated child: UDP, and not port 53.
    std::unique_ptr<RuleData> udpNot53(ProtoRule(PROTOCOL_IPV4, 17));
    // The child's not-flag acts before the parent combines the results: UDP to 53 fails the child
    // and UDP to 123 passes it. TCP to 53 never gets past the UDP parent.
    udpNot53->AddChildRule(PortRule(PAIR_EITHER, PORT_LIST, "53", PORT_ANY, "", true));
    EXPECT_EQ(Picture(*udpNot53, frames), "0001");

    // Three levels: IPv4 from A, and port 53, and TCP.
    std::unique_ptr<RuleData> deep(AddressRule(PAIR_FIRST_TO_SECOND, ADDRESS_IPV4, "10.99.1.10", ADDRESS_NONE, ""));
    RuleData* port = PortRule(PAIR_EITHER, PORT_LIST, "53", PORT_ANY, "");
    // The levels narrow step by step: the address passes the three IPv4 frames, port 53 leaves the
    // TCP and UDP frames to 53, and protocol 6 leaves only the first, "1000".
    port->AddChildRule(ProtoRule(PROTOCOL_IPV4, 6));
    deep->AddChildRule(port);
    EXPECT_EQ(Picture(*deep, frames), "1000");

    // The runtime rule does not refer back to its description.
    const std::unique_ptr<Rule> compiled = deep->CreateRule();
    // Destroys the description before the match below. A compiled rule that still pointed into it
    // would read freed memory there.
    deep.reset();
    EXPECT_TRUE(compiled->Match(tcp53.frame));
}

// A filter passes a frame when at least one top rule does. With no rules it passes nothing, which
// differs from a rule without children, where the missing children add no condition.
TEST(RuleTest, FilterIsTheOrOfItsTopRules) {
    const Parsed tcp53(TcpFrame(kMacA, kMacB, kIpA, kIpB, 40000, 53));
    const Parsed arp(ArpFrame(kMacA));
    const Parsed udp123(UdpFrame(kMacA, kMacB, kIpA, kIpB, 40000, 123));

    const std::unique_ptr<Filter> empty = MakeFilter({});
    EXPECT_EQ(empty->GetRuleCount(), 0u);
    EXPECT_FALSE(empty->Match(tcp53.frame));
    EXPECT_FALSE(empty->Match(arp.frame));

    // ARP passes through the first rule and TCP to 53 through the second. UDP to 123 satisfies
    // neither, so the filter refuses it.
    const std::unique_ptr<Filter> either =
        MakeFilter({ProtoRule(PROTOCOL_ETHERNET, 0x0806), PortRule(PAIR_EITHER, PORT_LIST, "53", PORT_ANY, "")});
    EXPECT_EQ(either->GetRuleCount(), 2u);
    EXPECT_TRUE(either->Match(tcp53.frame));
    EXPECT_TRUE(either->Match(arp.frame));
    EXPECT_FALSE(either->Match(udp123.frame));

    // The filter is made from the rules as they stand; later edits do not reach it.
    FilterData data;
    // Kept as a FilterData instead of going through MakeFilter, because the rule has to stay
    // reachable for the edit below.
    data.AddRuleData(ProtoRule(PROTOCOL_ETHERNET, 0x0806));
    const std::unique_ptr<Filter> before = data.CreateFilter();
    // Turns the rule from ARP into IPv4 in place. The filter compiled earlier still passes the ARP
    // frame, and one compiled now does not. The cast holds because the only rule in data came from
    // ProtoRule.
    static_cast<RuleDataProto*>(data.GetRuleDatas()[0])->SetProtoValue(0x0800);
    EXPECT_TRUE(before->Match(arp.frame));
    EXPECT_FALSE(data.CreateFilter()->Match(arp.frame));
}

// A record is reused from packet to packet, and a parse step that does not run
// leaves the previous packet's fields: the rules must not read them.
TEST(RuleTest, FieldsLeftByThePreviousPacketAreNotRead) {
    const Bytes tcp = TcpFrame(kMacA, kMacB, kIpA, kIpB, 40000, 80, Text("GET / HTTP/1.1\r\n"));
    const Bytes arp = ArpFrame(kMacC);
    // An IPv6 frame whose bytes at the old offsets hold nothing of the TCP frame.
    const Bytes ipv6 = Ethernet(kMacB, kMacC, 0x86DD, Bytes(60, 0));
    // Also a packet from A to B, so the address rule rightly passes it, but as a later fragment it
    // has no ports and no payload base of its own.
    const Bytes laterFragment = UdpFrame(kMacA, kMacB, kIpA, kIpB, 1, 2, Bytes(32, 0), 185);
    // One record for the whole test. A fresh one for each packet would have no old fields, and the
    // test would prove nothing.
    ConstructFrame frame;
    // Sets only the input fields and the status, then parses. Whatever else the previous packet
    // left in the record stays there on purpose. The record points at the bytes without copying
    // them here, so the byte strings must live as long as the matching goes on.
    const auto parse = [&frame](const Bytes& bytes) {
        frame.data = bytes.data();
        frame.status = 0;
        frame.capturedLength = static_cast<uint32_t>(bytes.size());
        frame.wireLength = frame.capturedLength;
        frame.Construct(4);
    };

    // The filters are compiled once and used on each state of the record, so a change in result
    // can only come from the record.
    const std::unique_ptr<Filter> ipA = MakeFilter({AddressRule(PAIR_EITHER, ADDRESS_IPV4, "10.99.1.10", ADDRESS_NONE, "")});
    const std::unique_ptr<Filter> port80 = MakeFilter({PortRule(PAIR_EITHER, PORT_LIST, "80", PORT_ANY, "")});
    const std::unique_ptr<Filter> tcpProto = MakeFilter({ProtoRule(PROTOCOL_IPV4, 6)});
    const std::unique_ptr<Filter> getInPayload =
        MakeFilter({PatternRule(PATTERN_TEXT, L"GET", false, FROM_APPLICATION, 0, 0)});
    const std::unique_ptr<Filter> networkPattern =
        MakeFilter({PatternRule(PATTERN_HEX, L"00", false, FROM_NETWORK, 0, 0)});
    const std::unique_ptr<Filter> networkValue = MakeFilter({ValueRule({1, FROM_NETWORK, 0, OP_EQUAL, 0})});
    const std::unique_ptr<Filter> payloadValue = MakeFilter({ValueRule({1, FROM_APPLICATION, 0, OP_GREATER_EQUAL, 0})});

    // First shows that these filters do pass the TCP frame; otherwise the later refusals would
    // mean little. The network value filter is left out because an IPv4 header starts with 0x45,
    // not 0.
    parse(tcp);
    for (const Filter* filter : {ipA.get(), port80.get(), tcpProto.get(), getInPayload.get(), payloadValue.get()}) {
        EXPECT_TRUE(filter->Match(frame));
    }
    for (const Bytes* next : {&arp, &ipv6}) {
        // Parses the TCP frame again before each successor. Without this, the IPv6 frame would
        // follow the ARP frame and not directly meet the TCP fields.
        parse(tcp);
        parse(*next);
        EXPECT_FALSE(ipA->Match(frame));
        EXPECT_FALSE(port80->Match(frame));
        EXPECT_FALSE(tcpProto->Match(frame));
        EXPECT_FALSE(getInPayload->Match(frame));
        EXPECT_FALSE(payloadValue->Match(frame));
        // The IPv6 header is never parsed: patterns and values from the network
        // header read only the link header's offset, which every frame has.
        EXPECT_EQ(networkPattern->Match(frame), next == &ipv6);
        // The IPv6 frame's network bytes are all zero, so both network filters find their 00. The
        // ARP frame contains zero bytes too, but has no network base, so it is refused.
        EXPECT_EQ(networkValue->Match(frame), next == &ipv6);
    }
    // The fragment is IPv4 and its addresses are parsed afresh. Port 80 and the payload position
    // in the record would be those of the TCP packet, and using them would make the three filters
    // below pass.
    parse(tcp);
    parse(laterFragment);
    EXPECT_TRUE(ipA->Match(frame));
    EXPECT_FALSE(port80->Match(frame));
    EXPECT_FALSE(getInPayload->Match(frame));
    EXPECT_FALSE(payloadValue->Match(frame));
}

// A packet event's screen passes every frame its rules match, for every kind of
// rule, inverted or with children, alone or beside another; and it passes over
// the frames a port or error rule cannot match, which most frames are.
TEST(RuleTest, APacketEventsScreenPassesEveryFrameItsRulesMatch) {
    // The nine frames are the columns of the screen strings below. They differ in the two things
    // the screen can test cheaply, ports and physical errors; the last one carries port 23 in its
    // bytes but is unparsed, so only its error flag counts.
    const Parsed tcp(TcpFrame(kMacA, kMacB, kIpA, kIpB, 40000, 80));
    const Parsed udp(UdpFrame(kMacB, kMacA, kIpB, kIpA, 53, 5353));
    const Parsed telnet(TcpFrame(kMacA, kMacB, kIpA, kIpB, 23, 50000));
    const Parsed icmp(Ethernet(kMacB, kMacA, 0x0800, Ipv4(kIpA, kIpB, 1, IcmpEcho())));
    const Parsed laterFragment(UdpFrame(kMacA, kMacB, kIpA, kIpB, 23, 23, Text("tail"), 185));
    const Parsed firstFragment(TcpFrame(kMacB, kMacA, kIpB, kIpA, 80, 23, Text("head"), 0x2000));
    const Parsed crc(TcpFrame(kMacA, kMacB, kIpA, kIpB, 40000, 80), PHY_ERR_CRC);
    const Parsed arp(ArpFrame(kMacA), PHY_ERR_RUNT | PHY_ERR_SYMBOL);
    const Parsed unparsed(TcpFrame(kMacA, kMacB, kIpA, kIpB, 23, 80), PHY_ERR_CODE_VIOLATION, 1);
    const std::vector<const Parsed*> frames{&tcp,           &udp, &telnet, &icmp,    &laterFragment,
                                            &firstFragment, &crc, &arp,    &unparsed};

    // Each case is a function, so that every filter gets rules of its own.
    using Make = RuleData* (*)();
    // Lambdas without captures convert to plain function pointers, which lets one array hold them.
    // The list includes rules that match nothing, such as "x-80", direction 3 and error mask 0,
    // because the screen has to cope with those as well.
    const Make makers[] = {
        [] { return PortRule(PAIR_EITHER, PORT_LIST, "23", PORT_ANY, ""); },
        [] { return PortRule(PAIR_EITHER, PORT_ANY, "", PORT_LIST, "80"); },
        [] { return PortRule(PAIR_FIRST_TO_SECOND, PORT_LIST, "53", PORT_LIST, "5353"); },
        [] { return PortRule(PAIR_SECOND_TO_FIRST, PORT_RANGE, "20-25", PORT_RANGE, "40000-65535"); },
        [] { return PortRule(PAIR_EITHER, PORT_ANY, "", PORT_ANY, ""); },
        [] { return PortRule(PAIR_EITHER, PORT_RANGE, "x-80", PORT_ANY, ""); },
        [] { return PortRule(static_cast<PairDirection>(3), PORT_LIST, "80", PORT_ANY, ""); },
        [] { return PortRule(PAIR_EITHER, PORT_LIST, "23", PORT_ANY, "", true); },
        [] { return ErrorRule(0xFF); },
        [] { return ErrorRule(PHY_ERR_SYMBOL); },
        [] { return ErrorRule(PHY_ERR_CRC, true); },
        [] { return ErrorRule(0); },
        [] { return ProtoRule(PROTOCOL_IPV4, 6); },
        [] { return LengthRule(0, 0); },
        [] { return AddressRule(PAIR_EITHER, ADDRESS_IPV4, "10.99.1.10", ADDRESS_NONE, ""); },
        [] {
            // A port rule whose children include a negated error rule. The screen must not drop a
            // frame just because it has no error flag, since that is exactly what this child asks
            // for.
            RuleData* port = PortRule(PAIR_EITHER, PORT_LIST, "80", PORT_ANY, "");
            port->AddChildRule(ProtoRule(PROTOCOL_IPV4, 6));
            port->AddChildRule(ErrorRule(PHY_ERR_CRC, true));
            return port;
        },
        [] {
            // The port condition sits in a child here, below a protocol rule, so a screen that
            // looks at the top rule has to allow for what that rule passes.
            RuleData* tcpOnly = ProtoRule(PROTOCOL_IPV4, 6);
            tcpOnly->AddChildRule(PortRule(PAIR_EITHER, PORT_LIST, "23", PORT_ANY, ""));
            return tcpOnly;
        },
    };
    // Compiles the rules, compares screen and filter on each frame, frees the rules and returns
    // the screen's picture. The rules are passed as raw pointers and belong to this function from
    // the call on.
    const auto check = [&frames](std::vector<RuleData*> rules) {
        const std::unique_ptr<PacketEventFilter> filter = CompilePacketEventFilter(rules);
        const PacketScreen screen = filter->Screen();
        std::string passed;
        for (const Parsed* parsed : frames) {
            const bool screened = screen.MayMatch(parsed->frame);
            passed += screened ? '1' : '0';
            // The check goes one way only. The screen may pass a frame that the filter then
            // refuses, which merely costs a full match, but a frame it holds back is never given
            // to the rules, so a matching one would be lost.
            if (filter->Match(parsed->frame)) {
                // The frame's character has already been appended, so size() - 1 is its index.
                EXPECT_TRUE(screened) << Describe(*rules[0]) << " frame " << passed.size() - 1;
            }
        }
        for (RuleData* rule : rules) {
            delete rule;
        }
        return passed;
    };
    // Runs each of the 17 rules alone and then in each ordered pair, also beside a second copy of
    // itself: 17 + 289 = 306 filters. The returned pictures are ignored here, because only the
    // one-way check inside matters.
    for (const Make first : makers) {
        check({first()});
        for (const Make second : makers) {
            check({first(), second()});
        }
    }

    struct Case {
        std::vector<RuleData*> rules;
        const char* passed;  // one character a frame, '1' where the screen passes it
    };
    // These rows also pin down how much the screen holds back. For Telnet or an error, frames 2
    // and 5 pass by port 23 and the last three by their error flags, giving "001001111"; the later
    // fragment's 23 is payload and does not count. Port 80 gives "100001100", without the unparsed
    // frame. A negated port rule or a length rule gives the screen nothing to exclude by, so it
    // passes everything, even beside an error rule. With no rules it passes nothing.
    Case cases[] = {
        // The shipped events: a Telnet port and any physical error.
        {{PortRule(PAIR_EITHER, PORT_LIST, "23", PORT_ANY, ""), ErrorRule(0xFF)}, "001001111"},
        {{PortRule(PAIR_EITHER, PORT_ANY, "", PORT_LIST, "80")}, "100001100"},
        {{ErrorRule(PHY_ERR_SYMBOL)}, "000000010"},
        {{PortRule(PAIR_EITHER, PORT_RANGE, "x-80", PORT_ANY, "")}, "000000000"},
        {{}, "000000000"},
        {{PortRule(PAIR_EITHER, PORT_LIST, "23", PORT_ANY, "", true)}, "111111111"},
        {{LengthRule(0, 0), ErrorRule(0xFF)}, "111111111"},
    };
    for (Case& c : cases) {
        EXPECT_EQ(check(c.rules), c.passed) << (c.rules.empty() ? "no rules" : Describe(*c.rules[0]));
    }
}
