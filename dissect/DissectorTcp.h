#pragma once

#include "dissect/Dissector.h"

class HandOffTable;

// "TCP": ports, the flags line and the pseudo-header checksum; the payload goes
// to the application dissector of its port ("tcp.port"), else to "App".
class DISSECT_API DissectorTcp : public Dissector {
public:
    explicit DissectorTcp(DissectorRegistry& registry);
    void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) override;
    void Link() override;

private:
    void AddHeaderFields(ProtocolTree* node, const DissectFrame& frame, const PacketInfo& info, uint32_t o,
                         uint32_t hl) const;

    Dissector* m_app = nullptr;
    const HandOffTable* m_ports = nullptr;
    int m_flagsTreeId = -1;
};
