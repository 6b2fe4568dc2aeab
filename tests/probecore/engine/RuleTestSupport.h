#pragma once

// Rule descriptions as the rule editors build them, and small hand-made frames
// parsed by the real ConstructFrame, for the rule and filter tests.

#include <wx/string.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "probecore/engine/ConstructFrame.h"
#include "probecore/include/RuleData.h"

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
    rule->SetPattern(type, text, ENCODE_ASCII, ignoreCase);
    rule->SetOffset(from, start, end);
    rule->SetNot(isNot);
    return rule;
}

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
    return parent;
}

// "Port 80 <-> Any (not)", for failure messages.
inline std::string Describe(const RuleData& rule) {
    return wxString(rule.GetName()).utf8_string() + " " + wxString(rule.GetSummary()).utf8_string() +
           (rule.IsNot() ? " (not)" : "");
}

// ---- Frames

using Bytes = std::vector<uint8_t>;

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

inline void Put16(Bytes& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

inline Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Ethernet II, with one 802.1Q tag when vlan >= 0.
inline Bytes Ethernet(const Mac& dst, const Mac& src, uint16_t type, const Bytes& payload, int vlan = -1) {
    Bytes bytes(dst.b, dst.b + 6);
    bytes.insert(bytes.end(), src.b, src.b + 6);
    if (vlan >= 0) {
        Put16(bytes, 0x8100);
        Put16(bytes, static_cast<uint16_t>(vlan));
    }
    Put16(bytes, type);
    return Cat({bytes, payload});
}

// A 20-byte IPv4 header (TTL 64, identification 0x1234) and its payload; the total
// length counts the payload given.
inline Bytes Ipv4(const Ip& src, const Ip& dst, uint8_t protocol, const Bytes& payload, uint16_t fragmentWord = 0) {
    Bytes bytes{0x45, 0x00};
    Put16(bytes, static_cast<uint16_t>(20 + payload.size()));
    Put16(bytes, 0x1234);
    Put16(bytes, fragmentWord);
    bytes.push_back(64);
    bytes.push_back(protocol);
    Put16(bytes, 0);  // checksum: not examined by the rules
    bytes.insert(bytes.end(), src.b, src.b + 4);
    bytes.insert(bytes.end(), dst.b, dst.b + 4);
    return Cat({bytes, payload});
}

inline Bytes Tcp(uint16_t srcPort, uint16_t dstPort, uint8_t flags, const Bytes& payload = {}) {
    Bytes bytes;
    Put16(bytes, srcPort);
    Put16(bytes, dstPort);
    bytes.insert(bytes.end(), {0, 0, 0, 1, 0, 0, 0, 0, 0x50, flags, 0xff, 0xff, 0, 0, 0, 0});
    return Cat({bytes, payload});
}

inline Bytes Udp(uint16_t srcPort, uint16_t dstPort, const Bytes& payload = {}) {
    Bytes bytes;
    Put16(bytes, srcPort);
    Put16(bytes, dstPort);
    Put16(bytes, static_cast<uint16_t>(8 + payload.size()));
    Put16(bytes, 0);
    return Cat({bytes, payload});
}

inline Bytes IcmpEcho() {
    return Bytes{8, 0, 0xf7, 0xff, 0, 1, 0, 0};
}

inline Bytes ArpRequest(const Mac& sender) {
    Bytes bytes{0, 1, 8, 0, 6, 4, 0, 1};
    bytes.insert(bytes.end(), sender.b, sender.b + 6);
    bytes.insert(bytes.end(), kIpA.b, kIpA.b + 4);
    bytes.insert(bytes.end(), 6, 0);
    bytes.insert(bytes.end(), kIpB.b, kIpB.b + 4);
    return bytes;
}

// Common frames.
inline Bytes TcpFrame(const Mac& srcMac, const Mac& dstMac, const Ip& src, const Ip& dst, uint16_t srcPort,
                      uint16_t dstPort, const Bytes& payload = {}, uint16_t fragmentWord = 0) {
    return Ethernet(dstMac, srcMac, 0x0800, Ipv4(src, dst, 6, Tcp(srcPort, dstPort, 0x18, payload), fragmentWord));
}
inline Bytes UdpFrame(const Mac& srcMac, const Mac& dstMac, const Ip& src, const Ip& dst, uint16_t srcPort,
                      uint16_t dstPort, const Bytes& payload = {}, uint16_t fragmentWord = 0) {
    return Ethernet(dstMac, srcMac, 0x0800, Ipv4(src, dst, 17, Udp(srcPort, dstPort, payload), fragmentWord));
}
inline Bytes ArpFrame(const Mac& sender) {
    return Ethernet(kBroadcast, sender, 0x0806, ArpRequest(sender));
}

// A frame's bytes and its parsed record (CRC length 4, as the engine parses).
struct Parsed {
    explicit Parsed(Bytes frameBytes, uint32_t phyErrors = 0, uint32_t status = 0)
        : bytes(std::move(frameBytes)) {
        frame.data = bytes.data();
        frame.status = status;
        frame.capturedLength = static_cast<uint32_t>(bytes.size());
        frame.wireLength = static_cast<uint32_t>(bytes.size());
        frame.phyErrors = phyErrors;
        frame.Construct(4);
    }
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;

    Bytes bytes;
    ConstructFrame frame;
};

}  // namespace ruletest
