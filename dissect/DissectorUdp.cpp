/*
 * Decodes the eight-byte UDP header, checks its length field against the IP payload and hands the
 * payload on by port. Dissect settles payloadLength and the checksum verdict before it moves
 * offset, then calls the port's dissector or m_app. Link must have run first, since it fetches
 * both the port table and m_app. A length below 8 ends the decoding; a length that is too large
 * does not.
 */
#include "dissect/DissectorUdp.h"

#include "dissect/DissectorRegistry.h"

namespace {

// Indexes into kUdpFields; the order of both must agree.
enum { UDP_SRCPORT, UDP_DSTPORT, UDP_LENGTH, UDP_CHECKSUM };
constexpr HeaderFieldInfo kUdpFields[] = {
    {"Source Port", "udp.srcport", FT_UINT16, BASE_DEC, nullptr, 0},
    {"Destination Port", "udp.dstport", FT_UINT16, BASE_DEC, nullptr, 0},
    {"Length", "udp.length", FT_UINT16, BASE_DEC, nullptr, 0},
    {"Checksum", "udp.checksum", FT_UINT16, BASE_HEX, nullptr, 0},
};

constexpr Dissector::TableEntry kUdpRegistrations[] = {
    {"ip.proto", 17, "UDP"},
};

constexpr uint32_t kUdpHeaderLength = 8;

}  // namespace

DissectorUdp::DissectorUdp(DissectorRegistry& registry)
    : Dissector(registry, "User Datagram Protocol", "UDP") {
    RegisterIn(kUdpRegistrations);
}

void DissectorUdp::Link() {
    m_app = Require("App");
    m_ports = m_registry->GetTable("udp.port");
}

void DissectorUdp::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    const uint32_t o = frame.offset;
    info.protocol = "UDP";
    info.srcPort = frame.GetUint16(o);
    info.dstPort = frame.GetUint16(o + 2);
    const uint32_t length = frame.GetUint16(o + 4);
    const uint16_t stored = frame.GetUint16(o + 6);

    ProtocolTree* lengthNode = nullptr;
    ProtocolTree* checksumNode = nullptr;
    if (tree) {
        ProtocolTree* node = AddProtocolNode(tree, o, kUdpHeaderLength);
        AppendPorts(node->ValueText(), info.srcPort, info.dstPort);
        node->AddSubNode(&kUdpFields[UDP_SRCPORT], frame, o, 2);
        node->AddSubNode(&kUdpFields[UDP_DSTPORT], frame, o + 2, 2);
        lengthNode = node->AddSubNode(&kUdpFields[UDP_LENGTH], frame, o + 4, 2);
        checksumNode = node->AddSubNode(&kUdpFields[UDP_CHECKSUM], frame, o + 6, 2);
    }
    // Returning here also keeps length - kUdpHeaderLength below from wrapping to a huge payload.
    if (length < kUdpHeaderLength) {
        info.SetInfo("Bad UDP length %u < 8", length);
        if (lengthNode) {
            lengthNode->AppendValue(" (Bogus, must be >= 8)");
        }
        return;
    }

    const uint32_t ipPayload = info.payloadLength;
    const bool fits = length <= ipPayload;
    // The length field rules, not the IP payload: a length of 12 in a 40-byte IP payload leaves 4
    // bytes of payload, and the other 28 do not count.
    info.payloadLength = length - kUdpHeaderLength;
    // Beyond a datagram the capture cut short is no fault of the datagram's.
    if (!fits && IsComplete(frame, o, ipPayload)) {
        info.SetInfo("Bad UDP length %u > IP payload length", length);
        if (lengthNode) {
            lengthNode->AppendValueV(" (Bogus, payload length %u)", ipPayload);
        }
        // Only the bytes the datagram really has are payload, not what follows it.
        info.payloadLength = ipPayload > kUdpHeaderLength ? ipPayload - kUdpHeaderLength : 0;
    }
    // A stored checksum of 0: the sender computed none, so there is nothing to judge.
    if (checksumNode && fits && stored != 0 && IsComplete(frame, o, length)) {
        AppendChecksumVerdict(checksumNode, stored,
                              PseudoHeaderChecksum(info, frame.GetPointer(o, length), length));
    }
    frame.offset = o + kUdpHeaderLength;

    Dissector* application = FindByPort(m_ports, info);
    if (application) {
        application->Dissect(frame, info, tree);
    } else {
        info.info.clear();
        AppendPorts(info.info, info.srcPort, info.dstPort);
        m_app->Dissect(frame, info, tree);
    }
}
