/*
 * Builds regular expressions for editor fields and the texts of import notices. The expression
 * functions return patterns only; MatchesWhole compiles one at each call and judges a text by it.
 * ImportInvalidText picks out the refused entries and hands their wording to LeftOutListText,
 * which makes the bulleted list and the line for the rest. Nothing is kept between calls.
 */
#include "gui/base/EditorHelpers.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/regex.h>

#include "gui/base/SharedHelpers.h"
#include "probecore/include/EditableName.h"

wxString MakeLengthRegex(int minimum, int maximum) {
    return wxString::Format("^.{%d,%d}$", minimum, maximum);
}

wxString MacAddressRegex() {
    // The separator is chosen once for all five remaining pairs, so a mix such as
    // "00-11:22-33-44-55" fails.
    return "^[0-9a-fA-F]{2}((-[0-9a-fA-F]{2}){5}|(:[0-9a-fA-F]{2}){5})$";
}

wxString Ipv4AddressRegex() {
    // 0-199 match the first branch and 200-255 the second: "250" passes through 5[0-5], while
    // "256" fits neither.
    return "^((1?[0-9]?[0-9]|(2([0-4][0-9]|5[0-5])))\\.){3}(1?[0-9]?[0-9]|(2([0-4][0-9]|5[0-5])))$";
}

wxString HexBytesRegex() {
    return "^([0-9a-fA-F][0-9a-fA-F])(([[:space:]][0-9a-fA-F][0-9a-fA-F])*)$";
}

wxString EmailRegex() {
    return "^([0-9a-zA-Z]([-.\\w]*[0-9a-zA-Z])*@(([0-9a-zA-Z])+([-\\w]*[0-9a-zA-Z])*\\.)+[a-zA-Z]{2,9})$";
}

bool MatchesWhole(const wxString& expression, const wxString& text) {
    wxRegEx regex;
    {
        // Silences the error wx would log for a bad expression; the block ends the silence before
        // the matching.
        wxLogNull quiet;
        if (!regex.Compile(expression, wxRE_EXTENDED)) {
            return false;
        }
    }
    size_t start = 0;
    size_t length = 0;
    // The span is compared because an expression need not be anchored: "[0-9]+" finds "12" in
    // "12a", a length of 2 against 3, so the answer is false.
    return regex.Matches(text) && regex.GetMatch(&start, &length) && start == 0 && length == text.length();
}

wxString DefaultAddressText(int32_t addressType) {
    static const wchar_t* const kTexts[] = {L"00:00:00:00:00:00", L"0.0.0.0",
                                            L"0000:0000:0000:0000:0000:0000:0000:0000"};
    // The range is tested before the table is read, as type 1 is index 0.
    return addressType >= 1 && addressType <= 3 ? wxString(kTexts[addressType - 1]) : wxString();
}

wxString FormatInt(int value) {
    // The magnitude as unsigned: -INT_MIN does not fit an int.
    const unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    const wxString digits = AddThousandsSeparators(wxString::Format("%u", magnitude));
    return value < 0 ? "-" + digits : digits;
}

wxString ImportLimitText(const ImportCounts& counts, const wxString& limitText) {
    return wxString::Format(_("The import met the limit of %s: %s added, %s replaced, %s refused."), limitText,
                            FormatCount64(counts.added), FormatCount64(counts.replaced),
                            FormatCount64(counts.refused));
}

wxString LeftOutListText(const std::vector<wxString>& named, size_t total) {
    wxString text;
    for (const wxString& line : named) {
        text += (text.empty() ? "" : "\n") + wxString::FromUTF8("\u2022 ") + line;
    }
    // The second test also guards the unsigned subtraction, which would wrap if total were below
    // the number named. Three named of 4 gives "And 1 more entry."
    if (!named.empty() && total > named.size()) {
        const size_t more = total - named.size();
        text += "\n" + wxString::Format(wxPLURAL("And %s more entry.", "And %s more entries.", more),
                                        FormatCount64(more));
    }
    return text;
}

wxString ImportInvalidText(size_t invalid, const std::vector<LeftOutEntry>& leftOut) {
    if (invalid == 0) {
        return wxString();
    }
    // The name rule in the words of the editors and loads (NameRuleText).
    wxString text = wxString::Format(wxPLURAL("%s entry of the file was refused: its editor would not take it (a "
                                              "name %s, or a value out of range).",
                                              "%s entries of the file were refused: their editor would not take "
                                              "them (a name %s, or a value out of range).",
                                              invalid),
                                     FormatCount64(invalid), NameRuleText());
    // The first ones named as the start box names those a load left out.
    std::vector<wxString> named;
    for (const LeftOutEntry& entry : leftOut) {
        // Entries left out for another reason are skipped, so that the list and the count invalid
        // speak of the same kind.
        if (entry.why == LeftOutEntry::refused) {
            named.push_back(LeftOutEntryText(entry));
        }
    }
    if (!named.empty()) {
        text += "\n" + LeftOutListText(named, invalid);
    }
    return text;
}

wxString ImportFailureText(const wxString& failed, const wchar_t* reason) {
    // Null is tested before the first character is read; an empty reason would otherwise leave two
    // trailing line breaks.
    if (reason == nullptr || *reason == L'\0') {
        return failed;
    }
    return failed + "\n\n" + wxString(reason);
}
