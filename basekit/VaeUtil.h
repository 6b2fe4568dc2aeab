#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "basekit/BaseKitExport.h"
#include "basekit/FrameData.h"

// How many digits of a timestamp are meaningful. Timestamps are always u64 ns.
enum TimeResolution : uint32_t {
    TIME_RES_SECOND = 1,
    TIME_RES_MILLISECOND = 2,
    TIME_RES_MICROSECOND = 3,
    TIME_RES_NANOSECOND = 4,
};

// An inclusive port range, as ExtractPorts leaves it.
using PortRange = std::pair<uint16_t, uint16_t>;

// Text conversions, checksums and parsers shared by both libraries and the
// program. All functions are pure and thread-safe.
class BASEKIT_API VaeUtil {
public:
    // "00:1a:2b:3c:4d:5e": six two-digit hex octets, ':' between.
    static std::string ToMacAddress(const uint8_t* bytes);
    // "192.168.0.1".
    static std::string ToIPv4Address(const uint8_t* bytes);

    // The same texts and those of ToAbsTimeString and ToDelSecond, written into
    // out (NUL-terminated, at least TEXT_BUFFER bytes); each returns the length.
    // For per-packet paths: no allocation, no printf.
    static constexpr size_t TEXT_BUFFER = 48;
    static size_t FormatMacAddress(const uint8_t* bytes, char* out);
    static size_t FormatIPv4Address(const uint8_t* bytes, char* out);
    static size_t FormatAbsTime(uint64_t ns, uint32_t resolution, char* out);
    static size_t FormatDelSecond(uint64_t from, uint64_t to, uint32_t resolution, char* out);
    // value's decimal digits ("1514"), as above.
    static size_t FormatDecimal(uint64_t value, char* out);

    // Local date and time of ns since 1970, with as many fraction digits as the
    // resolution asks: "2026-12-12 10:22:46" (seconds), ".123" (ms), ".123456" (us),
    // ".123456789" (ns).
    static std::string ToAbsTimeString(uint64_t ns, uint32_t resolution);
    // Seconds from `from` to `to` with the resolution's fraction digits: "1.250000".
    // A `to` before `from` gives the negative difference "-0.500000".
    static std::string ToDelSecond(uint64_t from, uint64_t to, uint32_t resolution);
    // Duration from `from` to `to` as "hh:mm:ss" (with days "Nd hh:mm:ss") and the
    // resolution's fraction digits; a `to` before `from` reads as 0.
    static std::string ToDelTimeString(uint64_t from, uint64_t to, uint32_t resolution);

    // Internet checksum (RFC 1071) over the bytes; with the stored checksum
    // included the result is 0 when it is right.
    static uint16_t CalcCheckSum(const uint8_t* bytes, uint32_t length);
    // The same over pieces; a piece of odd length continues into the next piece
    // as if the bytes were contiguous.
    static uint16_t CalcCheckSum(const vec_t* pieces, int count);
    // The checksum field's right value, given the stored value and the result of
    // CalcCheckSum over the area with the stored value in place.
    static uint16_t CheckSumShouldBe(uint16_t stored, uint16_t computed);

    // The line at position: its length without the CR LF (or LF) that ends it;
    // position moves past the end. An unterminated last line gives its length and
    // moves position to `length`. Returns -1 when position is at or past length.
    static int GetLine(const char* text, uint32_t length, uint32_t& position);

    // The DNS name at offset of a message of `length` bytes: appends the dotted
    // name to out (root name: nothing; a dot inside a label escaped with a
    // backslash, "www\.bank.com", and a backslash before a dot or a backslash or at
    // the end of its label doubled, so that two label sequences never read alike;
    // the other bytes as they are) and returns the bytes the name occupies at
    // offset (a compressed name: up to and including its first pointer).
    // Compression is followed with a hop limit and loop detection; names are
    // capped at 255 bytes. Returns -1 for a name that runs past the message, a
    // pointer out of range or looping, or a reserved label type; out is then left
    // as it was.
    static int GetDomainName(const uint8_t* message, uint32_t length, uint32_t offset, std::string& out);

    // Appends every port of "80,8080" or "109-110" (ranges expanded) to ports.
    // False when the text does not parse ("80-", "70000", "a", an empty item);
    // ports read before the error stay appended.
    static bool ExtractPorts(const std::string& text, std::vector<uint16_t>& ports);
    // Leaves exactly the text's inclusive ranges ("80" gives {80, 80}).
    static bool ExtractPorts(const std::string& text, std::vector<PortRange>& ranges);

    static std::string B64Encode(const uint8_t* bytes, uint32_t length);
    // Bit picture of the masked bits of a width-bit field, MSB first, in groups
    // of four: BinaryToString(0x40, 0x40, 8) == ".1.. ....".
    static std::string BinaryToString(uint32_t value, uint32_t mask, int width);
    // The same into out (at least TEXT_BUFFER bytes, NUL-terminated); returns the length.
    static size_t FormatBinary(uint32_t value, uint32_t mask, int width, char* out);
    // Number of zero bits below the lowest set bit; 32 for 0.
    static int ZeroBitsOnRight(uint32_t value);
    static uint8_t Ascii2Ebcdic(char c);
};
