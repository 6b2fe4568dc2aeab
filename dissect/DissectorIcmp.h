#pragma once

#include "dissect/Dissector.h"

// "ICMP": messages with named types and codes and a checked checksum. The
// quoted datagram of an error message is shown as data, not decoded.
class DISSECT_API DissectorIcmp : public Dissector {
public:
    explicit DissectorIcmp(DissectorRegistry& registry);
    void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) override;
};
