#include "basekit/text/LookAlikeRule.h"

#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <string>
#include <utility>

#include "basekit/text/CharacterRules.h"
#include "basekit/text/NfcPieces.h"

namespace textrules {

// ICU's spoof checker at the highly restrictive level; null when ICU has none.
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

// The characters u folds to under compatibility (NFKC), up to most of them into
// out; how many there are, 0 when ICU cannot tell.
int32_t FoldedCharacters(UChar32 u, UChar32* out, int32_t most) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
    UChar source[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, u);
    UChar folded[32];
    const int32_t size = U_SUCCESS(status) ? unorm2_normalize(nfkc, source, length, folded, 32, &status) : 0;
    int32_t count = 0;
    for (int32_t i = 0; U_SUCCESS(status) && i < size && count < most;) {
        U16_NEXT(folded, i, size, out[count]);
        ++count;
    }
    return count;
}

// What a few characters are drawn as, by their confusable skeleton or their fold.
struct DrawnAs {
    bool ascii = false;      // ASCII letters, digits and "-" alone
    bool blank = true;       // a hyphen or spaces, or nothing
    // Holds a label separator or URL punctuation (".", "/", ":", "@"), but for two
    // or more full stops and nothing else ("\u2026" as "..."), which pose as no
    // separator a name holds: no name holds "..".
    bool separator = false;
};

bool IsSeparator(UChar32 c) {
    return c == u'.' || c == u'/' || c == u':' || c == u'@';
}

// Whether c's Script_Extensions name a script: not Common or Inherited alone.
bool OfScripts(UChar32 c) {
    UScriptCode scripts[USCRIPT_CODE_LIMIT];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t count = uscript_getScriptExtensions(c, scripts, USCRIPT_CODE_LIMIT, &status);
    return U_SUCCESS(status) && std::any_of(scripts, scripts + count, [](UScriptCode s) {
               return s != USCRIPT_COMMON && s != USCRIPT_INHERITED;
           });
}

DrawnAs Judge(const UChar* text, int32_t size) {
    DrawnAs drawn;
    drawn.ascii = size > 0;
    int32_t stops = 0;
    for (int32_t i = 0; i < size;) {
        UChar32 c = 0;
        U16_NEXT(text, i, size, c);
        drawn.ascii = drawn.ascii && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-');
        drawn.blank = drawn.blank && (c == u'-' || u_hasBinaryProperty(c, UCHAR_WHITE_SPACE));
        drawn.separator = drawn.separator || IsSeparator(c);
        stops += c == u'.';
    }
    drawn.separator = drawn.separator && (stops < 2 || stops != size);
    return drawn;
}

// The skeleton (UTS #39, ICU's data) of text, judged; a text ICU cannot take
// draws as nothing of these.
DrawnAs JudgeSkeleton(USpoofChecker* checker, const UChar* text, int32_t length) {
    UChar skeleton[64];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t size = uspoof_getSkeleton(checker, 0, text, length, skeleton, 64, &status);
    return U_SUCCESS(status) ? Judge(skeleton, size) : DrawnAs{false, false, false};
}

// Whether IDNA (UTS #46, ICU's data) disallows u, or maps it (to mapped) to other
// characters than its full case fold in NFC: "\u2139" and "\u2170" map to "i",
// "\uff41" to "a", "\u2122" to "tm"; "\u00c9" maps to "\u00e9" and "\u0130" to
// "i\u0307", their case folds, as every capital of a name does.
bool MapsAway(const UChar* source, int32_t length, const UChar* mapped, int32_t mappedLength) {
    static UIDNA* const idna = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* open = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_UNICODE, &status);
        return U_SUCCESS(status) ? open : nullptr;
    }();
    UErrorCode status = U_ZERO_ERROR;
    if (idna != nullptr) {
        UChar label[32];
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        uidna_labelToUnicode(idna, source, length, label, 32, &info, &status);
        if (U_SUCCESS(status) && (info.errors & UIDNA_ERROR_DISALLOWED) != 0) {
            return true;
        }
    }
    if (mappedLength == length && std::equal(source, source + length, mapped)) {
        return false;
    }
    UChar folded[32];
    status = U_ZERO_ERROR;
    const int32_t foldedLength = u_strFoldCase(folded, 32, source, length, U_FOLD_CASE_DEFAULT, &status);
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    UChar composed[32];
    const int32_t composedLength = U_SUCCESS(status) ? unorm2_normalize(nfc, folded, foldedLength, composed, 32, &status) : 0;
    return U_FAILURE(status) || composedLength != mappedLength || !std::equal(mapped, mapped + mappedLength, composed);
}

// Whether a letter drawn as a separator (kLetterSeparator, of script mine) stands
// beside a letter of script other that its writers do not mix with it: the
// scripts of Chinese, Japanese and Korean go together (UTS #39's augmented script
// sets), any other two do not.
bool ScriptsApart(int16_t mine, int16_t other) {
    const auto cjk = [](int16_t s) {
        return s == USCRIPT_HAN || s == USCRIPT_HIRAGANA || s == USCRIPT_KATAKANA || s == USCRIPT_HANGUL ||
               s == USCRIPT_BOPOMOFO;
    };
    return other != kNoScript && other != mine && !(cjk(mine) && cjk(other));
}

// How a character draws, judged by its confusable skeleton both as written
// ("\u03f9" as "C") and as it folds under compatibility (NFKC: a fullwidth
// "\uff57" as "w"), read by code point:
// - kDrawsSeparator where it folds to, or either skeleton holds, ".", "/", ":" or
//   "@", or where IDNA maps it to one (UTS #46, ICU's data: "\u3002"), but for two
//   or more full stops and nothing else ("\u2026"); kScriptStop too where it is a
//   punctuation mark whose Script_Extensions name scripts ("\u3002", "\u0589")
//   or a decimal digit ("\u0660", "\u06f0"); a letter of a script in use drawn
//   so ("\u30ce" as "/") is kLetterSeparator instead, and a letter of its label;
// - kMapsAway where IDNA maps it away or disallows it (MapsAway);
// - kDrawsBlank where it is drawn as a space, a hyphen or nothing;
// - kDrawsAscii where either skeleton is ASCII letters, digits and "-" alone (a
//   letter whose skeleton holds a mark, "\u03ae" as "n\u0301", draws as no ASCII
//   letter; *letter set then, whatever its category: a symbol drawn so, "\u2223"
//   as "l", is a letter of its label), and where the character is a nonspacing
//   mark, drawn on what precedes it (and by some fonts as nothing), or a modifier
//   letter or spacing mark drawn as no letter or digit ("\u02bc"): such a one
//   stands beside a label's letters, and the rule looks through it;
// - kPosesAscii where, drawn as ASCII, it stands for an ASCII character (below).
uint16_t DrawnFlags(UChar32 u, const UChar* source, int32_t length, uint32_t category, UScriptCode script,
                    bool allowed, bool ownLetter, const DrawnAs& written, const DrawnAs& fold, bool* letter);

uint16_t SkeletonFlags(UChar32 u, bool* letter) {
    *letter = false;
    if (u < 0x80) {
        return kDrawsAscii;  // a letter, digit or "-" of a label draws as itself
    }
    USpoofChecker* const checker = SpoofChecker();
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
    const UNormalizer2* idna = unorm2_getInstance(nullptr, "uts46", UNORM2_COMPOSE, &status);
    if (checker == nullptr || U_FAILURE(status)) {
        return 0;
    }
    UChar source[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, u);
    // What one character folds to and its skeleton are a few characters long (the
    // longest fold, U+FDFA, is 18).
    UChar folded[32];
    const int32_t foldedLength = unorm2_normalize(nfkc, source, length, folded, 32, &status);
    UChar mapped[32];
    const int32_t mappedLength = U_SUCCESS(status) ? unorm2_normalize(idna, source, length, mapped, 32, &status) : 0;
    if (U_FAILURE(status)) {
        return 0;
    }
    const uint32_t category = U_GET_GC_MASK(u);
    UErrorCode scriptStatus = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(u, &scriptStatus);
    UErrorCode setStatus = U_ZERO_ERROR;
    const USet* recommended = uspoof_getRecommendedSet(&setStatus);
    const bool allowed = U_SUCCESS(setStatus) && uset_contains(recommended, u);
    // A letter or mark of a script, as its writers use it (the Devanagari visarga
    // "\u0903", drawn as ":"): it stands only among its own script's letters, and
    // a label that mixes scripts writes it out.
    const bool ownLetter = allowed && (category & (U_GC_L_MASK | U_GC_M_MASK)) != 0 && script != USCRIPT_COMMON &&
                           script != USCRIPT_INHERITED;
    const DrawnAs written = JudgeSkeleton(checker, source, length);
    const DrawnAs fold = JudgeSkeleton(checker, folded, foldedLength);
    const bool separator = written.separator || fold.separator || Judge(folded, foldedLength).separator ||
                           Judge(mapped, mappedLength).separator;
    if (!ownLetter && separator) {
        const bool inContext = (category & U_GC_ND_MASK) != 0 || ((category & U_GC_P_MASK) != 0 && OfScripts(u));
        return inContext ? kDrawsSeparator | kScriptStop : kDrawsSeparator;
    }
    const uint16_t more = static_cast<uint16_t>((separator ? kLetterSeparator : 0) |
                                                (MapsAway(source, length, mapped, mappedLength) ? kMapsAway : 0));
    return more | DrawnFlags(u, source, length, category, script, allowed, ownLetter, written, fold, letter);
}

// SkeletonFlags of a character that draws as no separator, but kMapsAway and
// kLetterSeparator.
uint16_t DrawnFlags(UChar32 u, const UChar* source, int32_t length, uint32_t category, UScriptCode script,
                    bool allowed, bool ownLetter, const DrawnAs& written, const DrawnAs& fold, bool* letter) {
    if (u_getIntPropertyValue(u, UCHAR_LINE_BREAK) == U_LB_CONTINGENT_BREAK || IsBlankCharacter(static_cast<char32_t>(u))) {
        // An object placeholder (U+FFFC, drawn by an application, in text as nothing)
        // and the blanks.
        return kDrawsBlank;
    }
    if ((written.blank || fold.blank) && !u_hasBinaryProperty(u, UCHAR_EMOJI_PRESENTATION)) {
        return kDrawsBlank;  // a picture by default, "\u2796", is none
    }
    if ((category & (U_GC_MN_MASK | U_GC_ME_MASK)) != 0) {
        return kDrawsAscii;  // drawn on whatever stands before it
    }
    if (!written.ascii && !fold.ascii) {
        // A modifier letter or a spacing mark drawn as none of a label's letters
        // stands beside them, unless it is a script's own vowel sign (among its
        // script's letters, "\u101d\u102b" draws as no ASCII label).
        const bool vowelSign = ownLetter && (category & U_GC_MC_MASK) != 0;
        return (category & (U_GC_LM_MASK | U_GC_MC_MASK)) != 0 && !vowelSign ? kDrawsAscii : 0;
    }
    *letter = true;
    if ((category & U_GC_ND_MASK) != 0 && script != USCRIPT_COMMON) {
        // A digit of a script in use stands for its own number, as its writers use
        // it (the Arabic-Indic "\u0661" drawn as "l"); one of a script out of use
        // poses ("\U000118e6" drawn as "W").
        return allowed ? kDrawsAscii : kDrawsAscii | kPosesAscii;
    }
    UChar decomposed[32];
    UErrorCode nfdStatus = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&nfdStatus);
    const int32_t parts =
        U_SUCCESS(nfdStatus) ? unorm2_normalize(nfd, source, length, decomposed, 32, &nfdStatus) : 0;
    if (U_SUCCESS(nfdStatus) && parts > 0 && decomposed[0] < 0x80) {
        return kDrawsAscii;  // an ASCII letter with marks on it
    }
    if (script == USCRIPT_LATIN && allowed) {
        // A letter of the ASCII letters' own alphabets: one of ICU's recommended
        // identifier characters (UTS #39 identifier status Allowed: "\u0131",
        // "\u0153", "\u00e6", "\u00f8"), which poses as nothing.
        return kDrawsAscii;
    }
    return kDrawsAscii | kPosesAscii;
}

CharInfo AskIcu(char32_t c) {
    if (!IsCodePoint(c)) {
        return {U_OTHER_NEUTRAL, kHidden | kLabelBreak, kNoScript};
    }
    const UChar32 u = static_cast<UChar32>(c);
    uint16_t flags = 0;
    if (u_isMirrored(u)) {
        flags |= kMirrored;
    }
    if (IsHiddenControl(c)) {
        flags |= kHidden;
    }
    if (u_getIntPropertyValue(u, UCHAR_NFC_QUICK_CHECK) != UNORM_YES || u_getCombiningClass(u) != 0) {
        flags |= kComposes;
    }
    if (c == kZeroWidthJoiner || c == kZeroWidthNonJoiner || c == kZeroWidthSpace ||
        u_hasBinaryProperty(u, UCHAR_VARIATION_SELECTOR) || u_hasBinaryProperty(u, UCHAR_PREPENDED_CONCATENATION_MARK) ||
        ublock_getCode(u) == UBLOCK_TAGS) {
        flags |= kShowsInContext;
    }
    if (c != U' ' && (flags & kHidden) == 0 && u_hasBinaryProperty(u, UCHAR_WHITE_SPACE)) {
        flags |= kDrawsBlank;
    }
    bool letter = false;
    const uint16_t skeleton = (flags & kHidden) == 0 ? SkeletonFlags(u, &letter) : 0;
    const uint32_t category = U_GET_GC_MASK(u);
    // A decimal digit drawn as a separator is written out, and so ends its label,
    // unless it shows beside a digit of its numbering system: then it is one of the
    // label's digits ("\u0661\u0660\u0660").
    if ((c != U'-' && !letter && (category & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_CF_MASK)) == 0) ||
        ((skeleton & kDrawsSeparator) != 0 && (category & U_GC_ND_MASK) == 0)) {
        flags |= kLabelBreak;
    }
    flags |= (flags & kLabelBreak) != 0 ? skeleton & (kWrittenOut | kScriptStop) : skeleton;
    if ((category & U_GC_M_MASK) != 0) {
        flags |= kMark;
    }
    if ((category & U_GC_LL_MASK) != 0) {
        UChar32 folded = u;
        if (FoldedCharacters(u, &folded, 1) == 1 && (folded == 0x131 || folded == 0x237)) {
            flags |= kDotless | kDrawsAscii;  // drawn as "i" or "j" under a mark above
        }
    }
    if (c >= 0x80 && u_charDigitValue(u) < 0) {
        UChar32 folded = u;
        if ((U_GET_GC_MASK(u) & U_GC_N_MASK) != 0 && FoldedCharacters(u, &folded, 1) == 1 &&
            u_charDigitValue(folded) >= 0) {
            flags |= kDigit;  // drawn as a digit ("\u00b2", "\u2070")
        }
    } else if (c >= 0x80) {
        flags |= kDigit;
    }
    UErrorCode status = U_ZERO_ERROR;
    UScriptCode script = uscript_getScript(u, &status);
    const int decomposition = u_getIntPropertyValue(u, UCHAR_DECOMPOSITION_TYPE);
    if (decomposition != U_DT_NONE && decomposition != U_DT_CANONICAL) {
        flags |= kFolds;
    }
    if (script == USCRIPT_COMMON && (flags & kFolds) != 0) {
        // A compatibility form is of the script of what it is drawn as ("\U0001d41a" as "a").
        UChar32 folded[1];
        script = FoldedCharacters(u, folded, 1) > 0 ? uscript_getScript(folded[0], &status) : script;
    }
    if ((script == USCRIPT_COMMON || script == USCRIPT_INHERITED) && (flags & kPosesAscii) != 0) {
        // Of no script, and drawn as ASCII: of the script it is drawn as ("\U000102f5" as "V").
        script = USCRIPT_LATIN;
    }
    // Letters, digits and marks of a script, as ICU's restriction level counts them,
    // and the symbols drawn as letters ("\u00d7" as "x").
    const bool scripted = U_SUCCESS(status) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED &&
                          script != USCRIPT_UNKNOWN &&
                          ((U_GET_GC_MASK(u) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0 || letter);
    return {static_cast<uint8_t>(u_charDirection(u)), flags, scripted ? static_cast<int16_t>(script) : kNoScript};
}

LazyTable<uint32_t> g_charInfo;

__attribute__((noinline)) CharInfo InfoOfSlow(char32_t c) {
    if (!IsCodePoint(c)) {
        return AskIcu(c);
    }
    std::atomic<uint32_t>& entry = g_charInfo.At(c);
    const uint32_t known = entry.load(std::memory_order_relaxed);
    if ((known & kKnown) != 0) {
        return Unpack(known);
    }
    const CharInfo info = AskIcu(c);
    static_assert(U_CHAR_DIRECTION_COUNT <= 32 && USCRIPT_CODE_LIMIT < 0x1FF, "a character's info fits its word");
    entry.store(kKnown | info.direction | static_cast<uint32_t>(info.flags) << 5 |
                    static_cast<uint32_t>(info.script + 1) << 21,
                std::memory_order_relaxed);
    return info;
}

// DigitZero of each digit asked so far, plus one; 0 until known.
LazyTable<uint32_t> g_digitZero;

// DigitZero asked of ICU.
char32_t AskDigitZero(char32_t c) {
    UChar32 digit = static_cast<UChar32>(c);
    if (u_charType(digit) != U_DECIMAL_DIGIT_NUMBER) {
        FoldedCharacters(digit, &digit, 1);
    }
    return static_cast<char32_t>(digit - u_charDigitValue(digit));
}

// The zero of the numbering system of a decimal digit, or of one that folds to a
// digit ("\u00b2" as "2"): "0", "\u0660", "\u06f0" ... Asked of ICU once.
char32_t DigitZero(char32_t c) {
    if (c - U'0' <= 9u) {
        return U'0';
    }
    if (!IsCodePoint(c)) {
        return 0;
    }
    std::atomic<uint32_t>& entry = g_digitZero.At(c);
    const uint32_t known = entry.load(std::memory_order_relaxed);
    if (known != 0) {
        return static_cast<char32_t>(known - 1);
    }
    const char32_t zero = AskDigitZero(c);
    entry.store(static_cast<uint32_t>(zero) + 1, std::memory_order_relaxed);
    return zero;
}

// Whether a label fails the UTS #39 highly restrictive level: one script, or Latin
// with Han, Hiragana, Katakana, Bopomofo or Hangul as a language writes them.
// infos: InfoOf each character of the label.
bool FailsRestrictionLevel(std::wstring_view label, const CharInfo* infos) {
    USpoofChecker* const checker = SpoofChecker();
    // The level follows from the set of the label's characters alone (their
    // scripts and script extensions): each is asked once, gathered in one pass
    // through a hash table that keeps at most half of its slots in use.
    // Each as drawn: a compatibility form as what it folds to ("\U0001d41a" as "a").
    std::wstring characters;
    size_t distinct = 0;
    std::vector<uint32_t> slots(64, 0);  // a character plus one, 0 for none
    for (size_t i = 0; i < label.size(); ++i) {
        const wchar_t c = label[i];
        const uint32_t key = static_cast<uint32_t>(c) + 1;
        size_t mask = slots.size() - 1;
        size_t at = (key * 0x9E3779B1u) & mask;
        while (slots[at] != 0 && slots[at] != key) {
            at = (at + 1) & mask;
        }
        if (slots[at] == key) {
            continue;
        }
        slots[at] = key;
        UChar32 parts[18];
        int32_t count = (infos[i].flags & kFolds) != 0 ? FoldedCharacters(static_cast<UChar32>(c), parts, 18) : 0;
        UErrorCode status = U_ZERO_ERROR;
        if (count == 0 && infos[i].script == USCRIPT_LATIN &&
            uscript_getScript(static_cast<UChar32>(c), &status) == USCRIPT_COMMON) {
            // Of no script to ICU, and taken as the Latin it is drawn as ("\u00d7").
            parts[0] = u'x';
            count = 1;
        }
        if (count == 0) {
            characters += c;
        }
        for (int32_t part = 0; part < count; ++part) {
            characters += static_cast<wchar_t>(parts[part]);
        }
        if (++distinct * 2 > slots.size()) {
            std::vector<uint32_t> grown(slots.size() * 2, 0);
            mask = grown.size() - 1;
            for (const uint32_t kept : slots) {
                if (kept != 0) {
                    size_t to = (kept * 0x9E3779B1u) & mask;
                    while (grown[to] != 0) {
                        to = (to + 1) & mask;
                    }
                    grown[to] = kept;
                }
            }
            slots.swap(grown);
        }
    }
    std::u16string text;
    if (checker == nullptr || !ToUtf16(characters, text)) {
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    const int32_t failed = uspoof_check2(checker, text.data(), static_cast<int32_t>(text.size()), nullptr, &status);
    return U_FAILURE(status) || (failed & USPOOF_RESTRICTION_LEVEL) != 0;
}

// The most frequent of a label's values (the first of equals), counted in order of
// appearance: the script or the numbering system the label is taken to be of.
template <class Value>
class Tally {
public:
    void Clear() {
        m_counts.clear();
        m_last = 0;
    }
    void Add(Value value) {
        // A run of one value (the digits of one number) counts without a search.
        if (m_last < m_counts.size() && m_counts[m_last].first == value) {
            ++m_counts[m_last].second;
            return;
        }
        auto found = std::find_if(m_counts.begin(), m_counts.end(), [&](const auto& c) { return c.first == value; });
        if (found == m_counts.end()) {
            m_counts.emplace_back(value, 1);
            found = m_counts.end() - 1;
        } else {
            ++found->second;
        }
        m_last = static_cast<size_t>(found - m_counts.begin());
    }
    size_t Kinds() const { return m_counts.size(); }
    Value Main() const {
        return std::max_element(m_counts.begin(), m_counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    }

private:
    std::vector<std::pair<Value, size_t>> m_counts;
    size_t m_last = 0;  // the value added last
};

// Shows each kScriptStop character of text that stands in its context:
// - a punctuation mark among letters of its scripts: the nearest letter (general
//   category L) before it and the nearest after it, where there is one, and one at
//   least, are each of a script of its Script_Extensions
//   ("\u6771\u4eac\u3002\u5927\u962a", "\u3053\u3093\u306b\u3061\u306f\u3002"); beside a
//   letter of another script ("google\u3002com", "\u65e5\u672c\u3002com") or with no
//   letter beside it ("192\u3002168") it stays escaped;
// - a decimal digit beside a digit of its own numbering system: the character
//   right before it or right after it is a decimal digit with the same zero
//   ("\u0661\u0660\u0660", "\u06f1\u06f4\u06f0\u06f0"); between letters
//   ("\u0645\u062b\u0627\u0644\u0660\u0645\u0635\u0631", drawn as a dot between
//   two words) or beside digits of another system ("1\u06602") it stays escaped.
void ShowScriptStops(std::wstring_view text, const std::vector<CharInfo>& infos, std::vector<uint8_t>& escaped) {
    const size_t size = text.size();
    const auto isLetter = [&](size_t i) { return (U_GET_GC_MASK(static_cast<UChar32>(text[i])) & U_GC_L_MASK) != 0; };
    // The zero of a decimal digit's numbering system, -1 for any other character.
    const auto zeroOf = [&](size_t i) {
        const UChar32 c = static_cast<UChar32>(text[i]);
        const int32_t value = u_charDigitValue(c);
        return value < 0 ? -1 : c - value;
    };
    size_t before = size;  // the nearest letter before, size for none
    size_t after = 0;      // the nearest letter after the last stop, size for none
    for (size_t i = 0; i < size; ++i) {
        if ((infos[i].flags & kScriptStop) == 0) {
            before = isLetter(i) ? i : before;
            continue;
        }
        const UChar32 zero = zeroOf(i);
        if (zero >= 0) {
            if ((i > 0 && zeroOf(i - 1) == zero) || (i + 1 < size && zeroOf(i + 1) == zero)) {
                escaped[i] = 0;
            }
            continue;
        }
        if (after <= i) {
            for (after = i + 1; after < size && !isLetter(after);) {
                ++after;
            }
        }
        UScriptCode scripts[USCRIPT_CODE_LIMIT];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t count =
            uscript_getScriptExtensions(static_cast<UChar32>(text[i]), scripts, USCRIPT_CODE_LIMIT, &status);
        const auto ofScripts = [&](size_t letter) {
            return letter == size || std::any_of(scripts, scripts + count, [&](UScriptCode s) {
                       return uscript_hasScript(static_cast<UChar32>(text[letter]), s) != 0;
                   });
        };
        if (U_SUCCESS(status) && (before != size || after != size) && ofScripts(before) && ofScripts(after)) {
            escaped[i] = 0;
        }
    }
}

std::vector<uint8_t> LookAlikeCharacters(std::wstring_view text, const std::vector<uint8_t>* rawBytes,
                                         std::vector<CharInfo>& infos, bool known) {
    const size_t size = text.size();
    std::vector<uint8_t> escaped(size);
    if (!known) {
        infos.resize(size);
        for (size_t i = 0; i < size; ++i) {
            infos[i] = InfoOf(static_cast<char32_t>(text[i]));
        }
    }
    uint16_t any = 0;  // the flags of any character
    for (size_t i = 0; i < size; ++i) {
        const CharInfo info = infos[i];
        any |= info.flags;
        escaped[i] = static_cast<uint8_t>(((info.flags & (kWrittenOut & ~kMapsAway)) != 0) |
                                          ((info.flags & (kHidden | kShowsInContext)) == kHidden));
    }
    if ((any & kScriptStop) != 0) {
        ShowScriptStops(text, infos, escaped);
    }
    if (rawBytes != nullptr) {
        for (size_t i = 0; i < size; ++i) {
            escaped[i] |= static_cast<uint8_t>((*rawBytes)[i] != 0);
        }
    }
    const bool context = (any & kShowsInContext) != 0;
    // Only a character that may compose can make a text other than NFC.
    if ((any & kComposes) != 0 &&
        !IsNfcWhereItMayNotBe(text, [&](size_t i) { return (infos[i].flags & kComposes) != 0; })) {
        for (size_t i = 0; i < size; ++i) {
            escaped[i] |= static_cast<uint8_t>((infos[i].flags & kComposes) != 0);
        }
    }
    const auto inLabel = [&](size_t i) {
        return !escaped[i] && (infos[i].flags & (kLabelBreak | kHidden)) == 0;
    };
    const auto isDigit = [&](size_t i) { return (infos[i].flags & kDigit) != 0 || (text[i] >= L'0' && text[i] <= L'9'); };
    Tally<int16_t> scripts;   // of a label's letters, digits and marks
    Tally<char32_t> systems;  // of its digits
    for (size_t start = 0; start < size;) {
        if (!inLabel(start)) {
            ++start;
            continue;
        }
        size_t end = start;
        scripts.Clear();
        systems.Clear();
        uint16_t labelFlags = 0;
        for (; end < size && inLabel(end); ++end) {
            labelFlags |= infos[end].flags;
            if (infos[end].script != kNoScript) {
                scripts.Add(infos[end].script);
            }
            if (isDigit(end)) {
                systems.Add(DigitZero(static_cast<char32_t>(text[end])));
            }
        }
        if (scripts.Kinds() > 1 && FailsRestrictionLevel(text.substr(start, end - start), &infos[start])) {
            // All but the script most of it is of ("\u0430pple", "g\u0966\u0966gle").
            const int16_t main = scripts.Main();
            for (size_t i = start; i < end; ++i) {
                escaped[i] |= static_cast<uint8_t>(infos[i].script != kNoScript && infos[i].script != main);
            }
        }
        if ((labelFlags & kLetterSeparator) != 0) {
            // A letter drawn as a separator beside letters of a script not its own
            // ("com\u30ceevil" drawn as "com/evil"), whatever the restriction level.
            for (size_t i = start; i < end; ++i) {
                if ((infos[i].flags & kLetterSeparator) != 0 &&
                    std::any_of(&infos[start], &infos[end], [&](const CharInfo& other) {
                        return ScriptsApart(infos[i].script, other.script);
                    })) {
                    escaped[i] = 1;
                }
            }
        }
        if (systems.Kinds() > 1) {
            // All but the digits of the numbering system most of them are of, at
            // any count ("\u0661\u06625" as "\u0661\u0662\x35").
            const char32_t main = systems.Main();
            for (size_t i = start; i < end; ++i) {
                escaped[i] |= static_cast<uint8_t>(isDigit(i) && DigitZero(static_cast<char32_t>(text[i])) != main);
            }
        }
        for (size_t from = start; from < end;) {
            size_t to = from;
            uint16_t all = kDrawsAscii;  // the flags every character of the part has
            uint16_t some = 0;           // the flags one of them has
            for (; to < end && !escaped[to]; ++to) {
                all &= infos[to].flags;
                some |= infos[to].flags;
                if (to > from && (infos[to - 1].flags & kDotless) != 0 && (infos[to].flags & kMark) != 0) {
                    some |= kPosesAscii;  // "\u0131\u0307" drawn as "i"
                }
            }
            if ((all & kDrawsAscii) != 0 && (some & kPosesAscii) != 0) {
                // Drawn as an ASCII label ("\u0455\u0441\u043e\u0440\u0435" as "scope",
                // "\u0261oo\u0261le" as "google"): all but its ASCII is written out.
                for (size_t i = from; i < to; ++i) {
                    escaped[i] = text[i] >= 0x80;
                }
            }
            from = to + 1;
        }
        start = end;
    }
    if ((any & kMapsAway) != 0) {
        // Written out after the labels are read: a letter IDNA maps away stays a
        // letter of its label, whose look-alike rule judges what stands beside it.
        for (size_t i = 0; i < size; ++i) {
            escaped[i] |= static_cast<uint8_t>((infos[i].flags & kMapsAway) != 0);
        }
    }
    if (context) {
        EscapeOutOfContext(text, infos, escaped);
    }
    return escaped;
}

std::vector<uint8_t> HiddenCharacters(std::wstring_view text, const std::vector<uint8_t>* rawBytes,
                                      const std::vector<CharInfo>& infos) {
    const size_t size = text.size();
    std::vector<uint8_t> escaped(size);
    bool context = false;
    for (size_t i = 0; i < size; ++i) {
        const uint16_t flags = infos[i].flags;
        context = context || (flags & kShowsInContext) != 0;
        escaped[i] = static_cast<uint8_t>((flags & (kHidden | kShowsInContext)) == kHidden ||
                                          (rawBytes != nullptr && (*rawBytes)[i] != 0));
    }
    if (context) {
        EscapeOutOfContext(text, infos, escaped);
    }
    return escaped;
}

void EscapeOutOfContext(std::wstring_view text, const std::vector<CharInfo>& infos, std::vector<uint8_t>& escaped) {
    const size_t size = text.size();
    // An escape starts with a backslash, which joins nothing and is drawn under no mark.
    std::wstring shown(text);
    for (size_t i = 0; i < size; ++i) {
        if (escaped[i]) {
            shown[i] = L'\\';
        }
    }
    for (size_t i = 0; i < size; ++i) {
        const bool joiner = text[i] == kZeroWidthJoiner || text[i] == kZeroWidthNonJoiner;
        if (!escaped[i] && (infos[i].flags & kShowsInContext) != 0 && !joiner &&
            !ShowsInContext(shown, i)) {
            escaped[i] = true;
            shown[i] = L'\\';
        }
    }
    // The joiners, with the characters around them as shown. Escaping one
    // leaves every sequence whole: a joiner inside a sequence never is.
    std::vector<uint8_t> inSequence;
    if (shown.find(kZeroWidthJoiner) != std::wstring::npos) {
        inSequence.assign(size, 0);
        MarkSequenceJoiners(shown, inSequence);
    }
    for (size_t i = 0; i < size; ++i) {
        if (!escaped[i] && (infos[i].flags & kShowsInContext) != 0 &&
            (text[i] == kZeroWidthJoiner || text[i] == kZeroWidthNonJoiner) &&
            !ShapingJoinerIn(shown, i, !inSequence.empty() && inSequence[i] != 0)) {
            escaped[i] = true;
            shown[i] = L'\\';
        }
    }
}

}  // namespace textrules
