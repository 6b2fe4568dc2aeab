#pragma once

#include "dissect/Dissector.h"

class HandOffTable;

// "UDP": ports, length checks and the pseudo-header checksum; the payload goes
// to the application dissector of its port ("udp.port"), else to "App".
class DISSECT_API DissectorUdp : public Dissector {
public:
    explicit DissectorUdp(DissectorRegistry& registry);
    void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) override;
    void Link() override;

private:
    Dissector* m_app = nullptr;
    const HandOffTable* m_ports = nullptr;
};
