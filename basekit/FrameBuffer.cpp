/*
 * Turns a failed bounds check into an exception, out of line.
 */
#include "basekit/FrameBuffer.h"

VaeException::~VaeException() = default;
SlicedException::~SlicedException() = default;
FrameBuffer::~FrameBuffer() = default;

void FrameBuffer::ThrowOutOfBounds() const {
    // 60 bytes captured of 100 count as sliced.
    if (IsSliced()) {
        throw SlicedException("Packet size limited during capture");
    }
    throw VaeException("Offset exceeds packet buffer boundary");
}
