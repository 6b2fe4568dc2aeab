#include "basekit/TextFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// printf's output for the simple conversions %u %x %X %d %s %c %% and %.*s
// (without flags, width or length, except a zero-padding width of one digit for
// %u %x %X), without printf: per-packet texts are made of these,
// and printf's machinery costs more than the decode. False at the first other
// conversion; out then holds a partial text the caller removes.
bool AppendSimple(std::string& out, const char* format, va_list args) {
    TextLine line(out);
    for (const char* p = format;; ++p) {
        p = line.PutFormatLiteral(p);
        if (*p == '\0') {
            return true;
        }
        ++p;
        // "%08x", "%04X", "%02u": zero-padded to a width of one digit.
        int width = 0;
        if (p[0] == '0' && p[1] >= '1' && p[1] <= '9' && (p[2] == 'u' || p[2] == 'x' || p[2] == 'X')) {
            width = p[1] - '0';
            p += 2;
        }
        switch (*p) {
            case 'u':
                line.PutDecimal(va_arg(args, unsigned), width);
                break;
            case 'x':
            case 'X':
                line.PutHex(va_arg(args, unsigned), width, *p == 'X');
                break;
            case 'd': {
                const int value = va_arg(args, int);
                if (value < 0) {
                    line.Put('-');
                }
                line.PutDecimal(value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value), 0);
                break;
            }
            case 's': {
                const char* text = va_arg(args, const char*);
                text = text != nullptr ? text : "(null)";
                line.Put(text, std::strlen(text));
                break;
            }
            case 'c':
                line.Put(static_cast<char>(va_arg(args, int)));
                break;
            case '%':
                line.Put('%');
                break;
            case '.': {
                if (p[1] != '*' || p[2] != 's') {
                    return false;
                }
                // %.*s: at most that many bytes; a negative precision is none.
                const int precision = va_arg(args, int);
                const char* text = va_arg(args, const char*);
                p += 2;
                if (text == nullptr) {
                    line.Put("(null)", 6);
                } else {
                    line.Put(text, precision < 0 ? std::strlen(text)
                                                 : strnlen(text, static_cast<size_t>(precision)));
                }
                break;
            }
            default:
                return false;
        }
    }
}

void WriteDecimalPadded32(unsigned value, int digits, char* out) {
    using textformat::kPairs;
    char* end = out + digits;
    while (end - out >= 2) {
        const unsigned pair = value % 100 * 2;
        value /= 100;
        end -= 2;
        end[0] = kPairs[pair];
        end[1] = kPairs[pair + 1];
    }
    if (end != out) {
        *out = static_cast<char>('0' + value % 10);
    }
}

}  // namespace

size_t WriteDecimal(unsigned long long value, char* out) {
    // Straight into place: digits gathered in a temporary and copied out would be
    // read back before the stores that wrote them have settled.
    const size_t n = textformat::DecimalLength(value);
    textformat::DecimalBefore(value, out + n);
    return n;
}

void WriteDecimalPadded(unsigned long long value, int digits, char* out) {
    if (value <= 0xFFFFFFFFULL) {
        // Fractions of a second: 32-bit divisions are cheaper.
        WriteDecimalPadded32(static_cast<unsigned>(value), digits, out);
        return;
    }
    using textformat::kPairs;
    char* end = out + digits;
    while (end - out >= 2) {
        const unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        end -= 2;
        end[0] = kPairs[pair];
        end[1] = kPairs[pair + 1];
    }
    if (end != out) {
        *out = static_cast<char>('0' + value % 10);
    }
}

void AppendDecimal(std::string& out, unsigned long long value) {
    char digits[20];
    const char* begin = textformat::DecimalBefore(value, digits + sizeof digits);
    out.append(begin, static_cast<size_t>(digits + sizeof digits - begin));
}

std::string FormatTextV(const char* format, va_list args) {
    std::string text;
    AppendFormatV(text, format, args);
    return text;
}

bool AppendSimpleFormat(std::string& out, const char* format, va_list args) {
    if (format == nullptr) {
        return true;
    }
    const size_t start = out.size();
    if (AppendSimple(out, format, args)) {
        return true;
    }
    out.resize(start);
    return false;
}

void AppendFormatV(std::string& out, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const bool simple = AppendSimpleFormat(out, format, copy);
    va_end(copy);
    if (simple) {
        return;
    }
    char small[256];
    va_copy(copy, args);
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
