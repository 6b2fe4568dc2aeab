#include "probecore/engine/ConstructFrame.h"

#include <exception>

#include "basekit/VaeLogger.h"

namespace {

constexpr uint32_t kEthernetHeader = 14;
constexpr uint16_t kTypeVlan = 0x8100;
constexpr uint16_t kTypeIpv4 = 0x0800;
constexpr uint16_t kMaxLengthField = 1500;  // 802.3: a length, not a type
constexpr uint32_t kLlcSnap = 8;            // 3-byte LLC, 3-byte OUI, 2-byte type
constexpr uint32_t kVlanTag = 4;
constexpr uint32_t kIpMinHeader = 20;
constexpr uint32_t kUdpHeader = 8;
constexpr uint32_t kTcpMinHeader = 20;

uint16_t Big16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Bytes captured from offset on; 0 when the offset lies past them.
uint32_t CapturedFrom(const ConstructFrame& frame, uint32_t offset) {
    return offset < frame.capturedLength ? frame.capturedLength - offset : 0;
}

// Address::SetValue for a kind whose size is known here, without the exported
// call: the parse sets four addresses per frame.
void SetAddress(Address& address, int kind, const uint8_t* bytes, size_t size) {
    address.kind = kind;
    address.bytes.assign(bytes, size);
}

// What the constructs leave of a frame whose parse threw: fewer bytes than the link
// header were captured of a longer frame. The link step threw after its frame
// length and before anything else: the frame goes on unparsed, counted like a
// frame too short to parse.
void MarkSliced(ConstructFrame& frame) {
    frame.etherType = 0;
    frame.status = ConstructFrame::kStatusSliced;
    frame.dstMac.Clear();
    frame.srcMac.Clear();
    frame.dstIp.Clear();
    frame.srcIp.Clear();
}

// The parsed fields but the addresses back to their reset values.
[[gnu::always_inline]] inline void ResetNumbers(ConstructFrame& frame) {
    frame.frameLength = 0;
    frame.vlanId = ConstructFrame::kNoVlan;
    frame.etherType = 0;
    frame.l3Offset = 0;
    frame.fragmentWord = 0;
    frame.ipProtocol = 0;
    frame.ipPayloadLength = 0;
    frame.reassemblyState = ConstructFrame::REASM_NONE;
    frame.ipHeaderBad = false;
    frame.l4Offset = 0;
    frame.srcPort = 0;
    frame.dstPort = 0;
    frame.tcpFlags = 0;
    frame.l4PayloadLength = 0;
    frame.l4HeaderBad = false;
    frame.payloadOffset = 0;
    frame.direction = 0;
}

void ResetFields(ConstructFrame& frame) {
    ResetNumbers(frame);
    frame.dstMac.Clear();
    frame.srcMac.Clear();
    frame.dstIp.Clear();
    frame.srcIp.Clear();
}

// kClearMacs: the MAC addresses are cleared where the step stops before it sets
// them (Build resets no address beforehand).
template <bool kClearMacs = false>
[[gnu::always_inline]] inline bool ParseLink(ConstructFrame& frame, uint32_t crcLength) {
    const uint32_t length = frame.wireLength != 0 ? frame.wireLength : frame.capturedLength;
    frame.frameLength = length + crcLength;
    if (frame.status != 0 || length < kEthernetHeader) {
        if (frame.status == 0) {
            frame.status = ConstructFrame::kStatusTooShort;
        }
        if (kClearMacs) {
            frame.dstMac.Clear();
            frame.srcMac.Clear();
        }
        return false;
    }
    // Throws when a longer frame was captured with fewer than 14 bytes.
    const uint8_t* header = frame.GetPointer(0, kEthernetHeader);
    SetAddress(frame.dstMac, Address::MAC, header, 6);
    SetAddress(frame.srcMac, Address::MAC, header + 6, 6);
    uint16_t type = Big16(header + 12);
    uint32_t headerLength = kEthernetHeader;

    if (type <= kMaxLengthField) {
        // 802.3 length field: the type is the SNAP header's (the LLC bytes are not examined).
        if (CapturedFrom(frame, kEthernetHeader) >= kLlcSnap) {
            type = Big16(frame.data + 20);
            headerLength = kEthernetHeader + kLlcSnap;
        } else {
            type = 0;
        }
    }
    frame.vlanId = ConstructFrame::kNoVlan;
    if (type == kTypeVlan) {
        // One tag only: a second one stays the ether type (not IPv4 to us).
        if (CapturedFrom(frame, headerLength) < kVlanTag) {
            frame.etherType = 0;
            return false;
        }
        const uint8_t* tag = frame.data + headerLength;
        frame.vlanId = Big16(tag) & 0x0FFF;
        type = Big16(tag + 2);
        headerLength += kVlanTag;
    }
    frame.l3Offset = headerLength;
    frame.etherType = type;
    return true;
}

[[gnu::always_inline]] inline bool ParseNetwork(ConstructFrame& frame) {
    if (frame.etherType != kTypeIpv4) {
        return false;
    }
    const uint32_t captured = CapturedFrom(frame, frame.l3Offset);
    const uint8_t* ip = frame.data + frame.l3Offset;
    const uint32_t headerLength = captured >= kIpMinHeader ? (ip[0] & 0x0F) * 4u : 0;
    // Under 20 bytes captured, an IHL under 5, or a header reaching past the
    // capture: nothing computed from it.
    if (captured < kIpMinHeader || headerLength < kIpMinHeader || headerLength > captured) {
        frame.ipPayloadLength = 0;
        frame.ipHeaderBad = true;
        return false;
    }
    frame.fragmentWord = Big16(ip + 6);
    frame.l4Offset = frame.l3Offset + headerLength;
    int32_t payload = int32_t(Big16(ip + 2)) - int32_t(headerLength);
    const int32_t available = int32_t(captured - headerLength);
    if (payload > available) {
        payload = available;
    }
    frame.ipPayloadLength = payload < 0 ? 0 : payload;
    frame.ipProtocol = ip[9];
    SetAddress(frame.srcIp, Address::IPV4, ip + 12, 4);
    SetAddress(frame.dstIp, Address::IPV4, ip + 16, 4);
    frame.ipHeaderBad = false;
    return true;
}

[[gnu::always_inline]] inline bool ParseTransport(ConstructFrame& frame) {
    if (frame.FragmentOffset() != 0) {
        return false;
    }
    const uint32_t captured = CapturedFrom(frame, frame.l4Offset);
    const uint8_t* l4 = frame.data + frame.l4Offset;
    uint32_t headerLength = 0;
    switch (frame.ipProtocol) {
        case 17:
            if (captured < kUdpHeader) {
                frame.l4HeaderBad = true;
                return false;
            }
            headerLength = kUdpHeader;
            break;
        case 6:
            if (captured < kTcpMinHeader) {
                frame.l4HeaderBad = true;
                return false;
            }
            frame.tcpFlags = l4[13];
            headerLength = (l4[12] >> 4) * 4u;
            break;
        default:
            return false;
    }
    frame.srcPort = Big16(l4);
    frame.dstPort = Big16(l4 + 2);
    // A TCP data offset under 20, or options reaching past the capture.
    if (frame.ipProtocol == 6 && (headerLength < kTcpMinHeader || headerLength > captured)) {
        frame.l4HeaderBad = true;
        return false;
    }
    frame.payloadOffset = int32_t(frame.l4Offset + headerLength);
    frame.l4PayloadLength = frame.ipPayloadLength - int32_t(headerLength);
    if (frame.l4PayloadLength > int32_t(CapturedFrom(frame, frame.l4Offset + headerLength))) {
        frame.l4PayloadLength = 0;
    }
    frame.l4HeaderBad = false;
    return true;
}

// Construct's steps in one function: the exported ones are called through the
// symbol table. Each address is set or cleared once, by the step that reaches it
// or the one that stops before it (MarkSliced when the link step throws).
[[gnu::always_inline]] inline bool Build(ConstructFrame& frame, uint32_t crcLength) {
    ResetNumbers(frame);
    if (!ParseLink<true>(frame, crcLength)) {
        frame.dstIp.Clear();
        frame.srcIp.Clear();
        return false;
    }
    if (ParseNetwork(frame)) {
        ParseTransport(frame);
    } else {
        frame.dstIp.Clear();
        frame.srcIp.Clear();
    }
    return true;
}

}  // namespace

ConstructFrame::~ConstructFrame() = default;

void ConstructFrame::ResetParsed() {
    ResetFields(*this);
}

bool ConstructFrame::Construct(uint32_t crcLength) {
    try {
        return Build(*this, crcLength);
    } catch (...) {
        // The addresses the throwing step had not reached yet are empty, as every other field.
        dstMac.Clear();
        srcMac.Clear();
        dstIp.Clear();
        srcIp.Clear();
        throw;
    }
}

namespace {

// What ConstructLogged does with a frame whose parse threw.
[[gnu::cold]] void MarkFailed(ConstructFrame& frame, const std::exception& e, ConstructFailures& failures) {
    MarkSliced(frame);
    const uint32_t count = ++failures.count;
    if ((count & (count - 1)) == 0) {
        VaeLogger::AddLineV("An exception occurred during Construct(index=%u, %s)! (%u so far)", frame.packetIndex,
                            e.what(), count);
    }
}

}  // namespace

bool ConstructFrame::ConstructLogged(uint32_t crcLength, ConstructFailures& failures) {
    try {
        Build(*this, crcLength);
    } catch (const std::exception& e) {
        MarkFailed(*this, e, failures);
    }
    return true;
}

void ConstructFrame::ConstructRecords(ConstructFrame* frames, const FrameData* records, const ResultCode* results,
                                      uint32_t count, uint32_t first, uint32_t crcLength, ConstructFailures& failures) {
    for (uint32_t i = 0; i < count; ++i) {
        if (results[i] != RESULT_OK) {
            continue;
        }
        ConstructFrame& frame = frames[i];
        frame.SetPacket(records[i], first + i);
        try {
            Build(frame, crcLength);
        } catch (const std::exception& e) {
            MarkFailed(frame, e, failures);
        }
    }
}

bool ConstructFrame::ConstructQuietly(uint32_t crcLength) {
    try {
        Build(*this, crcLength);
    } catch (const std::exception&) {
        MarkSliced(*this);
    }
    return true;
}

bool ParseEthernetHeader(ConstructFrame& frame, uint32_t crcLength) {
    return ParseLink(frame, crcLength);
}

bool ParseIpHeader(ConstructFrame& frame) {
    return ParseNetwork(frame);
}

bool ParseTransportHeader(ConstructFrame& frame) {
    return ParseTransport(frame);
}
