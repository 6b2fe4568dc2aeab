#include "basekit/Utf8Text.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <atomic>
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
    std::wstring wide(text.size(), L'\0');
    size_t length = 0;
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            wide[length++] = static_cast<wchar_t>(byte);
            ++at;
        } else {
            wide[length++] = static_cast<wchar_t>(NextUtf8(text, at));
        }
    }
    wide.resize(length);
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
constexpr wchar_t kEmojiPresentationSelector = 0xFE0F;
constexpr wchar_t kTextPresentationSelector = 0xFE0E;
constexpr wchar_t kCancelTag = 0xE007F;
constexpr wchar_t kCombiningEnclosingKeycap = 0x20E3;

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
           u_hasBinaryProperty(u, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
           u_hasBinaryProperty(u, UCHAR_NONCHARACTER_CODE_POINT);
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
        const bool pictographBefore = HasProperty(before, UCHAR_EXTENDED_PICTOGRAPHIC) ||
                                      HasProperty(before, UCHAR_EMOJI_MODIFIER) ||
                                      (before == kEmojiPresentationSelector && ShowsInContext(text, at - 1));
        return pictographBefore && HasProperty(text[at + 1], UCHAR_EXTENDED_PICTOGRAPHIC);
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

namespace {

bool IsTagCharacter(wchar_t c) {
    return IsCodePoint(static_cast<char32_t>(c)) && ublock_getCode(AsIcu(c)) == UBLOCK_TAGS;
}

// Whether the tag character at text[at] belongs to a tag sequence that ICU knows as
// one of the recommended emoji (the flags of England, Scotland and Wales: a black
// flag, tag letters, a cancel tag).
bool InEmojiTagSequence(std::wstring_view text, size_t at) {
    // Far longer than any such sequence: a run of tags from the wire is looked at
    // this far on each side of each of its characters, not to its ends.
    constexpr size_t kLongestTags = 32;
    size_t start = at;
    while (start > 0 && at - start < kLongestTags && IsTagCharacter(text[start - 1])) {
        --start;
    }
    size_t end = at;
    while (end < text.size() && end - at < kLongestTags && text[end] != kCancelTag && IsTagCharacter(text[end])) {
        ++end;
    }
    if (start == 0 || end == text.size() || text[end] != kCancelTag || IsTagCharacter(text[start - 1])) {
        return false;
    }
    std::u16string sequence;
    return ToUtf16(text.substr(start - 1, end + 2 - start), sequence) &&
           u_stringHasBinaryProperty(sequence.data(), static_cast<int32_t>(sequence.size()),
                                     UCHAR_RGI_EMOJI_TAG_SEQUENCE);
}

}  // namespace

bool ShowsInContext(std::wstring_view text, size_t at) {
    if (at >= text.size()) {
        return false;
    }
    const wchar_t c = text[at];
    if (c == kEmojiPresentationSelector || c == kTextPresentationSelector) {
        // An emoji's presentation, as emoji or as text; after an ASCII digit, "#" or
        // "*" (emoji too) only as part of a keycap.
        return at > 0 && HasProperty(text[at - 1], UCHAR_EMOJI) &&
               (text[at - 1] >= 0x80 || (at + 1 < text.size() && text[at + 1] == kCombiningEnclosingKeycap));
    }
    if (c > 0xFFFF && HasProperty(c, UCHAR_VARIATION_SELECTOR)) {
        // An ideographic variation sequence: the glyph a name's ideograph is written with.
        return at > 0 && HasProperty(text[at - 1], UCHAR_IDEOGRAPHIC);
    }
    if (IsTagCharacter(c)) {
        return InEmojiTagSequence(text, at);
    }
    return IsShapingJoiner(text, at);
}

namespace {

// No character below U+0300, where the combining marks begin, changes or composes
// under NFC (ICU's own quick check starts there too): such a text is its NFC already.
bool BelowCombiningMarks(std::wstring_view text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return static_cast<uint32_t>(c) < 0x300; });
}

}  // namespace

std::wstring ToNfc(std::wstring_view text) {
    if (BelowCombiningMarks(text)) {
        return std::wstring(text);
    }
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
    if (BelowCombiningMarks(text)) {
        return true;
    }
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

constexpr wchar_t kRightToLeftMark = 0x200F;

// ICU's spoof checker, set to the highly restrictive level; null when ICU has none.
USpoofChecker* SpoofChecker() {
    static USpoofChecker* const checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* open = uspoof_open(&status);
        uspoof_setChecks(open, USPOOF_RESTRICTION_LEVEL, &status);
        uspoof_setRestrictionLevel(open, USPOOF_HIGHLY_RESTRICTIVE);
        if (U_FAILURE(status)) {
            uspoof_close(open);
            return static_cast<USpoofChecker*>(nullptr);
        }
        return open;
    }();
    return checker;
}

// Whether text's confusable skeleton (UTS #39) is ASCII letters, digits and "-":
// text draws like an ASCII host label.
bool SkeletonIsLatin(std::wstring_view text) {
    USpoofChecker* const checker = SpoofChecker();
    std::u16string source;
    if (checker == nullptr || !ToUtf16(text, source)) {
        return false;
    }
    std::u16string skeleton(source.size() * 2 + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = uspoof_getSkeleton(checker, 0, source.data(), static_cast<int32_t>(source.size()),
                                        skeleton.data(), static_cast<int32_t>(skeleton.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        skeleton.assign(static_cast<size_t>(length), u'\0');
        length = uspoof_getSkeleton(checker, 0, source.data(), static_cast<int32_t>(source.size()), skeleton.data(),
                                    static_cast<int32_t>(skeleton.size()), &status);
    }
    if (U_FAILURE(status)) {
        return false;
    }
    for (int32_t i = 0; i < length; ++i) {
        const char16_t c = skeleton[static_cast<size_t>(i)];
        if (!(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z') && !(c >= u'0' && c <= u'9') && c != u'-') {
            return false;
        }
    }
    return length > 0;
}

// What the display asks of a character, from ICU.
struct CharInfo {
    uint8_t direction;  // UCharDirection
    uint8_t flags;
    int16_t script;  // UScriptCode of a letter that ties a label to a script, else kNoScript
};

constexpr int16_t kNoScript = -1;

enum CharFlag : uint8_t {
    kMirrored = 1,
    kHidden = 2,         // IsHiddenControl
    kComposes = 4,       // NFC_Quick_Check not Yes, or a combining class: a text holding it may not be NFC
    kLabelBreak = 8,     // ends a label: neither letter, mark, number, format character nor "-"
    kShowsInContext = 16,  // hidden, but may show in its neighbours (ShowsInContext)
    kOddSpace = 32,        // White_Space, shown, and not U+0020: drawn as a space is
    kLatinLike = 64,       // a Cyrillic or Greek letter whose confusable skeleton is ASCII letters, digits, "-"
};

CharInfo AskIcu(char32_t c) {
    if (!IsCodePoint(c)) {
        return {U_OTHER_NEUTRAL, kHidden | kLabelBreak, kNoScript};
    }
    const UChar32 u = static_cast<UChar32>(c);
    uint8_t flags = 0;
    if (u_isMirrored(u)) {
        flags |= kMirrored;
    }
    if (IsHiddenControl(c)) {
        flags |= kHidden;
    }
    if (u_getIntPropertyValue(u, UCHAR_NFC_QUICK_CHECK) != UNORM_YES || u_getCombiningClass(u) != 0) {
        flags |= kComposes;
    }
    if (c != U'-' && (U_GET_GC_MASK(u) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_CF_MASK)) == 0) {
        flags |= kLabelBreak;
    }
    if (c == kZeroWidthJoiner || c == kZeroWidthNonJoiner || u_hasBinaryProperty(u, UCHAR_VARIATION_SELECTOR) ||
        ublock_getCode(u) == UBLOCK_TAGS) {
        flags |= kShowsInContext;
    }
    if (c != U' ' && (flags & kHidden) == 0 && u_hasBinaryProperty(u, UCHAR_WHITE_SPACE)) {
        flags |= kOddSpace;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(u, &status);
    const bool scripted = U_SUCCESS(status) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED &&
                          script != USCRIPT_UNKNOWN && (U_GET_GC_MASK(u) & U_GC_L_MASK) != 0;
    if (scripted && (script == USCRIPT_CYRILLIC || script == USCRIPT_GREEK) && SkeletonIsLatin(std::wstring(1, static_cast<wchar_t>(c)))) {
        flags |= kLatinLike;
    }
    return {static_cast<uint8_t>(u_charDirection(u)), flags, scripted ? static_cast<int16_t>(script) : kNoScript};
}

// The answers for the characters of one and two UTF-8 bytes (ASCII, Latin,
// Greek, Cyrillic, Hebrew, Arabic: nearly every character of a name), asked of ICU
// once and kept.
constexpr char32_t kKeptInfo = 0x800;

const CharInfo* KeptInfo() {
    static const std::vector<CharInfo> kept = [] {
        std::vector<CharInfo> read(kKeptInfo);
        for (char32_t c = 0; c < kKeptInfo; ++c) {
            read[c] = AskIcu(c);
        }
        return read;
    }();
    return kept.data();
}

// The answers for the rest of the first plane (Japanese, Chinese, Korean, Indic
// names ...), asked of ICU at a character's first use and kept: packed into one
// word each, 0 until known. Any thread may fill an entry; each writes the same.
constexpr char32_t kLearntInfo = 0x10000;
constexpr uint32_t kKnown = 1u << 31;

std::atomic<uint32_t>* LearntInfo() {
    static std::atomic<uint32_t>* const learnt = new std::atomic<uint32_t>[kLearntInfo - kKeptInfo]();
    return learnt;
}

inline CharInfo InfoOf(const CharInfo* kept, char32_t c) {
    if (c < kKeptInfo) {
        return kept[c];
    }
    if (c >= kLearntInfo) {
        return AskIcu(c);
    }
    std::atomic<uint32_t>& entry = LearntInfo()[c - kKeptInfo];
    const uint32_t known = entry.load(std::memory_order_relaxed);
    if ((known & kKnown) != 0) {
        // The script is kept plus one: 0 for kNoScript.
        return {static_cast<uint8_t>(known), static_cast<uint8_t>(known >> 8),
                static_cast<int16_t>(static_cast<int>((known >> 16) & 0x7FFF) - 1)};
    }
    const CharInfo info = AskIcu(c);
    entry.store(kKnown | info.direction | static_cast<uint32_t>(info.flags) << 8 |
                    (static_cast<uint32_t>(info.script + 1) & 0x7FFF) << 16,
                std::memory_order_relaxed);
    return info;
}

// Builds a display text. The bidi algorithm lays a right-to-left run out in
// reverse, taking in the neutral characters between its letters: "a b" of Hebrew
// words reads right to left as it should. In a text that mixes directions, a
// European digit after such a run joins it too (and is laid out on its far side),
// and so does a bracket (whose pair is then resolved from the run and mirrored):
// "pay.\u05e9.1.test" would be laid out exactly as "pay.1.\u05e9.test". So there a
// left-to-right mark goes right after the run's last letter or Arabic digit (and
// its marks) when a European digit or a mirrored character would join it: a run
// then holds only right-to-left letters, Arabic digits and the neutrals between
// them, which one reversal shows unambiguously. A text with right-to-left letters
// and no left-to-right one is instead laid out whole as in a right-to-left line:
// right-to-left marks at its ends (where it does not start or end with a
// right-to-left letter) make every neutral, digit and bracket in it resolve as
// they do in its own direction.
class DisplayWriter {
public:
    // editorOrder: the user's own text, which an editor shows too (Finish).
    explicit DisplayWriter(size_t size, bool editorOrder = false) : m_editorOrder(editorOrder) {
        m_out.reserve(size + 2);
    }

    // An ill-formed byte: "\x80" to "\xff", which no character is written as.
    void Byte(uint8_t byte) {
        AppendByteEscape(m_out, byte);
        Strong(false);
    }

    void Escape(char32_t c) {
        AppendEscape(m_out, c);  // a backslash and a letter: left to right
        Strong(false);
    }

    void Backslash(bool single) {
        m_out += single ? L"\\" : L"\\\\";
        m_endsRightToLeft = false;
    }

    // Whether AsciiRun may take the next characters: while the last strong
    // character is left to right (or there is none), printable ASCII but the
    // backslash changes nothing but which strong character came first.
    bool TakesAsciiRun() const { return !m_rightToLeft; }

    // count such characters, as they are; letter: one of them is a letter.
    template <class Unit>
    void AsciiRun(const Unit* units, size_t count, bool letter) {
        const size_t from = m_out.size();
        m_out.resize(from + count);
        wchar_t* to = m_out.data() + from;
        for (size_t i = 0; i < count; ++i) {
            to[i] = static_cast<wchar_t>(units[i]);
        }
        if (letter) {
            Strong(false);
        }
        m_endsRightToLeft = false;
    }

    // A character drawn as it is.
    void Shown(char32_t c, const CharInfo& info) {
        switch (info.direction) {
            case U_LEFT_TO_RIGHT:
                Strong(false);
                break;
            case U_RIGHT_TO_LEFT:
            case U_RIGHT_TO_LEFT_ARABIC:
                m_startsRightToLeft = m_startsRightToLeft || m_out.empty();
                Strong(true);
                m_out += static_cast<wchar_t>(c);
                m_runEnd = m_out.size();
                m_endsRightToLeft = true;
                return;
            case U_ARABIC_NUMBER:
                // Laid out right to left beside right-to-left letters and each other,
                // whatever precedes them: they close and extend a run like letters, but
                // decide no line's direction.
                m_rightToLeft = true;
                m_sawArabicNumber = true;
                m_out += static_cast<wchar_t>(c);
                m_runEnd = m_out.size();
                m_endsRightToLeft = false;
                return;
            case U_DIR_NON_SPACING_MARK:
            case U_BOUNDARY_NEUTRAL:
                // A letter's marks (and a joiner shown) stay with it.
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
                if ((info.flags & kMirrored) != 0) {
                    CloseRun();
                }
                break;
        }
        m_out += static_cast<wchar_t>(c);
        m_endsRightToLeft = false;
    }

    std::wstring Finish() {
        if (m_sawRightToLeft && !m_sawLeftToRight) {
            // Laid out in its own direction inside a left-to-right line, which the
            // mark in front keeps so in any cell, and the one behind keeps the
            // program's words after it in their place.
            if (m_marksInside) {
                std::erase(m_out, kLayoutMark);
            }
            m_out.insert(0, m_startsRightToLeft ? std::wstring_view(L"\u200E") : std::wstring_view(L"\u200E\u200F"));
            if (!m_endsRightToLeft) {
                m_out += kRightToLeftMark;
            }
            m_out += kLayoutMark;
            return std::move(m_out);
        }
        if (m_editorOrder && !m_sawStrong) {
            // No letter decides the order, so an editor lays the text out left to
            // right with Arabic digits and what stands between them in their own
            // direction: the name shows as its editor shows it, a mark after it
            // keeping the program's words in their place.
            if (m_marksInside) {
                std::erase(m_out, kLayoutMark);
            }
            if (m_sawArabicNumber) {
                m_out += kLayoutMark;
            }
            return std::move(m_out);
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

    // A strong character: the first one decides the leading mark.
    void Strong(bool rightToLeft) {
        if (!m_sawStrong) {
            m_sawStrong = true;
            m_leadingMark = rightToLeft;
        }
        m_rightToLeft = rightToLeft;
        m_sawRightToLeft = m_sawRightToLeft || rightToLeft;
        m_sawLeftToRight = m_sawLeftToRight || !rightToLeft;
        m_endsRightToLeft = rightToLeft;
    }

    // A digit or a mirrored character would join the right-to-left run before it.
    void CloseRun() {
        if (m_rightToLeft) {
            m_out.insert(m_runEnd, 1, kLayoutMark);
            m_rightToLeft = false;
            m_marksInside = true;
        }
    }

    std::wstring m_out;
    size_t m_runEnd = kNone;     // in m_out, just after the last right-to-left letter
    bool m_rightToLeft = false;  // the last strong character is right to left
    bool m_sawStrong = false;
    bool m_leadingMark = false;
    bool m_sawRightToLeft = false;
    bool m_sawLeftToRight = false;  // escapes included
    bool m_startsRightToLeft = false;
    bool m_endsRightToLeft = false;  // the last character is a right-to-left letter or one of its marks
    bool m_marksInside = false;
    bool m_sawArabicNumber = false;
    const bool m_editorOrder;
};

// The characters of a text one after another: the UTF-8 bytes of a text from the
// wire, or the code points of a wide one.
struct Utf8Source {
    std::string_view text;

    size_t Size() const { return text.size(); }
    const char* Data() const { return text.data(); }
    unsigned Unit(size_t at) const { return static_cast<unsigned char>(text[at]); }
    // The character at at, moving past it; raw receives the byte of an ill-formed
    // piece (each of its bytes is read on its own: none can start a sequence), else 0.
    char32_t Next(size_t& at, uint8_t& raw) const {
        const unsigned char first = static_cast<unsigned char>(text[at]);
        if (first < 0x80) {
            ++at;
            return first;
        }
        const size_t start = at;
        const char32_t c = NextUtf8(text, at);
        if (c == kReplacementCharacter && text.substr(start, at - start) != "\xEF\xBF\xBD") {
            raw = first;
            at = start + 1;
        }
        return c;
    }
    bool DotAt(size_t at) const { return at < text.size() && text[at] == '.'; }
};

struct WideSource {
    std::wstring_view text;

    size_t Size() const { return text.size(); }
    const wchar_t* Data() const { return text.data(); }
    uint32_t Unit(size_t at) const { return static_cast<uint32_t>(text[at]); }
    char32_t Next(size_t& at, uint8_t&) const { return static_cast<char32_t>(text[at++]); }
    bool DotAt(size_t at) const { return at < text.size() && text[at] == L'.'; }
};

// The display text written in one pass, for a text that needs nothing of its
// neighbours' (no joiner, no presentation selector) and, from the wire, whose
// labels are each of one script, none of Cyrillic or Greek letters that all look
// Latin, and whose characters show it is in NFC. False (out half written) for any
// other: WriteEach writes it.
template <class Source>
bool WriteAtOnce(const Source& source, bool wire, DisplayWriter& out) {
    const CharInfo* kept = KeptInfo();
    const uint8_t elsewhere = wire ? kShowsInContext | kComposes : kShowsInContext | kHidden;
    int16_t labelScript = kNoScript;
    bool labelLatinLike = true;  // every letter of the label so far is kLatinLike
    // The label ends: false when it is one the look-alike check must see whole.
    const auto labelEnds = [&]() {
        const bool lookAlike = wire && labelLatinLike && (labelScript == USCRIPT_CYRILLIC || labelScript == USCRIPT_GREEK);
        labelScript = kNoScript;
        labelLatinLike = true;
        return !lookAlike;
    };
    // A letter of script: false for a label of two scripts.
    const auto letterOf = [&](const CharInfo& info) {
        if (info.script != labelScript) {
            if (wire && labelScript != kNoScript) {
                return false;
            }
            labelScript = info.script;
        }
        labelLatinLike = labelLatinLike && (info.flags & kLatinLike) != 0;
        return true;
    };
    const size_t size = source.Size();
    for (size_t at = 0; at < size;) {
        if (out.TakesAsciiRun()) {
            // Most of a name: its ASCII letters, digits and punctuation, a run at a time.
            const size_t from = at;
            bool letter = false;
            for (; at < size; ++at) {
                const auto unit = source.Unit(at);
                if (unit - 0x20 >= 0x5F || unit == '\\') {
                    break;
                }
                const CharInfo& info = kept[unit];
                if ((info.flags & kLabelBreak) != 0) {
                    if (labelScript != kNoScript && !labelEnds()) {
                        return false;
                    }
                } else if (info.script != kNoScript) {
                    // A Latin letter: a label of it is no Cyrillic or Greek one.
                    if (info.script != labelScript) {
                        if (wire && labelScript != kNoScript) {
                            return false;  // a label of two scripts
                        }
                        labelScript = info.script;
                    }
                    letter = true;
                }
            }
            if (at > from) {
                out.AsciiRun(source.Data() + from, at - from, letter);
                if (at == size) {
                    break;
                }
            }
        }
        uint8_t raw = 0;
        const char32_t c = source.Next(at, raw);
        if (raw != 0) {
            out.Byte(raw);
            if (!labelEnds()) {
                return false;
            }
            continue;
        }
        const CharInfo info = InfoOf(kept, c);
        if ((info.flags & elsewhere) != 0) {
            return false;
        }
        if (wire) {
            if ((info.flags & kLabelBreak) != 0) {
                if (!labelEnds()) {
                    return false;
                }
            } else if (info.script != kNoScript && !letterOf(info)) {
                return false;  // a label of two scripts
            }
            if (c == U'\\') {
                out.Backslash(source.DotAt(at));
                continue;
            }
        }
        if ((info.flags & kHidden) != 0 || (wire && (info.flags & kOddSpace) != 0)) {
            out.Escape(c);
            continue;
        }
        out.Shown(c, info);
    }
    return labelEnds();
}

// The UTS #39 check of a label, at the highly restrictive level: one script, or
// Latin with Han, Hiragana, Katakana, Bopomofo or Hangul as a language writes them.
bool SuspiciousLabel(std::wstring_view label) {
    USpoofChecker* const checker = SpoofChecker();
    std::u16string text;
    if (checker == nullptr || !ToUtf16(label, text)) {
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    const int32_t failed = uspoof_check2(checker, text.data(), static_cast<int32_t>(text.size()), nullptr, &status);
    return U_FAILURE(status) || failed != 0;
}

// The characters of a text from the wire written as escapes so that it shows apart
// from its look-alikes: in a text not in NFC, every character that composes or is
// reordered by it (its combining marks); in a label of letters of several scripts
// that the spoof check calls suspicious, the letters of the scripts other than
// the one most of its letters are of (the first of equals). Empty when none.
std::vector<bool> LookAlikeCharacters(std::wstring_view text, const std::vector<uint8_t>* rawBytes) {
    const CharInfo* kept = KeptInfo();
    std::vector<bool> escaped;
    const auto mark = [&](size_t i) {
        escaped.resize(text.size(), false);
        escaped[i] = true;
    };
    // Only a character that may compose can make a text other than NFC.
    const bool mayCompose = std::any_of(text.begin(), text.end(), [&](wchar_t c) {
        return (InfoOf(kept, static_cast<char32_t>(c)).flags & kComposes) != 0;
    });
    if (mayCompose && !IsNfc(text)) {
        for (size_t i = 0; i < text.size(); ++i) {
            if ((InfoOf(kept, static_cast<char32_t>(text[i])).flags & kComposes) != 0) {
                mark(i);
            }
        }
    }
    const auto isRaw = [&](size_t i) { return rawBytes != nullptr && (*rawBytes)[i] != 0; };
    std::vector<std::pair<int16_t, size_t>> scripts;  // letters per script of a label, in order of appearance
    for (size_t start = 0; start < text.size();) {
        size_t end = start;
        scripts.clear();
        // The label's skeleton is its characters' skeletons in turn: ASCII letters,
        // digits and "-" when each letter's is ASCII (kLatinLike) and the rest are
        // ASCII digits and "-".
        bool latinLike = true;
        for (; end < text.size() && !isRaw(end); ++end) {
            const CharInfo info = InfoOf(kept, static_cast<char32_t>(text[end]));
            if ((info.flags & kLabelBreak) != 0) {
                break;
            }
            if (info.script == kNoScript) {
                latinLike = latinLike && (text[end] == L'-' || (text[end] >= L'0' && text[end] <= L'9'));
                continue;
            }
            latinLike = latinLike && (info.flags & kLatinLike) != 0;
            auto found = std::find_if(scripts.begin(), scripts.end(), [&](const auto& s) { return s.first == info.script; });
            if (found == scripts.end()) {
                scripts.emplace_back(info.script, 1);
            } else {
                ++found->second;
            }
        }
        const std::wstring_view label = text.substr(start, end - start);
        if (scripts.size() == 1 && (scripts[0].first == USCRIPT_CYRILLIC || scripts[0].first == USCRIPT_GREEK) &&
            latinLike) {
            // A whole label that draws as a Latin one ("\u0455\u0441\u043e\u0440\u0435"
            // as "scope"), as browsers treat such host names: its letters are written out.
            for (size_t i = start; i < end; ++i) {
                if (InfoOf(kept, static_cast<char32_t>(text[i])).script != kNoScript) {
                    mark(i);
                }
            }
        } else if (scripts.size() > 1 && SuspiciousLabel(label)) {
            const int16_t main = std::max_element(scripts.begin(), scripts.end(), [](const auto& a, const auto& b) {
                                     return a.second < b.second;
                                 })->first;
            for (size_t i = start; i < end; ++i) {
                const int16_t script = InfoOf(kept, static_cast<char32_t>(text[i])).script;
                if (script != kNoScript && script != main) {
                    mark(i);
                }
            }
        }
        start = end + 1;
    }
    return escaped;
}

// The display text written character by character, each with its neighbours in
// reach. rawBytes (may be null): per character, its ill-formed byte or 0; escaped
// (may be empty): the characters written as escapes besides the hidden ones.
std::wstring WriteEach(std::wstring_view text, const std::vector<uint8_t>* rawBytes, const std::vector<bool>& escaped,
                       bool wire) {
    const CharInfo* kept = KeptInfo();
    // Whether a character shows in its neighbours is asked of them as shown: an
    // escaped one is letters of the escape.
    std::wstring context;
    if (!escaped.empty()) {
        context = text;
        for (size_t i = 0; i < text.size(); ++i) {
            if (escaped[i]) {
                context[i] = L'x';
            }
        }
    }
    const std::wstring_view shown = escaped.empty() ? text : std::wstring_view(context);
    DisplayWriter out(text.size(), !wire);
    for (size_t i = 0; i < text.size(); ++i) {
        if (rawBytes != nullptr && (*rawBytes)[i] != 0) {
            out.Byte((*rawBytes)[i]);
            continue;
        }
        const char32_t c = static_cast<char32_t>(text[i]);
        const CharInfo info = InfoOf(kept, c);
        if ((!escaped.empty() && escaped[i]) || ((info.flags & kHidden) != 0 && !ShowsInContext(shown, i)) ||
            (wire && (info.flags & kOddSpace) != 0)) {
            out.Escape(c);
        } else if (wire && c == U'\\') {
            out.Backslash(i + 1 < text.size() && text[i + 1] == L'.' &&
                          (rawBytes == nullptr || (*rawBytes)[i + 1] == 0));
        } else {
            out.Shown(c, info);
        }
    }
    return out.Finish();
}

}  // namespace utf8display

std::wstring Utf8ToDisplay(std::string_view text) {
    {
        utf8display::DisplayWriter out(text.size());
        if (utf8display::WriteAtOnce(utf8display::Utf8Source{text}, true, out)) {
            return out.Finish();
        }
    }
    std::wstring characters;
    // Made at the first ill-formed piece: 0 for each character before it.
    std::vector<uint8_t> rawBytes;
    characters.reserve(text.size());
    const utf8display::Utf8Source source{text};
    for (size_t at = 0; at < text.size();) {
        uint8_t raw = 0;
        const char32_t c = source.Next(at, raw);
        if (raw != 0 && rawBytes.empty()) {
            rawBytes.reserve(text.size());
            rawBytes.assign(characters.size(), 0);
        }
        if (!rawBytes.empty()) {
            rawBytes.push_back(raw);
        }
        characters += static_cast<wchar_t>(c);
    }
    const std::vector<uint8_t>* raw = rawBytes.empty() ? nullptr : &rawBytes;
    return utf8display::WriteEach(characters, raw, utf8display::LookAlikeCharacters(characters, raw), true);
}

std::wstring WideToDisplay(std::wstring_view text) {
    {
        utf8display::DisplayWriter out(text.size());
        if (utf8display::WriteAtOnce(utf8display::WideSource{text}, true, out)) {
            return out.Finish();
        }
    }
    return utf8display::WriteEach(text, nullptr, utf8display::LookAlikeCharacters(text, nullptr), true);
}

std::wstring UserTextToDisplay(std::wstring_view text) {
    {
        utf8display::DisplayWriter out(text.size(), true);
        if (utf8display::WriteAtOnce(utf8display::WideSource{text}, false, out)) {
            return out.Finish();
        }
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsHiddenControl(static_cast<char32_t>(text[i])) && !ShowsInContext(text, i)) {
            return WideToDisplay(text);  // no kept text: shown as one from a file
        }
    }
    return utf8display::WriteEach(text, nullptr, {}, false);
}

std::wstring WithoutLayoutMarks(std::wstring_view display) {
    std::wstring text;
    text.reserve(display.size());
    for (const wchar_t c : display) {
        if (c != kLayoutMark && c != utf8display::kRightToLeftMark) {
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
