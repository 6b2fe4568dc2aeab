#include "basekit/Utf8Text.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <utility>
#include <vector>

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

// "\xff": a byte of an ill-formed UTF-8 piece.
void AppendByteEscape(std::wstring& out, uint8_t byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += L"\\x";
    out += static_cast<wchar_t>(kHex[byte >> 4]);
    out += static_cast<wchar_t>(kHex[byte & 0xF]);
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

constexpr wchar_t kZeroWidthNonJoiner = 0x200C;
constexpr wchar_t kZeroWidthJoiner = 0x200D;

bool IsCodePoint(char32_t c) {
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

UChar32 AsIcu(wchar_t c) {
    return static_cast<UChar32>(static_cast<char32_t>(c));
}

int JoiningType(wchar_t c) {
    return IsCodePoint(static_cast<char32_t>(c)) ? u_getIntPropertyValue(AsIcu(c), UCHAR_JOINING_TYPE)
                                                 : U_JT_NON_JOINING;
}

bool HasProperty(wchar_t c, UProperty property) {
    return IsCodePoint(static_cast<char32_t>(c)) && u_hasBinaryProperty(AsIcu(c), property);
}

// UTF-32 to UTF-16 for ICU; false for a value that is no code point.
bool ToUtf16(std::wstring_view text, std::u16string& out) {
    out.clear();
    out.reserve(text.size());
    for (const wchar_t w : text) {
        const char32_t c = static_cast<char32_t>(w);
        if (!IsCodePoint(c)) {
            return false;
        }
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            out += static_cast<char16_t>(U16_LEAD(c));
            out += static_cast<char16_t>(U16_TRAIL(c));
        }
    }
    return true;
}

}  // namespace

bool IsHiddenControl(char32_t c) {
    // Printable ASCII, the bulk of every text, decides without a look-up.
    if (c >= 0x20 && c < 0x7F) {
        return false;
    }
    if (!IsCodePoint(c)) {
        return true;
    }
    const UChar32 u = static_cast<UChar32>(c);
    const uint32_t category = U_GET_GC_MASK(u);
    return (category & (U_GC_CC_MASK | U_GC_CF_MASK | U_GC_ZL_MASK | U_GC_ZP_MASK | U_GC_CS_MASK)) != 0 ||
           u_hasBinaryProperty(u, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool IsWhiteSpace(char32_t c) {
    return IsCodePoint(c) && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool IsBlankCharacter(char32_t c) {
    // U+2800 is a symbol (So) by design, a Braille cell without dots: no Unicode
    // property tells that it draws as nothing, so it is named here.
    return IsWhiteSpace(c) || c == 0x2800;
}

bool IsVisibleBaseCharacter(char32_t c) {
    if (!IsCodePoint(c) || IsHiddenControl(c) || IsBlankCharacter(c)) {
        return false;
    }
    // Letters, digits, punctuation and symbols; marks, private use and unassigned
    // code points are no category of these.
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

bool IsShapingJoiner(std::wstring_view text, size_t at) {
    if (at == 0 || at + 1 >= text.size() || (text[at] != kZeroWidthNonJoiner && text[at] != kZeroWidthJoiner)) {
        return false;
    }
    const wchar_t before = text[at - 1];
    // A joiner after a virama picks a conjunct's form.
    if (IsCodePoint(static_cast<char32_t>(before)) && u_getCombiningClass(AsIcu(before)) == 9) {
        return true;
    }
    if (text[at] == kZeroWidthJoiner) {
        return (HasProperty(before, UCHAR_EXTENDED_PICTOGRAPHIC) || HasProperty(before, UCHAR_EMOJI_MODIFIER)) &&
               HasProperty(text[at + 1], UCHAR_EXTENDED_PICTOGRAPHIC);
    }
    size_t left = at;
    while (left > 0 && JoiningType(text[left - 1]) == U_JT_TRANSPARENT) {
        --left;
    }
    size_t right = at + 1;
    while (right < text.size() && JoiningType(text[right]) == U_JT_TRANSPARENT) {
        ++right;
    }
    if (left == 0 || right == text.size()) {
        return false;
    }
    const int joinsAfter = JoiningType(text[left - 1]);
    const int joinsBefore = JoiningType(text[right]);
    return (joinsAfter == U_JT_LEFT_JOINING || joinsAfter == U_JT_DUAL_JOINING) &&
           (joinsBefore == U_JT_RIGHT_JOINING || joinsBefore == U_JT_DUAL_JOINING);
}

std::wstring ToNfc(std::wstring_view text) {
    std::u16string source;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status) || !ToUtf16(text, source)) {
        return std::wstring(text);
    }
    std::u16string normal(source.size() + 16, u'\0');
    int32_t length = unorm2_normalize(nfc, source.data(), static_cast<int32_t>(source.size()), normal.data(),
                                      static_cast<int32_t>(normal.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        normal.assign(static_cast<size_t>(length), u'\0');
        length = unorm2_normalize(nfc, source.data(), static_cast<int32_t>(source.size()), normal.data(),
                                  static_cast<int32_t>(normal.size()), &status);
    }
    if (U_FAILURE(status)) {
        return std::wstring(text);
    }
    std::wstring out;
    out.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(normal.data(), i, length, c);
        out += static_cast<wchar_t>(c);
    }
    return out;
}

bool IsNfc(std::wstring_view text) {
    std::u16string source;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status) || !ToUtf16(text, source)) {
        return true;  // nothing ICU can normalise
    }
    const UBool normal = unorm2_isNormalized(nfc, source.data(), static_cast<int32_t>(source.size()), &status);
    return U_FAILURE(status) || normal;
}

namespace utf8display {

// ICU's bidi class and mirroring of a character; those of ASCII, nearly every
// character of a name, asked of ICU once and kept.
struct AsciiBidi {
    UCharDirection direction[0x80];
    bool mirrored[0x80];
};

const AsciiBidi& AsciiBidiClasses() {
    static const AsciiBidi classes = [] {
        AsciiBidi read{};
        for (UChar32 c = 0; c < 0x80; ++c) {
            read.direction[c] = u_charDirection(c);
            read.mirrored[c] = u_isMirrored(c) != 0;
        }
        return read;
    }();
    return classes;
}

// Builds a display text from the characters of a text (code points, or the bytes
// of an ill-formed piece). The bidi algorithm lays a right-to-left run out in
// reverse, taking in the neutral characters between its letters: "a b" of Hebrew
// words reads right to left as it should. A European digit after such a run joins
// it too (and is laid out on its far side), and so does a bracket (whose pair is
// then resolved from the run and mirrored): "pay.\u05e9.1.test" would be laid out
// exactly as "pay.1.\u05e9.test". So a left-to-right mark goes right after the
// run's last letter or Arabic digit (and its marks) when a European digit or a
// mirrored character would join it: a run then holds only right-to-left letters,
// Arabic digits and the neutrals between them, which one reversal shows
// unambiguously.
class DisplayWriter {
public:
    DisplayWriter(std::wstring_view text, const std::vector<uint8_t>* rawBytes)
        : m_text(text), m_rawBytes(rawBytes), m_ascii(AsciiBidiClasses()) {
        m_out.reserve(text.size() + 2);
    }

    std::wstring Write() {
        for (size_t i = 0; i < m_text.size(); ++i) {
            // ASCII letters, most of a name: strong left to right, never hidden, shown
            // as they are (what Add does with them, without the call).
            const wchar_t c = m_text[i];
            if (c >= 0 && c < 0x80 && m_ascii.direction[c] == U_LEFT_TO_RIGHT &&
                (m_rawBytes == nullptr || (*m_rawBytes)[i] == 0)) {
                Strong(false);
                m_out += c;
                continue;
            }
            Add(i);
        }
        if (m_rightToLeft) {
            m_out += kLayoutMark;  // what follows the text keeps its place
        }
        if (m_leadingMark) {
            m_out.insert(m_out.begin(), kLayoutMark);
        }
        return std::move(m_out);
    }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    void Add(size_t i) {
        const char32_t c = static_cast<char32_t>(m_text[i]);
        if (m_rawBytes != nullptr && (*m_rawBytes)[i] != 0) {
            // An ill-formed byte: "\x80" to "\xff", which no character is written as.
            AppendByteEscape(m_out, (*m_rawBytes)[i]);
            Strong(false);
            return;
        }
        if (c == U'\\') {
            const bool dotNext = i + 1 < m_text.size() && m_text[i + 1] == L'.' &&
                                 (m_rawBytes == nullptr || (*m_rawBytes)[i + 1] == 0);
            m_out += dotNext ? L"\\" : L"\\\\";
            return;
        }
        if (IsHiddenControl(c) && !IsShapingJoiner(m_text, i)) {
            AppendEscape(m_out, c);  // a backslash and a letter: left to right
            Strong(false);
            return;
        }
        switch (Direction(c)) {
            case U_LEFT_TO_RIGHT:
                Strong(false);
                break;
            case U_RIGHT_TO_LEFT:
            case U_RIGHT_TO_LEFT_ARABIC:
                Strong(true);
                m_out += static_cast<wchar_t>(c);
                m_runEnd = m_out.size();
                return;
            case U_ARABIC_NUMBER:
                // Laid out right to left beside right-to-left letters and each other,
                // whatever precedes them: they close and extend a run like letters, but
                // decide no line's direction.
                m_rightToLeft = true;
                m_out += static_cast<wchar_t>(c);
                m_runEnd = m_out.size();
                return;
            case U_DIR_NON_SPACING_MARK:
            case U_BOUNDARY_NEUTRAL:
                // A letter's marks (and a shaping joiner) stay with it.
                if (m_rightToLeft && m_runEnd == m_out.size()) {
                    m_out += static_cast<wchar_t>(c);
                    m_runEnd = m_out.size();
                    return;
                }
                break;
            case U_EUROPEAN_NUMBER:
                CloseRun();
                break;
            default:
                if (Mirrored(c)) {
                    CloseRun();
                }
                break;
        }
        m_out += static_cast<wchar_t>(c);
    }

    UCharDirection Direction(char32_t c) const {
        return c < 0x80 ? m_ascii.direction[c] : u_charDirection(static_cast<UChar32>(c));
    }

    bool Mirrored(char32_t c) const {
        return c < 0x80 ? m_ascii.mirrored[c] : u_isMirrored(static_cast<UChar32>(c)) != 0;
    }

    // A strong character: the first one decides the leading mark.
    void Strong(bool rightToLeft) {
        if (!m_sawStrong) {
            m_sawStrong = true;
            m_leadingMark = rightToLeft;
        }
        m_rightToLeft = rightToLeft;
    }

    // A digit or a mirrored character would join the right-to-left run before it.
    void CloseRun() {
        if (m_rightToLeft) {
            m_out.insert(m_runEnd, 1, kLayoutMark);
            m_rightToLeft = false;
        }
    }

    std::wstring_view m_text;
    const std::vector<uint8_t>* m_rawBytes;  // per character: its ill-formed byte, or 0
    const AsciiBidi& m_ascii;
    std::wstring m_out;
    size_t m_runEnd = kNone;     // in m_out, just after the last right-to-left letter
    bool m_rightToLeft = false;  // the last strong character is right to left
    bool m_sawStrong = false;
    bool m_leadingMark = false;
};

}  // namespace utf8display

std::wstring Utf8ToDisplay(std::string_view text) {
    std::wstring characters;
    // Made at the first ill-formed piece (a well-formed text, the usual one, needs
    // none): 0 for each character before it.
    std::vector<uint8_t> rawBytes;
    characters.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        const char32_t c = static_cast<unsigned char>(text[at]) < 0x80 ? static_cast<unsigned char>(text[at++])
                                                                        : NextUtf8(text, at);
        if (c == kReplacementCharacter && text.substr(start, at - start) != "\xEF\xBF\xBD") {
            if (rawBytes.empty()) {
                rawBytes.reserve(text.size());
                rawBytes.assign(characters.size(), 0);
            }
            // Each byte of the ill-formed piece is shown; none of them is 0.
            for (size_t b = start; b < at; ++b) {
                characters += static_cast<wchar_t>(kReplacementCharacter);
                rawBytes.push_back(static_cast<uint8_t>(text[b]));
            }
            continue;
        }
        characters += static_cast<wchar_t>(c);
        if (!rawBytes.empty()) {
            rawBytes.push_back(0);
        }
    }
    return utf8display::DisplayWriter(characters, rawBytes.empty() ? nullptr : &rawBytes).Write();
}

std::wstring WideToDisplay(std::wstring_view text) {
    return utf8display::DisplayWriter(text, nullptr).Write();
}

std::wstring WithoutLayoutMarks(std::wstring_view display) {
    std::wstring text;
    text.reserve(display.size());
    for (const wchar_t c : display) {
        if (c != kLayoutMark) {
            text += c;
        }
    }
    return text;
}

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        utf8display::AppendUtf8(out, static_cast<char32_t>(c));
    }
    return out;
}
