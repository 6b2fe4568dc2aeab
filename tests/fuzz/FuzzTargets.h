#pragma once

// The fuzz targets: each takes arbitrary bytes and must neither crash nor read
// out of bounds nor allocate more than a small multiple of the input. libFuzzer
// drives them (tests/fuzz/*Fuzzer.cpp); the regression test replays the inputs
// kept under tests/fuzz/regressions/<target>/ through the same functions.

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The bytes as a trace file: probe, index, read every packet, save as each
// format and read the saved file back: it must hold the same packets (lengths and
// bytes, times within a microsecond) but for those its save report left out, and
// a save that fails must say why.
void TraceFileTarget(const uint8_t* data, size_t size);
// The bytes as one Ethernet frame (after a two-byte prefix that chooses the
// slicing and the auto-negotiation status): every summary column and the full
// tree.
void DissectTarget(const uint8_t* data, size_t size);
// The bytes through the text parsers: DNS names at every offset, line walking,
// port lists.
void TextParserTarget(const uint8_t* data, size_t size);

}  // namespace fuzz
