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
// values beyond U+10FFFF included.
PROBECORE_API bool IsRefusedNameCharacter(wchar_t c);

// True when name has 1 to maxLength characters, none of them refused, and at least
// one that is not white space (IsWhiteSpace): a name of blanks only shows as an
// empty label and is refused as an empty one.
PROBECORE_API bool IsEditableName(const std::wstring& name, size_t maxLength);
