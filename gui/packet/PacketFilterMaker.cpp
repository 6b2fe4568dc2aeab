/*
 * Translates a packet's address and port fields into rule objects and puts them into a new filter
 * as one small tree.
 */
#include "gui/packet/PacketFilterMaker.h"

#include <string>

#include "basekit/PacketInfo.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/RuleData.h"

std::unique_ptr<FilterData> MakePacketFilter(const PacketInfo& info) {
    auto* address = new RuleDataAddress;
    // Either direction, so a packet from A to B gives a filter that also covers the replies from B
    // to A.
    address->SetDirection(PAIR_EITHER);
    address->SetAddress1(static_cast<AddressType>(info.source.kind), info.source.ToString());
    address->SetAddress2(static_cast<AddressType>(info.destination.kind), info.destination.ToString());
    if (info.HasPorts()) {
        auto* ports = new RuleDataPort;
        ports->SetDirection(PAIR_EITHER);
        // A list of one port: 443 is passed as the text "443".
        ports->SetPorts1(PORT_LIST, std::to_string(info.srcPort));
        ports->SetPorts2(PORT_LIST, std::to_string(info.dstPort));
        address->AddChildRule(ports);
    }
    auto filter = std::make_unique<FilterData>();
    filter->AddRuleData(address);
    return filter;
}
