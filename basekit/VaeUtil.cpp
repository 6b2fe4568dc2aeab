#include "basekit/VaeUtil.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "basekit/TextFormat.h"

namespace {

// Code page 037 for each byte read as Latin-1.
constexpr uint8_t kAsciiToEbcdic[256] = {
    0x00, 0x01, 0x02, 0x03, 0x37, 0x2D, 0x2E, 0x2F, 0x16, 0x05, 0x25, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x3C, 0x3D, 0x32, 0x26, 0x18, 0x19, 0x3F, 0x27, 0x1C, 0x1D, 0x1E, 0x1F,
    0x40, 0x5A, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,
    0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xBA, 0xE0, 0xBB, 0xB0, 0x6D,
    0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0x4F, 0xD0, 0xA1, 0x07,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x15, 0x06, 0x17, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x09, 0x0A, 0x1B,
    0x30, 0x31, 0x1A, 0x33, 0x34, 0x35, 0x36, 0x08, 0x38, 0x39, 0x3A, 0x3B, 0x04, 0x14, 0x3E, 0xFF,
    0x41, 0xAA, 0x4A, 0xB1, 0x9F, 0xB2, 0x6A, 0xB5, 0xBD, 0xB4, 0x9A, 0x8A, 0x5F, 0xCA, 0xAF, 0xBC,
    0x90, 0x8F, 0xEA, 0xFA, 0xBE, 0xA0, 0xB6, 0xB3, 0x9D, 0xDA, 0x9B, 0x8B, 0xB7, 0xB8, 0xB9, 0xAB,
    0x64, 0x65, 0x62, 0x66, 0x63, 0x67, 0x9E, 0x68, 0x74, 0x71, 0x72, 0x73, 0x78, 0x75, 0x76, 0x77,
    0xAC, 0x69, 0xED, 0xEE, 0xEB, 0xEF, 0xEC, 0xBF, 0x80, 0xFD, 0xFE, 0xFB, 0xFC, 0xAD, 0xAE, 0x59,
    0x44, 0x45, 0x42, 0x46, 0x43, 0x47, 0x9C, 0x48, 0x54, 0x51, 0x52, 0x53, 0x58, 0x55, 0x56, 0x57,
    0x8C, 0x49, 0xCD, 0xCE, 0xCB, 0xCF, 0xCC, 0xE1, 0x70, 0xDD, 0xDE, 0xDB, 0xDC, 0x8D, 0x8E, 0xDF,
};

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr uint64_t kNsPerSecond = 1000000000ULL;
constexpr uint64_t kSecondsPerDay = 86400;

// Each octet's dotted-quad text with the dot after it ("192."), padded to four
// bytes so that it is copied whole.
struct OctetText {
    char text[4];
    uint8_t length;  // digits and the dot
};
constexpr auto kOctetTexts = [] {
    std::array<OctetText, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        OctetText& octet = table[value];
        unsigned n = 0;
        if (value >= 100) {
            octet.text[n++] = static_cast<char>('0' + value / 100);
        }
        if (value >= 10) {
            octet.text[n++] = static_cast<char>('0' + value / 10 % 10);
        }
        octet.text[n++] = static_cast<char>('0' + value % 10);
        octet.text[n++] = '.';
        octet.length = static_cast<uint8_t>(n);
    }
    return table;
}();

// A DNS name: at most 255 bytes on the wire, so at most 127 labels; more
// pointers than that can only be a loop.
constexpr uint32_t kMaxDnsName = 255;
constexpr int kMaxDnsHops = 127;

// The eight bytes of word to text, the lowest first.
void StoreWord(char* text, uint64_t word) {
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    memcpy(text, &word, 8);
}

// Eight bytes of a DNS label read at once, with the places of their dots and
// backslashes: bit i of a mask is byte i, found with one compare per kind.
#if defined(__SSE2__)
class LabelWord {
public:
    explicit LabelWord(const uint8_t* bytes)
        : m_word(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes))),
          m_dots(_mm_cmpeq_epi8(m_word, _mm_set1_epi8('.'))),
          m_backslashes(_mm_cmpeq_epi8(m_word, _mm_set1_epi8('\\'))) {}
    // Whether any byte is a dot or a backslash.
    bool Special() const { return _mm_movemask_epi8(_mm_or_si128(m_dots, m_backslashes)) != 0; }
    uint32_t Dots() const { return uint32_t(_mm_movemask_epi8(m_dots)); }
    uint32_t Backslashes() const { return uint32_t(_mm_movemask_epi8(m_backslashes)); }
    // The eight bytes, the first in the lowest bits.
    uint64_t Word() const { return uint64_t(_mm_cvtsi128_si64(m_word)); }
    void Store(char* text) const { _mm_storel_epi64(reinterpret_cast<__m128i*>(text), m_word); }

private:
    __m128i m_word;
    __m128i m_dots;
    __m128i m_backslashes;
};
#else
// Eight bytes from bytes, the first in the lowest bits whatever the machine's order.
uint64_t LoadWord(const uint8_t* bytes) {
    uint64_t word;
    memcpy(&word, bytes, 8);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    return word;
}

class LabelWord {
public:
    explicit LabelWord(const uint8_t* bytes) : m_word(LoadWord(bytes)) {}
    bool Special() const { return (BitsOf(m_word, '.') | BitsOf(m_word, '\\')) != 0; }
    uint32_t Dots() const { return BitsOf(m_word, '.'); }
    uint32_t Backslashes() const { return BitsOf(m_word, '\\'); }
    uint64_t Word() const { return m_word; }
    void Store(char* text) const { StoreWord(text, m_word); }

private:
    // Bit i set where byte i of word is c: in x = word ^ c a byte is 0 exactly where
    // word has c, and ((x & 0x7f..) + 0x7f..) | x sets the high bit of every other
    // byte (no carry crosses a byte); the multiply gathers byte i's high bit into bit i.
    static uint32_t BitsOf(uint64_t word, uint8_t c) {
        constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
        const uint64_t x = word ^ (0x0101010101010101ull * c);
        const uint64_t high = ~(((x & kLow7) + kLow7) | x) & ~kLow7;
        return uint32_t((high >> 7) * 0x0102040810204080ull >> 56);
    }

    uint64_t m_word;
};
#endif

// Writes the first `size` bytes of a DNS label chunk (bytes, the first lowest) to
// text, where they already stand, with a backslash before each byte whose bit is
// set in escaped. Writes up to 8 bytes past the text it returns the end of.
[[gnu::always_inline]] inline char* PutEscapes(uint64_t bytes, uint64_t escaped, size_t size, char* text) {
    // Byte i goes to text + i + the escapes before it, the rest of the chunk after it.
    for (; escaped != 0; escaped &= escaped - 1) {
        const size_t i = size_t(std::countr_zero(escaped));
        text[i] = '\\';
        StoreWord(text + i + 1, bytes >> (8 * i));
        ++text;
    }
    return text + size;
}

// PutEscapes for a chunk holding a backslash, which is doubled only before a dot
// or a backslash (lastEscapes: the byte after the chunk is one, or the chunk ends
// its label). Kept out of line: backslashes are rare, and their rule would take
// registers from the loop over labels.
[[gnu::noinline]] char* PutEscapesWithBackslashes(uint64_t bytes, uint32_t dots, uint32_t backslashes,
                                                  uint32_t size, bool lastEscapes, char* text) {
    const uint32_t next = (dots | backslashes) >> 1 | (lastEscapes ? 1u << (size - 1) : 0);
    return PutEscapes(bytes, dots | (backslashes & next), size, text);
}

// Writes the chunk of a DNS label that is the first `size` bytes (1 to 8) of word
// to text, where word.Store already put them: a dot escaped, a backslash before a
// dot or a backslash doubled, every other byte as it is. lastEscapes: the byte
// after the chunk is a dot or a backslash, or the chunk ends its label, so that a
// backslash last in the chunk is doubled too. Writes up to 8 bytes past the text it
// returns the end of. Inlined: a call costs as much as a short label's own work.
[[gnu::always_inline]] inline char* EscapeChunk(const LabelWord& word, uint32_t size, bool lastEscapes,
                                                char* text) {
    // The chunk's bits from a table: a shift by size would take the shift register.
    static constexpr uint8_t kChunkBits[9] = {0, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF};
    const uint32_t chunkBits = kChunkBits[size];
    if (word.Backslashes() != 0) {
        return PutEscapesWithBackslashes(word.Word(), word.Dots() & chunkBits, word.Backslashes() & chunkBits, size,
                                         lastEscapes, text);
    }
    return PutEscapes(word.Word(), word.Dots() & chunkBits, size, text);
}

// Writes the DNS label of size bytes (1 to 63) at bytes to text, escaped as
// EscapeChunk does, eight bytes at a time. readable: the bytes that may be read
// from bytes on (at least size). Writes up to 8 bytes past the text it returns the
// end of. Kept out of line: the usual label of up to 8 bytes is written where the
// name is read, with the registers to itself.
[[gnu::noinline]] char* PutLabel(const uint8_t* bytes, uint32_t size, uint32_t readable, char* text) {
    for (uint32_t at = 0;;) {
        const uint32_t chunk = size - at < 8 ? size - at : 8;
        uint8_t last[8] = {};
        const uint8_t* from = bytes + at;
        if (readable - at < 8) {
            memcpy(last, from, chunk);
            from = last;
        }
        const LabelWord word(from);
        word.Store(text);
        at += chunk;
        const bool end = at == size;
        text = EscapeChunk(word, chunk, end || bytes[at] == '.' || bytes[at] == '\\', text);
        if (end) {
            return text;
        }
    }
}

// Fraction digits per TimeResolution; anything unknown reads as seconds.
int FractionDigits(uint32_t resolution) {
    switch (resolution) {
        case TIME_RES_MILLISECOND:
            return 3;
        case TIME_RES_MICROSECOND:
            return 6;
        case TIME_RES_NANOSECOND:
            return 9;
        default:
            return 0;
    }
}

// Writes ".123" for 123456789 ns at millisecond resolution (truncated, never
// rounded up into the next second) at out, nothing at second resolution, and a
// NUL after it; returns the length.
size_t PutFraction(uint64_t ns, uint32_t resolution, char* out) {
    const int digits = FractionDigits(resolution);
    size_t n = 0;
    if (digits > 0) {
        uint64_t value = ns % kNsPerSecond;
        for (int i = digits; i < 9; ++i) {
            value /= 10;
        }
        out[n++] = '.';
        WriteDecimalPadded(value, digits, out + n);
        n += static_cast<size_t>(digits);
    }
    out[n] = '\0';
    return n;
}

// Local date and time of one second since 1970, "2026-12-12 10:22:46" (or the
// plain count when it has no local date), into out; returns the length. The last
// second converted is kept per thread: a packet list asks for the same second
// many times over. The zone's names and offset are part of the key, so a zone
// set anew with tzset is honoured.
size_t PutLocalSecond(time_t secs, char* out) {
    struct Cached {
        time_t secs = -1;
        const char* zoneNames[2] = {nullptr, nullptr};
        long zoneOffset = 0;
        char text[32] = {};
        size_t length = 0;
    };
    thread_local Cached cached;
    if (cached.secs != secs || cached.zoneNames[0] != tzname[0] || cached.zoneNames[1] != tzname[1] ||
        cached.zoneOffset != timezone) {
        std::tm local{};
        size_t n = 0;
        if (localtime_r(&secs, &local) != nullptr) {
            n = std::strftime(cached.text, sizeof(cached.text), "%Y-%m-%d %H:%M:%S", &local);
        }
        if (n == 0) {
            n = static_cast<size_t>(
                std::snprintf(cached.text, sizeof(cached.text), "%" PRIu64, static_cast<uint64_t>(secs)));
        }
        // localtime_r may have read the zone for the first time: key on what it read.
        cached.zoneNames[0] = tzname[0];
        cached.zoneNames[1] = tzname[1];
        cached.zoneOffset = timezone;
        cached.secs = secs;
        cached.length = n;
    }
    memcpy(out, cached.text, cached.length);
    return cached.length;
}

// One's-complement sum of big-endian 16-bit words, not yet folded. Eight bytes at
// a time in the machine's order with the end-around carry (the checksum of every
// TCP and UDP payload runs here); the sum of byte-swapped words is the byte-swapped
// sum, so one swap of the folded result gives the big-endian sum.
uint64_t SumWords(const uint8_t* bytes, uint32_t length) {
    uint64_t wide = 0;
    uint32_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        wide += word;
        wide += wide < word;
    }
    wide = (wide & 0xFFFFFFFF) + (wide >> 32);
    wide = (wide & 0xFFFF) + (wide >> 16);
    wide = (wide & 0xFFFF) + (wide >> 16);
    wide = (wide & 0xFFFF) + (wide >> 16);
    uint64_t sum = wide;
    if constexpr (std::endian::native == std::endian::little) {
        sum = (wide & 0xFF) << 8 | wide >> 8;
    }
    for (; i + 2 <= length; i += 2) {
        sum += static_cast<uint32_t>(bytes[i]) << 8 | bytes[i + 1];
    }
    return sum;
}

uint16_t Fold(uint64_t sum) {
    while (sum >> 16) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<uint16_t>(sum);
}

// One item of a port list: "80" or "109-110", blanks around it allowed.
bool ParsePortItem(const std::string& text, size_t begin, size_t end, PortRange& range) {
    while (begin < end && text[begin] == ' ') {
        ++begin;
    }
    while (end > begin && text[end - 1] == ' ') {
        --end;
    }
    uint32_t values[2] = {0, 0};
    int count = 0;
    size_t pos = begin;
    while (count < 2) {
        size_t start = pos;
        uint32_t value = 0;
        while (pos < end && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + static_cast<uint32_t>(text[pos] - '0');
            if (value > 0xFFFF) {
                return false;
            }
            ++pos;
        }
        if (pos == start) {
            return false;
        }
        values[count++] = value;
        if (pos == end) {
            break;
        }
        if (text[pos] != '-' || count == 2) {
            return false;
        }
        ++pos;
    }
    if (count == 1) {
        values[1] = values[0];
    }
    if (values[0] > values[1]) {
        return false;
    }
    range = {static_cast<uint16_t>(values[0]), static_cast<uint16_t>(values[1])};
    return true;
}

// Calls add(range) for each item of a comma-separated port list; false at the
// first item that does not parse.
template <typename Add>
bool ForEachPortItem(const std::string& text, Add add) {
    if (text.find_first_not_of(' ') == std::string::npos) {
        return true;
    }
    size_t begin = 0;
    while (true) {
        size_t comma = text.find(',', begin);
        size_t end = comma == std::string::npos ? text.size() : comma;
        PortRange range;
        if (!ParsePortItem(text, begin, end, range)) {
            return false;
        }
        add(range);
        if (comma == std::string::npos) {
            return true;
        }
        begin = comma + 1;
    }
}

}  // namespace

size_t VaeUtil::FormatMacAddress(const uint8_t* bytes, char* out) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 6; ++i) {
        out[i * 3] = kHex[bytes[i] >> 4];
        out[i * 3 + 1] = kHex[bytes[i] & 0xF];
        out[i * 3 + 2] = i < 5 ? ':' : '\0';
    }
    return 17;
}

size_t VaeUtil::FormatIPv4Address(const uint8_t* bytes, char* out) {
    size_t n = 0;
    for (int i = 0; i < 4; ++i) {
        const OctetText& octet = kOctetTexts[bytes[i]];
        memcpy(out + n, octet.text, 4);
        n += octet.length;
    }
    // The last octet's dot becomes the end.
    out[n - 1] = '\0';
    return n - 1;
}

size_t VaeUtil::FormatAbsTime(uint64_t ns, uint32_t resolution, char* out) {
    const size_t n = PutLocalSecond(static_cast<time_t>(ns / kNsPerSecond), out);
    return n + PutFraction(ns, resolution, out + n);
}

size_t VaeUtil::FormatDelSecond(uint64_t from, uint64_t to, uint32_t resolution, char* out) {
    const bool negative = to < from;
    const uint64_t diff = negative ? from - to : to - from;
    size_t n = 0;
    if (negative) {
        out[n++] = '-';
    }
    n += WriteDecimal(diff / kNsPerSecond, out + n);
    return n + PutFraction(diff, resolution, out + n);
}

size_t VaeUtil::FormatDecimal(uint64_t value, char* out) {
    const size_t n = WriteDecimal(value, out);
    out[n] = '\0';
    return n;
}

std::string VaeUtil::ToMacAddress(const uint8_t* bytes) {
    char text[TEXT_BUFFER];
    return std::string(text, FormatMacAddress(bytes, text));
}

std::string VaeUtil::ToIPv4Address(const uint8_t* bytes) {
    char text[TEXT_BUFFER];
    return std::string(text, FormatIPv4Address(bytes, text));
}

std::string VaeUtil::ToAbsTimeString(uint64_t ns, uint32_t resolution) {
    char text[TEXT_BUFFER];
    return std::string(text, FormatAbsTime(ns, resolution, text));
}

std::string VaeUtil::ToDelSecond(uint64_t from, uint64_t to, uint32_t resolution) {
    char text[TEXT_BUFFER];
    return std::string(text, FormatDelSecond(from, to, resolution, text));
}

std::string VaeUtil::ToDelTimeString(uint64_t from, uint64_t to, uint32_t resolution) {
    uint64_t diff = to > from ? to - from : 0;
    uint64_t secs = diff / kNsPerSecond;
    uint64_t days = secs / kSecondsPerDay;
    secs %= kSecondsPerDay;
    char text[48];
    int n = 0;
    if (days > 0) {
        n = std::snprintf(text, sizeof(text), "%" PRIu64 "d ", days);
    }
    n += std::snprintf(text + n, sizeof(text) - n, "%02u:%02u:%02u", static_cast<unsigned>(secs / 3600),
                       static_cast<unsigned>(secs / 60 % 60), static_cast<unsigned>(secs % 60));
    PutFraction(diff, resolution, text + n);
    return text;
}

uint16_t VaeUtil::CalcCheckSum(const uint8_t* bytes, uint32_t length) {
    if (bytes == nullptr) {
        length = 0;
    }
    uint64_t sum = SumWords(bytes, length);
    if (length % 2 != 0) {
        sum += static_cast<uint32_t>(bytes[length - 1]) << 8;
    }
    return static_cast<uint16_t>(~Fold(sum));
}

uint16_t VaeUtil::CalcCheckSum(const vec_t* pieces, int count) {
    uint64_t sum = 0;
    bool pendingLow = false;  // the previous piece ended inside a word
    for (int i = 0; pieces != nullptr && i < count; ++i) {
        const uint8_t* bytes = pieces[i].ptr;
        uint32_t length = bytes != nullptr ? pieces[i].len : 0;
        if (length == 0) {
            continue;
        }
        if (pendingLow) {
            sum += bytes[0];
            ++bytes;
            --length;
            pendingLow = false;
        }
        sum += SumWords(bytes, length);
        if (length % 2 != 0) {
            sum += static_cast<uint32_t>(bytes[length - 1]) << 8;
            pendingLow = true;
        }
    }
    return static_cast<uint16_t>(~Fold(sum));
}

uint16_t VaeUtil::CheckSumShouldBe(uint16_t stored, uint16_t computed) {
    if (computed == 0) {
        return stored;
    }
    // computed = ~(rest + stored), so the right field is ~rest = ~(~computed - stored).
    uint32_t rest = static_cast<uint16_t>(~computed) + static_cast<uint32_t>(static_cast<uint16_t>(~stored));
    return static_cast<uint16_t>(~Fold(rest));
}

int VaeUtil::GetLine(const char* text, uint32_t length, uint32_t& position) {
    if (text == nullptr || position >= length) {
        return -1;
    }
    const void* found = std::memchr(text + position, '\n', length - position);
    uint32_t end = found != nullptr ? static_cast<uint32_t>(static_cast<const char*>(found) - text) : length;
    uint32_t lineLength = end - position;
    if (found != nullptr && lineLength > 0 && text[end - 1] == '\r') {
        --lineLength;
    }
    position = found != nullptr ? end + 1 : length;
    return lineLength > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(lineLength);
}

int VaeUtil::GetDomainName(const uint8_t* message, uint32_t length, uint32_t offset, std::string& out) {
    if (message == nullptr) {
        return -1;
    }
    // Gathered aside so that out is left as it was on failure, each label after a
    // dot (the first one dropped). A name of at most 255 wire bytes has at most 254
    // text bytes, each label byte escaped at most once, and a label is written with
    // up to 8 bytes past its text.
    char name[2 * kMaxDnsName + 8];
    char* text = name;
    int64_t pos = offset;
    // While labels follow one another the wire length (pointers not counted) is pos
    // plus a constant: a label ending at or before limit keeps it within 255 bytes.
    int64_t limit = kMaxDnsName - 1 + int64_t(offset);
    // Below fastEnd a label of up to 8 bytes needs no check: its length byte and
    // the 8 bytes after it are in the message, and it ends before limit.
    int64_t fastEnd = std::min(int64_t(length), limit) - 8;
    int occupied = -1;
    int hops = 0;
    while (true) {
        // A dot inside a label is escaped as zone files write it: the labels
        // "www.bank" + "com" and "www" + "bank" + "com" read apart. A backslash is
        // doubled only where it could read as part of such an escape (before a dot
        // or a backslash, or at the end of its label): elsewhere it stands as in
        // every other text. The usual label, of up to 8 bytes without either, is
        // one word copied; the bytes after it in the word only decide whether the
        // exact check runs.
        if (pos < fastEnd && message[pos] - 1u < 8u) [[likely]] {
            const uint32_t label = message[pos];
            const LabelWord word(message + pos + 1);
            *text = '.';
            word.Store(text + 1);
            if (!word.Special()) [[likely]] {
                text += 1 + label;
            } else {
                text = EscapeChunk(word, label, true, text + 1);
            }
            pos += 1 + label;
            continue;
        }
        if (pos >= int64_t(length)) {
            return -1;
        }
        const uint8_t label = message[pos];
        if (label - 1u < 63u) {  // a label of 1 to 63 bytes
            const uint32_t readable = uint32_t(length - pos - 1);
            if (pos + 1 + label > limit || readable < label) {
                return -1;
            }
            *text++ = '.';
            text = PutLabel(message + pos + 1, label, readable, text);
            pos += 1 + label;
            continue;
        }
        if (label == 0) {
            if (occupied < 0) {
                occupied = static_cast<int>(pos + 1 - offset);
            }
            break;
        }
        if ((label & 0xC0) != 0xC0) {
            return -1;  // 0x40 and 0x80 label types are reserved
        }
        if (length - pos < 2) {
            return -1;
        }
        const uint32_t target = static_cast<uint32_t>(label & 0x3F) << 8 | message[pos + 1];
        if (occupied < 0) {
            occupied = static_cast<int>(pos + 2 - offset);
        }
        // Any pointer beyond the hop limit means a loop, as no name has that many labels.
        if (++hops > kMaxDnsHops || target >= length) {
            return -1;
        }
        limit += int64_t(target) - pos;
        fastEnd = std::min(int64_t(length), limit) - 8;
        pos = target;
    }
    if (text != name) {
        out.append(name + 1, size_t(text - name - 1));
    }
    return occupied;
}

bool VaeUtil::ExtractPorts(const std::string& text, std::vector<uint16_t>& ports) {
    return ForEachPortItem(text, [&ports](const PortRange& range) {
        for (uint32_t port = range.first; port <= range.second; ++port) {
            ports.push_back(static_cast<uint16_t>(port));
        }
    });
}

bool VaeUtil::ExtractPorts(const std::string& text, std::vector<PortRange>& ranges) {
    ranges.clear();
    return ForEachPortItem(text, [&ranges](const PortRange& range) { ranges.push_back(range); });
}

std::string VaeUtil::B64Encode(const uint8_t* bytes, uint32_t length) {
    std::string text;
    if (bytes == nullptr) {
        return text;
    }
    text.reserve((static_cast<size_t>(length) + 2) / 3 * 4);
    uint32_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t triple =
            static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
        text += kBase64[triple >> 18 & 0x3F];
        text += kBase64[triple >> 12 & 0x3F];
        text += kBase64[triple >> 6 & 0x3F];
        text += kBase64[triple & 0x3F];
    }
    uint32_t rest = length - i;
    if (rest > 0) {
        uint32_t triple = static_cast<uint32_t>(bytes[i]) << 16 |
                          (rest == 2 ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0);
        text += kBase64[triple >> 18 & 0x3F];
        text += kBase64[triple >> 12 & 0x3F];
        text += rest == 2 ? kBase64[triple >> 6 & 0x3F] : '=';
        text += '=';
    }
    return text;
}

std::string VaeUtil::BinaryToString(uint32_t value, uint32_t mask, int width) {
    char text[TEXT_BUFFER];
    return std::string(text, FormatBinary(value, mask, width, text));
}

size_t VaeUtil::FormatBinary(uint32_t value, uint32_t mask, int width, char* out) {
    size_t n = 0;
    if (width > 32) {
        width = 32;
    }
    // At most 32 digits and 7 blanks: a blank after every fourth digit but the last.
    for (int bit = width - 1, group = 0; bit >= 0; --bit) {
        const uint32_t flag = 1u << bit;
        out[n++] = (mask & flag) == 0 ? '.' : ((value & flag) != 0 ? '1' : '0');
        if (++group == 4 && bit > 0) {
            out[n++] = ' ';
            group = 0;
        }
    }
    out[n] = '\0';
    return n;
}

int VaeUtil::ZeroBitsOnRight(uint32_t value) {
    return value == 0 ? 32 : __builtin_ctz(value);
}

uint8_t VaeUtil::Ascii2Ebcdic(char c) {
    return kAsciiToEbcdic[static_cast<uint8_t>(c)];
}
