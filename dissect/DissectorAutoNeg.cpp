/*
 * Takes the rest of the frame as one data area and resets the packet's columns to those of a frame
 * without addresses.
 */
#include "dissect/DissectorAutoNeg.h"

DissectorAutoNeg::DissectorAutoNeg(DissectorRegistry& registry)
    : Dissector(registry, "Auto Negotiation", "AutoNeg") {}

void DissectorAutoNeg::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    const uint32_t size = frame.Remaining();
    info.protocol = "AutoNeg";
    // Clears the addresses as well as setting the protocol, so that no value already in info can
    // show up for this frame.
    for (Address* address : {&info.source, &info.destination, &info.srcMac, &info.dstMac}) {
        address->SetValue(Address::NONE, nullptr);
    }
    // EtherType 0 keeps the IP and port columns empty.
    info.etherType = 0;
    info.info = "Auto Negotiation Frame";
    if (tree && size > 0) {
        AddDataArea(tree, frame.offset, size, "Data area (%u bytes)", "Data Area", "app.data", FT_NONE);
    }
    frame.offset += size;
}
