#pragma once

#include <cstdarg>
#include <string>

// printf into a string of any length; a null format or a format error gives "".
// Internal to basekit (not exported). May throw std::bad_alloc.
std::string FormatTextV(const char* format, va_list args);
// The same appended to out, in place: out keeps its capacity, so a string reused
// from call to call stops allocating once it has grown.
void AppendFormatV(std::string& out, const char* format, va_list args);
// value's decimal digits appended to out, without printf.
void AppendDecimal(std::string& out, unsigned long long value);
