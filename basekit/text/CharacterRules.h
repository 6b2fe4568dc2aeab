#pragma once

#include <cstddef>
#include <string_view>

#include "basekit/BaseKitExport.h"

// What a character is to the display and to the name check: hidden, blank, seen on
// its own, or shown only in the characters beside it. Character properties come
// from ICU (the Unicode version of the ICU the library is built with). Pure
// functions: any thread.

// The characters that no window shows as they are and no kept name may hold
// (probecore/include/EditableName.h): everything that could hide, split or reorder
// the text around it: the controls (general category Cc), the line and paragraph
// separators (Zl, Zp), the format characters (Cf: direction marks, embeddings,
// overrides and isolates, zero-width space and joiners, the byte-order mark, the
// soft hyphen, tag characters ...), every Default_Ignorable_Code_Point (the Hangul
// fillers, variation selectors ...), the noncharacters (U+FFFE, U+FFFF, U+FDD0 to
// U+FDEF and the last two of every plane: no character, drawn as a box or nothing,
// and no XML text may hold one), surrogates and values past U+10FFFF.
BASEKIT_API bool IsHiddenControl(char32_t c);
// Unicode's White_Space (blank, tab, line ends, no-break and ideographic spaces ...).
BASEKIT_API bool IsWhiteSpace(char32_t c);
// A character that draws as nothing at the edge of a name: White_Space, and the
// Braille pattern blank U+2800 (a symbol, so no property names it as blank).
BASEKIT_API bool IsBlankCharacter(char32_t c);
// A character a reader sees on its own: a letter, digit, punctuation or symbol that
// is assigned, not private use, not hidden and not blank. A combining mark alone is
// drawn on a dotted circle and a private-use or unassigned one as a box: neither
// tells one name from another.
BASEKIT_API bool IsVisibleBaseCharacter(char32_t c);

// True when text[at] is a zero-width non-joiner or joiner that changes how its
// neighbours are drawn, and so shows: after a virama (canonical combining class 9,
// at the end of a word too: a Malayalam chillu written the old way),
// a non-joiner between letters that would join across it (joining types, marks of
// type T looked through: IDNA's CONTEXTJ, RFC 5892 A.1, A.2), or a joiner inside
// an emoji ZWJ sequence that ICU names a recommended emoji (RGI_Emoji_ZWJ_Sequence,
// of up to four pictographs with their skin tones and selectors: a family, a
// rainbow flag), which an emoji font draws as one picture. Between pictographs
// that make no such sequence ("\u2615\u200d\u2615") a joiner is drawn as nothing.
BASEKIT_API bool IsShapingJoiner(std::wstring_view text, size_t at);
// True when text[at] is a hidden character that shows in the characters beside it:
// a shaping joiner; the emoji presentation selector (U+FE0F) after a character of
// ICU's Emoji property, the text presentation selector (U+FE0E) after one drawn as
// emoji without it (Emoji_Presentation: after "\u00a9", drawn as text anyway, it is
// drawn as nothing), either after an ASCII digit, "#" or "*" only in a keycap
// (before U+20E3); a tag character of a tag sequence that ICU names a
// recommended emoji (RGI_Emoji_Tag_Sequence: the flags of England, Scotland and
// Wales, U+1F3F4 with tag letters and U+E007F); a variation selector past U+FFFF
// (Variation_Selector) after an Ideographic character (an ideographic variation
// sequence, "\u845b\U000e0100"); a zero-width space between two characters of
// scripts written without spaces between words (Line_Break SA: Khmer, Thai, Lao,
// Myanmar), the word break their writers put there (two such texts that differ by
// it alone show alike, as two words of those scripts that look alike do); a
// Prepended_Concatenation_Mark (the Arabic number sign, the Syriac abbreviation
// mark ...) before a letter or digit, which it is drawn over. The one rule of the
// display (which shows such a character as it is) and of the name check (which
// takes it).
BASEKIT_API bool ShowsInContext(std::wstring_view text, size_t at);
