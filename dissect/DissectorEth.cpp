#include "dissect/DissectorEth.h"

#include "basekit/FrameData.h"
#include "basekit/ProtoTypeResolver.h"
#include "basekit/VaeUtil.h"
#include "dissect/DissectorRegistry.h"

namespace {

enum { ETH_DST, ETH_SRC, ETH_TYPE };
const HeaderFieldInfo kFields[] = {
    {"Destination", "eth.dst", FT_ETHER, BASE_NONE, nullptr, 0},
    {"Source", "eth.src", FT_ETHER, BASE_NONE, nullptr, 0},
    {"Type", "eth.type", FT_UINT16, BASE_HEX, ProtoTypeResolver::EthTypeNames(), 0},
};

constexpr Dissector::TableEntry kRegistrations[] = {
    {"medium.type", MEDIUM_ETHERNET, "Ethernet"},
};

constexpr uint32_t kHeaderLength = 14;

}  // namespace

DissectorEth::DissectorEth(DissectorRegistry& registry) : Dissector(registry, "Ethernet Header", "Ethernet") {
    RegisterIn(kRegistrations);
}

void DissectorEth::Link() {
    m_next = m_registry->GetTable("eth.proto");
}

void DissectorEth::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    const uint32_t o = frame.offset;
    info.protocol = "Ethernet";
    info.dstMac.SetValue(Address::MAC, frame.GetPointer(o, 6));
    info.destination = info.dstMac;
    info.srcMac.SetValue(Address::MAC, frame.GetPointer(o + 6, 6));
    info.source = info.srcMac;
    info.etherType = frame.GetUint16(o + 12);

    if (tree) {
        ProtocolTree* node = AddProtocolNode(tree, o, kHeaderLength, nullptr);
        char destination[VaeUtil::TEXT_BUFFER];
        char source[VaeUtil::TEXT_BUFFER];
        VaeUtil::FormatMacAddress(info.dstMac.Data(), destination);
        VaeUtil::FormatMacAddress(info.srcMac.Data(), source);
        node->SetValueV("Destination=%s, Source=%s", destination, source);
        node->AddSubNode(&kFields[ETH_DST], frame, o, 6);
        node->AddSubNode(&kFields[ETH_SRC], frame, o + 6, 6);
        node->AddSubNode(&kFields[ETH_TYPE], frame, o + 12, 2);
    }
    frame.offset = o + kHeaderLength;

    // No 802.3 length field is recognised: a type of 1500 or less is looked up like any other.
    if (!HandOff(m_next, info.etherType, frame, info, tree)) {
        const char* name = ProtoTypeResolver::Instance().GetEthTypeName(info.etherType);
        info.SetInfo("Eth protocol=%s", name ? name : "Unknown");
    }
}
