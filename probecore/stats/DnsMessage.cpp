/*
 * Measures encoded DNS names and turns reverse-lookup names into IPv4 addresses, without
 * allocating.
 */
#include "probecore/stats/DnsMessage.h"

#include <strings.h>

#include <algorithm>

int32_t DnsSkipName(const uint8_t* message, int32_t length, int32_t offset) {
    if (message == nullptr || offset < 0 || offset >= length) {
        return 0;
    }
    int32_t pos = offset;
    while (pos < length) {
        const uint8_t label = message[pos];
        if (label == 0) {
            ++pos;
            break;
        }
        const uint8_t type = label & 0xC0;
        if (type == 0xC0) {
            pos += 2;  // a pointer ends the name where it stands
            break;
        }
        if (type != 0) {
            ++pos;  // reserved label type: the scan stops after it
            break;
        }
        // Steps over the length byte and its label: for 3 "www" 0 at offset 12, pos goes to 16,
        // then past the zero to 17, giving 5.
        pos += 1 + label;
    }
    // A label or pointer cut off by the message end can carry pos beyond length, so the result is
    // clamped.
    return std::min(pos, length) - offset;
}

bool ParseReverseName(std::string_view name, Address& address) {
    constexpr std::string_view kSuffix = ".in-addr.arpa";
    if (name.size() <= kSuffix.size() ||
        strncasecmp(name.data() + name.size() - kSuffix.size(), kSuffix.data(), kSuffix.size()) != 0) {
        return false;
    }
    name.remove_suffix(kSuffix.size());
    uint8_t bytes[4];
    for (int i = 3; i >= 0; --i) {
        const size_t dot = name.find('.');
        const std::string_view label = name.substr(0, dot);
        // Only the fourth label may lack a following dot, which rejects both three and five
        // labels. The three-character limit keeps value at 999 or less.
        if ((i == 0) != (dot == std::string_view::npos) || label.empty() || label.size() > 3) {
            return false;
        }
        unsigned value = 0;
        for (char c : label) {
            if (c < '0' || c > '9') {
                return false;
            }
            value = value * 10 + unsigned(c - '0');
        }
        if (value > 255) {
            return false;
        }
        bytes[i] = static_cast<uint8_t>(value);
        name.remove_prefix(i == 0 ? name.size() : dot + 1);
    }
    address.SetValue(Address::IPV4, bytes);
    return true;
}
