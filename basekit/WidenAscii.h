#pragma once

// Wide characters from the ASCII runs of UTF-8 text, sixteen bytes at a time: most of
// every file the program reads is ASCII, and a byte at a time was most of the cost of
// turning a long text wide.

#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Widens bytes[0, count) into out, each byte its own character, up to the first byte
// that is not ASCII or equals stop (an ASCII character; the default stops at no ASCII
// byte), in blocks of sixteen. Returns how many bytes it widened, a multiple of
// sixteen: the caller widens what remains of a block itself. out has room for count
// characters.
inline size_t WidenAsciiBlocks(const char* bytes, size_t count, wchar_t* out, char stop = '\x80') {
    size_t done = 0;
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4, "a character of four bytes");
    const __m128i stops = _mm_set1_epi8(stop);
    const __m128i zero = _mm_setzero_si128();
    for (; done + 16 <= count; done += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + done));
        // A byte past ASCII or the stop sets its lane's high bit.
        if (_mm_movemask_epi8(_mm_or_si128(block, _mm_cmpeq_epi8(block, stops))) != 0) {
            break;
        }
        const __m128i low = _mm_unpacklo_epi8(block, zero);
        const __m128i high = _mm_unpackhi_epi8(block, zero);
        auto* const to = reinterpret_cast<__m128i*>(out + done);
        _mm_storeu_si128(to, _mm_unpacklo_epi16(low, zero));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, zero));
        _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high, zero));
        _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high, zero));
    }
#else
    (void)bytes;
    (void)count;
    (void)out;
    (void)stop;
#endif
    return done;
}
