#include "basekit/ProcessHashKey.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace {

uint64_t RotateLeft(uint64_t v, int bits) {
    return (v << bits) | (v >> (64 - bits));
}

struct SipState {
    uint64_t v0, v1, v2, v3;

    void Round() {
        v0 += v1;
        v1 = RotateLeft(v1, 13);
        v1 ^= v0;
        v0 = RotateLeft(v0, 32);
        v2 += v3;
        v3 = RotateLeft(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = RotateLeft(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = RotateLeft(v1, 17);
        v1 ^= v2;
        v2 = RotateLeft(v2, 32);
    }
    void Absorb(uint64_t word) {
        v3 ^= word;
        Round();
        Round();
        v0 ^= word;
    }
};

}  // namespace

const ProcessHashKey& GetProcessHashKey() {
    static const ProcessHashKey key = [] {
        ProcessHashKey drawn;
        uint64_t words[2] = {};
        for (;;) {
            if (getrandom(words, sizeof words, 0) == static_cast<ssize_t>(sizeof words)) {
                drawn = {words[0], words[1], true};
                break;
            }
            if (errno != EINTR) {
                break;
            }
        }
        return drawn;
    }();
    return key;
}

// Made before every other static object of basekit's, and so before any of the
// libraries over it.
const ProcessHashKey gProcessHashKey __attribute__((init_priority(101))) = GetProcessHashKey();

size_t ProcessKeyedHash(std::string_view bytes) {
    const ProcessHashKey& key = GetProcessHashKey();
    SipState s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull, key.k0 ^ 0x6c7967656e657261ull,
               key.k1 ^ 0x7465646279746573ull};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    const size_t whole = size & ~size_t(7);
    for (size_t at = 0; at < whole; at += 8) {
        uint64_t word;
        std::memcpy(&word, data + at, 8);
        s.Absorb(word);
    }
    uint64_t last = uint64_t(size) << 56;
    for (size_t at = whole; at < size; ++at) {
        last |= uint64_t(data[at]) << (8 * (at - whole));
    }
    s.Absorb(last);
    s.v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i) {
        s.Round();
    }
    return static_cast<size_t>(s.v0 ^ s.v1 ^ s.v2 ^ s.v3);
}
