#include "probecore/include/EditableName.h"

#include <algorithm>
#include <cstdint>

bool IsRefusedNameCharacter(wchar_t c) {
    const auto code = static_cast<uint32_t>(c);
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0x061c || code == 0x200e ||
           code == 0x200f || (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069) ||
           (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff;
}

bool IsEditableName(const std::wstring& name, size_t maxLength) {
    return !name.empty() && name.size() <= maxLength &&
           std::none_of(name.begin(), name.end(), IsRefusedNameCharacter);
}
