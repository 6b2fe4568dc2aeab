#pragma once

#include "dissect/Dissector.h"

// "AutoNeg": stands in for the medium's dissector on frames the trace file
// marks as auto-negotiation frames; such a frame has no addresses.
class DISSECT_API DissectorAutoNeg : public Dissector {
public:
    explicit DissectorAutoNeg(DissectorRegistry& registry);
    void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) override;
};
