#pragma once

#include "dissect/Dissector.h"

class HandOffTable;

// "VLAN": removes one IEEE 802.1Q tag and hands on by the inner EtherType.
class DISSECT_API DissectorVlan : public Dissector {
public:
    explicit DissectorVlan(DissectorRegistry& registry);
    void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) override;
    void Link() override;

private:
    const HandOffTable* m_next = nullptr;
};
