#pragma once

// Shared text formatting and validation helpers: every list, grid, dashboard and
// dialog shows numbers, sizes and addresses through these, so their output is
// exact (a column, a counter and a CSV export show precisely these strings).
// Formatting allocates only the result. GUI thread, except where a function says
// it is pure.

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "basekit/Address.h"

class wxMenu;
class wxWindow;

// The ways an 8-bit text of the libraries (UTF-8 here) reaches the screen, a
// tooltip, a title or an export, one for each kind of text (basekit/text/DisplayText.h):
// an ill-formed byte is written out ("\xff"), never the text lost, and control and
// direction characters are written out ("\r", "\x1b", "\u202e"), so no text from
// traffic can split a row or reorder the words around it. Pure.
// A text that names a host or a domain (a DNS name, a resolved or learnt name, an
// address, a Host header), shown by the name display (Utf8ToDisplay).
wxString NameToWxString(std::string_view text);
// Anything else: what people write (a subject, a title, a user agent, a summary but
// for the names it marks (PacketColumn::CellText), a header value, a description, a
// message, a path), shown by the prose display
// (Utf8ProseToDisplay), and the program's own texts (times, numbers).
wxString ProseToWxString(std::string_view text);
// A URL: its host by the name display, the rest as prose (Utf8UrlToDisplay).
wxString UrlToWxString(std::string_view url);
// The display form of the user's own text (a kept name: of the name table, a
// protocol, an event; a description): as typed, with layout marks only
// (UserTextToDisplay), so a copy pastes back as the same name. Pure.
wxString ToDisplayText(const wxString& text);

// digits grouped by three from the right with ",": "1234567" -> "1,234,567".
// Groups characters, not digits: give it digit strings only.
wxString AddThousandsSeparators(const wxString& digits);
// "4,294,967,295"
wxString FormatCount(unsigned int value);
// "18,446,744,073,709,551,615"
wxString FormatCount64(uint64_t value);
// The one way a statistic (a double) becomes a count, also a count of records to
// read: the value plus 0.5, truncated; 0 for a negative, NaN or infinite value,
// the largest count above 2^64. Pure.
uint64_t NearestCount(double value);
// "N/A" for 0xFFFFFFFF, else FormatCount.
wxString FormatCountOrNA(unsigned int value);
// "1024 B", "1.00 KB" ... "1048576.00 TB": divided by 1024 while above 1024, at
// most to TB; bytes without decimals, the rest with two.
wxString FormatByteSize(uint64_t bytes);

// An address from its raw bytes; the kind from their number: 4 IPv4, 6 MAC,
// 16 IPv6, any other number none (the bytes are kept as given, up to
// Address::kMaxBytes).
Address AddressFromBytes(const std::string& bytes);
// The text an address is shown with: MAC and dotted IPv4 as Address::ToString
// gives them, IPv6 in its RFC 5952 form ("2001:db8::1"), "" for none.
wxString FormatAddress(const Address& address);
// RFC 5952 text of 16 address bytes: lower-case hex, leading zeros dropped, the
// longest run of two or more zero groups (the first of equal runs) as "::".
std::string FormatIpv6(const uint8_t* bytes);

// The pattern of a port field: a comma-separated list of ports (1-65535, no
// leading zeros, no blanks) or one range "a-b" (a above b is accepted).
wxString MakePortListRegex();
// The help shown beside port fields (translated, no final newline).
wxString PortFormatHelpText();

// Shows menu under control (side wxBOTTOM: at its bottom left corner; wxRIGHT: at
// its top right corner; else at (0, 0)) in window, control's parent, and returns
// when the menu has closed.
void PopupMenuAt(wxWindow* window, wxWindow* control, wxMenu* menu, int side);

// The program's folder, with its trailing separator.
wxString GetAppDir();
// A read-only file that ships with the program ("resource.bin", "tarvine.htb"):
// beside the program, else in the install's share/tarvine; the path beside the
// program when neither has it.
wxString FindProgramFile(const wxString& name);

// A large count in thousands, millions...: "999", "1.01 K", "123.46 M", up to
// " T"; "N/A" above 10^15. Rounded up at the second decimal.
wxString FormatScaledCount(uint64_t value);
