#pragma once

// Helpers the text rules' tests share.

#include <string>
#include <string_view>

namespace texttest {

// A wide text (one code point per wchar_t) as UTF-16, for ICU.
inline std::u16string Utf16Of(std::wstring_view text) {
    std::u16string out;
    for (const wchar_t w : text) {
        const char32_t c = char32_t(w);
        if (c < 0x10000) {
            out += char16_t(c);
        } else {
            out += char16_t(0xD7C0 + (c >> 10));
            out += char16_t(0xDC00 | (c & 0x3FF));
        }
    }
    return out;
}

}  // namespace texttest
