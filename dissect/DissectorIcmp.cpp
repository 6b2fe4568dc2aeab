/*
 * Decodes one message of info.payloadLength bytes, a length set before this dissector runs. Type
 * and code select the texts for the summary and, when a tree is built, for its nodes. The type
 * also decides whether the header counts as 8 bytes, with identifier and sequence number, or as 4,
 * which moves the start of the data area. Nothing is handed on: the offset moves to the message's
 * end, and bytes behind it stay unclaimed.
 */
#include "dissect/DissectorIcmp.h"

#include <iterator>

#include "basekit/VaeUtil.h"
#include "dissect/DissectorRegistry.h"

namespace {

// Type 0 is a real entry, so the closing entry is told apart by its null name, not by its value.
constexpr ValueString kTypeNames[] = {
    {0, "Echo (ping) reply"},
    {3, "Destination unreachable"},
    {4, "Source quench (flow control)"},
    {5, "Redirect"},
    {8, "Echo (ping) request"},
    {9, "Router advertisement"},
    {10, "Router solicitation"},
    {11, "Time-to-live exceeded"},
    {12, "Parameter problem"},
    {13, "Timestamp request"},
    {14, "Timestamp reply"},
    {15, "Information request"},
    {16, "Information reply"},
    {17, "Address mask request"},
    {18, "Address mask reply"},
    {0, nullptr},
};

// Code texts of the types that have them, one array indexed per type.
constexpr const char* kCodeTexts[] = {
    // 3: destination unreachable, codes 0-15
    "Network unreachable",
    "Host unreachable",
    "Protocol unreachable",
    "Port unreachable",
    "Fragmentation needed",
    "Source route failed",
    "Destination network unknown",
    "Destination host unknown",
    "Source host isolated",
    "Network administratively prohibited",
    "Host administratively prohibited",
    "Network unreachable for TOS",
    "Host unreachable for TOS",
    "Communication administratively filtered",
    "Host precedence violation",
    "Precedence cutoff in effect",
    // 5: redirect, codes 0-3
    "Redirect for network",
    "Redirect for host",
    "Redirect for TOS and network",
    "Redirect for TOS and host",
    // 11: time exceeded, codes 0-1
    "Time to live exceeded in transit",
    "Fragment reassembly time exceeded",
    // 12: parameter problem, codes 0-1
    "IP header bad",
    "Required option missing",
};
// 16 + 4 + 2 + 2 texts. This catches a changed total, not a changed order: a text inserted for one
// type also shifts the first index of every later range.
static_assert(std::size(kCodeTexts) == 24);

// Type 5 with code 1 gives index 16 + 1 = 17, "Redirect for host".
constexpr struct {
    uint8_t type;
    uint8_t first;  // index of code 0 in kCodeTexts
    uint8_t count;
} kCodeRanges[] = {{3, 0, 16}, {5, 16, 4}, {11, 20, 2}, {12, 22, 2}};

// Indexes into kIcmpFields, in the same order.
enum { ICMP_TYPE, ICMP_CODE, ICMP_CHECKSUM, ICMP_IDENT, ICMP_SEQ, ICMP_DATA };
constexpr HeaderFieldInfo kIcmpFields[] = {
    {"Type", "icmp.type", FT_UINT8, BASE_DEC, nullptr, 0},
    {"Code", "icmp.code", FT_UINT8, BASE_DEC, nullptr, 0},
    {"Checksum", "icmp.checksum", FT_UINT16, BASE_HEX, nullptr, 0},
    {"Identifier", "icmp.ident", FT_UINT16, BASE_HEX, nullptr, 0},
    {"Sequence Number", "icmp.seq", FT_UINT16, BASE_DEC_HEX, nullptr, 0},
    {"Data Area", "icmp.data", FT_NONE, BASE_DEC, nullptr, 0},
};

constexpr Dissector::TableEntry kIcmpRegistrations[] = {
    {"ip.proto", 1, "ICMP"},
};

// Null for a type without code texts.
const char* CodeText(uint8_t type, uint8_t code) {
    for (const auto& range : kCodeRanges) {
        if (range.type == type) {
            // Without the count test, type 5 with code 4 would reach index 20, a text of type 11.
            return code < range.count ? kCodeTexts[range.first + code] : "Unknown (error?)";
        }
    }
    return nullptr;
}

// Echo, timestamp, information and address-mask messages carry an identifier and a sequence number.
bool HasIdentifier(uint8_t type) {
    return type == 0 || type == 8 || (type >= 13 && type <= 18);
}

}  // namespace

DissectorIcmp::DissectorIcmp(DissectorRegistry& registry)
    : Dissector(registry, "Internet Control Message Protocol", "ICMP") {
    RegisterIn(kIcmpRegistrations);
}

void DissectorIcmp::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    const uint32_t o = frame.offset;
    // Taken from the length in info, not from the bytes left in the frame: the frame may hold fill
    // behind the message, or less than the message when cut at capture.
    const uint32_t size = info.payloadLength;
    info.protocol = "ICMP";
    const uint8_t type = frame.GetUint8(o);
    const uint8_t code = frame.GetUint8(o + 1);
    const char* name = ProtocolTree::ValueToString(kTypeNames, type, "Unknown ICMP (obsolete or malformed?)");
    const char* codeText = CodeText(type, code);
    const uint32_t start = HasIdentifier(type) ? 8 : 4;
    // The fixed header in both paths: the summary fails where the tree does.
    frame.GetPointer(o, start);
    info.info = name;
    if (codeText) {
        // Type 3 with code 1 reads "Destination unreachable, Host unreachable"; a type without
        // code texts shows its name alone.
        info.AppendInfo(", %s", codeText);
    }

    if (tree) {
        ProtocolTree* node = AddProtocolNode(tree, o, size);
        node->SetValueV("Type=%u %s, code=%u", type, name, code);
        node->AddSubNode(&kIcmpFields[ICMP_TYPE], o, 1, "%u  %s", type, name);
        ProtocolTree* codeNode = node->AddSubNode(&kIcmpFields[ICMP_CODE], frame, o + 1, 1);
        if (codeText) {
            node->AppendValueV(" %s", codeText);
            codeNode->AppendValueV("  %s", codeText);
        }
        ProtocolTree* checksum = node->AddSubNode(&kIcmpFields[ICMP_CHECKSUM], frame, o + 2, 2);
        // Not judged when the message was cut at capture.
        if (IsComplete(frame, o, size)) {
            // The sum runs over header and data, with the checksum field included as received; the
            // verdict gets that received value beside the sum.
            const uint16_t sum = VaeUtil::CalcCheckSum(frame.GetPointer(o, size), size);
            AppendChecksumVerdict(checksum, frame.GetUint16(o + 2), sum);
        }
        if (HasIdentifier(type)) {
            node->AddSubNode(&kIcmpFields[ICMP_IDENT], frame, o + 4, 2);
            node->AddSubNode(&kIcmpFields[ICMP_SEQ], frame, o + 6, 2);
        }
        // An echo message of 64 bytes has 64 - 8 = 56 bytes of data. The test also keeps the
        // unsigned subtraction from wrapping when size is smaller than the header.
        if (start < size) {
            node->AddSubNode(&kIcmpFields[ICMP_DATA], o + start, size - start, "(%u bytes)", size - start);
        }
    }
    frame.offset = o + size;
}
