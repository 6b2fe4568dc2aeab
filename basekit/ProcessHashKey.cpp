#include "basekit/ProcessHashKey.h"

#include <sys/random.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // SipHash-1-3: one round a word, three to finish.
    void Absorb(uint64_t word) {
        v3 ^= word;
        Round();
        v0 ^= word;
    }
    size_t Finish(uint64_t last) {
        Absorb(last);
        v2 ^= 0xFF;
        Round();
        Round();
        Round();
        return static_cast<size_t>(v0 ^ v1 ^ v2 ^ v3);
    }
};

// The state at the start under the process's key; tag tells one form of input from
// another (a text's characters as bytes or as whole characters).
SipState Started(uint64_t tag) {
    const ProcessHashKey& key = gProcessHashKey;
    return SipState{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull ^ tag,
                    key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
}

// The bytes' hash from state s.
size_t HashBytes(SipState s, const unsigned char* data, size_t size) {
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
    return s.Finish(last);
}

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
    return HashBytes(Started(0), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

size_t ProcessKeyedHash(std::wstring_view text) {
    // A text of characters below U+0100 (every address, most names) is hashed a byte
    // a character, a quarter of the words, eight characters packed at once; any other
    // as its characters' bytes, under another tag, so that the two forms never give
    // one input.
    static_assert(sizeof(wchar_t) == 4, "a character is 32 bits");
    const auto wide = [text] {
        return HashBytes(Started(0xEE), reinterpret_cast<const unsigned char*>(text.data()),
                         text.size() * sizeof(wchar_t));
    };
    SipState s = Started(0);
    const size_t whole = text.size() & ~size_t(7);
    for (size_t at = 0; at < whole; at += 8) {
#if defined(__SSE2__)
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + 4));
        const __m128i above = _mm_and_si128(_mm_or_si128(low, high), _mm_set1_epi32(~0xFF));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(above, _mm_setzero_si128())) != 0xFFFF) {
            return wide();
        }
        // Each character below 0x100 narrowed without saturating: eight bytes in order.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(low, high), _mm_setzero_si128());
        s.Absorb(static_cast<uint64_t>(_mm_cvtsi128_si64(bytes)));
#else
        uint64_t pairs[4];  // two characters each
        std::memcpy(pairs, text.data() + at, sizeof pairs);
        if (((pairs[0] | pairs[1] | pairs[2] | pairs[3]) & 0xFFFFFF00FFFFFF00ull) != 0) {
            return wide();
        }
        const auto packed = [](uint64_t pair) { return (pair & 0xFF) | (pair >> 24 & 0xFF00); };
        s.Absorb(packed(pairs[0]) | packed(pairs[1]) << 16 | packed(pairs[2]) << 32 | packed(pairs[3]) << 48);
#endif
    }
    uint64_t last = uint64_t(text.size()) << 56;
    for (size_t at = whole; at < text.size(); ++at) {
        const uint32_t c = static_cast<uint32_t>(text[at]);
        if (c > 0xFF) {
            return wide();
        }
        last |= uint64_t(c) << (8 * (at - whole));
    }
    return s.Finish(last);
}
