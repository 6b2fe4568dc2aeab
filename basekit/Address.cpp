/*
 * Fills an address from raw bytes, its kind fixing their count, and renders it as text. Format
 * checks kind and count again, as both are public.
 */
#include "basekit/Address.h"

#include "basekit/VaeUtil.h"

namespace {

constexpr unsigned kMacSize = 6;
constexpr unsigned kIpv4Size = 4;

}  // namespace

unsigned Address::SizeOf(int kind) {
    switch (kind) {
        // One byte, so that the empty and deleted table keys "E" and "D" differ.
        case NONE:
            return 1;
        case MAC:
            return kMacSize;
        case IPV4:
            return kIpv4Size;
        case IPV6:
            return 16;
        default:
            return 0;
    }
}

void Address::SetValue(int k, const void* data) {
    kind = k;
    const unsigned n = SizeOf(k);
    if (n == 0 || data == nullptr) {
        bytes.clear();
        return;
    }
    // Every packet sets several: the common sizes copy as constants.
    switch (n) {
        case kMacSize:
            bytes.assign(data, kMacSize);
            break;
        case kIpv4Size:
            bytes.assign(data, kIpv4Size);
            break;
        default:
            bytes.assign(data, n);
            break;
    }
}

std::string Address::ToString() const {
    char text[VaeUtil::TEXT_BUFFER];
    // The argument is evaluated first, so text is filled before the string copies it.
    return std::string(text, Format(text));
}

size_t Address::Format(char* out) const {
    if (kind == MAC && bytes.size() == kMacSize) {
        return VaeUtil::FormatMacAddress(Data(), out);
    }
    if (kind == IPV4 && bytes.size() == kIpv4Size) {
        return VaeUtil::FormatIPv4Address(Data(), out);
    }
    // A MAC or IPv4 kind set from null data has no bytes and ends here.
    out[0] = '\0';
    return 0;
}
