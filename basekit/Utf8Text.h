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

// Code points first to last, both included.
struct CodePointRange {
    char32_t first;
    char32_t last;
};
// A constant table of ranges in ascending order, neither overlapping nor touching.
struct CodePointRanges {
    const CodePointRange* data;
    size_t size;
    const CodePointRange* begin() const { return data; }
    const CodePointRange* end() const { return data + size; }
};
// True when c lies in one of the ranges.
BASEKIT_API bool InCodePointRanges(const CodePointRanges& ranges, char32_t c);

// The one list of characters that no window shows as they are and no kept name may
// hold (probecore/include/EditableName.h): everything that could hide, split or
// reorder the text around it, or make one name look like another:
// - C0 controls, DEL and the C1 controls (U+0080-U+009F);
// - the line and paragraph separators (U+2028, U+2029);
// - Unicode's format characters (general category Cf: the direction marks,
//   embeddings, overrides and isolates, zero-width space and joiners, word joiner
//   and invisible operators, the byte-order mark, the soft hyphen, the tag
//   characters ...) and its default-ignorable code points (the combining grapheme
//   joiner, the Hangul fillers, the variation selectors, U+E0000-U+E0FFF ...), as of
//   Unicode 15;
// - surrogates and values past U+10FFFF, which are no characters at all.
BASEKIT_API CodePointRanges HiddenCharacters();
// True when the character is in HiddenCharacters: the display text writes it out as
// an escape.
BASEKIT_API bool IsHiddenControl(char32_t c);
// Unicode's White_Space characters (blank, tab, line ends, no-break and ideographic
// spaces ...).
BASEKIT_API CodePointRanges WhiteSpaceCharacters();
BASEKIT_API bool IsWhiteSpace(char32_t c);

// Display text: what a window, a log line, a mail or an export shows of a text that
// came from traffic or from a file. Decoded as Utf8ToWide does, and then written so
// that a sender can neither break a row into lines, nor make the program's own
// words or the parts of the text appear in another order, nor pose one text as
// another (two different texts never show alike):
// - every hidden character (IsHiddenControl) is written out: "\t", "\r", "\n", the
//   other C0 controls and DEL "\x1b" style (two lower-case hex digits), the others
//   up to U+FFFF "\u200b" style (four), past it "\U000e0041" style (eight); NUL
//   bytes are shown ("\x00") and the text after them kept;
// - a backslash is written twice ("\\"), so the text "\u200b" never reads as an
//   escape;
// - each run of right-to-left letters (Hebrew, Arabic ... with their marks) and
//   each run of Arabic digits is followed by a left-to-right mark (U+200E), and a
//   text holding right-to-left letters starts with one: its base direction is left
//   to right, and only the characters inside one run are laid out in reverse, so
//   "pay.\u05e9.1.test" and "pay.1.\u05e9.test" show differently. These marks are
//   the only hidden characters a display text holds.
// Every other character stands as it is.
BASEKIT_API std::wstring Utf8ToDisplay(std::string_view text);
// The same for a text that is wide already (a name typed or imported).
BASEKIT_API std::wstring WideToDisplay(std::wstring_view text);
// A wide text (one code point per wchar_t) as UTF-8; a value that is no code point
// (a surrogate, past U+10FFFF) becomes U+FFFD.
BASEKIT_API std::string WideToUtf8(std::wstring_view text);
