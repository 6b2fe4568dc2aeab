#include "basekit/TextFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// "00" to "99": two digits per division.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes value's digits backwards so that they end just before end; returns
// where they begin.
char* DecimalBefore(unsigned long long value, char* end) {
    while (value >= 100) {
        const unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        end -= 2;
        end[0] = kPairs[pair];
        end[1] = kPairs[pair + 1];
    }
    if (value >= 10) {
        const unsigned pair = static_cast<unsigned>(value) * 2;
        end -= 2;
        end[0] = kPairs[pair];
        end[1] = kPairs[pair + 1];
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

// How many decimal digits value has.
size_t DecimalLength(unsigned long long value) {
    size_t n = 1;
    for (unsigned long long bound = 10; n < 20 && value >= bound; bound *= 10) {
        ++n;
    }
    return n;
}

// Collects a line in a stack buffer and hands it to the string in few appends:
// one per line unless the line outgrows the buffer. After every call fewer than
// sizeof(m_text) - kRoom bytes are held, so a number always fits unchecked.
class LineBuffer {
public:
    static constexpr size_t kRoom = 24;  // a number's digits, with a sign

    explicit LineBuffer(std::string& out) : m_out(out) {}
    ~LineBuffer() { Flush(); }

    void Advance(size_t count) {
        m_length += count;
        if (m_length >= sizeof(m_text) - kRoom) {
            Flush();
        }
    }
    void Put(char c) {
        m_text[m_length] = c;
        Advance(1);
    }
    void Put(const char* text, size_t length) {
        while (length > 0) {
            const size_t count = std::min(length, sizeof(m_text) - kRoom - m_length);
            std::memcpy(m_text + m_length, text, count);
            text += count;
            length -= count;
            Advance(count);
        }
    }
    // value's hexadecimal digits, zero-padded to width (at most 9).
    void PutHex(unsigned value, int width, bool upper) {
        const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        char text[12];
        int n = 0;
        do {
            text[n++] = digits[value & 0xF];
            value >>= 4;
        } while (value != 0);
        while (n < width) {
            text[n++] = '0';
        }
        while (n > 0) {
            Put(text[--n]);
        }
    }
    // value's decimal digits, zero-padded to width (at most 9).
    void PutDecimal(unsigned value, int width) {
        if (width > 0) {
            for (int n = static_cast<int>(DecimalLength(value)); n < width; ++n) {
                Put('0');
            }
        }
        PutDecimal(value);
    }
    void PutDecimal(unsigned long long value) {
        const size_t n = DecimalLength(value);
        DecimalBefore(value, m_text + m_length + n);
        Advance(n);
    }
    void Flush() {
        m_out.append(m_text, m_length);
        m_length = 0;
    }

private:
    std::string& m_out;
    char m_text[256];
    size_t m_length = 0;
};

// printf's output for the simple conversions %u %x %X %d %s %c %% and %.*s
// (without flags, width or length, except a zero-padding width of one digit for
// %u %x %X), without printf: per-packet texts are made of these,
// and printf's machinery costs more than the decode. False at the first other
// conversion; out then holds a partial text the caller removes.
bool AppendSimple(std::string& out, const char* format, va_list args) {
    LineBuffer line(out);
    for (const char* p = format;; ++p) {
        // Formats are short: a byte loop beats the calls.
        while (*p != '%') {
            if (*p == '\0') {
                return true;
            }
            line.Put(*p++);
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
                line.PutDecimal(value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value));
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

}  // namespace

size_t WriteDecimal(unsigned long long value, char* out) {
    // Straight into place: digits gathered in a temporary and copied out would be
    // read back before the stores that wrote them have settled.
    const size_t n = DecimalLength(value);
    DecimalBefore(value, out + n);
    return n;
}

void WriteDecimalPadded(unsigned long long value, int digits, char* out) {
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
    const char* begin = DecimalBefore(value, digits + sizeof digits);
    out.append(begin, static_cast<size_t>(digits + sizeof digits - begin));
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
    const size_t start = out.size();
    va_list copy;
    va_copy(copy, args);
    const bool simple = AppendSimple(out, format, copy);
    va_end(copy);
    if (simple) {
        return;
    }
    out.resize(start);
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
