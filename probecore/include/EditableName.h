#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "probecore/include/ImportCounts.h"
#include "probecore/include/ProbeCoreExport.h"

// The check a name the user keeps (a filter, graph or event name, a name-table
// name) passes, whether it is typed into its editor or read from an exchange file:
// a name is shown in lists, titles and messages beside the program's own text, so
// it may hold no character that breaks a line, reorders the text around it, shows
// as nothing or cannot be typed, and it must show as something. Two different
// names show apart as the display of the user's own text tells texts apart
// (basekit/text/DisplayText.h, UserTextToDisplay), with its exceptions: all-right-to-left
// names that differ only in where a digit group and the signs beside it stand
// ("\u05e91.1%" and "\u05e91%.1") show alike, as in their editor, and so do names
// without a strong letter that their editor lays out alike ("(\u0661)\u0661" and
// "(\u0661(\u0661"); and names are kept as typed, so the user's own look-alikes (a
// no-break space for a space, a Cyrillic letter for a Latin one, "\u0661" for
// "\u06f1") are different names that show alike. Pure; any thread.

// True for a character no name may hold: exactly the characters every display
// writes out as an escape (basekit/text/CharacterRules.h, IsHiddenControl: controls, line and
// paragraph separators, format and default-ignorable characters, noncharacters),
// surrogates and values beyond U+10FFFF included. The one exception is
// IsEditableName's: a character that shows in its neighbours (ShowsInContext: a
// joiner where the script needs it, an emoji sequence, a flag's tags, an
// ideographic variation selector), which the display shows as it is. (What the
// display of a wire text writes out besides, its look-alikes, a name may hold.)
PROBECORE_API bool IsRefusedNameCharacter(wchar_t c);

// Why a name is refused, in the order the check asks.
enum class NameRefusal {
    None,
    Length,              // empty, or more than maxLength characters
    HiddenCharacter,     // a refused character (IsRefusedNameCharacter) that shows in no neighbours
    NoVisibleCharacter,  // no letter, digit, punctuation or symbol (IsVisibleBaseCharacter)
    EdgeBlank,           // begins or ends with a blank (IsBlankCharacter)
    NotComposed,         // not in Unicode normalisation form C (EditableNameForm changes it)
};

// The form a name is kept in: Unicode normalisation form C, so "caf\u00e9" typed
// composed or decomposed is one name. Editors and imports bring a name to it before
// they check it.
PROBECORE_API std::wstring EditableNameForm(const std::wstring& name);

// The most characters EditableNameForm makes one character of: no character's canonical
// decomposition is longer. A name of more than this many times maxLength characters is
// too long in any form, so a load need not bring it to the kept form to refuse it.
constexpr size_t kMaxCharactersComposedIntoOne = 4;

// The check with its reason: name has 1 to maxLength characters, none of them
// refused, holds at least one character a reader sees on its own (a lone combining
// mark shows a dotted circle, a private-use character a box, U+2800 nothing),
// neither begins nor ends with a blank (" gateway" and "gateway\u3000" would show
// as "gateway") and is in its kept form. A zero-width non-joiner or joiner where
// it changes the letters beside it, an emoji's presentation selector, the tags of
// an emoji flag and an ideographic variation selector (basekit's ShowsInContext)
// are taken, so names in Persian, Arabic, Indic or Japanese scripts and emoji
// sequences ("\u2615\ufe0f cafe", "\u2615\ufe0e", keycaps, recommended ZWJ
// sequences, England's flag, "\u845b\U000e0100") can be kept. A joiner or
// selector that would draw as nothing, so that the name draws as another, is
// refused with its position: a joiner between pictographs that make no
// recommended sequence ("\u2615\u200d\u2615" draws as "\u2615\u2615"), U+FE0E
// after a character drawn as text anyway ("\u00a9\ufe0e" as "\u00a9"). Noncharacters (U+FFFE ...) are
// refused as hidden characters are. at (may be null) receives the position of the refused character for
// HiddenCharacter.
PROBECORE_API NameRefusal CheckEditableName(const std::wstring& name, size_t maxLength, size_t* at = nullptr);

// CheckEditableName(name, maxLength) == NameRefusal::None.
PROBECORE_API bool IsEditableName(const std::wstring& name, size_t maxLength);

// Whether a UTF-8 name, as a file spells it, is taken without being made wide: one
// of 1 to maxLength printable ASCII characters with no blank, as most names are.
// Such a name is composed already and CheckEditableName takes it by its length
// alone. False says only that the wide check must decide.
PROBECORE_API bool IsPlainEditableName(std::string_view name, size_t maxLength);

// The one name policy of every editor, load and import: name is brought to its
// kept form in place (EditableNameForm), then checked (CheckEditableName; at as
// there, in the kept form). An NFD "cafe\u0301" is kept as "caf\u00e9", never
// refused.
PROBECORE_API NameRefusal KeepEditableName(std::wstring& name, size_t maxLength, size_t* at = nullptr);

// Why name (as it stands) is refused as a kept name of at most maxLength
// characters, in the user's words; empty when it is taken. lengthMessage answers
// an empty or too long name; the other reasons name the fault, a refused character
// with its code and position, counted in characters from 1 ("The name holds a
// character that shows as nothing or moves the text (U+200B at position 4).").
PROBECORE_API wxString NameRefusalMessage(const std::wstring& name, size_t maxLength, const wxString& lengthMessage);

// The rule in the same words, for a load or an import that tells how many entries
// it refused: "empty or too long, blank at either end, or holding a character that
// shows as nothing or moves the text".
PROBECORE_API wxString NameRuleText();

// A refused character and where it stands, as every message names it: "U+200B at
// position 4" (position counted in characters from 1).
PROBECORE_API wxString RefusedCharacterText(char32_t character, size_t position);

// One entry a load or an import left out, for the user: its name or address and
// why ("\"10.0.0.1\": its editor refuses it: its name holds a character that shows
// as nothing or moves the text (U+E0067 at position 2).").
PROBECORE_API wxString LeftOutEntryText(const LeftOutEntry& entry);
