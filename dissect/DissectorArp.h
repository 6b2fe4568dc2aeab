#pragma once

#include "dissect/Dissector.h"

// "ARP/RARP": ARP and RARP for IPv4 over 6-byte hardware addresses, with the
// one-line summaries. Writes no addresses: the columns keep Ethernet's.
class DISSECT_API DissectorArp : public Dissector {
public:
    explicit DissectorArp(DissectorRegistry& registry);
    void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) override;
};
