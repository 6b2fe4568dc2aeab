#include "basekit/Address.h"

#include "basekit/VaeUtil.h"

unsigned Address::SizeOf(int kind) {
    switch (kind) {
        case NONE: return 1;
        case MAC: return 6;
        case IPV4: return 4;
        case IPV6: return 16;
        default: return 0;
    }
}

void Address::SetValue(int k, const void* data) {
    kind = k;
    const unsigned n = SizeOf(k);
    if (n == 0 || data == nullptr) {
        bytes.clear();
        return;
    }
    bytes.assign(data, n);
}

std::string Address::ToString() const {
    if (kind == MAC && bytes.size() == 6) {
        return VaeUtil::ToMacAddress(Data());
    }
    if (kind == IPV4 && bytes.size() == 4) {
        return VaeUtil::ToIPv4Address(Data());
    }
    return std::string();
}

bool Address::IsBroadcast() const {
    if (kind == MAC && bytes.size() == 6) {
        return bytes == std::string_view("\xff\xff\xff\xff\xff\xff", 6);
    }
    if (kind == IPV4 && bytes.size() == 4) {
        return bytes == std::string_view("\xff\xff\xff\xff", 4);
    }
    return false;
}

bool Address::IsMulticast() const {
    if (kind == MAC && bytes.size() == 6) {
        return bytes[0] == 0x01 && bytes[1] == 0x00 && bytes[2] == 0x5e;
    }
    if (kind == IPV4 && bytes.size() == 4) {
        return (bytes[0] & 0xf0) == 0xe0;
    }
    return false;
}
