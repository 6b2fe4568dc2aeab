#pragma once

// Helpers the text rules' tests share.

#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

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

// Whether IDNA (UTS #46, ICU's UIDNA) disallows a character of text, or maps one
// to other characters than its full case fold in NFC ("\u2170" to "i"), each
// asked on its own. Spaces and the characters drawn as nothing (White_Space,
// Default_Ignorable_Code_Point, format characters) are left to the rules of their own.
inline bool IdnaMapsAway(std::wstring_view text) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_UNICODE, &status);
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    bool away = false;
    for (const wchar_t c : text) {
        const UChar32 u = UChar32(c);
        if (u_hasBinaryProperty(u, UCHAR_WHITE_SPACE) || u_hasBinaryProperty(u, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
            u_charType(u) == U_FORMAT_CHAR) {
            continue;
        }
        const std::u16string one = Utf16Of(std::wstring_view(&c, 1));
        UChar label[64];
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        uidna_labelToUnicode(idna, one.data(), int32_t(one.size()), label, 64, &info, &status);
        // The mapping alone (UIDNA's output holds U+FFFD for a mark it refuses to start a label).
        UChar mapped[64];
        const int32_t length = unorm2_normalize(unorm2_getInstance(nullptr, "uts46", UNORM2_COMPOSE, &status),
                                                one.data(), int32_t(one.size()), mapped, 64, &status);
        UChar folded[64];
        const int32_t foldedLength = u_strFoldCase(folded, 64, one.data(), int32_t(one.size()), U_FOLD_CASE_DEFAULT, &status);
        UChar composed[64];
        const int32_t composedLength = unorm2_normalize(nfc, folded, foldedLength, composed, 64, &status);
        away = away || (info.errors & UIDNA_ERROR_DISALLOWED) != 0 ||
               (std::u16string(mapped, size_t(length)) != one &&
                std::u16string(mapped, size_t(length)) != std::u16string(composed, size_t(composedLength)));
    }
    uidna_close(idna);
    return away;
}

}  // namespace texttest
