#pragma once

#include <cstdint>
#include <cstdlib>

#include "basekit/BaseKitExport.h"

// A growable byte block that receives a packet's bytes. Owned by whoever
// declares it; the block is released with free() by the destructor.
struct BASEKIT_API DataBuffer {
    void* data = nullptr;
    uint32_t size = 0;      // largest length ever asked for
    uint32_t capacity = 0;  // bytes allocated

    DataBuffer() = default;
    DataBuffer(const DataBuffer&) = delete;
    DataBuffer& operator=(const DataBuffer&) = delete;
    ~DataBuffer() { Free(); }

    // Makes room for length bytes. When capacity is too small the old block is
    // freed (its contents are not kept) and length + extra bytes are taken.
    // Returns data, or null when the allocation failed (capacity is then 0).
    void* Allocate(uint32_t length, uint32_t extra);
    void Free();
};
