#pragma once

#include "dissect/Dissector.h"

// "QQ": the UDP messages of the QQ instant-messaging protocol on port 8000: the
// fixed header (with the user's QQ number from the client), the data and the
// tail flag. The list line names the command and the direction.
class DISSECT_API DissectorQQ : public Dissector {
public:
    explicit DissectorQQ(DissectorRegistry& registry);
    void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) override;
};
