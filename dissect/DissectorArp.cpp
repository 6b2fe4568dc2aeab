/*
 * Decodes one fixed-layout packet in two stages. The eight header bytes are shown first and decide
 * whether the format is supported; only then are the four addresses read, turned into text and
 * combined into a summary chosen by opcode. The tree nodes come from two parallel tables walked by
 * AddFields. Both ways out move frame.offset past the packet, by the sizes it states itself when
 * the format is not supported.
 */
#include "dissect/DissectorArp.h"

#include <cstring>

#include "basekit/ProtoTypeResolver.h"
#include "basekit/VaeUtil.h"

namespace {

constexpr ValueString kArpOpcodes[] = {
    {1, "Request"},         {2, "Reply"},         {3, "Reverse Request"}, {4, "Reverse Reply"},
    {8, "Inverse Request"}, {9, "Inverse Reply"}, {0, nullptr},
};

// The value 0 is a real entry here, so it is the null text, not the value, that marks the end of
// the list.
constexpr ValueString kHardwareTypes[] = {
    {0, "NET/ROM pseudo"},
    {1, "Ethernet"},
    {2, "Experimental Ethernet"},
    {3, "AX.25"},
    {4, "ProNET"},
    {5, "Chaos"},
    {6, "IEEE 802"},
    {7, "ARCNET"},
    {8, "Hyperchannel"},
    {9, "Lanstar"},
    {10, "Autonet Short Address"},
    {11, "Localtalk"},
    {12, "LocalNet"},
    {13, "Ultra link"},
    {14, "SMDS"},
    {15, "Frame Relay DLCI"},
    {16, "ATM"},
    {17, "HDLC"},
    {18, "Fibre Channel"},
    {19, "ATM (RFC 2225)"},
    {20, "Serial Line"},
    {21, "ATM"},
    {22, "MIL-STD-188-220"},
    {23, "Metricom STRIP"},
    {24, "IEEE 1394.1995"},
    {25, "MAPOS"},
    {26, "Twinaxial"},
    {27, "EUI-64"},
    {0, nullptr},
};

// Indexes both kArpFields and kFieldAt, so all three must keep the same order. AddFields is given
// ranges of it: up to ARP_OPCODE for the header, from ARP_SRC_MAC on for the addresses.
enum {
    ARP_HW_TYPE,
    ARP_PROTO_TYPE,
    ARP_HW_SIZE,
    ARP_PROTO_SIZE,
    ARP_OPCODE,
    ARP_SRC_MAC,
    ARP_SRC_IP,
    ARP_DST_MAC,
    ARP_DST_IP
};
const HeaderFieldInfo kArpFields[] = {
    {"Hardware Type", "arp.hw.type", FT_UINT16, BASE_HEX, kHardwareTypes, 0},
    {"Protocol Type", "arp.proto.type", FT_UINT16, BASE_HEX, ProtoTypeResolver::EthTypeNames(), 0},
    {"Hardware Size", "arp.hw.size", FT_UINT8, BASE_DEC, nullptr, 0},
    {"Protocol Size", "arp.proto.size", FT_UINT8, BASE_DEC, nullptr, 0},
    {"Operation Code", "arp.opcode", FT_UINT16, BASE_HEX, kArpOpcodes, 0},
    {"Sender MAC Addr", "arp.src.hw_mac", FT_ETHER, BASE_NONE, nullptr, 0},
    {"Sender IP Addr", "arp.src.proto_ipv4", FT_IPv4, BASE_NONE, nullptr, 0},
    {"Target MAC Addr", "arp.dst.hw_mac", FT_ETHER, BASE_NONE, nullptr, 0},
    {"Target IP Addr", "arp.dst.proto_ipv4", FT_IPv4, BASE_NONE, nullptr, 0},
};
// Offset and length of each field within the packet, in kArpFields order.
constexpr uint32_t kFieldAt[][2] = {{0, 2}, {2, 2},  {4, 1},  {5, 1}, {6, 2},
                                    {8, 6}, {14, 4}, {18, 6}, {24, 4}};

constexpr Dissector::TableEntry kArpRegistrations[] = {
    {"eth.proto", 0x0806, "ARP"},
    {"eth.proto", 0x8035, "RARP"},
};

// Eight header bytes and two pairs of a 6-byte and a 4-byte address: 8 + 2 * (6 + 4) = 28.
constexpr uint32_t kPacketLength = 28;

// Both ends of the range are included, and o is the start of the packet. ARP_OPCODE, for example,
// becomes a node over the two bytes at o + 6.
void AddFields(ProtocolTree* node, const DissectFrame& frame, uint32_t o, int first, int last) {
    for (int i = first; i <= last; ++i) {
        node->AddSubNode(&kArpFields[i], frame, o + kFieldAt[i][0], kFieldAt[i][1]);
    }
}

}  // namespace

DissectorArp::DissectorArp(DissectorRegistry& registry)
    : Dissector(registry, "Address Resolution Protocol", "ARP/RARP") {
    RegisterIn(kArpRegistrations);
}

void DissectorArp::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    const uint32_t o = frame.offset;
    // The packet does not name its own protocol, so the EtherType decides; every value but 0x8035
    // counts as ARP.
    info.protocol = info.etherType == 0x8035 ? "RARP" : "ARP";

    ProtocolTree* node = nullptr;
    if (tree) {
        node = AddProtocolNode(tree, o, kPacketLength);
        // These go in before the format check, so an unsupported packet still shows the fields
        // that explain why.
        AddFields(node, frame, o, ARP_HW_TYPE, ARP_OPCODE);
    }

    const uint16_t protocolType = frame.GetUint16(o + 2);
    const uint8_t hardwareSize = frame.GetUint8(o + 4);
    const uint8_t protocolSize = frame.GetUint8(o + 5);
    // Only IPv4 over 6-byte hardware addresses is decoded; the hardware type is not examined.
    if (protocolType != 0x0800 || hardwareSize != 6 || protocolSize != 4) {
        info.info = "Unsupported format ARP";
        if (node) {
            node->SetValue(info.info);
        }
        // Skips the packet by its own sizes: hardware size 6 and protocol size 16 give 8 + 2 * 22
        // = 52 bytes. The result may lie past the captured bytes, for which Remaining() gives 0.
        frame.offset = o + 8 + 2 * (hardwareSize + protocolSize);
        return;
    }

    const uint16_t opcode = frame.GetUint16(o + 6);
    char senderMac[VaeUtil::TEXT_BUFFER];
    char senderIp[VaeUtil::TEXT_BUFFER];
    char targetMac[VaeUtil::TEXT_BUFFER];
    char targetIp[VaeUtil::TEXT_BUFFER];
    // All four addresses are fetched before the summary is written, so a packet cut inside them
    // throws here and gets neither a summary nor address nodes.
    VaeUtil::FormatMacAddress(frame.GetPointer(o + 8, 6), senderMac);
    VaeUtil::FormatIPv4Address(frame.GetPointer(o + 14, 4), senderIp);
    VaeUtil::FormatMacAddress(frame.GetPointer(o + 18, 6), targetMac);
    VaeUtil::FormatIPv4Address(frame.GetPointer(o + 24, 4), targetIp);
    // Sender and target addresses come from the same formatter, so equal texts mean equal
    // addresses. Only opcodes 1 and 2 can be gratuitous.
    const bool gratuitous = (opcode == 1 || opcode == 2) && strcmp(senderIp, targetIp) == 0;

    switch (opcode) {
        case 1:
            if (gratuitous) {
                info.SetInfo("Gratuitous ARP for %s (Request)", senderIp);
            } else {
                info.SetInfo("Who has %s?  Tell %s", targetIp, senderIp);
            }
            break;
        case 2:
            if (gratuitous) {
                info.SetInfo("Gratuitous ARP for %s (Reply)", senderIp);
            } else {
                info.SetInfo("%s is at %s", senderIp, senderMac);
            }
            break;
        case 3:
        case 8:
            info.SetInfo("Who is %s?  Tell %s", targetMac, senderMac);
            break;
        // A reverse reply tells the target its own address, so the target pair is shown; the
        // inverse reply below describes the sender.
        case 4:
            info.SetInfo("%s is at %s", targetMac, targetIp);
            break;
        case 9:
            info.SetInfo("%s is at %s", senderMac, senderIp);
            break;
        default:
            info.SetInfo("Unknown ARP opcode 0x%04X", opcode);
            break;
    }

    if (node) {
        node->SetValueV("Operation Code=%s", ProtocolTree::ValueToString(kArpOpcodes, opcode, "Unknown"));
        AddFields(node, frame, o, ARP_SRC_MAC, ARP_DST_IP);
    }
    frame.offset = o + kPacketLength;
}
