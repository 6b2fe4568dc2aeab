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
// Latin-1 bytes in a request line thus show as U+FFFD in place. NUL bytes are kept.
// Pure functions: any thread.

// Stands for an ill-formed piece.
constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point of the sequence at text[at], or kReplacementCharacter for an
// ill-formed piece there; at moves past what was read (at least one byte).
// at < text.size() on entry.
BASEKIT_API char32_t NextUtf8(std::string_view text, size_t& at);

BASEKIT_API std::wstring Utf8ToWide(std::string_view text);

// Display text: what a window, a log line, a mail or an export shows of a text that
// came from traffic or from a file. Decoded as Utf8ToWide does, and then every
// character that could hide, split or reorder the text around it is written out
// visibly instead, so a sender can neither break a row into lines nor make the
// program's own words appear in another order, nor pose one name as another:
// - C0 controls and DEL: "\t", "\r", "\n", else "\x1b" style (two lower-case hex digits);
// - C1 controls (U+0080-U+009F): "\u0085" style;
// - direction controls (U+200E, U+200F, U+202A-U+202E, U+2066-U+2069, U+061C) and the
//   line and paragraph separators (U+2028, U+2029): "\u202e" style.
// Every other character, the backslash included, stands as it is.
BASEKIT_API std::wstring Utf8ToDisplay(std::string_view text);
// The same for a text that is wide already (a name typed or imported).
BASEKIT_API std::wstring WideToDisplay(std::wstring_view text);
// True when the character is one that the display text writes out as an escape.
BASEKIT_API bool IsHiddenControl(char32_t c);
// A wide text (one code point per wchar_t) as UTF-8; a value that is no code point
// (a surrogate, past U+10FFFF) becomes U+FFFD.
BASEKIT_API std::string WideToUtf8(std::wstring_view text);
