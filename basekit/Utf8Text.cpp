#include "basekit/Utf8Text.h"

#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/ulocdata.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <unordered_set>
#include <utility>
#include <vector>

#include "basekit/WidenAscii.h"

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

// The row of kLeadBytes for each byte, -1 for a byte that starts no sequence.
constexpr std::array<int8_t, 256> kLeadRows = [] {
    std::array<int8_t, 256> rows{};
    rows.fill(-1);
    for (size_t row = 0; row < std::size(kLeadBytes); ++row) {
        for (unsigned byte = kLeadBytes[row].low; byte <= kLeadBytes[row].high; ++byte) {
            rows[byte] = static_cast<int8_t>(row);
        }
    }
    return rows;
}();

const LeadByte* FindLead(unsigned char byte) {
    const int row = kLeadRows[byte];
    return row < 0 ? nullptr : &kLeadBytes[row];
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
            const size_t run = WidenAsciiBlocks(text.data() + at, text.size() - at, &wide[length]);
            length += run;
            at += run;
            // What is left of a block, a byte at a time.
            for (; at < text.size() && static_cast<unsigned char>(text[at]) < 0x80; ++at) {
                wide[length++] = static_cast<wchar_t>(text[at]);
            }
        } else {
            wide[length++] = static_cast<wchar_t>(NextUtf8(text, at));
        }
    }
    wide.resize(length);
    return wide;
}

namespace utf8display {

void AppendEscape(std::wstring& out, char32_t c) {
    static constexpr wchar_t kHex[] = L"0123456789abcdef";
    if (c >= 0x80 && c <= 0xFFFF) {
        // Nearly every escape of a name.
        const wchar_t escape[6] = {
            L'\\', L'u', kHex[c >> 12], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
        out.append(escape, 6);
        return;
    }
    if (c > 0xFFFF && c <= 0x10FFFF) {
        const wchar_t escape[10] = {L'\\',
                                    L'U',
                                    L'0',
                                    L'0',
                                    kHex[c >> 20],
                                    kHex[(c >> 16) & 0xF],
                                    kHex[(c >> 12) & 0xF],
                                    kHex[(c >> 8) & 0xF],
                                    kHex[(c >> 4) & 0xF],
                                    kHex[c & 0xF]};
        out.append(escape, 10);
        return;
    }
    if (c >= 0x20 && c < 0x80) {
        // An ASCII letter of a look-alike script's label.
        const wchar_t escape[4] = {L'\\', L'x', kHex[c >> 4], kHex[c & 0xF]};
        out.append(escape, 4);
        return;
    }
    wchar_t escape[10] = {L'\\'};
    size_t length = 2;
    switch (c) {
        case U'\t': escape[1] = L't'; break;
        case U'\r': escape[1] = L'r'; break;
        case U'\n': escape[1] = L'n'; break;
        default: {
            const int digits = c < 0x80 ? 2 : 8;
            escape[1] = digits == 2 ? L'x' : L'U';
            for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
                escape[length++] = kHex[(c >> shift) & 0xF];
            }
            break;
        }
    }
    out.append(escape, length);
}

// "\xff": a byte of an ill-formed UTF-8 piece. Out of line: rare, and kept out of
// the loops that show a whole text.
__attribute__((noinline)) void AppendByteEscape(std::wstring& out, uint8_t byte) {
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
constexpr wchar_t kZeroWidthSpace = 0x200B;
constexpr wchar_t kEmojiPresentationSelector = 0xFE0F;
constexpr wchar_t kTextPresentationSelector = 0xFE0E;
constexpr wchar_t kCancelTag = 0xE007F;
constexpr wchar_t kCombiningEnclosingKeycap = 0x20E3;

bool IsCodePoint(char32_t c) {
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// A table of what ICU says of each character, filled at each character's first
// use: the first plane (every script of a name) in one piece, past it a piece of
// 4,096 characters made for each block in use. An entry is 0 until known; any
// thread may fill one, each writing the same.
template <class Entry>
class LazyTable {
public:
    std::atomic<Entry>& At(char32_t c) {
        if (c < kFirstPlane) {
            return m_firstPlane[c];
        }
        std::atomic<std::atomic<Entry>*>& slot = m_blocks[(c - kFirstPlane) >> kBlockBits];
        std::atomic<Entry>* block = slot.load(std::memory_order_acquire);
        if (block == nullptr) {
            auto* made = new std::atomic<Entry>[size_t{1} << kBlockBits]();
            if (slot.compare_exchange_strong(block, made, std::memory_order_acq_rel)) {
                block = made;  // kept for the run, as the first plane's piece is
            } else {
                delete[] made;
            }
        }
        return block[c & ((1u << kBlockBits) - 1)];
    }
    // The first plane's entry, c < kFirstPlane.
    std::atomic<Entry>& InFirstPlane(char32_t c) { return m_firstPlane[c]; }

    static constexpr char32_t kFirstPlane = 0x10000;

private:
    static constexpr unsigned kBlockBits = 12;
    static constexpr size_t kBlocks = (0x110000 - kFirstPlane) >> kBlockBits;

    std::atomic<Entry> m_firstPlane[kFirstPlane];
    std::atomic<std::atomic<Entry>*> m_blocks[kBlocks];
};

// What the joiner, selector, sequence and normalisation rules ask of a character.
enum ContextFlag : uint32_t {
    kContextKnown = 1,
    kVirama = 2,  // canonical combining class 9
    kExtendedPictographic = 4,
    kEmojiModifier = 8,
    kEmoji = 16,
    kEmojiPresentation = 32,
    kVariationSelector = 64,
    kIdeographic = 128,
    kNfcInteracts = 512,       // may compose with or reorder against what precedes it under NFC
    kNfcSelf = 1024,           // NFC_Quick_Check Yes or Maybe, and no canonical decomposition
    kJoiningTypeShift = 11,    // three bits: its UJoiningType
    kCombiningClassShift = 16, // eight bits: its canonical combining class
    kComplexContext = 1u << 24,  // Line_Break SA: of a script written without spaces between words
    kPrependedMark = 1u << 25,   // Prepended_Concatenation_Mark
};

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

// The ContextFlags of c (0 for a value that is no code point), asked once.
inline uint32_t ContextOf(wchar_t w) {
    const char32_t c = static_cast<char32_t>(w);
    if (!IsCodePoint(c)) {
        return 0;
    }
    std::atomic<uint32_t>& entry = g_contextInfo.At(c);
    uint32_t known = entry.load(std::memory_order_relaxed);
    if (known == 0) {
        known = AskContext(c);
        entry.store(known, std::memory_order_relaxed);
    }
    return known;
}

inline bool HasContext(wchar_t c, uint32_t flag) {
    return (ContextOf(c) & flag) != 0;
}

int JoiningType(wchar_t c) {
    // U_JT_NON_JOINING (0) for a value that is no code point.
    return (ContextOf(c) >> kJoiningTypeShift) & 7;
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
void MarkSequenceJoiners(std::wstring_view text, Keep&& keep) {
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

namespace {

// No character below U+0300, where the combining marks begin, changes or composes
// under NFC (ICU's own quick check starts there too): such a text is its NFC already.
bool BelowCombiningMarks(std::wstring_view text) {
    size_t at = 0;
#if defined(__SSE2__)
    // Four characters a compare. c < 0x300 exactly when neither c nor c + 0x100 (which
    // takes 0x300-0x3FF past 0x3FF) has a bit above 0x3FF, so OR-ing both over a block
    // answers for the block.
    static_assert(sizeof(wchar_t) == 4, "a character of four bytes");
    const __m128i shift = _mm_set1_epi32(0x100);
    const __m128i high = _mm_set1_epi32(~0x3FF);
    for (; at + 16 <= text.size(); at += 16) {
        const auto* const block = reinterpret_cast<const __m128i*>(text.data() + at);
        const __m128i c0 = _mm_loadu_si128(block);
        const __m128i c1 = _mm_loadu_si128(block + 1);
        const __m128i c2 = _mm_loadu_si128(block + 2);
        const __m128i c3 = _mm_loadu_si128(block + 3);
        const __m128i bits = _mm_or_si128(_mm_or_si128(_mm_or_si128(c0, _mm_add_epi32(c0, shift)),
                                                       _mm_or_si128(c1, _mm_add_epi32(c1, shift))),
                                          _mm_or_si128(_mm_or_si128(c2, _mm_add_epi32(c2, shift)),
                                                       _mm_or_si128(c3, _mm_add_epi32(c3, shift))));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(bits, high), _mm_setzero_si128())) != 0xFFFF) {
            return false;
        }
    }
#endif
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                       [](wchar_t c) { return static_cast<uint32_t>(c) < 0x300; });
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

// ICU's spoof checker, set to the highly restrictive level and to mixed numbering
// systems; null when ICU has none.
USpoofChecker* SpoofChecker() {
    static USpoofChecker* const checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* open = uspoof_open(&status);
        uspoof_setChecks(open, USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS, &status);
        uspoof_setRestrictionLevel(open, USPOOF_HIGHLY_RESTRICTIVE);
        if (U_FAILURE(status)) {
            uspoof_close(open);
            return static_cast<USpoofChecker*>(nullptr);
        }
        return open;
    }();
    return checker;
}

// What the display asks of a character, from ICU.
struct CharInfo {
    uint8_t direction;  // UCharDirection
    uint16_t flags;
    // UScriptCode of a letter, digit or mark that ties a label to a script, else kNoScript
    int16_t script;
};

constexpr int16_t kNoScript = -1;

enum CharFlag : uint16_t {
    kMirrored = 1,
    kHidden = 2,           // IsHiddenControl
    kComposes = 4,         // NFC_Quick_Check not Yes, or a combining class: a text holding it may not be NFC
    kLabelBreak = 8,       // ends a label: neither letter, mark, number, format character nor "-"
    kShowsInContext = 16,  // hidden, but may show in its neighbours (ShowsInContext)
    kDrawsBlank = 32,      // shown, not ASCII, and drawn as a space, a hyphen or nothing (SkeletonFlags)
    kDrawsAscii = 64,      // drawn as ASCII letters, digits or "-", or a mark drawn on what precedes it
    kPosesAscii = 128,     // kDrawsAscii, not ASCII, and stands for an ASCII character (SkeletonFlags)
    kDigit = 256,          // a decimal digit past ASCII: its numbering system is asked of a label
};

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

// How a character draws by its confusable skeleton (UTS #39, ICU's data), taken of
// what it folds to under compatibility (NFKC: a fullwidth "\uff57" is drawn as "w")
// and read by code point: kDrawsAscii where that skeleton is ASCII letters, digits
// and "-" alone (a letter whose skeleton holds a mark, "\u03ae" as "n\u0301", draws
// as no ASCII letter), or where the character is a nonspacing mark, drawn on what
// precedes it (and by some fonts as nothing); kPosesAscii where, besides, it stands
// for an ASCII character (below); kDrawsBlank where it is drawn as a space, a
// hyphen or nothing.
uint16_t SkeletonFlags(UChar32 u);

// The letters and digits of the languages ICU has data for: every locale's standard
// exemplar set (CLDR), with their case forms. Read once, at the first character
// that asks (a Latin letter outside ICU's recommended identifier set).
const USet* AlphabetLetters() {
    static const USet* const letters = [] {
        USet* all = uset_openEmpty();
        for (int32_t i = 0, count = uloc_countAvailable(); i < count; ++i) {
            UErrorCode status = U_ZERO_ERROR;
            ULocaleData* data = ulocdata_open(uloc_getAvailable(i), &status);
            USet* set = ulocdata_getExemplarSet(data, nullptr, USET_ADD_CASE_MAPPINGS, ULOCDATA_ES_STANDARD, &status);
            if (U_SUCCESS(status)) {
                uset_addAll(all, set);
            }
            uset_close(set);
            ulocdata_close(data);
        }
        uset_freeze(all);
        return all;
    }();
    return letters;
}

// A letter of a Latin alphabet, as its language writes it: one of ICU's recommended
// identifier characters ("\u0131", "\u0153", "\u00e6", "\u00f8"), or one that a
// language's alphabet holds as a letter ("\u0263" of Kabyle) or, a ligature folded,
// as a sequence of letters ("\u0133" as Dutch "ij"). No presentation form (fullwidth,
// mathematical, circled ...) and no letter of phonetics alone ("\u0261") is one.
bool IsAlphabetLetter(UChar32 u, const UChar* folded, int32_t foldedLength) {
    const int type = u_getIntPropertyValue(u, UCHAR_DECOMPOSITION_TYPE);
    if (type != U_DT_NONE && type != U_DT_CANONICAL && type != U_DT_COMPAT) {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    const USet* recommended = uspoof_getRecommendedSet(&status);
    if (U_SUCCESS(status) && uset_contains(recommended, u)) {
        return true;
    }
    const USet* letters = AlphabetLetters();
    return uset_contains(letters, u) ||
           (type == U_DT_COMPAT && foldedLength > 1 && uset_containsString(letters, folded, foldedLength));
}

uint16_t SkeletonFlags(UChar32 u) {
    if (u < 0x80) {
        return kDrawsAscii;  // a letter, digit or "-" of a label draws as itself
    }
    USpoofChecker* const checker = SpoofChecker();
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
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
    UChar skeleton[64];
    const int32_t size = U_SUCCESS(status) ? uspoof_getSkeleton(checker, 0, folded, foldedLength, skeleton, 64, &status) : 0;
    const uint32_t category = U_GET_GC_MASK(u);
    if (U_FAILURE(status)) {
        return 0;
    }
    if (u_getIntPropertyValue(u, UCHAR_LINE_BREAK) == U_LB_CONTINGENT_BREAK || IsBlankCharacter(static_cast<char32_t>(u))) {
        // An object placeholder (U+FFFC, drawn by an application, in text as nothing)
        // and the blanks.
        return kDrawsBlank;
    }
    bool ascii = size > 0;
    bool blank = true;  // a hyphen or spaces, or nothing
    for (int32_t i = 0; i < size;) {
        UChar32 c = 0;
        U16_NEXT(skeleton, i, size, c);
        ascii = ascii && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-');
        blank = blank && (c == u'-' || u_hasBinaryProperty(c, UCHAR_WHITE_SPACE));
    }
    if (blank) {
        return kDrawsBlank;
    }
    if ((category & (U_GC_MN_MASK | U_GC_ME_MASK)) != 0) {
        return kDrawsAscii;  // drawn on whatever stands before it
    }
    if (!ascii) {
        return 0;
    }
    UErrorCode scriptStatus = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(u, &scriptStatus);
    if ((category & U_GC_ND_MASK) != 0 && script != USCRIPT_COMMON) {
        // A digit of a script in use stands for its own number, as its writers use
        // it (the Arabic-Indic "\u0661" drawn as "l"); one of a script out of use
        // poses ("\U000118e6" drawn as "W").
        UErrorCode setStatus = U_ZERO_ERROR;
        const USet* recommended = uspoof_getRecommendedSet(&setStatus);
        return U_SUCCESS(setStatus) && uset_contains(recommended, u) ? kDrawsAscii : kDrawsAscii | kPosesAscii;
    }
    UChar decomposed[32];
    UErrorCode nfdStatus = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&nfdStatus);
    const int32_t parts =
        U_SUCCESS(nfdStatus) ? unorm2_normalize(nfd, source, length, decomposed, 32, &nfdStatus) : 0;
    if (U_SUCCESS(nfdStatus) && parts > 0 && decomposed[0] < 0x80) {
        return kDrawsAscii;  // an ASCII letter with marks on it
    }
    if (script == USCRIPT_LATIN && IsAlphabetLetter(u, folded, foldedLength)) {
        return kDrawsAscii;  // poses as nothing: the ASCII letters' own alphabet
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
    if (c != U'-' && (U_GET_GC_MASK(u) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_CF_MASK)) == 0) {
        flags |= kLabelBreak;
    }
    if (c == kZeroWidthJoiner || c == kZeroWidthNonJoiner || c == kZeroWidthSpace ||
        u_hasBinaryProperty(u, UCHAR_VARIATION_SELECTOR) || u_hasBinaryProperty(u, UCHAR_PREPENDED_CONCATENATION_MARK) ||
        ublock_getCode(u) == UBLOCK_TAGS) {
        flags |= kShowsInContext;
    }
    if (c != U' ' && (flags & kHidden) == 0 && u_hasBinaryProperty(u, UCHAR_WHITE_SPACE)) {
        flags |= kDrawsBlank;
    }
    if ((flags & kHidden) == 0) {
        const uint16_t skeleton = SkeletonFlags(u);
        flags |= (flags & kLabelBreak) != 0 ? skeleton & kDrawsBlank : skeleton;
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
    if (script == USCRIPT_COMMON && decomposition != U_DT_NONE && decomposition != U_DT_CANONICAL) {
        // A compatibility form is of the script of what it is drawn as ("\U0001d41a" as "a").
        UChar32 folded[1];
        script = FoldedCharacters(u, folded, 1) > 0 ? uscript_getScript(folded[0], &status) : script;
    }
    if ((script == USCRIPT_COMMON || script == USCRIPT_INHERITED) && (flags & kPosesAscii) != 0) {
        // Of no script, and drawn as ASCII: of the script it is drawn as ("\U000102f5" as "V").
        script = USCRIPT_LATIN;
    }
    // Letters, digits and marks of a script, as ICU's restriction level counts them.
    const bool scripted = U_SUCCESS(status) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED &&
                          script != USCRIPT_UNKNOWN && (U_GET_GC_MASK(u) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
    return {static_cast<uint8_t>(u_charDirection(u)), flags, scripted ? static_cast<int16_t>(script) : kNoScript};
}

// What ICU said of each character, asked at its first use and kept: packed into
// one word each, 0 until known. Nothing is asked before a text needs it, so a run
// that shows only ASCII asks nothing.
constexpr uint32_t kKnown = 1u << 31;

LazyTable<uint32_t> g_charInfo;

// A word: the direction in bits 0-4, the flags in 5-20, the script plus one (0 for
// kNoScript) in 21-29, kKnown.
inline CharInfo Unpack(uint32_t known) {
    return {static_cast<uint8_t>(known & 0x1F), static_cast<uint16_t>(known >> 5),
            static_cast<int16_t>(static_cast<int>((known >> 21) & 0x1FF) - 1)};
}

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

inline CharInfo InfoOf(char32_t c) {
    if (c < g_charInfo.kFirstPlane) {
        const uint32_t known = g_charInfo.InFirstPlane(c).load(std::memory_order_relaxed);
        if ((known & kKnown) != 0) {
            return Unpack(known);
        }
    }
    return InfoOfSlow(c);
}

// Printable ASCII as a label sees it, the bulk of every name: fixed by Unicode for
// good, so no table is asked of ICU for it.
constexpr bool IsAsciiLetter(unsigned c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsAsciiLabelCharacter(unsigned c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-';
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

// The length of the well-formed sequence at text[at] (at < text.size()), its code
// point in c; 0 for an ill-formed piece. Inlined where a long text is decoded.
__attribute__((always_inline)) inline size_t WellFormedAt(std::string_view text, size_t at, char32_t& c) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char first = byte(0);
    const size_t left = text.size() - at;
    if (first < 0x80) {
        c = first;
        return 1;
    }
    if (first >= 0xC2 && first <= 0xDF) {
        if (left < 2 || (byte(1) & 0xC0) != 0x80) {
            return 0;
        }
        c = static_cast<char32_t>(first & 0x1F) << 6 | (byte(1) & 0x3F);
        return 2;
    }
    if (first >= 0xE0 && first <= 0xEF) {
        // No overlong form, no surrogate.
        const unsigned char low = first == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = first == 0xED ? 0x9F : 0xBF;
        if (left < 3 || byte(1) < low || byte(1) > high || (byte(2) & 0xC0) != 0x80) {
            return 0;
        }
        c = static_cast<char32_t>(first & 0x0F) << 12 | static_cast<char32_t>(byte(1) & 0x3F) << 6 |
            (byte(2) & 0x3F);
        return 3;
    }
    if (first >= 0xF0 && first <= 0xF4) {
        // No overlong form, nothing past U+10FFFF.
        const unsigned char low = first == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = first == 0xF4 ? 0x8F : 0xBF;
        if (left < 4 || byte(1) < low || byte(1) > high || (byte(2) & 0xC0) != 0x80 ||
            (byte(3) & 0xC0) != 0x80) {
            return 0;
        }
        c = static_cast<char32_t>(first & 0x07) << 18 | static_cast<char32_t>(byte(1) & 0x3F) << 12 |
            static_cast<char32_t>(byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
        return 4;
    }
    return 0;
}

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
        // Two bytes (Latin, Greek, Cyrillic, Hebrew, Arabic), well formed: read here.
        if (first >= 0xC2 && first <= 0xDF && at + 1 < text.size() &&
            (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) {
            const char32_t c = static_cast<char32_t>(first & 0x1F) << 6 | (static_cast<unsigned char>(text[at + 1]) & 0x3F);
            at += 2;
            return c;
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

// The zero of the numbering system of a decimal digit, or of one that folds to a
// digit ("\u00b2" as "2"): "0", "\u0660", "\u06f0" ...
char32_t DigitZero(char32_t c) {
    UChar32 digit = static_cast<UChar32>(c);
    if (u_charType(digit) != U_DECIMAL_DIGIT_NUMBER) {
        FoldedCharacters(digit, &digit, 1);
    }
    return static_cast<char32_t>(digit - u_charDigitValue(digit));
}

// The label being read from the wire: the script of its letters, digits and marks,
// the numbering system of its digits, and whether it draws as an ASCII label while
// one of its characters poses as an ASCII one.
struct LabelState {
    int16_t script = kNoScript;
    char32_t zero = 0;           // of its digits' numbering system, 0 before a digit
    uint16_t all = kDrawsAscii;  // the flags every character of the label has
    uint16_t any = 0;            // the flags one of them has
    uint32_t taken = 0;          // its characters past ASCII

    // A digit of the numbering system of zero: false when the label mixes two.
    bool Digit(char32_t digitZero) {
        if (zero != digitZero && zero != 0) {
            return false;
        }
        zero = digitZero;
        return true;
    }

    // The label ends: false when it must be written apart (LookAlikeCharacters).
    bool End() {
        const bool lookAlike = (all & kDrawsAscii) != 0 && (any & kPosesAscii) != 0;
        *this = LabelState();
        return !lookAlike;
    }
    // A character of the label: false when it brings a second script.
    bool Take(const CharInfo& info) {
        if (info.script != script && info.script != kNoScript) {
            if (script != kNoScript) {
                return false;
            }
            script = info.script;
        }
        all &= info.flags;
        any |= info.flags;
        ++taken;
        return true;
    }
    // Long enough to be written apart already, as far as it goes: a long look-alike
    // label goes to WriteEach without being written here first.
    bool LongLookAlike() const {
        constexpr uint32_t kLongLabel = 32;
        return taken > kLongLabel && (all & kDrawsAscii) != 0 && (any & kPosesAscii) != 0;
    }
};

// The display text written in one pass, for a text that needs nothing of its
// neighbours' (no joiner, no selector, no tag) and, from the wire, whose labels
// are each of one script and none of them drawn as an ASCII label by a character
// that poses as one, and whose characters show it is in NFC. False (out half
// written) for any other: WriteEach writes it.
template <class Source>
bool WriteAtOnce(const Source& source, bool wire, DisplayWriter& out) {
    const uint16_t elsewhere = wire ? kShowsInContext | kComposes : kShowsInContext | kHidden;
    LabelState label;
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
                if (!IsAsciiLabelCharacter(unit)) {
                    if (wire && !label.End()) {
                        return false;
                    }
                } else if (unit >= '0' && unit <= '9') {
                    if (wire && !label.Digit(U'0')) {
                        return false;  // digits of two numbering systems
                    }
                } else if (IsAsciiLetter(unit)) {
                    if (wire && label.script != USCRIPT_LATIN) {
                        if (label.script != kNoScript) {
                            return false;  // a label of two scripts
                        }
                        label.script = USCRIPT_LATIN;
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
            if (!label.End()) {
                return false;
            }
            continue;
        }
        const CharInfo info = InfoOf(c);
        if ((info.flags & elsewhere) != 0) {
            return false;
        }
        if (wire) {
            // An escape ends a label as any character that is no part of one.
            if ((info.flags & (kLabelBreak | kHidden)) != 0) {
                if (!label.End()) {
                    return false;
                }
            } else if (!label.Take(info) || label.LongLookAlike() ||
                       ((info.flags & kDigit) != 0 && !label.Digit(DigitZero(c)))) {
                return false;  // a label of two scripts or numbering systems, or one written apart
            }
            if (c == U'\\') {
                out.Backslash(source.DotAt(at));
                continue;
            }
        }
        if ((info.flags & kHidden) != 0 || (wire && (info.flags & kDrawsBlank) != 0)) {
            out.Escape(c);
            continue;
        }
        out.Shown(c, info);
    }
    return !wire || label.End();
}

// The UTS #39 checks of a label that fail (USpoofChecks bits, 0 for none): the
// highly restrictive level (one script, or Latin with Han, Hiragana, Katakana,
// Bopomofo or Hangul as a language writes them) and one numbering system.
int32_t FailedLabelChecks(std::wstring_view label) {
    USpoofChecker* const checker = SpoofChecker();
    // The level follows from the set of the label's characters alone (their
    // scripts and script extensions): each is asked once, gathered in one pass
    // through a hash table that keeps at most half of its slots in use.
    std::wstring characters;
    std::vector<uint32_t> slots(64, 0);  // a character plus one, 0 for none
    for (const wchar_t c : label) {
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
        characters += c;
        if (characters.size() * 2 > slots.size()) {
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
    // As drawn: each compatibility form as what it folds to ("\U0001d41a" as "a").
    std::wstring folded;
    for (const wchar_t c : characters) {
        UChar32 parts[18];
        const int32_t count = IsCodePoint(static_cast<char32_t>(c)) ? FoldedCharacters(static_cast<UChar32>(c), parts, 18) : 0;
        if (count == 0) {
            folded += c;
        }
        for (int32_t i = 0; i < count; ++i) {
            folded += static_cast<wchar_t>(parts[i]);
        }
    }
    std::u16string text;
    if (checker == nullptr || !ToUtf16(folded, text)) {
        return USPOOF_RESTRICTION_LEVEL;
    }
    UErrorCode status = U_ZERO_ERROR;
    const int32_t failed = uspoof_check2(checker, text.data(), static_cast<int32_t>(text.size()), nullptr, &status);
    return U_FAILURE(status) ? USPOOF_RESTRICTION_LEVEL : failed;
}

// The most frequent of a label's values (the first of equals), counted in order of
// appearance: the script or the numbering system the label is taken to be of.
template <class Value>
class Tally {
public:
    void Clear() { m_counts.clear(); }
    void Add(Value value) {
        auto found = std::find_if(m_counts.begin(), m_counts.end(), [&](const auto& c) { return c.first == value; });
        if (found == m_counts.end()) {
            m_counts.emplace_back(value, 1);
        } else {
            ++found->second;
        }
    }
    size_t Kinds() const { return m_counts.size(); }
    Value Main() const {
        return std::max_element(m_counts.begin(), m_counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    }

private:
    std::vector<std::pair<Value, size_t>> m_counts;
};

// IsNfc of a piece of text between NFC's boundaries. A letter that is its own
// decomposition with marks after it, each its own decomposition too, is in NFC
// when its marks stand in the canonical order and none that is not blocked (by
// an earlier one of its class) composes with the letter: that is, without
// asking ICU to normalise the piece, what NFC would do to it. ICU is asked of
// any other piece.
bool IsNfcPiece(std::wstring_view piece) {
    const uint32_t first = ContextOf(piece[0]);
    const auto classOf = [](uint32_t context) { return (context >> kCombiningClassShift) & 0xFF; };
    if ((first & kNfcSelf) == 0 || classOf(first) != 0) {
        return IsNfc(piece);
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) {
        return IsNfc(piece);
    }
    uint32_t lastClass = 0;
    for (size_t i = 1; i < piece.size(); ++i) {
        const uint32_t mark = ContextOf(piece[i]);
        const uint32_t markClass = classOf(mark);
        if ((mark & kNfcSelf) == 0 || markClass == 0) {
            return IsNfc(piece);
        }
        if (markClass < lastClass) {
            return false;  // NFC would reorder the marks
        }
        if (markClass != lastClass &&
            unorm2_composePair(nfc, static_cast<UChar32>(piece[0]), static_cast<UChar32>(piece[i])) >= 0) {
            return false;  // NFC would compose the mark with the letter
        }
        lastClass = markClass;
    }
    return true;
}

// IsNfc(text), asked of ICU only for the pieces that hold a character that may
// compose (kComposes, infos one per character): a text is in NFC when each
// piece between NFC's boundaries is (a character that interacts with nothing
// before it starts a piece), and most pieces of a name are one letter.
bool IsNfcWhereItMayNotBe(std::wstring_view text, const std::vector<CharInfo>& infos) {
    const auto interacts = [&](size_t i) { return HasContext(text[i], kNfcInteracts); };
    // The pieces of two characters found in NFC so far (a letter and its mark, most
    // pieces of a text with marks), by a hash of the two: each is asked once.
    std::pair<wchar_t, wchar_t> known[64] = {};
    for (size_t i = 0; i < text.size(); ++i) {
        if ((infos[i].flags & kComposes) == 0) {
            continue;
        }
        size_t start = i;
        while (start > 0 && interacts(start)) {
            --start;
        }
        size_t end = i + 1;
        while (end < text.size() && interacts(end)) {
            ++end;
        }
        i = end - 1;
        if (end - start == 2) {
            const std::pair<wchar_t, wchar_t> piece(text[start], text[start + 1]);
            auto& slot =
                known[(static_cast<uint32_t>(piece.first) * 31 + static_cast<uint32_t>(piece.second)) % 64];
            if (slot == piece) {
                continue;
            }
            if (!IsNfcPiece(text.substr(start, 2))) {
                return false;
            }
            slot = piece;
        } else if (!IsNfcPiece(text.substr(start, end - start))) {
            return false;
        }
    }
    return true;
}

// The characters of a text from the wire that are written as escapes (true), each
// decided on the text as shown, where an escaped character is the ASCII of its
// escape and so ends a label and joins nothing:
// 1. every hidden character that cannot show in its neighbours, every ill-formed
//    byte, every space other than U+0020 and, in a text not in NFC, every
//    character that composes or is reordered by it (its combining marks);
// 2. in each label (a run of letters, marks and digits between characters that
//    are no part of one, hidden ones and those of 1. included) of letters of
//    several scripts that the spoof check calls suspicious, the letters of the
//    scripts other than the one most of its letters are of (the first of equals);
// 3. in each part of a label between those, when every character's skeleton is
//    ASCII letters, digits and "-" (marks after them) and one of them poses as an
//    ASCII character (kPosesAscii): every character that is not ASCII;
// 4. each joiner, selector and tag that does not show in its neighbours as they
//    are shown: selectors and tags first, then the joiners that look through them.
// infos: InfoOf each character, read here unless known already.
std::vector<uint8_t> LookAlikeCharacters(std::wstring_view text, const std::vector<uint8_t>* rawBytes,
                                         std::vector<CharInfo>& infos, bool known = false) {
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
        escaped[i] = static_cast<uint8_t>(((info.flags & kDrawsBlank) != 0) |
                                          ((info.flags & (kHidden | kShowsInContext)) == kHidden));
    }
    if (rawBytes != nullptr) {
        for (size_t i = 0; i < size; ++i) {
            escaped[i] |= static_cast<uint8_t>((*rawBytes)[i] != 0);
        }
    }
    const bool context = (any & kShowsInContext) != 0;
    // Only a character that may compose can make a text other than NFC.
    if ((any & kComposes) != 0 && !IsNfcWhereItMayNotBe(text, infos)) {
        for (size_t i = 0; i < size; ++i) {
            escaped[i] |= static_cast<uint8_t>((infos[i].flags & kComposes) != 0);
        }
    }
    // A character of ICU's Emoji property with the emoji presentation selector after
    // it is drawn as a picture ("\u2139\ufe0f"): no letter of a label.
    for (size_t i = 0; i + 1 < size; ++i) {
        if (text[i + 1] == kEmojiPresentationSelector && text[i] >= 0x80 && HasContext(text[i], kEmoji)) {
            infos[i].flags |= kLabelBreak;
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
        for (; end < size && inLabel(end); ++end) {
            if (infos[end].script != kNoScript) {
                scripts.Add(infos[end].script);
            }
            if (isDigit(end)) {
                systems.Add(DigitZero(static_cast<char32_t>(text[end])));
            }
        }
        const int32_t failed =
            scripts.Kinds() > 1 || systems.Kinds() > 1 ? FailedLabelChecks(text.substr(start, end - start)) : 0;
        if ((failed & USPOOF_RESTRICTION_LEVEL) != 0 && scripts.Kinds() > 1) {
            // All but the script most of it is of ("\u0430pple", "g\u0966\u0966gle").
            const int16_t main = scripts.Main();
            for (size_t i = start; i < end; ++i) {
                escaped[i] |= static_cast<uint8_t>((infos[i].script != kNoScript) & (infos[i].script != main));
            }
        }
        if ((failed & (USPOOF_MIXED_NUMBERS | USPOOF_RESTRICTION_LEVEL)) != 0 && systems.Kinds() > 1) {
            // All but the digits of the numbering system most of them are of.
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
    if (context) {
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
            MarkSequenceJoiners(shown, [&](size_t at) { inSequence[at] = 1; });
        }
        for (size_t i = 0; i < size; ++i) {
            if (!escaped[i] && (infos[i].flags & kShowsInContext) != 0 &&
                (text[i] == kZeroWidthJoiner || text[i] == kZeroWidthNonJoiner) &&
                !ShapingJoiner(shown, i, [&] { return inSequence[i] != 0; })) {
                escaped[i] = true;
                shown[i] = L'\\';
            }
        }
    }
    return escaped;
}

// The display text written character by character. rawBytes (may be null): per
// character, its ill-formed byte or 0. escaped: from the wire, the characters
// written as escapes (LookAlikeCharacters), with infos (InfoOf each character);
// empty, and infos null, for the user's own text, whose hidden characters each
// show in their neighbours.
std::wstring WriteEach(std::wstring_view text, const std::vector<uint8_t>* rawBytes,
                       const std::vector<uint8_t>& escaped, const std::vector<CharInfo>* infos, bool wire) {
    // An escape takes up to ten characters for one.
    const size_t escapes = static_cast<size_t>(std::count(escaped.begin(), escaped.end(), 1));
    DisplayWriter out(text.size() + 9 * escapes, !wire);
    if (infos != nullptr) {
        // From the wire, where escaped holds the ill-formed bytes too.
        for (size_t i = 0; i < text.size(); ++i) {
            const char32_t c = static_cast<char32_t>(text[i]);
            if (escaped[i] != 0) {
                if (rawBytes != nullptr && (*rawBytes)[i] != 0) {
                    out.Byte((*rawBytes)[i]);
                } else {
                    out.Escape(c);
                }
            } else if (c == U'\\') {
                out.Backslash(i + 1 < text.size() && text[i + 1] == L'.' &&
                              (rawBytes == nullptr || (*rawBytes)[i + 1] == 0));
            } else {
                out.Shown(c, (*infos)[i]);
            }
        }
        return out.Finish();
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (rawBytes != nullptr && (*rawBytes)[i] != 0) {
            out.Byte((*rawBytes)[i]);
            continue;
        }
        const char32_t c = static_cast<char32_t>(text[i]);
        const CharInfo info = InfoOf(c);
        if (escaped.empty() ? (info.flags & kHidden) != 0 && !ShowsInContext(text, i) : escaped[i]) {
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
    std::wstring characters(text.size(), L'\0');
    // What ICU says of each character, read as it is decoded.
    std::vector<utf8display::CharInfo> infos(text.size());
    size_t length = 0;
    // Made at the first ill-formed piece: 0 for each character before it.
    std::vector<uint8_t> rawBytes;
    const utf8display::Utf8Source source{text};
    const size_t size = text.size();
    for (size_t at = 0; at < size;) {
        char32_t c = 0;
        if (const size_t bytes = utf8display::WellFormedAt(text, at, c); bytes != 0) {
            at += bytes;
        } else {
            uint8_t raw = 0;
            c = source.Next(at, raw);
            if (raw != 0 && rawBytes.empty()) {
                rawBytes.reserve(size);
                rawBytes.assign(length, 0);
            }
            if (!rawBytes.empty()) {
                rawBytes.push_back(raw);
            }
            infos[length] = utf8display::InfoOf(c);
            characters[length++] = static_cast<wchar_t>(c);
            continue;
        }
        if (!rawBytes.empty()) {
            rawBytes.push_back(0);
        }
        infos[length] = utf8display::InfoOf(c);
        characters[length++] = static_cast<wchar_t>(c);
    }
    characters.resize(length);
    infos.resize(length);
    const std::vector<uint8_t>* raw = rawBytes.empty() ? nullptr : &rawBytes;
    const std::vector<uint8_t> escaped = utf8display::LookAlikeCharacters(characters, raw, infos, true);
    return utf8display::WriteEach(characters, raw, escaped, &infos, true);
}

std::wstring WideToDisplay(std::wstring_view text) {
    {
        utf8display::DisplayWriter out(text.size());
        if (utf8display::WriteAtOnce(utf8display::WideSource{text}, true, out)) {
            return out.Finish();
        }
    }
    std::vector<utf8display::CharInfo> infos;
    const std::vector<uint8_t> escaped = utf8display::LookAlikeCharacters(text, nullptr, infos);
    return utf8display::WriteEach(text, nullptr, escaped, &infos, true);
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
    return utf8display::WriteEach(text, nullptr, {}, nullptr, false);
}

size_t FirstWireEscape(std::wstring_view text) {
    {
        utf8display::DisplayWriter out(text.size());
        if (utf8display::WriteAtOnce(utf8display::WideSource{text}, true, out)) {
            // Written at once, an escape is a hidden character or an odd space.
            for (size_t i = 0; i < text.size(); ++i) {
                const uint16_t flags = utf8display::InfoOf(static_cast<char32_t>(text[i])).flags;
                if ((flags & (utf8display::kHidden | utf8display::kDrawsBlank)) != 0) {
                    return i;
                }
            }
            return text.size();
        }
    }
    std::vector<utf8display::CharInfo> infos;
    const std::vector<uint8_t> escaped = utf8display::LookAlikeCharacters(text, nullptr, infos);
    const auto first = std::find(escaped.begin(), escaped.end(), 1);
    return static_cast<size_t>(first - escaped.begin());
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

