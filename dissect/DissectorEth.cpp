/*
 * Decodes the 14 bytes at the frame's offset into the packet's addresses and type, then passes the
 * rest to the dissector found under that type in "eth.proto". The packet info is filled with or
 * without a tree; the tree only adds nodes. Link looks up the table that Dissect hands off
 * through, so it has to run first.
 */
#include "dissect/DissectorEth.h"

#include "basekit/FrameData.h"
#include "basekit/ProtoTypeResolver.h"
#include "basekit/TextLine.h"
#include "basekit/VaeUtil.h"
#include "dissect/DissectorRegistry.h"

namespace {

// Indexes into kEthFields: both lists must keep the same order.
enum { ETH_DST, ETH_SRC, ETH_TYPE };
const HeaderFieldInfo kEthFields[] = {
    {"Destination", "eth.dst", FT_ETHER, BASE_NONE, nullptr, 0},
    {"Source", "eth.src", FT_ETHER, BASE_NONE, nullptr, 0},
    {"Type", "eth.type", FT_UINT16, BASE_HEX, ProtoTypeResolver::EthTypeNames(), 0},
};

constexpr Dissector::TableEntry kEthRegistrations[] = {
    {"medium.type", MEDIUM_ETHERNET, "Ethernet"},
};

constexpr uint32_t kEthHeaderLength = 14;

}  // namespace

DissectorEth::DissectorEth(DissectorRegistry& registry) : Dissector(registry, "Ethernet Header", "Ethernet") {
    RegisterIn(kEthRegistrations);
}

void DissectorEth::Link() {
    m_next = m_registry->GetTable("eth.proto");
}

void DissectorEth::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    // With o = 0 the destination is bytes 0-5, the source 6-11 and the type 12-13.
    const uint32_t o = frame.offset;
    info.protocol = "Ethernet";
    // Each address from the frame: a copy of one just stored would wait for the store.
    const uint8_t* dstBytes = frame.GetPointer(o, 6);
    info.dstMac.SetValue(Address::MAC, dstBytes);
    info.destination.SetValue(Address::MAC, dstBytes);
    const uint8_t* srcBytes = frame.GetPointer(o + 6, 6);
    info.srcMac.SetValue(Address::MAC, srcBytes);
    info.source.SetValue(Address::MAC, srcBytes);
    info.etherType = frame.GetUint16(o + 12);

    if (tree) {
        ProtocolTree* node = AddProtocolNode(tree, o, kEthHeaderLength);
        char destination[VaeUtil::TEXT_BUFFER];
        char source[VaeUtil::TEXT_BUFFER];
        TextLine line(node->ValueText());
        line.PutLiteral("Destination=");
        line.Put(destination, VaeUtil::FormatMacAddress(info.dstMac.Data(), destination));
        line.PutLiteral(", Source=");
        line.Put(source, VaeUtil::FormatMacAddress(info.srcMac.Data(), source));
        node->AddSubNode(&kEthFields[ETH_DST], frame, o, 6);
        node->AddSubNode(&kEthFields[ETH_SRC], frame, o + 6, 6);
        node->AddSubNode(&kEthFields[ETH_TYPE], frame, o + 12, 2);
    }
    // Moved before the hand-off, because the next dissector starts reading at frame.offset: from o
    // = 0 it starts at 14.
    frame.offset = o + kEthHeaderLength;

    // No 802.3 length field is recognised: a type of 1500 or less is looked up like any other.
    if (!HandOff(m_next, info.etherType, frame, info, tree)) {
        // The name can be null for an unlisted type, and %s needs a string.
        const char* name = ProtoTypeResolver::Instance().GetEthTypeName(info.etherType);
        info.SetInfo("Eth protocol=%s", name ? name : "Unknown");
    }
}
