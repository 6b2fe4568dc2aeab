#pragma once

#include <cstddef>
#include <string>

#include "probecore/include/ProbeCoreExport.h"

// The check a name the user keeps (a filter, graph or event name, a name-table
// name) passes, whether it is typed into its editor or read from an exchange file:
// a name is shown in lists, titles and messages beside the program's own text, so
// it may hold no character that breaks a line, reorders the text around it, shows
// as nothing or cannot be typed, and it must show as something. Pure; any thread.

// True for a character no name may hold: exactly the characters every display
// writes out as an escape (basekit/Utf8Text.h, HiddenCharacters: controls, line and
// paragraph separators, format and default-ignorable characters), surrogates and
// values beyond U+10FFFF included. The one exception is IsEditableName's: a joiner
// where the script needs it.
PROBECORE_API bool IsRefusedNameCharacter(wchar_t c);

// True when name has 1 to maxLength characters, none of them refused, and neither
// begins nor ends with a blank (white space, U+2800 Braille blank, U+3164 Hangul
// filler): "gateway", " gateway" and "gateway\u3000" would show alike, and a name of
// blanks only as an empty label. A zero-width non-joiner or joiner is taken between
// the letters whose shapes it changes (after a virama; a non-joiner between Arabic-
// type letters that would join; a joiner between pictographs), so names in Persian,
// Arabic or Indic scripts and emoji sequences can be kept; anywhere else it would
// show as nothing and is refused.
PROBECORE_API bool IsEditableName(const std::wstring& name, size_t maxLength);
