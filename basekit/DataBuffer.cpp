#include "basekit/DataBuffer.h"

void* DataBuffer::Allocate(uint32_t length, uint32_t extra) {
    if (capacity < length || data == nullptr) {
        std::free(data);
        capacity = 0;
        const uint64_t want = uint64_t(length) + extra;
        // A request that does not fit the 32-bit capacity is an allocation failure.
        data = want > UINT32_MAX ? nullptr : std::malloc(want == 0 ? 1 : want);
        if (data == nullptr) {
            return nullptr;
        }
        capacity = static_cast<uint32_t>(want);
    }
    if (size < length) {
        size = length;
    }
    return data;
}

void DataBuffer::Free() {
    std::free(data);
    data = nullptr;
    size = 0;
    capacity = 0;
}
