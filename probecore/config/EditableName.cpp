#include "probecore/include/EditableName.h"

#include <algorithm>

#include "basekit/Utf8Text.h"

bool IsRefusedNameCharacter(wchar_t c) {
    return IsHiddenControl(static_cast<char32_t>(c));
}

bool IsEditableName(const std::wstring& name, size_t maxLength) {
    return !name.empty() && name.size() <= maxLength &&
           std::none_of(name.begin(), name.end(), IsRefusedNameCharacter) &&
           !std::all_of(name.begin(), name.end(), [](wchar_t c) { return IsWhiteSpace(static_cast<char32_t>(c)); });
}
