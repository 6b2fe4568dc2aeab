/*
 * Builds filter rules and raw frames in one call each, so that a test can state both sides of a
 * match briefly. The rule functions allocate a description, fill it through its setters and return
 * it as RuleData, and With hangs such rules under a parent. Frames are built from the inside out:
 * a payload goes into TCP or UDP, that into Ipv4 and that into Ethernet, where our addresses
 * overwrite those of the frametest headers. Parsed then owns the finished bytes and runs
 * ConstructFrame over them.
 */
#pragma once

// Rule descriptions as the rule editors build them, and small hand-made frames
// parsed by the real ConstructFrame, for the rule and filter tests.

#include <wx/string.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "probecore/engine/ConstructFrame.h"
#include "probecore/include/RuleData.h"
#include "tests/probecore/engine/FrameBytes.h"

namespace ruletest {

// ---- Descriptions (new objects: the caller or the parent description owns them)

inline RuleData* AddressRule(PairDirection direction, AddressType type1, const char* address1,
                             AddressType type2 = ADDRESS_NONE, const char* address2 = "", bool isNot = false) {
    auto* rule = new RuleDataAddress;
    rule->SetDirection(direction);
    rule->SetAddress1(type1, address1);
    rule->SetAddress2(type2, address2);
    rule->SetNot(isNot);
    return rule;
}

// The second side defaults to PORT_ANY, where AddressRule has ADDRESS_NONE, so a test that names
// one port needs only the first pair.
inline RuleData* PortRule(PairDirection direction, PortType type1, const char* ports1, PortType type2 = PORT_ANY,
                          const char* ports2 = "", bool isNot = false) {
    auto* rule = new RuleDataPort;
    rule->SetDirection(direction);
    rule->SetPorts1(type1, ports1);
    rule->SetPorts2(type2, ports2);
    rule->SetNot(isNot);
    return rule;
}

inline RuleData* ProtoRule(ProtocolType type, uint32_t value, bool isNot = false) {
    auto* rule = new RuleDataProto;
    rule->SetProtoType(type);
    rule->SetProtoValue(value);
    rule->SetNot(isNot);
    return rule;
}

inline RuleData* LengthRule(uint32_t minimum, uint32_t maximum) {
    auto* rule = new RuleDataLength;
    rule->SetMinLength(minimum);
    rule->SetMaxLength(maximum);
    return rule;
}

inline RuleData* ErrorRule(uint32_t mask, bool isNot = false) {
    auto* rule = new RuleDataError;
    rule->SetErrors(mask);
    rule->SetNot(isNot);
    return rule;
}

inline RuleData* PatternRule(PatternType type, const wchar_t* text, bool ignoreCase, OffsetFrom from,
                             uint32_t start = 0, uint32_t end = 0, bool isNot = false) {
    auto* rule = new RuleDataPattern;
    // The encoding is fixed here: a test of another encoding has to build its own RuleDataPattern.
    rule->SetPattern(type, text, ENCODE_ASCII, ignoreCase);
    rule->SetOffset(from, start, end);
    rule->SetNot(isNot);
    return rule;
}

// Filled by position, so the order of the members matters. Those without a default come first: a
// list may stop after value and then compares unsigned, big-endian and unmasked.
struct ValueSpec {
    int32_t width;
    OffsetFrom from;
    int32_t offset;
    Operator op;
    uint64_t value;
    uint64_t mask = 0xFFFFFFFFFFFFFFFF;
    bool isSigned = false;
    bool bigEndian = true;
};

inline RuleData* ValueRule(const ValueSpec& spec) {
    auto* rule = new RuleDataValue;
    rule->SetFormat(spec.width, spec.mask, spec.isSigned, spec.bigEndian);
    rule->SetOffset(spec.from, spec.offset);
    rule->SetOptorValue(spec.op, spec.value, false);
    return rule;
}

// parent with the children appended.
inline RuleData* With(RuleData* parent, std::initializer_list<RuleData*> children) {
    for (RuleData* child : children) {
        parent->AddChildRule(child);
    }
    // Returning the parent lets calls nest, as in With(a, {b, With(c, {d})}), where the inner rule
    // is complete before it is appended.
    return parent;
}

// "Port 80 <-> Any (not)", for failure messages.
inline std::string Describe(const RuleData& rule) {
    return wxString(rule.GetName()).utf8_string() + " " + wxString(rule.GetSummary()).utf8_string() +
           (rule.IsNot() ? " (not)" : "");
}

// ---- Frames, built on the frame tests' byte builders with addresses of our own

using frametest::Bytes;
using frametest::operator+;

struct Mac {
    uint8_t b[6];
};
struct Ip {
    uint8_t b[4];
};

constexpr Mac kMacA{{0x00, 0x0c, 0x29, 0x3a, 0x51, 0x10}};
constexpr Mac kMacB{{0x52, 0x54, 0x00, 0x6b, 0x12, 0x20}};
constexpr Mac kMacC{{0x02, 0x00, 0x00, 0x00, 0x00, 0x30}};
constexpr Mac kBroadcast{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
constexpr Ip kIpA{{10, 99, 1, 10}};
constexpr Ip kIpB{{10, 99, 1, 20}};
constexpr Ip kIpC{{10, 99, 1, 30}};

inline Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Ethernet II from src to dst, with one 802.1Q tag when vlan >= 0.
inline Bytes Ethernet(const Mac& dst, const Mac& src, uint16_t type, const Bytes& payload, int vlan = -1) {
    // With a tag, 0x8100 takes the place of the frame's type and the real type moves behind the
    // tag. VLAN 0 still gives a tag; only a negative number leaves it out.
    Bytes bytes = vlan >= 0 ? frametest::Eth(0x8100) + frametest::Vlan(static_cast<uint16_t>(vlan), type)
                            : frametest::Eth(type);
    // Destination in bytes 0 to 5, source in 6 to 11; the type from byte 12 on is untouched.
    std::copy(dst.b, dst.b + 6, bytes.begin());
    std::copy(src.b, src.b + 6, bytes.begin() + 6);
    return bytes + payload;
}

// A 20-byte IPv4 header from src to dst (TTL 64, identification 0x1234) and its payload.
inline Bytes Ipv4(const Ip& src, const Ip& dst, uint8_t protocol, const Bytes& payload, uint16_t fragmentWord = 0) {
    // The 5 counts 32-bit words, hence the 20 in the total length: 24 bytes of payload give 44.
    // The cast holds payloads of up to 65515 bytes.
    Bytes bytes = frametest::Ipv4(5, static_cast<uint16_t>(20 + payload.size()), fragmentWord, protocol);
    std::copy(src.b, src.b + 4, bytes.begin() + 12);
    std::copy(dst.b, dst.b + 4, bytes.begin() + 16);
    return bytes + payload;
}

inline Bytes IcmpEcho() {
    return Bytes{8, 0, 0xf7, 0xff, 0, 1, 0, 0};
}

inline Bytes ArpFrame(const Mac& sender) {
    // The request asks for kIpB in the name of kIpA; the six pad bytes stand where the target's
    // MAC goes. It is 28 bytes long: 8 + 6 + 4 + 6 + 4.
    const Bytes request = Bytes{0, 1, 8, 0, 6, 4, 0, 1} + Bytes(sender.b, sender.b + 6) + Bytes(kIpA.b, kIpA.b + 4) +
                          frametest::Pad(6) + Bytes(kIpB.b, kIpB.b + 4);
    return Ethernet(kBroadcast, sender, 0x0806, request);
}

// TCP (PSH ACK) and UDP frames with their payloads.
inline Bytes TcpFrame(const Mac& srcMac, const Mac& dstMac, const Ip& src, const Ip& dst, uint16_t srcPort,
                      uint16_t dstPort, const Bytes& payload = {}, uint16_t fragmentWord = 0) {
    const Bytes tcp = frametest::Tcp(srcPort, dstPort, 5, 0x18) + payload;
    // Ethernet takes the destination first, unlike this function. A fragmentWord changes the IPv4
    // header alone: the TCP header follows it even in a later fragment.
    return Ethernet(dstMac, srcMac, 0x0800, Ipv4(src, dst, 6, tcp, fragmentWord));
}
inline Bytes UdpFrame(const Mac& srcMac, const Mac& dstMac, const Ip& src, const Ip& dst, uint16_t srcPort,
                      uint16_t dstPort, const Bytes& payload = {}, uint16_t fragmentWord = 0) {
    // The UDP length counts its own 8-byte header, so 4 bytes of payload give 12.
    const Bytes udp = frametest::Udp(srcPort, dstPort, static_cast<uint16_t>(8 + payload.size())) + payload;
    return Ethernet(dstMac, srcMac, 0x0800, Ipv4(src, dst, 17, udp, fragmentWord));
}

// A frame's bytes and its parsed record (CRC length 4, as the engine parses).
struct Parsed {
    explicit Parsed(Bytes frameBytes, uint32_t phyErrors = 0, uint32_t status = 0)
        : bytes(std::move(frameBytes)) {
        // Points into the member, not the parameter, which has been moved from by now.
        frame.data = bytes.data();
        frame.status = status;
        frame.capturedLength = static_cast<uint32_t>(bytes.size());
        frame.wireLength = static_cast<uint32_t>(bytes.size());
        frame.phyErrors = phyErrors;
        frame.Construct(4);
    }
    // A copied frame would still point into the bytes of the original.
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;

    Bytes bytes;
    ConstructFrame frame;
};

}  // namespace ruletest
