#include "probecore/stats/HttpMessage.h"

#include <cstdint>
#include <limits>

uint32_t HttpFirstSpace(std::string_view text) {
    const size_t space = text.find(' ');
    return static_cast<uint32_t>(space == std::string_view::npos ? text.size() : space);
}

int32_t HttpParseNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kMax) {
            value = kMax + (negative ? 1 : 0);
            break;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

std::string_view HttpHeaderValue(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line.substr(0, name.size()) != name) {
        return {};
    }
    return line.substr(name.size());
}
