#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "basekit/BaseKitExport.h"

// The libraries' 8-bit texts are UTF-8 (packet bytes, names, the typed operands of
// rules); wide texts (std::wstring, wxString) are UTF-32 here. Every hand-over from
// 8-bit to wide text goes through Utf8ToWide, which never loses a whole text: each
// ill-formed piece (a byte that cannot start a sequence, a sequence cut short, an
// overlong form, a surrogate, a value past U+10FFFF) becomes one U+FFFD and decoding
// goes on right after it, the "maximal subpart" substitution of the Unicode standard.
// NUL bytes are kept. Character properties come from ICU (the Unicode version of the
// ICU the library is built with). Pure functions: any thread.

// Stands for an ill-formed piece.
constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point of the sequence at text[at], or kReplacementCharacter for an
// ill-formed piece there; at moves past what was read (at least one byte).
// at < text.size() on entry.
BASEKIT_API char32_t NextUtf8(std::string_view text, size_t& at);

BASEKIT_API std::wstring Utf8ToWide(std::string_view text);
// A wide text (one code point per wchar_t) as UTF-8; a value that is no code point
// (a surrogate, past U+10FFFF) becomes U+FFFD.
BASEKIT_API std::string WideToUtf8(std::wstring_view text);
