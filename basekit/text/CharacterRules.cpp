#include "basekit/text/CharacterRules.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "basekit/text/TextTables.h"

using namespace textrules;

namespace textrules {

LazyTable<uint32_t> g_contextInfo;

__attribute__((noinline)) uint32_t AskContext(char32_t c) {
    const UChar32 u = static_cast<UChar32>(c);
    unsigned flags = kContextKnown;
    if (u_getCombiningClass(u) == 9) {
        flags |= kVirama;
    }
    const std::pair<UProperty, ContextFlag> properties[] = {
        {UCHAR_EXTENDED_PICTOGRAPHIC, kExtendedPictographic},
        {UCHAR_EMOJI_MODIFIER, kEmojiModifier},
        {UCHAR_EMOJI, kEmoji},
        {UCHAR_EMOJI_PRESENTATION, kEmojiPresentation},
        {UCHAR_VARIATION_SELECTOR, kVariationSelector},
        {UCHAR_IDEOGRAPHIC, kIdeographic},
        {UCHAR_PREPENDED_CONCATENATION_MARK, kPrependedMark},
    };
    for (const auto& [property, flag] : properties) {
        if (u_hasBinaryProperty(u, property)) {
            flags |= flag;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status) || !unorm2_hasBoundaryBefore(nfc, u)) {
        flags |= kNfcInteracts;
    }
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    UChar decomposition[8];
    if (U_SUCCESS(status) && u_getIntPropertyValue(u, UCHAR_NFC_QUICK_CHECK) != UNORM_NO &&
        unorm2_getRawDecomposition(nfd, u, decomposition, 8, &status) < 0) {
        flags |= kNfcSelf;
    }
    flags |= static_cast<unsigned>(u_getIntPropertyValue(u, UCHAR_JOINING_TYPE) & 7) << kJoiningTypeShift;
    flags |= static_cast<unsigned>(u_getCombiningClass(u)) << kCombiningClassShift;
    if (u_getIntPropertyValue(u, UCHAR_LINE_BREAK) == U_LB_COMPLEX_CONTEXT) {
        flags |= kComplexContext;
    }
    return flags;
}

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

}  // namespace textrules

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

namespace {

// Calls take(text) with each string of the ICU set pattern names (a property of
// strings such as RGI_Emoji_ZWJ_Sequence), its code points as wide characters;
// nothing where ICU knows no such set.
template <typename Take>
void ForEachSetString(const char16_t* pattern, Take take) {
    UErrorCode status = U_ZERO_ERROR;
    USet* set = uset_openPattern(pattern, -1, &status);
    if (U_FAILURE(status)) {
        return;
    }
    const int32_t items = uset_getItemCount(set);
    UChar item[64];
    for (int32_t i = 0; i < items; ++i) {
        UChar32 first = 0;
        UChar32 last = 0;
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(set, i, &first, &last, item, 64, &itemStatus);
        if (U_FAILURE(itemStatus) || length <= 0) {
            continue;  // a range of single code points, none of these
        }
        std::wstring text;
        for (int32_t at = 0; at < length;) {
            UChar32 c = 0;
            U16_NEXT(item, at, length, c);
            text += static_cast<wchar_t>(c);
        }
        take(std::move(text));
    }
    uset_close(set);
}

// The strings of one of ICU's properties of strings (RGI_Emoji_ZWJ_Sequence ...),
// read once, so that a text's windows are looked up without a copy each.
class SequenceSet {
public:
    explicit SequenceSet(const char16_t* pattern) {
        ForEachSetString(pattern, [this](std::wstring&& sequence) { m_texts.push_back(std::move(sequence)); });
        for (const std::wstring& text : m_texts) {
            m_set.insert(text);  // views into m_texts, which no longer changes
            m_longest = std::max(m_longest, text.size());
        }
    }
    SequenceSet(const SequenceSet&) = delete;
    SequenceSet& operator=(const SequenceSet&) = delete;

    bool Holds(std::wstring_view text) const { return m_set.count(text) != 0; }
    size_t Longest() const { return m_longest; }

private:
    // Cheaper than the library's hash of the bytes, for strings of a few characters.
    struct Hash {
        size_t operator()(std::wstring_view text) const {
            size_t hash = text.size();
            for (const wchar_t c : text) {
                hash = (hash ^ static_cast<uint32_t>(c)) * 0x100000001B3ull;
            }
            return hash;
        }
    };

    std::vector<std::wstring> m_texts;
    std::unordered_set<std::wstring_view, Hash> m_set;
    size_t m_longest = 0;
};

const SequenceSet& TagSequences() {
    static const SequenceSet set(u"[:RGI_Emoji_Tag_Sequence:]");
    return set;
}

// The recommended emoji ZWJ sequences of ICU (RGI_Emoji_ZWJ_Sequence), read once
// as a trie over their elements: each element, a pictograph with at most one skin
// tone or presentation selector, is numbered, and a text's joined run of elements
// is matched in one walk, each element looked up once, at any length.
class ZwjSequenceTrie {
public:
    // Elements a sequence joins at most: a joiner is asked about in windows of up
    // to this many elements around it.
    static constexpr size_t kMostElements = 4;

    ZwjSequenceTrie() {
        // None known: no joiner joins.
        std::vector<std::vector<uint64_t>> sequences;  // each element's key (ElementAt)
        size_t most = 0;                               // elements in all
        ForEachSetString(u"[:RGI_Emoji_ZWJ_Sequence:]", [&](std::wstring&& text) {
            std::vector<uint64_t> keys(1, 0);
            size_t parts = 0;  // of the element being read
            bool wellFormed = true;
            for (const wchar_t c : text) {
                if (c == kZeroWidthJoiner) {
                    wellFormed &= parts != 0;
                    keys.push_back(0);
                    parts = 0;
                } else if (parts == 0) {
                    keys.back() = static_cast<uint64_t>(c);
                    parts = 1;
                } else {
                    wellFormed &= parts == 1 && IsComponent(static_cast<wchar_t>(c));
                    keys.back() |= static_cast<uint64_t>(c) << 21;
                    parts = 2;
                }
            }
            if (!wellFormed || parts == 0 || keys.size() < 2 || keys.size() > kMostElements) {
                return;  // no window of a text is such a sequence
            }
            most += keys.size();
            sequences.push_back(std::move(keys));
        });
        m_elements = Map(most);
        m_children = Map(most);
        m_final.push_back(0);  // the root
        for (const std::vector<uint64_t>& keys : sequences) {
            uint32_t node = 0;
            for (const uint64_t key : keys) {
                uint32_t id = m_elements.Find(key);
                if (id == 0) {
                    id = static_cast<uint32_t>(++m_elementCount);
                    m_elements.Insert(key, id);
                }
                uint32_t next = m_children.Find(ChildKey(node, id));
                if (next == 0) {
                    next = static_cast<uint32_t>(m_final.size());
                    m_final.push_back(0);
                    m_children.Insert(ChildKey(node, id), next);
                }
                node = next;
            }
            m_final[node] = 1;
        }
    }
    ZwjSequenceTrie(const ZwjSequenceTrie&) = delete;
    ZwjSequenceTrie& operator=(const ZwjSequenceTrie&) = delete;

    // A skin tone or the emoji presentation selector, which an element may add to its pictograph.
    static bool IsComponent(wchar_t c) {
        return c == kEmojiPresentationSelector || HasContext(c, kEmojiModifier);
    }

    // The number of the element that starts at text[at] and ends at *end, 0 when no
    // sequence has it (*end is then past what was read of it, no joiner of the run).
    uint32_t ElementAt(std::wstring_view text, size_t at, size_t* end) const {
        size_t next = at + 1;
        uint64_t key = static_cast<uint32_t>(text[at]);
        if (next < text.size() && IsComponent(text[next])) {
            key |= static_cast<uint64_t>(static_cast<uint32_t>(text[next])) << 21;
            ++next;
            if (next < text.size() && IsComponent(text[next])) {
                *end = next;
                return 0;  // no element of a sequence has two components
            }
        }
        *end = next;
        return m_elements.Find(key);
    }

    // The node reached from node by element id, 0 when none.
    uint32_t Child(uint32_t node, uint32_t id) const { return m_children.Find(ChildKey(node, id)); }
    // Whether the elements leading to node are a whole sequence.
    bool IsFinal(uint32_t node) const { return m_final[node] != 0; }

private:
    static uint64_t ChildKey(uint32_t node, uint32_t id) { return (static_cast<uint64_t>(node) << 32) | id; }

    // An open-addressed map from nonzero keys to nonzero values, a few hundred of each.
    class Map {
    public:
        // Room for up to most keys at a load under a half.
        explicit Map(size_t most) {
            while ((size_t{1} << m_bits) < 2 * most + 2) {
                ++m_bits;
            }
            m_slots.resize(size_t{1} << m_bits);
        }
        void Insert(uint64_t key, uint32_t value) {
            size_t at = Slot(key);
            while (m_slots[at].key != 0) {
                at = (at + 1) & (m_slots.size() - 1);
            }
            m_slots[at] = {key, value};
        }
        uint32_t Find(uint64_t key) const {
            for (size_t at = Slot(key);; at = (at + 1) & (m_slots.size() - 1)) {
                const Entry& entry = m_slots[at];
                if (entry.key == key || entry.key == 0) {
                    return entry.key == key ? entry.value : 0;
                }
            }
        }

    private:
        struct Entry {
            uint64_t key = 0;
            uint32_t value = 0;
        };
        size_t Slot(uint64_t key) const {
            return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - m_bits));
        }
        size_t m_bits = 4;
        std::vector<Entry> m_slots;
    };

    Map m_elements{0};
    Map m_children{0};
    size_t m_elementCount = 0;
    std::vector<uint8_t> m_final;
};

const ZwjSequenceTrie& ZwjSequences() {
    static const ZwjSequenceTrie trie;
    return trie;
}

// Reads the run of elements joined by joiners that starts with the element at
// text[first], at most most of them, and calls keep(at) for each joiner text[at]
// inside a window of the run that is a sequence (more than once for some). Returns
// where the run ends: after its last element, or inside the first that is none.
template <class Keep>
size_t MatchJoinedRun(std::wstring_view text, size_t first, size_t most, Keep&& keep) {
    const ZwjSequenceTrie& trie = ZwjSequences();
    constexpr size_t kMost = ZwjSequenceTrie::kMostElements;
    // The starts of the last elements read, by index modulo kMost; the windows
    // still open, each a node of the trie and the index of its first element. No
    // sequence is longer than kMost elements, so neither holds more.
    size_t starts[kMost] = {};
    struct Window {
        uint32_t node;
        size_t first;
    } windows[kMost];
    size_t open = 0;
    size_t end = first;
    size_t at = first;
    for (size_t element = 0; element < most; ++element) {
        const uint32_t id = trie.ElementAt(text, at, &end);
        if (id == 0) {
            break;
        }
        starts[element % kMost] = at;
        size_t still = 0;
        for (size_t w = 0; w < open; ++w) {
            const uint32_t node = trie.Child(windows[w].node, id);
            if (node == 0) {
                continue;
            }
            if (trie.IsFinal(node)) {
                for (size_t e = windows[w].first + 1; e <= element; ++e) {
                    keep(starts[e % kMost] - 1);
                }
            }
            windows[still++] = {node, windows[w].first};
        }
        open = still;
        if (const uint32_t node = trie.Child(0, id); node != 0) {
            windows[open++] = {node, element};
        }
        if (end + 1 >= text.size() || text[end] != kZeroWidthJoiner) {
            break;
        }
        at = end + 1;
    }
    return end;
}

// The start of the element of a sequence that ends just before end, or npos when
// none does.
size_t ElementBefore(std::wstring_view text, size_t end) {
    if (end == 0) {
        return std::wstring_view::npos;
    }
    size_t start = end - 1;
    if (start > 0 && ZwjSequenceTrie::IsComponent(text[start])) {
        --start;
    }
    size_t elementEnd = 0;
    if (ZwjSequences().ElementAt(text, start, &elementEnd) == 0 || elementEnd != end) {
        return std::wstring_view::npos;
    }
    return start;
}

// Calls keep(at) for each joiner text[at] inside an emoji ZWJ sequence that ICU
// names a recommended emoji, reading the text once.
template <class Keep>
void ForEachSequenceJoiner(std::wstring_view text, Keep&& keep) {
    for (size_t at = text.find(kZeroWidthJoiner); at != std::wstring_view::npos;
         at = text.find(kZeroWidthJoiner, at + 1)) {
        const size_t first = ElementBefore(text, at);
        if (first != std::wstring_view::npos) {
            at = std::max(at, MatchJoinedRun(text, first, std::wstring_view::npos, keep));
        }
    }
}

// Whether the joiner at text[at] stands inside an emoji ZWJ sequence that ICU
// names a recommended emoji (RGI_Emoji_ZWJ_Sequence: a family, a profession, a
// rainbow flag), which an emoji font draws as one picture. Two pictographs that
// make none are drawn side by side, the joiner as nothing. Such sequences join at
// most four elements: those around the joiner are read, so a long run of joined
// pictographs costs what its length costs.
bool InEmojiZwjSequence(std::wstring_view text, size_t at) {
    constexpr size_t kMost = ZwjSequenceTrie::kMostElements;
    size_t first = std::wstring_view::npos;
    size_t left = 0;
    for (size_t end = at; left + 1 < kMost;) {
        const size_t start = ElementBefore(text, end);
        if (start == std::wstring_view::npos) {
            break;
        }
        first = start;
        ++left;
        if (start == 0 || text[start - 1] != kZeroWidthJoiner) {
            break;
        }
        end = start - 1;
    }
    bool inside = false;
    if (left != 0) {
        MatchJoinedRun(text, first, left + kMost - 1, [&](size_t joiner) { inside |= joiner == at; });
    }
    return inside;
}

}  // namespace

namespace {

// IsShapingJoiner, with inSequence() telling whether a joiner stands in an emoji
// ZWJ sequence.
template <class InSequence>
bool ShapingJoiner(std::wstring_view text, size_t at, InSequence&& inSequence) {
    if (at == 0 || (text[at] != kZeroWidthNonJoiner && text[at] != kZeroWidthJoiner)) {
        return false;
    }
    // A joiner after a virama picks the form of the conjunct or of the letter it ends
    // (a Malayalam chillu at the end of a word).
    if (HasContext(text[at - 1], kVirama)) {
        return true;
    }
    if (at + 1 >= text.size()) {
        return false;
    }
    if (text[at] == kZeroWidthJoiner) {
        return inSequence();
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

}  // namespace

bool IsShapingJoiner(std::wstring_view text, size_t at) {
    return ShapingJoiner(text, at, [&] { return InEmojiZwjSequence(text, at); });
}

namespace textrules {

bool ShapingJoinerIn(std::wstring_view text, size_t at, bool inSequence) {
    return ShapingJoiner(text, at, [&] { return inSequence; });
}

void MarkSequenceJoiners(std::wstring_view text, std::vector<uint8_t>& inSequence) {
    ForEachSequenceJoiner(text, [&](size_t at) { inSequence[at] = 1; });
}

}  // namespace textrules

namespace {

// The Tags block, U+E0000 to U+E007F (block ranges never change).
bool IsTagCharacter(wchar_t c) {
    return static_cast<uint32_t>(c) - 0xE0000u <= 0x7Fu;
}

// Whether the tag character at text[at] belongs to a tag sequence that ICU knows as
// one of the recommended emoji (the flags of England, Scotland and Wales: a black
// flag, tag letters, a cancel tag).
bool InEmojiTagSequence(std::wstring_view text, size_t at) {
    // A run of tags from the wire is looked at as far on each side of each of its
    // characters as the longest such sequence reaches, not to its ends: a run that
    // goes further is none.
    const SequenceSet& sequences = TagSequences();
    const size_t longest = sequences.Longest();
    size_t start = at;
    while (start > 0 && at - start < longest && IsTagCharacter(text[start - 1])) {
        --start;
    }
    size_t end = at;
    while (end < text.size() && end - at < longest && text[end] != kCancelTag && IsTagCharacter(text[end])) {
        ++end;
    }
    if (start == 0 || end == text.size() || text[end] != kCancelTag || IsTagCharacter(text[start - 1])) {
        return false;
    }
    return sequences.Holds(text.substr(start - 1, end + 2 - start));
}

}  // namespace

bool ShowsInContext(std::wstring_view text, size_t at) {
    if (at >= text.size()) {
        return false;
    }
    const wchar_t c = text[at];
    if (c == kEmojiPresentationSelector || c == kTextPresentationSelector) {
        // An emoji's presentation, as emoji or as text; after an ASCII digit, "#" or
        // "*" (emoji too) only as part of a keycap. The text presentation changes
        // only what is drawn as emoji without it (Emoji_Presentation): after a
        // character drawn as text anyway ("\u00a9") it is drawn as nothing.
        if (at == 0 || !HasContext(text[at - 1], kEmoji)) {
            return false;
        }
        const bool keycap = at + 1 < text.size() && text[at + 1] == kCombiningEnclosingKeycap;
        if (text[at - 1] < 0x80) {
            return keycap;
        }
        return c == kEmojiPresentationSelector || keycap || HasContext(text[at - 1], kEmojiPresentation);
    }
    if (c > 0xFFFF && HasContext(c, kVariationSelector)) {
        // An ideographic variation sequence: the glyph a name's ideograph is written with.
        return at > 0 && HasContext(text[at - 1], kIdeographic);
    }
    if (IsTagCharacter(c)) {
        return InEmojiTagSequence(text, at);
    }
    if (c == kZeroWidthSpace) {
        // The word break of a script written without spaces (Khmer, Thai, Lao,
        // Myanmar: Line_Break SA on both sides), as its writers separate words.
        return at > 0 && at + 1 < text.size() && HasContext(text[at - 1], kComplexContext) &&
               HasContext(text[at + 1], kComplexContext);
    }
    if (HasContext(c, kPrependedMark)) {
        // A number sign or an abbreviation mark, drawn over the letters or digits after it.
        return at + 1 < text.size() &&
               (U_GET_GC_MASK(static_cast<UChar32>(text[at + 1])) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
    }
    return IsShapingJoiner(text, at);
}
