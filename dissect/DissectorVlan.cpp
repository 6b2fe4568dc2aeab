/*
 * Takes one VLAN tag off the frame: two bytes of priority, CFI and id, then the EtherType of what
 * follows. Dissect splits the tag, steps offset past it and looks up the inner type in the table
 * that Link fetched. That is the table this class registers itself in under 0x8100, so a second
 * tag inside the first comes back to Dissect.
 */
#include "dissect/DissectorVlan.h"

#include "basekit/ProtoTypeResolver.h"
#include "dissect/DissectorRegistry.h"

namespace {

enum { VLAN_PRIORITY, VLAN_CFI, VLAN_ID, VLAN_TYPE };
const HeaderFieldInfo kVlanFields[] = {
    {"Priority", "vlan.priority", FT_UINT16, BASE_MASKED, nullptr, 0xE000},
    {"CFI", "vlan.cfi", FT_UINT16, BASE_MASKED, nullptr, 0x1000},
    {"ID", "vlan.id", FT_UINT16, BASE_MASKED, nullptr, 0x0FFF},
    {"Type", "vlan.type", FT_UINT16, BASE_HEX, ProtoTypeResolver::EthTypeNames(), 0},
};

constexpr Dissector::TableEntry kVlanRegistrations[] = {
    {"eth.proto", 0x8100, "VLAN"},
};

constexpr uint32_t kTagLength = 4;

}  // namespace

DissectorVlan::DissectorVlan(DissectorRegistry& registry)
    : Dissector(registry, "802.1Q Virtual LAN", "VLAN") {
    RegisterIn(kVlanRegistrations);
}

void DissectorVlan::Link() {
    m_next = m_registry->GetTable("eth.proto");
}

void DissectorVlan::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    const uint32_t o = frame.offset;
    info.protocol = "VLAN";
    // A tag of 0xB00A gives priority 5, CFI 1 and id 10.
    const uint16_t tci = frame.GetUint16(o);
    const int priority = tci >> 13;
    const int cfi = (tci >> 12) & 1;
    const int id = tci & 0x0FFF;

    if (tree) {
        ProtocolTree* node = AddProtocolNode(tree, o, kTagLength);
        node->SetValueV("Priority=%d, CFI=%d, ID= %d", priority, cfi, id);
        node->AddSubNode(&kVlanFields[VLAN_PRIORITY], frame, o, 2);
        node->AddSubNode(&kVlanFields[VLAN_CFI], frame, o, 2);
        node->AddSubNode(&kVlanFields[VLAN_ID], frame, o, 2);
        node->AddSubNode(&kVlanFields[VLAN_TYPE], frame, o + 2, 2);
    }
    frame.offset = o + kTagLength;
    // The inner type replaces the outer one: IP and port columns follow the tagged payload.
    info.etherType = frame.GetUint16(o + 2);

    // The tag's values become the info line only when the inner type could not be handed on;
    // otherwise that line is left to the inner protocol.
    if (!HandOff(m_next, info.etherType, frame, info, tree)) {
        info.SetInfo("PRI: %d  CFI: %d  ID: %d", priority, cfi, id);
    }
}
