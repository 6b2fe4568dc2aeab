#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>

// pattern (a translated text) with its first "%s" replaced by text and its first
// "%zu" or "%lu" by number: for the texts a file's reading makes, where the toolkit's
// Format does not serve. Its conversion of the format and its printf buffer write
// through the null a failed allocation gives; here a failed allocation throws
// std::bad_alloc, and the file is refused for want of memory.
inline wxString FilledText(const wxString& pattern, const wxString& text, size_t number = 0) {
    std::wstring filled = pattern.ToStdWstring();
    if (const size_t at = filled.find(L"%s"); at != std::wstring::npos) {
        filled.replace(at, 2, text.ToStdWstring());
    }
    for (const wchar_t* spec : {L"%zu", L"%lu"}) {
        if (const size_t at = filled.find(spec); at != std::wstring::npos) {
            filled.replace(at, 3, std::to_wstring(number));
            break;
        }
    }
    return wxString(filled);
}
