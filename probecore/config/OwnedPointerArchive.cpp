#include "probecore/config/OwnedPointerArchive.h"

#include <stdexcept>

namespace {

// Reads are synchronous, so the counters of one thread belong to the read running on it.
thread_local uint64_t t_loaded = 0;
thread_local int t_nesting = 0;

}  // namespace

void OwnedPointers::Loading() {
    ++t_loaded;
}

uint64_t OwnedPointers::LoadedCount() {
    return t_loaded;
}

void OwnedPointers::ThrowShared() {
    throw std::runtime_error("an object is named twice or inside itself");
}

void OwnedPointers::ThrowNullItem() {
    throw std::runtime_error("a list holds a null item");
}

OwnedPointers::NestingGuard::NestingGuard() {
    if (t_nesting >= kMaxNesting) {
        throw std::runtime_error("lists nested too deep");
    }
    ++t_nesting;
}

OwnedPointers::NestingGuard::~NestingGuard() {
    --t_nesting;
}
