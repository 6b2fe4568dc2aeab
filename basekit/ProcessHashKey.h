#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "basekit/BaseKitExport.h"

// The key of the process's hash tables whose keys a file or the wire chooses: 128
// bits drawn once a process from the system's random source, so that no file and no
// peer can choose entries that collide. drawn is false (and the key 0) where the
// source failed.
struct ProcessHashKey {
    uint64_t k0 = 0;
    uint64_t k1 = 0;
    bool drawn = false;
};
BASEKIT_API const ProcessHashKey& GetProcessHashKey();

// GetProcessHashKey's key, set before any other library's static objects are made
// (the first of basekit's): read by the inline hashes without a call.
BASEKIT_API extern const ProcessHashKey gProcessHashKey;

// bytes' hash under the process's key (SipHash-1-3): without the key, equal hashes
// are found only by chance.
BASEKIT_API size_t ProcessKeyedHash(std::string_view bytes);

// text's hash under the process's key: SipHash-1-3 over its characters, a byte each
// where all are below U+0100.
BASEKIT_API size_t ProcessKeyedHash(std::wstring_view text);

// The 128-bit product of a and b folded to 64 bits.
inline uint64_t FoldedProduct(uint64_t a, uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// The hash of a key of one or two words (an address, a port, a number) under the
// process's key: two keyed multiply-folds, a few cycles and no call, for the keys a
// frame looks up. Without the key, equal hashes are found only by chance.
inline uint64_t ProcessKeyedMix(uint64_t a, uint64_t b = 0) {
    const ProcessHashKey& key = gProcessHashKey;
    const uint64_t h = FoldedProduct(a ^ key.k0 ^ 0x9E3779B97F4A7C15ull, b ^ key.k1 ^ 0xBF58476D1CE4E5B9ull);
    return FoldedProduct(h ^ key.k1 ^ 0x94D049BB133111EBull, key.k0 ^ 0xD6E8FEB86659FD93ull);
}

// The hasher of a table whose keys a file or the wire chooses: texts and bytes by
// ProcessKeyedHash, numbers by ProcessKeyedMix.
struct ProcessKeyedHasher {
    size_t operator()(std::string_view bytes) const { return ProcessKeyedHash(bytes); }
    size_t operator()(std::wstring_view text) const { return ProcessKeyedHash(text); }
    size_t operator()(uint64_t number) const { return static_cast<size_t>(ProcessKeyedMix(number)); }
};
