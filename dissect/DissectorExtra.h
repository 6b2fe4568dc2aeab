#pragma once

#include "dissect/Dissector.h"

// "Extra": the bytes no layer claimed (Ethernet fill, trailers, the whole frame
// of an unsupported medium). Reads nothing, changes neither offset nor info.
class DISSECT_API DissectorExtra : public Dissector {
public:
    explicit DissectorExtra(DissectorRegistry& registry);
    void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) override;
};
