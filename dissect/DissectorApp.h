#pragma once

#include "dissect/Dissector.h"

// "App": the TCP or UDP payload for which no application dissector was found.
// Leaves protocol and info as the transport layer set them.
class DISSECT_API DissectorApp : public Dissector {
public:
    explicit DissectorApp(DissectorRegistry& registry);
    void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) override;
};
