#include "dissect/DissectorIpv4.h"

#include <algorithm>

#include "basekit/ProtoTypeResolver.h"
#include "basekit/TextLine.h"
#include "basekit/VaeUtil.h"
#include "dissect/DissectorRegistry.h"

namespace {

constexpr ValueString kDscpNames[] = {
    {0, "Default"},
    {8, "Class Selector 1"},
    {16, "Class Selector 2"},
    {24, "Class Selector 3"},
    {32, "Class Selector 4"},
    {40, "Class Selector 5"},
    {48, "Class Selector 6"},
    {56, "Class Selector 7"},
    {10, "Assured Forwarding 11"},
    {12, "Assured Forwarding 12"},
    {14, "Assured Forwarding 13"},
    {18, "Assured Forwarding 21"},
    {20, "Assured Forwarding 22"},
    {22, "Assured Forwarding 23"},
    {26, "Assured Forwarding 31"},
    {28, "Assured Forwarding 32"},
    {30, "Assured Forwarding 33"},
    {34, "Assured Forwarding 41"},
    {36, "Assured Forwarding 42"},
    {38, "Assured Forwarding 43"},
    {46, "Expedited Forwarding"},
    {0, nullptr},
};

constexpr TrueFalseString kSetNotSet = {"Set", "Not Set"};

enum {
    IP_VERSION,
    IP_HDR_LEN,
    IP_DSFIELD,
    IP_DSCP,
    IP_ECT,
    IP_CE,
    IP_LEN,
    IP_ID,
    IP_FLAGS,
    IP_FLAG_RB,
    IP_FLAG_DF,
    IP_FLAG_MF,
    IP_FRAG_OFFSET,
    IP_TTL,
    IP_PROTO,
    IP_CHECKSUM,
    IP_SRC,
    IP_DST,
    IP_OPTIONS
};
const HeaderFieldInfo kIpv4Fields[] = {
    {"Version", "ip.version", FT_UINT8, BASE_DEC, nullptr, 0xF0},
    {"Header Length", "ip.hdr_len", FT_UINT8, BASE_DEC, nullptr, 0},
    {"Differentiated Services", "ip.dsfield", FT_UINT8, BASE_DEC_HEX_BYTE, nullptr, 0},
    {"DSCP", "ip.dsfield.dscp", FT_UINT8, BASE_DEC_HEX_BYTE, kDscpNames, 0xFC},
    {"ECN-CT", "ip.dsfield.ect", FT_BOOLEAN, 8, &kSetNotSet, 0x2},
    {"ECN-CE", "ip.dsfield.ce", FT_BOOLEAN, 8, &kSetNotSet, 0x1},
    {"Total Length", "ip.len", FT_UINT16, BASE_DEC, nullptr, 0},
    {"Identification", "ip.id", FT_UINT16, BASE_HEX_DEC, nullptr, 0},
    {"Fragmentation Flags", "ip.flags", FT_UINT8, BASE_NONE, nullptr, 0xE0},
    {"Reserved Bit", "ip.flags.rb", FT_BOOLEAN, 3, &kSetNotSet, 0x80},
    {"Don't Fragment", "ip.flags.df", FT_BOOLEAN, 3, &kSetNotSet, 0x40},
    {"More Fragments", "ip.flags.mf", FT_BOOLEAN, 3, &kSetNotSet, 0x20},
    {"Fragment Offset", "ip.frag_offset", FT_UINT16, BASE_DEC, nullptr, 0},
    {"Time To Live", "ip.ttl", FT_UINT8, BASE_DEC, nullptr, 0},
    {"Protocol", "ip.proto", FT_UINT8, BASE_HEX, ProtoTypeResolver::IpProtoNames(), 0},
    {"Header Checksum", "ip.checksum", FT_UINT16, BASE_HEX, nullptr, 0},
    {"Source IP Address", "ip.src", FT_IPv4, BASE_NONE, nullptr, 0},
    {"Dest. IP Address", "ip.dst", FT_IPv4, BASE_NONE, nullptr, 0},
    {"IP Options", "ip.options", FT_NONE, BASE_NONE, nullptr, 0},
};

constexpr Dissector::TableEntry kIpv4Registrations[] = {
    {"eth.proto", 0x0800, "IP"},
};

constexpr uint32_t kMinHeader = 20;

}  // namespace

DissectorIpv4::DissectorIpv4(DissectorRegistry& registry) : Dissector(registry, "Internet Protocol", "IP") {
    int* subtrees[] = {&m_dsfieldTreeId, &m_flagsTreeId};
    registry.AssignFieldIds(subtrees, 2);
    RegisterIn(kIpv4Registrations);
}

void DissectorIpv4::Link() {
    m_next = m_registry->GetTable("ip.proto");
}

void DissectorIpv4::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    const uint32_t o = frame.offset;
    info.protocol = "IP";
    const uint8_t first = frame.GetUint8(o);
    const uint32_t version = first >> 4;

    ProtocolTree* node = nullptr;
    ProtocolTree* versionNode = nullptr;
    if (tree) {
        node = AddProtocolNode(tree, o, 1);
        versionNode = node->AddSubNode(kIpv4Fields[IP_VERSION].name, kIpv4Fields[IP_VERSION].abbrev,
                                       kIpv4Fields[IP_VERSION].type, o, 1, -1);
        TextLine(versionNode->ValueText()).PutDecimal(version);
    }
    if (version != 4) {
        info.SetInfo("Unsupported IP version (%u)", version);
        if (node) {
            node->SetValue(info.info);
            versionNode->AppendValue(" (Unsupported)");
        }
        return;
    }

    const uint32_t hl = (first & 0x0F) * 4u;
    frame.offset = o + hl;
    if (node) {
        node->length = hl;
    }
    if (hl < kMinHeader) {
        info.SetInfo("Bogus IP header length %u < %u", hl, kMinHeader);
        if (node) {
            node->AddSubNode(&kIpv4Fields[IP_HDR_LEN], o, 1, "%u (Bogus, must be >= %u)", hl, kMinHeader);
        }
        return;
    }
    // The whole header, options included, in both paths: the summary fails where the tree does.
    frame.GetPointer(o, hl);

    const uint32_t f = frame.GetUint16(o + 6) & 0x1FFF;
    info.isFragment = f != 0 || (frame.GetUint8(o + 6) & 0x20) != 0;
    ProtocolTree* totalNode = node ? AddHeaderFields(node, frame, o, hl, f) : nullptr;

    info.ipProtocol = frame.GetUint8(o + 9);
    // Each address from the frame: a copy of one just stored would wait for the store.
    const uint8_t* ips = frame.GetPointer(o + 12, 8);
    info.srcIp.SetValue(Address::IPV4, ips);
    info.source.SetValue(Address::IPV4, ips);
    info.dstIp.SetValue(Address::IPV4, ips + 4);
    info.destination.SetValue(Address::IPV4, ips + 4);
    if (node) {
        char source[VaeUtil::TEXT_BUFFER];
        char destination[VaeUtil::TEXT_BUFFER];
        TextLine line(node->ValueText());
        line.PutLiteral("Source=");
        line.Put(source, info.srcIp.Format(source));
        line.PutLiteral(", Destination=");
        line.Put(destination, info.dstIp.Format(destination));
    }

    const uint32_t total = frame.GetUint16(o + 2);
    // Compared as unsigned: a total below the header length leaves the captured rest.
    info.payloadLength = std::min(frame.Remaining(), total - hl);

    const char* protocolName = ProtoTypeResolver::Instance().GetIpProtoName(info.ipProtocol);
    protocolName = protocolName ? protocolName : "Unknown";
    if (total < hl) {
        info.SetInfo("Bogus IP length %u < header length %u", total, hl);
        if (totalNode) {
            totalNode->AppendValueV(" (Bogus, %u < header length %u)", total, hl);
        }
    } else if (info.isFragment) {
        // No reassembly: even the first fragment is not handed on.
        info.SetInfo("Fragmented IP Packet (proto=%s, offset=%u)", protocolName, f * 8);
    } else if (!HandOff(m_next, info.ipProtocol, frame, info, tree)) {
        info.SetInfo("IP protocol=%s", protocolName);
    }
}

ProtocolTree* DissectorIpv4::AddHeaderFields(ProtocolTree* node, const DissectFrame& frame, uint32_t o,
                                             uint32_t hl, uint32_t f) const {
    AddCountNode(node, &kIpv4Fields[IP_HDR_LEN], o, 1, hl / 4, hl);
    ProtocolTree* ds = node->AddSubNode(&kIpv4Fields[IP_DSFIELD], frame, o + 1, 1);
    ds->id = m_dsfieldTreeId;
    for (const int field : {IP_DSCP, IP_ECT, IP_CE}) {
        ds->AddSubNode(&kIpv4Fields[field], frame, o + 1, 1);
    }
    ProtocolTree* total = node->AddSubNode(&kIpv4Fields[IP_LEN], frame, o + 2, 2);
    node->AddSubNode(&kIpv4Fields[IP_ID], frame, o + 4, 2);
    // The three flag bits as a binary number: "%010" for Don't Fragment.
    ProtocolTree* flags = node->AddSubNode(kIpv4Fields[IP_FLAGS].name, kIpv4Fields[IP_FLAGS].abbrev,
                                           kIpv4Fields[IP_FLAGS].type, o + 6, 1, -1);
    {
        TextLine line(flags->ValueText());
        line.Put('%');
        line.PutBits(frame.GetUint8(o + 6) >> 5, 0x7, 3);
    }
    flags->id = m_flagsTreeId;
    for (const int field : {IP_FLAG_RB, IP_FLAG_DF, IP_FLAG_MF}) {
        flags->AddSubNode(&kIpv4Fields[field], frame, o + 6, 1);
    }
    AddCountNode(node, &kIpv4Fields[IP_FRAG_OFFSET], o + 6, 2, f, f * 8);
    node->AddSubNode(&kIpv4Fields[IP_TTL], frame, o + 8, 1);
    node->AddSubNode(&kIpv4Fields[IP_PROTO], frame, o + 9, 1);
    ProtocolTree* checksum = node->AddSubNode(&kIpv4Fields[IP_CHECKSUM], frame, o + 10, 2);
    AppendChecksumVerdict(checksum, frame.GetUint16(o + 10),
                          VaeUtil::CalcCheckSum(frame.GetPointer(o, hl), hl));
    node->AddSubNode(&kIpv4Fields[IP_SRC], frame, o + 12, 4);
    node->AddSubNode(&kIpv4Fields[IP_DST], frame, o + 16, 4);
    if (hl > kMinHeader) {
        node->AddSubNode(&kIpv4Fields[IP_OPTIONS], o + 20, hl - kMinHeader, "(%u bytes)", hl - kMinHeader);
    }
    return total;
}
