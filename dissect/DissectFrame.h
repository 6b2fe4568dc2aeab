#pragma once

#include <cstdint>
#include <string>

#include "basekit/FrameBuffer.h"
#include "dissect/DissectExport.h"

// The frame a dissector reads: the checked byte view plus the position of the
// next unread byte. Lives on the stack of one decode; the bytes belong to the
// caller's buffer.
class DISSECT_API DissectFrame : public FrameBuffer {
public:
    using FrameBuffer::FrameBuffer;

    // Captured bytes from offset to the end; 0 when offset is at or past it.
    uint32_t Remaining() const { return offset < capturedLength ? capturedLength - offset : 0; }
    // True when the bytes [at, at + length) were captured: what a read of them needs.
    bool IsCaptured(uint32_t at, uint32_t length) const {
        return at <= capturedLength && length <= capturedLength - at;
    }

    uint32_t offset = 0;
    // Set by a dissector that found, without a read that throws, that bytes it
    // needs were cut off at capture; it returns at once, and the frame root marks
    // the packet as it marks a thrown SlicedException. Cut frames are common, and
    // a throw costs far more than this.
    bool cutAtCapture = false;
    // Set by the frame root when a read ran past bytes that were never there
    // (not a capture cut): the reason, a static text, for the engine to log under
    // its own limit. Null when nothing ran past.
    const char* malformed = nullptr;
};
