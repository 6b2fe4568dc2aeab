/*
 * Decodes the TCP header at frame.offset, writes the summary line and passes the payload on.
 * Dissect reads the ports and header length first, stops with a note when that length is
 * impossible, then builds the summary, lets AddHeaderFields complete the tree, and moves offset
 * and payloadLength past the header before the next dissector runs. Nodes are made only when a
 * tree is given, while the summary and the hand-off happen either way. Link has to run before the
 * first Dissect, because it fetches the port table and the fallback dissector used there.
 */
#include "dissect/DissectorTcp.h"

#include "basekit/TextLine.h"
#include "basekit/VaeUtil.h"
#include "dissect/DissectorRegistry.h"

namespace {

constexpr TrueFalseString kSetNotSet = {"Set", "Not Set"};

// Indexes into kTcpFields, so both must keep the same order. TCP_CWR to TCP_FIN must also stay
// together, as AddHeaderFields loops over that range.
enum {
    TCP_SRCPORT,
    TCP_DSTPORT,
    TCP_SEQ,
    TCP_NXTSEQ,
    TCP_HDR_LEN,
    TCP_RSVD,
    TCP_FLAGS,
    TCP_CWR,
    TCP_ECN,
    TCP_URG,
    TCP_ACK,
    TCP_PUSH,
    TCP_RESET,
    TCP_SYN,
    TCP_FIN,
    TCP_WINDOW,
    TCP_CHECKSUM,
    TCP_URGENT_POINTER,
    TCP_OPTIONS
};
constexpr HeaderFieldInfo kTcpFields[] = {
    {"Source Port", "tcp.srcport", FT_UINT16, BASE_DEC, nullptr, 0},
    {"Destination Port", "tcp.dstport", FT_UINT16, BASE_DEC, nullptr, 0},
    {"Sequence Number", "tcp.seq", FT_UINT32, BASE_DEC, nullptr, 0},
    // Shows the acknowledgment number field.
    {"Next Sequence Number", "tcp.nxtseq", FT_UINT32, BASE_DEC, nullptr, 0},
    {"Header Length", "tcp.hdr_len", FT_UINT8, BASE_DEC, nullptr, 0},
    {"Reserved", "tcp.rsvd", FT_UINT8, BASE_DEC, nullptr, 0xF},
    {"TCP Flags", "tcp.flags", FT_UINT8, BASE_DEC_HEX_BYTE, nullptr, 0},
    {"CWR", "tcp.flags.cwr", FT_BOOLEAN, 8, &kSetNotSet, 0x80},
    {"ECN-Echo", "tcp.flags.ecn", FT_BOOLEAN, 8, &kSetNotSet, 0x40},
    {"Urgent", "tcp.flags.urg", FT_BOOLEAN, 8, &kSetNotSet, 0x20},
    {"Ack", "tcp.flags.ack", FT_BOOLEAN, 8, &kSetNotSet, 0x10},
    {"Push", "tcp.flags.push", FT_BOOLEAN, 8, &kSetNotSet, 0x8},
    {"Reset", "tcp.flags.reset", FT_BOOLEAN, 8, &kSetNotSet, 0x4},
    {"Syn", "tcp.flags.syn", FT_BOOLEAN, 8, &kSetNotSet, 0x2},
    {"Fin", "tcp.flags.fin", FT_BOOLEAN, 8, &kSetNotSet, 0x1},
    {"Window Size", "tcp.window_size", FT_UINT16, BASE_DEC, nullptr, 0},
    {"Checksum", "tcp.checksum", FT_UINT16, BASE_HEX, nullptr, 0},
    {"Urgent Pointer", "tcp.urgent_pointer", FT_UINT16, BASE_DEC, nullptr, 0},
    {"TCP Options", "tcp.options", FT_NONE, BASE_NONE, nullptr, 0},
};

// Flag names of the summary line, lowest bit first; three letters each.
constexpr const char* kFlagNames[] = {"FIN", "SYN", "RST", "PSH", "ACK", "URG", "ECN", "CWR"};
constexpr uint8_t kAck = 0x10;

constexpr Dissector::TableEntry kTcpRegistrations[] = {
    {"ip.proto", 6, "TCP"},
};

constexpr uint32_t kMinHeader = 20;

}  // namespace

DissectorTcp::DissectorTcp(DissectorRegistry& registry)
    : Dissector(registry, "Transmission Control Protocol", "TCP") {
    registry.NextFieldId(m_flagsTreeId);
    RegisterIn(kTcpRegistrations);
}

void DissectorTcp::Link() {
    m_app = Require("App");
    m_ports = m_registry->GetTable("tcp.port");
}

void DissectorTcp::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    const uint32_t o = frame.offset;
    info.protocol = "TCP";
    info.srcPort = frame.GetUint16(o);
    info.dstPort = frame.GetUint16(o + 2);
    // The upper four bits of byte 12 count 32-bit words: 5 gives the plain 20-byte header, and the
    // largest value, 15, gives 60 bytes.
    const uint32_t d = frame.GetUint8(o + 12) >> 4;
    const uint32_t hl = d * 4;

    ProtocolTree* node = nullptr;
    ProtocolTree* lengthNode = nullptr;
    if (tree) {
        node = AddProtocolNode(tree, o, hl);
        AppendPorts(node->ValueText(), info.srcPort, info.dstPort);
        node->AddSubNode(&kTcpFields[TCP_SRCPORT], frame, o, 2);
        node->AddSubNode(&kTcpFields[TCP_DSTPORT], frame, o + 2, 2);
        node->AddSubNode(&kTcpFields[TCP_SEQ], frame, o + 4, 4);
        node->AddSubNode(&kTcpFields[TCP_NXTSEQ], frame, o + 8, 4);
        lengthNode = AddCountNode(node, &kTcpFields[TCP_HDR_LEN], o + 12, 1, d, hl);
    }
    // A count of 4 or less gives at most 16 bytes, too few for the fixed fields. Returning here
    // leaves offset and payloadLength as they were and hands nothing on; the ports read above stay
    // in info.
    if (hl < kMinHeader) {
        info.AppendInfo(", bogus header length (%u, must be >= %u)", hl, kMinHeader);
        if (lengthNode) {
            lengthNode->SetValueV("%u bytes, (bogus, must be >= %u)", hl, kMinHeader);
        }
        return;
    }
    // A header longer than the segment is bogus too, unless the capture cut the segment short.
    if (hl > info.payloadLength && IsComplete(frame, o, info.payloadLength)) {
        info.AppendInfo(", bogus header length (%u, segment of %u bytes)", hl, info.payloadLength);
        if (lengthNode) {
            lengthNode->SetValueV("%u bytes, (bogus, segment of %u bytes)", hl, info.payloadLength);
        }
        return;
    }
    // The whole header in both paths: the summary fails where the tree does.
    frame.GetPointer(o, hl);

    const uint8_t flags = frame.GetUint8(o + 13);
    const uint32_t sequence = frame.GetUint32(o + 4);
    // "80>48220, [SYN, ACK] Seq=947254906 Ack=1153218670 Win=65160": the
    // commonest line of all, built without printf. The set flags come lowest
    // bit first; nothing when none is set.
    info.info.clear();
    {
        TextLine line(info.info);
        line.PutDecimal(info.srcPort);
        line.Put('>');
        line.PutDecimal(info.dstPort);
        for (int bit = 0; bit < 8; ++bit) {
            if (flags & (1u << bit)) {
                // True when no lower bit is set, so the bracket opens once. For flags 0x12, bit 1
                // finds nothing below it and writes ", [SYN"; bit 4 finds bit 1 and writes ",
                // ACK".
                const bool first = (flags & ((1u << bit) - 1)) == 0;
                if (first) {
                    line.PutLiteral(", [");
                } else {
                    line.PutLiteral(", ");
                }
                line.Put(kFlagNames[bit], 3);
            }
        }
        if (flags != 0) {
            line.Put(']');
        }
        line.PutLiteral(" Seq=");
        line.PutDecimal(sequence);
        // Without ACK the acknowledgment field carries no meaning; the window is left out along
        // with it, so the line of a first SYN ends after its sequence number.
        if (flags & kAck) {
            line.PutLiteral(" Ack=");
            line.PutDecimal(frame.GetUint32(o + 8));
            line.PutLiteral(" Win=");
            line.PutDecimal(frame.GetUint16(o + 14));
        }
    }

    // Must come before payloadLength shrinks: AddHeaderFields takes it as the length of the whole
    // segment for the checksum.
    if (node) {
        AddHeaderFields(node, frame, info, o, hl);
    }
    // From here offset and payloadLength describe the payload alone, which is what the next
    // dissector starts from. A segment of 532 bytes with a 20-byte header leaves 512.
    info.payloadLength -= hl;
    frame.offset = o + hl;

    Dissector* application = FindByPort(m_ports, info);
    (application ? application : m_app)->Dissect(frame, info, tree);
}

// Adds the fields that follow the header length. Dissect calls it only with a tree and after hl
// has passed the minimum check, so hl - kMinHeader cannot wrap below zero.
void DissectorTcp::AddHeaderFields(ProtocolTree* node, const DissectFrame& frame, const PacketInfo& info,
                                   uint32_t o, uint32_t hl) const {
    node->AddSubNode(&kTcpFields[TCP_RSVD], frame, o + 12, 1);
    ProtocolTree* flags = node->AddSubNode(&kTcpFields[TCP_FLAGS], frame, o + 13, 1);
    flags->id = m_flagsTreeId;
    // All eight flags show the same byte; the mask in each table row picks the bit.
    for (int field = TCP_CWR; field <= TCP_FIN; ++field) {
        flags->AddSubNode(&kTcpFields[field], frame, o + 13, 1);
    }
    node->AddSubNode(&kTcpFields[TCP_WINDOW], frame, o + 14, 2);
    ProtocolTree* checksum = node->AddSubNode(&kTcpFields[TCP_CHECKSUM], frame, o + 16, 2);
    // Over the segment (the IP payload); not judged when the capture cut it short.
    const uint32_t segment = info.payloadLength;
    if (IsComplete(frame, o, segment)) {
        const uint16_t sum = PseudoHeaderChecksum(info, frame.GetPointer(o, segment), segment);
        AppendChecksumVerdict(checksum, frame.GetUint16(o + 16), sum);
    }
    node->AddSubNode(&kTcpFields[TCP_URGENT_POINTER], frame, o + 18, 2);
    // A 32-byte header has 12 bytes of options, from o + 20 on; a 20-byte header gets no options
    // node.
    if (hl > kMinHeader) {
        node->AddSubNode(&kTcpFields[TCP_OPTIONS], o + 20, hl - kMinHeader, "(%u bytes)", hl - kMinHeader);
    }
}
