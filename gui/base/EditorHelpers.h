#pragma once

// What the editors share: the expressions their fields are checked with (given to
// a wxRegExValidator and matched by the editors' own checks), the texts an address
// field starts with, and thousands grouping of small counts. Colours of the
// configuration records are packed and unpacked with gui/kit/StoredColour.h
// (ColourFromRGB, RGBFromColour). The port-list expression and its help text are in
// gui/base/SharedHelpers.h. Pure functions; any thread.

#include <wx/string.h>

#include <cstdint>
#include <vector>

#include "probecore/include/ImportCounts.h"

// "^.{min,max}$": any text of min to max characters.
wxString MakeLengthRegex(int minimum, int maximum);
// Six pairs of hex digits, all joined by "-" or all by ":".
wxString MacAddressRegex();
// Four decimal numbers 0-255 joined by "."; one to three digits, a three-digit
// number without a leading zero.
wxString Ipv4AddressRegex();
// Byte pairs separated by single white-space characters: "0a 1B ff".
wxString HexBytesRegex();
// An e-mail address: a local part beginning and ending with a letter or digit,
// "@", dotted host labels and a top-level domain of 2 to 9 letters.
wxString EmailRegex();

// True when the expression (extended syntax) matches text as a whole, as a
// wxRegExValidator checks it. False for an expression that does not compile.
bool MatchesWhole(const wxString& expression, const wxString& text);

// The text an address field shows before one is typed, by AddressType 1 (MAC),
// 2 (IPv4) and 3 (IPv6); empty for any other type.
wxString DefaultAddressText(int32_t addressType);

// Decimal text with "," before every group of three digits from the right:
// 8080 -> "8,080", -1234 -> "-1,234".
wxString FormatInt(int value);

// The notice of an import that met its list's limit (counts.refused above 0):
// "The import met the limit of 500 filters: 1 added, 1 replaced, 2 refused."
// limitText names the limit ("500 filters"), already translated.
wxString ImportLimitText(const ImportCounts& counts, const wxString& limitText);

// The entries a load, an import or a copy left out as every notice lists them:
// named (the first few, each already worded) one a line after a bullet, then
// "And 9,995 more entries." for the total beyond them, grouped as every count of
// the notice is (FormatCount64); lines without a line break at either end. Empty
// when named is empty.
wxString LeftOutListText(const std::vector<wxString>& named, size_t total);

// How many entries of an imported file were refused because their editor would not
// take them, then the refused ones among leftOut (the file's first left-out entries,
// ImportCounts::leftOut), one a line with why (LeftOutEntryText: a refused
// character and its position), and how many more there are; empty for none.
wxString ImportInvalidText(size_t invalid, const std::vector<LeftOutEntry>& leftOut);

// The error of a failed import: failed ("Import filters failed!"), then the
// configuration's reason (GetLastError after the import) when it gave one, e.g. a
// file refused unread for its size.
wxString ImportFailureText(const wxString& failed, const wchar_t* reason);
