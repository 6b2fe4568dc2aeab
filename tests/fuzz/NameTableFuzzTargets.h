#pragma once

// The differential fuzz target of the two readers of a name table file: the written
// form read in the settings guard's pass (NameTableLocal::WrittenForm) and the archive.
// Same contract as the targets in FuzzTargets.h; the regression inputs live under
// tests/fuzz/regressions/nametable/.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Reads two files with both readers: the bytes as they are, and a file Save wrote
// respelled as the bytes say (quotes, attribute order and spacing, elements repeated,
// left out or emptied, characters as references, numbers changed, markup inserted,
// names of the bytes' own text). Whenever the written form takes a file, the archive
// must read it and a merge into an empty table must keep the same entries, counts and
// entries named as left out (aborts otherwise). Returns the outcome of each file:
// "written", "archive" (only the archive read it) or "-" (refused).
std::string NameTableTarget(const uint8_t* data, size_t size);

// The file that NameTableTarget makes of data and reads second.
std::string NameTableSpelling(const uint8_t* data, size_t size);

}  // namespace fuzz
