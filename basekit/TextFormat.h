#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "basekit/TextLine.h"

// printf into a string of any length; a null format or a format error gives "".
// Internal to basekit (not exported). May throw std::bad_alloc.
std::string FormatTextV(const char* format, va_list args);
// The same appended to out, in place: out keeps its capacity, so a string reused
// from call to call stops allocating once it has grown.
void AppendFormatV(std::string& out, const char* format, va_list args);
// The conversions printf shares with the per-packet texts (%u %x %X %d %s %c %%
// %.*s, and a one-digit zero-padding width for %u %x %X) appended to out without
// printf, reading args in place. False, with out as it was, for a format that
// needs printf: the caller starts its arguments again for AppendFormatV.
bool AppendSimpleFormat(std::string& out, const char* format, va_list args);
// AppendFormatV for the arguments of the enclosing variadic function, whose
// last named parameter is format. It starts them twice instead of copying a
// list: a va_copy of a list just started stalls (its wide load waits for the
// narrow stores of va_start), which costs a per-packet text more than its
// conversions.
#define APPEND_FORMAT_ARGS(out, format)                                      \
    do {                                                                     \
        va_list appendArgs;                                                  \
        va_start(appendArgs, format);                                        \
        const bool appendDone = AppendSimpleFormat(out, format, appendArgs); \
        va_end(appendArgs);                                                  \
        if (!appendDone) {                                                   \
            va_start(appendArgs, format);                                    \
            AppendFormatV(out, format, appendArgs);                          \
            va_end(appendArgs);                                              \
        }                                                                    \
    } while (false)
// value's decimal digits appended to out, without printf.
void AppendDecimal(std::string& out, unsigned long long value);
// value's decimal digits written at out (room for 20); returns how many. No NUL.
size_t WriteDecimal(unsigned long long value, char* out);
// value's last `digits` decimal digits, zero-padded, written at out; no NUL.
void WriteDecimalPadded(unsigned long long value, int digits, char* out);

