#pragma once

#include <cstdint>

// Field types of decode-tree nodes and header fields.
enum FieldType : int {
    FT_NONE = 0,
    FT_TEXT = 1,  // a text-only node (marks such as "Malformed")
    FT_PROTOCOL = 2,
    FT_BOOLEAN = 3,  // one-bit flag; display = bit width of its field; strings = TrueFalseString
    FT_UINT8 = 4,
    FT_UINT16 = 5,
    FT_UINT24 = 6,
    FT_UINT32 = 7,
    FT_UINT64 = 8,
    FT_INT8 = 9,
    FT_INT16 = 10,
    FT_INT24 = 11,
    FT_INT32 = 12,
    FT_INT64 = 13,
    FT_FLOAT = 14,
    FT_DOUBLE = 15,
    FT_ABSOLUTE_TIME = 16,
    FT_RELATIVE_TIME = 17,
    FT_STRING = 18,
    FT_ETHER = 19,
    FT_BYTES = 20,
    FT_UINT_BYTES = 21,
    FT_IPv4 = 22,
    FT_IPv6 = 23,
};

// How an integer field's value is shown.
enum FieldDisplay : int {
    BASE_NONE = 0,
    BASE_DEC_HEX_BYTE = 1,  // "%u (0x%02x)"
    BASE_DEC = 2,
    BASE_HEX = 3,
    BASE_OCT = 4,
    BASE_DEC_HEX = 5,  // "%u (0x%x)"
    BASE_HEX_DEC = 6,  // "0x%x (%u)"
    BASE_MASKED = 7,   // bit picture of the mask, then the shifted value
};

// One row of a value-to-text table; tables end with {0, nullptr}.
struct ValueString {
    uint32_t value;
    const char* text;
};

// Texts of a one-bit flag.
struct TrueFalseString {
    const char* trueText;
    const char* falseText;
};

// A header field a dissector registers: how to name and render it.
struct HeaderFieldInfo {
    const char* name;
    const char* abbrev;
    int type;              // FieldType
    int display;           // FieldDisplay; for FT_BOOLEAN the field's bit width
    const void* strings;   // ValueString table, TrueFalseString for FT_BOOLEAN, or null
    uint32_t bitmask;      // 0 = the whole field
};
