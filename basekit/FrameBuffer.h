#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "basekit/BaseKitExport.h"

// Thrown when a read falls outside the captured bytes of a frame. Carries a
// static text, not a copy: cut frames throw often and must not allocate for it.
class BASEKIT_API VaeException : public std::exception {
public:
    // message must outlive the exception (a literal).
    explicit VaeException(const char* message) noexcept : m_message(message) {}
    ~VaeException() override;
    const char* what() const noexcept override { return m_message; }

private:
    const char* m_message;
};

// The bytes were there on the wire but cut off at capture (snap length).
class BASEKIT_API SlicedException : public VaeException {
public:
    explicit SlicedException(const char* message) noexcept : VaeException(message) {}
    ~SlicedException() override;
};

// Checked view of one frame's bytes. Every read goes through GetPointer, which
// throws SlicedException ("Packet size limited during capture") when the frame
// was cut short at capture, else VaeException ("Offset exceeds packet buffer
// boundary"). The bytes are not owned.
class BASEKIT_API FrameBuffer {
public:
    FrameBuffer() = default;
    FrameBuffer(const uint8_t* d, uint32_t st, uint32_t captured, uint32_t wire)
        : data(d), status(st), capturedLength(captured), wireLength(wire) {}
    virtual ~FrameBuffer();

    // length bytes at the absolute offset; a zero-length read up to capturedLength succeeds.
    const uint8_t* GetPointer(uint32_t offset, uint32_t length) const {
        if (offset <= capturedLength && length <= capturedLength - offset) {
            return data + offset;
        }
        ThrowOutOfBounds();
    }
    uint8_t GetUint8(uint32_t offset) const { return *GetPointer(offset, 1); }
    uint16_t GetUint16(uint32_t offset) const {
        const uint8_t* p = GetPointer(offset, 2);
        return static_cast<uint16_t>(p[0] << 8 | p[1]);
    }
    uint32_t GetUint32(uint32_t offset) const {
        const uint8_t* p = GetPointer(offset, 4);
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    // True when the frame was cut short at capture.
    bool IsSliced() const { return wireLength != 0 && capturedLength < wireLength; }

    const uint8_t* data = nullptr;
    uint32_t status = 0;
    uint32_t capturedLength = 0;
    uint32_t wireLength = 0;

private:
    [[noreturn]] void ThrowOutOfBounds() const;
};
