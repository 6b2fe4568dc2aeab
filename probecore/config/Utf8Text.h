#pragma once

#include <string>

#include <wx/string.h>

// 8-bit texts of the libraries are UTF-8 (their local code page); the
// configuration keeps wide texts. These are the one conversion between them.
inline std::wstring Utf8ToWide(const std::string& text) {
    return wxString::FromUTF8(text.data(), text.size()).ToStdWstring();
}
