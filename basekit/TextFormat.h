#pragma once

#include <cstdarg>
#include <string>

// printf into a string of any length; a null format or a format error gives "".
// Internal to basekit (not exported). May throw std::bad_alloc.
std::string FormatTextV(const char* format, va_list args);
