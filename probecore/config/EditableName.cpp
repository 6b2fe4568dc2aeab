/*
 * Decides whether a name typed or read from a file may be kept, and words the reason when it may
 * not. CheckEditableName holds the rules and gives the first one broken; IsEditableName,
 * KeepEditableName and NameRefusalMessage all rest on it. KeepEditableName composes the name
 * before checking it, while the others judge the name as it stands. IsPlainEditableName is a
 * separate quick test on bytes: its false also covers names with an inner space or an accented
 * letter, so it does not by itself mean a refusal.
 */
#include "probecore/include/EditableName.h"

#include <wx/intl.h>

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "basekit/text/CharacterRules.h"
#include "basekit/text/DisplayText.h"
#include "basekit/text/NormalForms.h"

bool IsRefusedNameCharacter(wchar_t c) {
    return IsHiddenControl(static_cast<char32_t>(c));
}

std::wstring EditableNameForm(const std::wstring& name) {
    return ToNfc(name);
}

namespace {

// How many characters from text[at] on are printable ASCII but the space, counted
// sixteen at a time: a multiple of sixteen.
size_t PrintableAsciiBlocks(const std::wstring& text, size_t at) {
    // Stays 0 without SSE2, and the caller then steps through the text one character at a time.
    size_t done = 0;
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4, "a character of four bytes");
    // Both comparisons are strict, so 0x21 to 0x7E pass. They are also signed: a character with
    // its top bit set counts as negative and fails.
    const __m128i above = _mm_set1_epi32(0x20);
    const __m128i below = _mm_set1_epi32(0x7F);
    const auto printable = [&](const __m128i* from) {
        const __m128i c = _mm_loadu_si128(from);
        return _mm_and_si128(_mm_cmpgt_epi32(c, above), _mm_cmplt_epi32(c, below));
    };
    // Sixteen characters fill four vectors, and the bound keeps every load inside the text. With
    // 20 characters left, one block is tested and the last four are the caller's.
    for (; at + done + 16 <= text.size(); done += 16) {
        const auto* const block = reinterpret_cast<const __m128i*>(text.data() + at + done);
        const __m128i all = _mm_and_si128(_mm_and_si128(printable(block), printable(block + 1)),
                                          _mm_and_si128(printable(block + 2), printable(block + 3)));
        // A passing character sets four mask bits. One failure clears its four, and the whole
        // block is left for the caller to examine singly.
        if (_mm_movemask_epi8(all) != 0xFFFF) {
            break;
        }
    }
#else
    (void)text;
    (void)at;
#endif
    return done;
}

}  // namespace

// The order of the tests decides which reason is given when several apply: length, hidden
// character, nothing visible, blank edge, composition. Only HiddenCharacter writes at, as an index
// from zero; for other results it keeps its old value.
NameRefusal CheckEditableName(const std::wstring& name, size_t maxLength, size_t* at) {
    if (name.empty() || name.size() > maxLength) {
        return NameRefusal::Length;
    }
    bool visible = false;
    bool ascii = true;  // ASCII alone is its own composed form
    for (size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        // Printable ASCII but the space, most of any name: shown, and visible.
        if (c > 0x20 && c < 0x7F) {
            visible = true;
            // The count starts after the current character and the loop adds one more. At i = 0
            // with 16 counted, i becomes 16 and the next character examined is 17.
            i += PrintableAsciiBlocks(name, i + 1);
            continue;
        }
        // wchar_t may be signed, hence the test against zero.
        ascii = ascii && c >= 0 && c < 0x80;
        // A hidden control is accepted where ShowsInContext finds that its neighbours give it an
        // effect.
        if (IsRefusedNameCharacter(c) && !ShowsInContext(name, i)) {
            if (at != nullptr) {
                *at = i;
            }
            return NameRefusal::HiddenCharacter;
        }
        visible = visible || IsVisibleBaseCharacter(static_cast<char32_t>(c));
    }
    if (!visible) {
        return NameRefusal::NoVisibleCharacter;
    }
    // front and back need a name that is not empty, which the length test has ensured.
    if (IsBlankCharacter(static_cast<char32_t>(name.front())) || IsBlankCharacter(static_cast<char32_t>(name.back()))) {
        return NameRefusal::EdgeBlank;
    }
    if (!ascii && !IsNfc(name)) {
        return NameRefusal::NotComposed;
    }
    return NameRefusal::None;
}

bool IsEditableName(const std::wstring& name, size_t maxLength) {
    return CheckEditableName(name, maxLength) == NameRefusal::None;
}

bool IsPlainEditableName(std::string_view name, size_t maxLength) {
    if (name.empty() || name.size() > maxLength) {
        return false;
    }
    // Eight bytes at a time: any byte below '!' or above '~' (a control, a space, DEL
    // or past ASCII) sets a high bit.
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighs = 0x8080808080808080u;
    size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, name.data() + i, sizeof word);
        // A byte below '!' wraps and sets its high bit: 0x20 - 0x21 gives 0xFF. The borrow can
        // disturb the next byte, but only in a word that is refused anyway.
        const uint64_t below = (word - kOnes * '!') & ~word & kHighs;
        // Adding 1 lifts DEL from 0x7F to 0x80 but leaves '~' at 0x7F. Or-ing in word catches
        // bytes that already have the high bit, even 0xFF, which the addition wraps.
        const uint64_t above = ((word + kOnes * (127 - '~')) | word) & kHighs;
        if ((below | above) != 0) {
            return false;
        }
    }
    // The last bytes, seven at most. A byte past ASCII fails whether char is signed (below '!') or
    // unsigned (above '~').
    for (; i < name.size(); ++i) {
        if (name[i] < '!' || name[i] > '~') {
            return false;
        }
    }
    return true;
}

// The length is that of the composed form. name stays composed even when it is refused.
NameRefusal KeepEditableName(std::wstring& name, size_t maxLength, size_t* at) {
    name = EditableNameForm(name);
    return CheckEditableName(name, maxLength, at);
}

wxString NameRefusalMessage(const std::wstring& name, size_t maxLength, const wxString& lengthMessage) {
    size_t at = 0;
    switch (CheckEditableName(name, maxLength, &at)) {
        case NameRefusal::None:
            return wxString();
        case NameRefusal::Length:
            return lengthMessage;
        case NameRefusal::HiddenCharacter:
            return wxString::Format(_("The name holds a character that shows as nothing or moves the text (%s)."),
                                    RefusedCharacterText(static_cast<char32_t>(name[at]), at + 1));
        case NameRefusal::NoVisibleCharacter:
            return _("The name holds no visible letter, digit, punctuation or symbol.");
        case NameRefusal::EdgeBlank:
            return _("The name may not begin or end with a blank.");
        case NameRefusal::NotComposed:
            return _("The name is not in its composed form (Unicode NFC).");
    }
    return lengthMessage;
}

wxString NameRuleText() {
    return _("empty or too long, blank at either end, or holding a character that shows as nothing or moves "
             "the text");
}

// position counts from one, so callers holding an index add 1. The code has at least four digits:
// character 7 at position 3 reads "U+0007 at position 3".
wxString RefusedCharacterText(char32_t character, size_t position) {
    return wxString::Format(_("U+%04X at position %zu"), static_cast<unsigned>(character), position);
}

wxString LeftOutEntryText(const LeftOutEntry& entry) {
    const wxString key = entry.key.empty() ? _("An entry without a name") : "\"" + WideToDisplay(entry.key) + "\"";
    switch (entry.why) {
        case LeftOutEntry::refused:
            // Position 0 stands for a refusal with no character to point at, and gets the shorter
            // text below.
            if (entry.position > 0) {
                return wxString::Format(_("%s: its editor refuses it: its name holds a character that shows as "
                                          "nothing or moves the text (%s)."),
                                        key, RefusedCharacterText(entry.character, entry.position));
            }
            return wxString::Format(_("%s: its editor refuses it."), key);
        case LeftOutEntry::full:
            return wxString::Format(_("%s: the list was full."), key);
        case LeftOutEntry::repeated:
            return wxString::Format(_("%s: a later entry has the same name or address."), key);
    }
    return key;
}
