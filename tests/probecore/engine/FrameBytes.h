#pragma once

// Frames built byte by byte for the parse and dispatch tables.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace frametest {

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes Be16(uint16_t v) {
    return {uint8_t(v >> 8), uint8_t(v)};
}

// dst 02:00:00:00:00:02, src 02:00:00:00:00:01, then the type or length field.
inline Bytes Eth(uint16_t type) {
    return Bytes{2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 1} + Be16(type);
}

inline Bytes Vlan(uint16_t tci, uint16_t type) {
    return Be16(tci) + Be16(type);
}

// LLC AA AA 03, OUI 00 00 00, then the type.
inline Bytes Snap(uint16_t type) {
    return Bytes{0xaa, 0xaa, 0x03, 0, 0, 0} + Be16(type);
}

// 20 header bytes, 10.0.0.1 > 10.0.0.2; options are the caller's.
inline Bytes Ipv4(uint8_t ihl, uint16_t totalLength, uint16_t fragmentWord, uint8_t protocol) {
    return Bytes{uint8_t(0x40 | ihl), 0} + Be16(totalLength) + Bytes{0x12, 0x34} + Be16(fragmentWord) +
           Bytes{64, protocol, 0, 0, 10, 0, 0, 1, 10, 0, 0, 2};
}

inline Bytes Udp(uint16_t src, uint16_t dst, uint16_t length) {
    return Be16(src) + Be16(dst) + Be16(length) + Be16(0);
}

inline Bytes Tcp(uint16_t src, uint16_t dst, uint8_t dataOffsetWords, uint8_t flags) {
    return Be16(src) + Be16(dst) + Bytes{0, 0, 0, 1, 0, 0, 0, 2, uint8_t(dataOffsetWords << 4), flags, 0xff, 0xff,
                                         0, 0, 0, 0};
}

// The first n bytes of b: a header cut by the capture.
inline Bytes Cut(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

inline Bytes Pad(size_t n, uint8_t fill = 0) {
    return Bytes(n, fill);
}

}  // namespace frametest
