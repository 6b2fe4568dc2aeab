#pragma once

#include "dissect/Dissector.h"

class HandOffTable;

// "Ethernet": the 14-byte Ethernet II header of medium 0. Fills the MAC columns
// and hands the rest on by EtherType ("eth.proto").
class DISSECT_API DissectorEth : public Dissector {
public:
    explicit DissectorEth(DissectorRegistry& registry);
    void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) override;
    void Link() override;

private:
    const HandOffTable* m_next = nullptr;
};
