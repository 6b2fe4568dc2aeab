#include "basekit/Utf8Text.h"

#include <algorithm>
#include <iterator>
#include <utility>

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
    int digits = 8;
    if (c < 0x80) {
        out += L"\\x";
        digits = 2;
    } else if (c <= 0xFFFF) {
        out += L"\\u";
        digits = 4;
    } else {
        out += L"\\U";
    }
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += static_cast<wchar_t>(kHex[(c >> shift) & 0xF]);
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

namespace {

// Cf and Default_Ignorable_Code_Point of Unicode 15 (DerivedGeneralCategory.txt,
// DerivedCoreProperties.txt), with the controls, the line and paragraph separators,
// surrogates and non-code points; neighbouring runs are joined.
constexpr CodePointRange kHiddenCharacters[] = {
    {0x0000, 0x001F},    // C0 controls
    {0x007F, 0x009F},    // DEL, C1 controls
    {0x00AD, 0x00AD},    // soft hyphen
    {0x034F, 0x034F},    // combining grapheme joiner
    {0x0600, 0x0605},    // Arabic number signs
    {0x061C, 0x061C},    // Arabic letter mark
    {0x06DD, 0x06DD},    // Arabic end of ayah
    {0x070F, 0x070F},    // Syriac abbreviation mark
    {0x0890, 0x0891},    // Arabic pound and piastre marks above
    {0x08E2, 0x08E2},    // Arabic disputed end of ayah
    {0x115F, 0x1160},    // Hangul choseong and jungseong fillers
    {0x17B4, 0x17B5},    // Khmer inherent vowels
    {0x180B, 0x180F},    // Mongolian free variation selectors, vowel separator
    {0x200B, 0x200F},    // zero-width space, non-joiner, joiner; LRM, RLM
    {0x2028, 0x202E},    // line and paragraph separators; embeddings and overrides
    {0x2060, 0x206F},    // word joiner, invisible operators, isolates, deprecated formats
    {0x3164, 0x3164},    // Hangul filler
    {0xD800, 0xDFFF},    // surrogates
    {0xFE00, 0xFE0F},    // variation selectors
    {0xFEFF, 0xFEFF},    // zero-width no-break space (byte-order mark)
    {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
    {0xFFF0, 0xFFFB},    // unassigned ignorables, interlinear annotation
    {0x110BD, 0x110BD},  // Kaithi number sign
    {0x110CD, 0x110CD},  // Kaithi number sign above
    {0x13430, 0x1343F},  // Egyptian hieroglyph format controls
    {0x1BCA0, 0x1BCA3},  // shorthand format controls
    {0x1D173, 0x1D17A},  // musical symbol beam and phrase formats
    {0xE0000, 0xE0FFF},  // language tag, tag characters, variation selectors 17-256
    {0x110000, 0xFFFFFFFF},  // no code point
};

constexpr CodePointRange kWhiteSpace[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

// Characters that make a right-to-left run: the letters of bidi classes R and AL
// (Unicode 15, DerivedBidiClass.txt, unassigned code points of those blocks
// included) and the marks of those blocks that combine with them. Their digits
// (bidi classes EN and AN) are not part of a run.
constexpr CodePointRange kRightToLeft[] = {
    {0x0590, 0x05FF},   {0x0608, 0x0608},   {0x060B, 0x060B},   {0x060D, 0x060D},   {0x0610, 0x065F},
    {0x066D, 0x06DC},   {0x06DF, 0x06E8},   {0x06EA, 0x06EF},   {0x06FA, 0x07F5},   {0x07FA, 0x088F},
    {0x0892, 0x08E1},   {0x08E3, 0x08FF},   {0xFB1D, 0xFB28},   {0xFB2A, 0xFD3D},   {0xFD50, 0xFDCE},
    {0xFDF0, 0xFDFC},   {0xFE70, 0xFEFE},   {0x10800, 0x1091E}, {0x10920, 0x10B38}, {0x10B40, 0x10D2F},
    {0x10D3A, 0x10E5F}, {0x10E7F, 0x10FFF}, {0x1E800, 0x1EEEF}, {0x1EEF2, 0x1EFFF},
};

// Arabic-script digits and separators (bidi class AN) that are shown as they are:
// a run of them is laid out right to left beside neutral characters.
constexpr CodePointRange kArabicNumbers[] = {
    {0x0660, 0x0669},
    {0x066B, 0x066C},
    {0x10D30, 0x10D39},
    {0x10E60, 0x10E7E},
};

}  // namespace

bool InCodePointRanges(const CodePointRanges& ranges, char32_t c) {
    // The first range that ends at or after c.
    const CodePointRange* range =
        std::lower_bound(ranges.begin(), ranges.end(), c,
                         [](const CodePointRange& r, char32_t value) { return r.last < value; });
    return range != ranges.end() && range->first <= c;
}

CodePointRanges HiddenCharacters() {
    return {kHiddenCharacters, std::size(kHiddenCharacters)};
}

bool IsHiddenControl(char32_t c) {
    // Printable ASCII, the bulk of every text, decides without a search.
    if (c >= 0x20 && c < 0x7F) {
        return false;
    }
    return InCodePointRanges({kHiddenCharacters, std::size(kHiddenCharacters)}, c);
}

CodePointRanges WhiteSpaceCharacters() {
    return {kWhiteSpace, std::size(kWhiteSpace)};
}

bool IsWhiteSpace(char32_t c) {
    return InCodePointRanges({kWhiteSpace, std::size(kWhiteSpace)}, c);
}

namespace utf8display {

// Builds a display text one character at a time. Right-to-left letters reorder
// the characters beside them: "pay.\u05e9.1.test" would be laid out exactly as
// "pay.1.\u05e9.test", since the digit after a Hebrew letter joins its run and the
// dots between them follow. So each run of right-to-left letters, and each run of
// Arabic digits, is closed by a left-to-right mark: the only characters ever laid
// out in another order are those of one such run, whose ends stay where they are.
// A text holding right-to-left letters opens with the mark too, which makes its
// base direction left to right whatever cell or label shows it.
class DisplayWriter {
public:
    explicit DisplayWriter(size_t size) { m_out.reserve(size + 1); }

    void Add(char32_t c) {
        const Run run = RunOf(c);
        if (m_run != Run::None && run != m_run) {
            m_out += kLeftToRightMark;
        }
        m_run = run;
        m_rightToLeft = m_rightToLeft || run == Run::RightToLeft;
        if (c == U'\\') {
            m_out += L"\\\\";  // a backslash from the text never reads as the start of an escape
        } else if (IsHiddenControl(c)) {
            AppendEscape(m_out, c);
        } else {
            m_out += static_cast<wchar_t>(c);
        }
    }

    std::wstring Finish() {
        if (m_run != Run::None) {
            m_out += kLeftToRightMark;
        }
        if (m_rightToLeft) {
            m_out.insert(m_out.begin(), kLeftToRightMark);
        }
        return std::move(m_out);
    }

private:
    enum class Run { None, RightToLeft, ArabicNumber };
    static constexpr wchar_t kLeftToRightMark = 0x200E;

    static Run RunOf(char32_t c) {
        if (c < 0x590 || IsHiddenControl(c)) {
            return Run::None;
        }
        if (InCodePointRanges({kRightToLeft, std::size(kRightToLeft)}, c)) {
            return Run::RightToLeft;
        }
        return InCodePointRanges({kArabicNumbers, std::size(kArabicNumbers)}, c) ? Run::ArabicNumber
                                                                                 : Run::None;
    }

    std::wstring m_out;
    Run m_run = Run::None;
    bool m_rightToLeft = false;
};

}  // namespace utf8display

std::wstring Utf8ToDisplay(std::string_view text) {
    utf8display::DisplayWriter writer(text.size());
    for (size_t at = 0; at < text.size();) {
        writer.Add(NextUtf8(text, at));
    }
    return writer.Finish();
}

std::wstring WideToDisplay(std::wstring_view text) {
    utf8display::DisplayWriter writer(text.size());
    for (const wchar_t c : text) {
        writer.Add(static_cast<char32_t>(c));
    }
    return writer.Finish();
}

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        utf8display::AppendUtf8(out, static_cast<char32_t>(c));
    }
    return out;
}
