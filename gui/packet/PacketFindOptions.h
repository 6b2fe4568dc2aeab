#pragma once

// The find settings of one packet pane, edited by the find dialog and kept while
// the pane lives.

#include <cstdint>
#include <string>

struct PacketFindOptions {
    enum Kind : int32_t { KIND_STRING = 0, KIND_HEX = 1 };
    enum Scope : int32_t { SCOPE_SUMMARY = 0, SCOPE_DETAIL = 1, SCOPE_BYTES = 2 };
    enum Encoding : int32_t { ENCODING_ASCII = 0, ENCODING_EBCDIC = 1 };

    int32_t kind = KIND_STRING;
    std::string pattern;  // as typed, UTF-8
    int32_t scope = SCOPE_SUMMARY;
    int32_t encoding = ENCODING_ASCII;
    bool caseSensitive = true;
};
