/*
 * Adds one node covering the bytes from the current offset to the frame's end, or none when
 * nothing remains.
 */
#include "dissect/DissectorExtra.h"

DissectorExtra::DissectorExtra(DissectorRegistry& registry) : Dissector(registry, "Extra Bytes", "Extra") {}

void DissectorExtra::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    const uint32_t size = frame.Remaining();
    if (tree && size > 0) {
        AddDataArea(tree, frame.offset, size, "Extra Bytes=(%u bytes)", "Extra Bytes", "extra.bytes",
                    FT_NONE);
    }
}
