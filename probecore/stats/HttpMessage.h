#pragma once

#include <cstdint>
#include <string_view>
#include "probecore/include/ProbeCoreExport.h"

// Reading the start of an HTTP message for the HTTP application, bounded by the
// payload (which is not NUL-terminated).

// The position of the first space in text, or its length when there is none.
PROBECORE_API uint32_t HttpFirstSpace(std::string_view text);

// The decimal number at the start of text as a C library's atoi reads it (leading
// blanks, an optional sign, then digits), but never past the text's end; beyond
// the range of int32_t it saturates. 0 when no digit follows.
PROBECORE_API int32_t HttpParseNumber(std::string_view text);

// The value of a header line "<name><value>" whose name (with its ": ") begins the
// line and is followed by at least one byte; empty otherwise. Case-sensitive.
PROBECORE_API std::string_view HttpHeaderValue(std::string_view line, std::string_view name);
