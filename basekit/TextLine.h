#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>
#include <string>

// Header-only text building for the per-packet paths of both libraries:
// decimal and hexadecimal digits, bit pictures and literals, without printf.

namespace textformat {

// "00" to "99": two digits per division.
inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// 10^0 to 10^19: the bounds of each digit count.
inline constexpr unsigned long long kPowersOf10[20] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
    10000000000000000000ULL,
};

// Writes value's digits backwards so that they end just before end; returns
// where they begin.
template <class Unsigned>
inline char* DecimalBeforeIn(Unsigned value, char* end) {
    while (value >= 100) {
        const unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        end -= 2;
        end[0] = kPairs[pair];
        end[1] = kPairs[pair + 1];
    }
    if (value >= 10) {
        const unsigned pair = static_cast<unsigned>(value) * 2;
        end -= 2;
        end[0] = kPairs[pair];
        end[1] = kPairs[pair + 1];
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

// The same; values that fit 32 bits divide in 32 bits (cheaper).
inline char* DecimalBefore(unsigned long long value, char* end) {
    return value <= 0xFFFFFFFFULL ? DecimalBeforeIn<unsigned>(static_cast<unsigned>(value), end)
                                  : DecimalBeforeIn<unsigned long long>(value, end);
}

// How many decimal digits value has (1 for 0): the bit length gives the count
// or one less, one comparison tells which.
inline size_t DecimalLength(unsigned long long value) {
    value |= 1;
    const int estimate = ((64 - __builtin_clzll(value)) * 1233) >> 12;  // 1233 / 4096: log10(2)
    return static_cast<size_t>(estimate) + (value >= kPowersOf10[estimate] ? 1 : 0);
}

}  // namespace textformat

// Collects a text in a stack buffer and hands it to a string in few appends: one
// per text unless it outgrows the buffer. After every call fewer than
// kLimit bytes are held, so kRoom more (a number, a bit picture) always fit
// unchecked. For the per-packet texts: no printf, no allocation once the
// string has grown.
class TextLine {
public:
    static constexpr size_t kRoom = 48;  // 20 digits with a sign, or 32 bits with 7 blanks
    static constexpr size_t kLimit = 512 - kRoom;

    explicit TextLine(std::string& out) : m_out(out), m_uncaught(std::uncaught_exceptions()) {}
    // Hands the rest to the string: may throw std::bad_alloc, unless an exception is
    // on its way through (its text is lost with the work it belonged to).
    ~TextLine() noexcept(false) {
        if (m_length > 0 && std::uncaught_exceptions() == m_uncaught) {
            Flush();
        }
    }
    TextLine(const TextLine&) = delete;
    TextLine& operator=(const TextLine&) = delete;

    void Advance(size_t count) {
        m_length += count;
        if (m_length >= kLimit) {
            Flush();
        }
    }
    void Put(char c) {
        m_text[m_length] = c;
        Advance(1);
    }
    void Put(const char* text, size_t length) {
        if (length < kRoom) {
            // Fits unchecked; a length known where this is inlined copies as a constant.
            std::memcpy(m_text + m_length, text, length);
            Advance(length);
            return;
        }
        while (length > 0) {
            const size_t count = std::min(length, kLimit - m_length);
            std::memcpy(m_text + m_length, text, count);
            text += count;
            length -= count;
            Advance(count);
        }
    }
    // A NUL-terminated text.
    void PutText(const char* text) { Put(text, std::strlen(text)); }
    // A literal of fewer than kRoom bytes: copied at its known size.
    template <size_t N>
    void PutLiteral(const char (&text)[N]) {
        static_assert(N <= kRoom, "a literal fits the room");
        std::memcpy(m_text + m_length, text, N - 1);
        Advance(N - 1);
    }
    // A format's literal text from p up to the next '%' or its end; returns
    // where it stopped. A byte loop: the runs are short.
    const char* PutFormatLiteral(const char* p) {
        for (;;) {
            char* to = m_text + m_length;
            char* const limit = m_text + kLimit;
            char c;
            while ((c = *p) != '%' && c != '\0' && to != limit) {
                *to++ = c;
                ++p;
            }
            m_length = static_cast<size_t>(to - m_text);
            if (to != limit) {
                return p;
            }
            Flush();
        }
    }
    // value's hexadecimal digits, zero-padded to width (at most 16).
    void PutHex(unsigned long long value, int width, bool upper) {
        const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        int n = 1;
        while (n < 16 && (value >> (4 * n)) != 0) {
            ++n;
        }
        n = std::max(n, width);
        char* end = m_text + m_length + n;
        for (int i = 1; i <= n; ++i) {
            end[-i] = digits[value & 0xF];
            value >>= 4;
        }
        Advance(static_cast<size_t>(n));
    }
    // value's decimal digits, zero-padded to width (at most 20).
    void PutDecimal(unsigned long long value, int width) {
        const size_t n = std::max(textformat::DecimalLength(value), static_cast<size_t>(width));
        char* const begin = m_text + m_length;
        for (char* zero = textformat::DecimalBefore(value, begin + n); zero != begin;) {
            *--zero = '0';
        }
        Advance(n);
    }
    void PutDecimal(unsigned long long value) {
        const size_t n = textformat::DecimalLength(value);
        textformat::DecimalBefore(value, m_text + m_length + n);
        Advance(n);
    }
    // Bit picture of the masked bits of a width-bit field (at most 32), MSB
    // first, in groups of four: ".1.. ...." (VaeUtil::FormatBinary's text).
    void PutBits(unsigned value, unsigned mask, int width) {
        width = std::min(width, 32);
        char* to = m_text + m_length;
        // A blank after every fourth digit from the left but the last.
        for (int bit = width - 1, group = 0; bit >= 0; --bit) {
            const unsigned flag = 1u << bit;
            *to++ = (mask & flag) == 0 ? '.' : ((value & flag) != 0 ? '1' : '0');
            if (++group == 4 && bit > 0) {
                *to++ = ' ';
                group = 0;
            }
        }
        Advance(static_cast<size_t>(to - (m_text + m_length)));
    }
    // The bytes held are given up before the append: when it throws, the destructor
    // has nothing left to append.
    void Flush() {
        const size_t length = m_length;
        m_length = 0;
        m_out.append(m_text, length);
    }

private:
    std::string& m_out;
    const int m_uncaught;  // exceptions on their way when it was made
    char m_text[512];
    size_t m_length = 0;
};
