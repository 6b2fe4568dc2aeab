#pragma once

#include <cstddef>
#include <string>

#include "probecore/include/ProbeCoreExport.h"

// The check a name the user keeps (a filter, graph or event name, a name-table
// name) passes, whether it is typed into its editor or read from an exchange file:
// a name is shown in lists, titles and messages beside the program's own text, so
// it may hold no character that breaks a line, reorders the text around it, shows
// as nothing or cannot be typed, it must show as something, and two names that
// look alike must be the same name. Pure; any thread.

// True for a character no name may hold: exactly the characters every display
// writes out as an escape (basekit/Utf8Text.h, IsHiddenControl: controls, line and
// paragraph separators, format and default-ignorable characters), surrogates and
// values beyond U+10FFFF included. The one exception is IsEditableName's: a joiner
// where the script needs it (IsShapingJoiner), which the display shows as it is.
PROBECORE_API bool IsRefusedNameCharacter(wchar_t c);

// Why a name is refused, in the order the check asks.
enum class NameRefusal {
    None,
    Length,              // empty, or more than maxLength characters
    HiddenCharacter,     // a refused character (IsRefusedNameCharacter), not a shaping joiner
    NoVisibleCharacter,  // no letter, digit, punctuation or symbol (IsVisibleBaseCharacter)
    EdgeBlank,           // begins or ends with a blank (IsBlankCharacter)
    NotComposed,         // not in Unicode normalisation form C (EditableNameForm changes it)
};

// The form a name is kept in: Unicode normalisation form C, so "caf\u00e9" typed
// composed or decomposed is one name. Editors and imports bring a name to it before
// they check it.
PROBECORE_API std::wstring EditableNameForm(const std::wstring& name);

// The check with its reason: name has 1 to maxLength characters, none of them
// refused, holds at least one character a reader sees on its own (a lone combining
// mark shows a dotted circle, a private-use character a box, U+2800 nothing),
// neither begins nor ends with a blank (" gateway" and "gateway\u3000" would show
// as "gateway") and is in its kept form. A zero-width non-joiner or joiner is taken where it changes
// the letters beside it (basekit's IsShapingJoiner), so names in Persian, Arabic or
// Indic scripts and emoji sequences can be kept. at (may be null) receives the
// position of the refused character for HiddenCharacter.
PROBECORE_API NameRefusal CheckEditableName(const std::wstring& name, size_t maxLength, size_t* at = nullptr);

// CheckEditableName(name, maxLength) == NameRefusal::None.
PROBECORE_API bool IsEditableName(const std::wstring& name, size_t maxLength);
