#include "probecore/include/EditableName.h"

#include "basekit/Utf8Text.h"

bool IsRefusedNameCharacter(wchar_t c) {
    return IsHiddenControl(static_cast<char32_t>(c));
}

std::wstring EditableNameForm(const std::wstring& name) {
    return ToNfc(name);
}

NameRefusal CheckEditableName(const std::wstring& name, size_t maxLength, size_t* at) {
    if (name.empty() || name.size() > maxLength) {
        return NameRefusal::Length;
    }
    bool visible = false;
    for (size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        if (IsRefusedNameCharacter(c) && !ShowsInContext(name, i)) {
            if (at != nullptr) {
                *at = i;
            }
            return NameRefusal::HiddenCharacter;
        }
        visible = visible || IsVisibleBaseCharacter(static_cast<char32_t>(c));
    }
    if (!visible) {
        return NameRefusal::NoVisibleCharacter;
    }
    if (IsBlankCharacter(static_cast<char32_t>(name.front())) || IsBlankCharacter(static_cast<char32_t>(name.back()))) {
        return NameRefusal::EdgeBlank;
    }
    if (!IsNfc(name)) {
        return NameRefusal::NotComposed;
    }
    return NameRefusal::None;
}

bool IsEditableName(const std::wstring& name, size_t maxLength) {
    return CheckEditableName(name, maxLength) == NameRefusal::None;
}
