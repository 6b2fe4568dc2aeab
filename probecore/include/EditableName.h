#pragma once

#include <cstddef>
#include <string>

#include "probecore/include/ProbeCoreExport.h"

// The check a name the user keeps (a filter, graph or event name, a name-table
// name) passes, whether it is typed into its editor or read from an exchange file:
// a name is shown in lists, titles and messages beside the program's own text, so
// it may hold no character that breaks a line, reorders the text around it or
// cannot be typed. Pure; any thread.

// True for a character no name may hold: C0 and C1 controls and DEL, the
// direction marks, embeddings, overrides and isolates (U+061C, U+200E, U+200F,
// U+202A-U+202E, U+2066-U+2069), surrogates and values beyond U+10FFFF.
PROBECORE_API bool IsRefusedNameCharacter(wchar_t c);

// True when name has 1 to maxLength characters and none of them is refused.
PROBECORE_API bool IsEditableName(const std::wstring& name, size_t maxLength);
