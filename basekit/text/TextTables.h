#pragma once

// What the text rules of basekit ask of ICU per character, kept in tables filled at
// each character's first use, and the helpers the rules share. Inside basekit only.

#include <unicode/utypes.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textrules {

constexpr wchar_t kZeroWidthNonJoiner = 0x200C;
constexpr wchar_t kZeroWidthJoiner = 0x200D;
constexpr wchar_t kZeroWidthSpace = 0x200B;
constexpr wchar_t kEmojiPresentationSelector = 0xFE0F;
constexpr wchar_t kTextPresentationSelector = 0xFE0E;
constexpr wchar_t kCancelTag = 0xE007F;
constexpr wchar_t kCombiningEnclosingKeycap = 0x20E3;

inline bool IsCodePoint(char32_t c) {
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

// The ContextFlags of every character asked so far (AskContext).
extern LazyTable<uint32_t> g_contextInfo;
uint32_t AskContext(char32_t c);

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

inline int JoiningType(wchar_t c) {
    // U_JT_NON_JOINING (0) for a value that is no code point.
    return (ContextOf(c) >> kJoiningTypeShift) & 7;
}

// UTF-32 to UTF-16 for ICU; false for a value that is no code point.
bool ToUtf16(std::wstring_view text, std::u16string& out);

// IsShapingJoiner, told whether the joiner at text[at] stands in an emoji ZWJ
// sequence that ICU names a recommended emoji.
bool ShapingJoinerIn(std::wstring_view text, size_t at, bool inSequence);
// Sets inSequence[at] (sized as text) for each joiner text[at] inside an emoji ZWJ
// sequence that ICU names a recommended emoji, reading the text once.
void MarkSequenceJoiners(std::wstring_view text, std::vector<uint8_t>& inSequence);

}  // namespace textrules
