/*
 * Shows what is left of the transport payload as a single run of bytes and moves the frame past
 * it, with or without a tree.
 */
#include "dissect/DissectorApp.h"

#include <algorithm>

DissectorApp::DissectorApp(DissectorRegistry& registry) : Dissector(registry, "Application Layer", "App") {}

void DissectorApp::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    // The transport payload, never the Ethernet fill behind it.
    const uint32_t size = std::min(frame.Remaining(), info.payloadLength);
    if (tree && size > 0) {
        AddDataArea(tree, frame.offset, size, "Data area (%u bytes)", "Data Area", "app.data", FT_BYTES);
    }
    frame.offset += size;
}
