#include "basekit/Utf8Text.h"

static_assert(sizeof(wchar_t) == 4, "wide texts hold one code point per wchar_t");

namespace {

struct LeadByte {
    unsigned char low;  // range of the lead byte
    unsigned char high;
    int trailing;              // continuation bytes that follow
    unsigned char secondLow;   // range of the first continuation byte: it rules out
    unsigned char secondHigh;  // overlong forms, surrogates and values past U+10FFFF
};

// The well-formed byte sequences (Unicode 15, table 3-7), by lead byte.
constexpr LeadByte kLeadBytes[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF},
    {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},
    {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
};

const LeadByte* FindLead(unsigned char byte) {
    for (const LeadByte& lead : kLeadBytes) {
        if (byte >= lead.low && byte <= lead.high) {
            return &lead;
        }
    }
    return nullptr;
}

}  // namespace

char32_t NextUtf8(std::string_view text, size_t& at) {
    const unsigned char first = static_cast<unsigned char>(text[at++]);
    if (first < 0x80) {
        return first;
    }
    const LeadByte* lead = FindLead(first);
    if (lead == nullptr) {
        return kReplacementCharacter;
    }
    char32_t value = first & (0x3F >> lead->trailing);
    for (int i = 0; i < lead->trailing; ++i) {
        if (at >= text.size()) {
            return kReplacementCharacter;
        }
        const unsigned char next = static_cast<unsigned char>(text[at]);
        const unsigned char low = i == 0 ? lead->secondLow : 0x80;
        const unsigned char high = i == 0 ? lead->secondHigh : 0xBF;
        // The byte that breaks the sequence is not part of it: it starts the next read.
        if (next < low || next > high) {
            return kReplacementCharacter;
        }
        value = value << 6 | (next & 0x3F);
        ++at;
    }
    return value;
}

std::wstring Utf8ToWide(std::string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        wide += static_cast<wchar_t>(NextUtf8(text, at));
    }
    return wide;
}

namespace utf8display {

void AppendEscape(std::wstring& out, char32_t c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case U'\t': out += L"\\t"; return;
        case U'\r': out += L"\\r"; return;
        case U'\n': out += L"\\n"; return;
        default: break;
    }
    if (c < 0x80) {
        out += L"\\x";
        out += static_cast<wchar_t>(kHex[(c >> 4) & 0xF]);
        out += static_cast<wchar_t>(kHex[c & 0xF]);
        return;
    }
    out += L"\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += static_cast<wchar_t>(kHex[(c >> shift) & 0xF]);
    }
}

void AppendDisplay(std::wstring& out, char32_t c) {
    if (IsHiddenControl(c)) {
        AppendEscape(out, c);
    } else {
        out += static_cast<wchar_t>(c);
    }
}

void AppendUtf8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        c = kReplacementCharacter;
    }
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace utf8display

bool IsHiddenControl(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
        return true;
    }
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

std::wstring Utf8ToDisplay(std::string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        utf8display::AppendDisplay(wide, NextUtf8(text, at));
    }
    return wide;
}

std::wstring WideToDisplay(std::wstring_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (const wchar_t c : text) {
        utf8display::AppendDisplay(wide, static_cast<char32_t>(c));
    }
    return wide;
}

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        utf8display::AppendUtf8(out, static_cast<char32_t>(c));
    }
    return out;
}
