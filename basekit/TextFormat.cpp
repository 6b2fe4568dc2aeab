#include "basekit/TextFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Whether the fast path writes every conversion of format: %u %d %s %c %% and
// %.*s, without flags, width or length. The texts of packets use little else.
bool IsSimple(const char* format) {
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            continue;
        }
        ++p;
        if (p[0] == '.' && p[1] == '*' && p[2] == 's') {
            p += 2;
        } else if (*p != 'u' && *p != 'd' && *p != 's' && *p != 'c' && *p != '%') {
            return false;
        }
    }
    return true;
}

// printf's output for the simple formats, without printf: per-packet texts are
// made of these, and printf's machinery costs more than the decode.
void AppendSimple(std::string& out, const char* format, va_list args) {
    const char* run = format;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            continue;
        }
        out.append(run, static_cast<size_t>(p - run));
        ++p;
        switch (*p) {
            case 'u':
                AppendDecimal(out, va_arg(args, unsigned));
                break;
            case 'd': {
                const int value = va_arg(args, int);
                if (value < 0) {
                    out += '-';
                }
                AppendDecimal(out, value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value));
                break;
            }
            case 's': {
                const char* text = va_arg(args, const char*);
                out.append(text != nullptr ? text : "(null)");
                break;
            }
            case 'c':
                out += static_cast<char>(va_arg(args, int));
                break;
            case '.': {
                // %.*s: at most that many bytes; a negative precision is none.
                const int precision = va_arg(args, int);
                const char* text = va_arg(args, const char*);
                p += 2;
                if (text == nullptr) {
                    out.append("(null)");
                } else {
                    out.append(text, precision < 0 ? strlen(text) : strnlen(text, static_cast<size_t>(precision)));
                }
                break;
            }
            default:  // '%'
                out += '%';
                break;
        }
        run = p + 1;
    }
    out.append(run);
}

}  // namespace

void AppendDecimal(std::string& out, unsigned long long value) {
    char digits[20];
    size_t n = sizeof digits;
    do {
        digits[--n] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    out.append(digits + n, sizeof digits - n);
}

std::string FormatTextV(const char* format, va_list args) {
    std::string text;
    AppendFormatV(text, format, args);
    return text;
}

void AppendFormatV(std::string& out, const char* format, va_list args) {
    if (format == nullptr) {
        return;
    }
    va_list copy;
    va_copy(copy, args);
    if (IsSimple(format)) {
        AppendSimple(out, format, copy);
        va_end(copy);
        return;
    }
    char small[256];
    const int needed = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (needed < 0) {
        return;
    }
    if (static_cast<size_t>(needed) < sizeof(small)) {
        out.append(small, static_cast<size_t>(needed));
        return;
    }
    std::vector<char> large(static_cast<size_t>(needed) + 1);
    std::vsnprintf(large.data(), large.size(), format, args);
    out.append(large.data(), static_cast<size_t>(needed));
}
