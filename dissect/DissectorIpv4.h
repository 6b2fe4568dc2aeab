#pragma once

#include "dissect/Dissector.h"

class HandOffTable;

// "IP": the IPv4 header with its length and checksum checks. Fills the IP,
// protocol, fragment and payload-length facts and hands unfragmented payloads
// on by protocol number ("ip.proto"). Fragments are described, not reassembled:
// decoding stops at every fragment, the first included.
class DISSECT_API DissectorIpv4 : public Dissector {
public:
    explicit DissectorIpv4(DissectorRegistry& registry);
    void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) override;
    void Link() override;

private:
    // The header's field nodes; returns the "Total Length" node.
    ProtocolTree* AddHeaderFields(ProtocolTree* node, const DissectFrame& frame, uint32_t o, uint32_t hl,
                                  uint32_t f) const;

    const HandOffTable* m_next = nullptr;
    int m_dsfieldTreeId = -1;
    int m_flagsTreeId = -1;
};
