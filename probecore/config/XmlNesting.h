#pragma once

#include <cstddef>
#include <string_view>

#include "probecore/include/ProbeCoreExport.h"

// How deep the elements of a file the program reads may nest. An XML tree is built
// and freed one call deeper per level, so a file nested a hundred thousand deep
// overflowed the stack before any check of its contents could run. The program's own
// files nest a dozen levels, a filter's rule tree three more per rule: the deepest
// rule tree the archive takes (OwnedPointers::kMaxNesting lists) stays within this.
constexpr unsigned kMaxXmlNesting = 256;

// The line (from 1) of the first start tag that opens an element deeper than
// maxDepth in xml, 0 when none does. A scan of the bytes without building anything:
// comments, processing instructions, CDATA sections, declarations and quoted
// attribute values are passed over, an empty-element tag opens nothing. It counts,
// it does not check: a file it passes may still fail to parse. Pure; any thread.
PROBECORE_API size_t LineNestedTooDeep(std::string_view xml, unsigned maxDepth = kMaxXmlNesting);
