#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// printf into a string of any length; a null format or a format error gives "".
// Internal to basekit (not exported). May throw std::bad_alloc.
std::string FormatTextV(const char* format, va_list args);
// The same appended to out, in place: out keeps its capacity, so a string reused
// from call to call stops allocating once it has grown.
void AppendFormatV(std::string& out, const char* format, va_list args);
// value's decimal digits appended to out, without printf.
void AppendDecimal(std::string& out, unsigned long long value);
// value's decimal digits written at out (room for 20); returns how many. No NUL.
size_t WriteDecimal(unsigned long long value, char* out);
// value's last `digits` decimal digits, zero-padded, written at out; no NUL.
void WriteDecimalPadded(unsigned long long value, int digits, char* out);
