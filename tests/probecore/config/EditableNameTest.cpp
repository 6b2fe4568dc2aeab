#include <gtest/gtest.h>

#include <string>

#include "basekit/Utf8Text.h"
#include "probecore/include/EditableName.h"

namespace {

// Refused: whatever a display would write out as an escape. The zero-width joiner,
// the paragraph separator and the invisible format characters used to be taken,
// and a name holding one showed exactly as the name without it.
TEST(EditableName, RefusesEveryCharacterTheDisplayEscapes) {
    const struct {
        wchar_t c;
        bool refused;
    } kCases[] = {
        {L'\0', true},
        {L'\t', true},
        {L'\n', true},
        {L'\r', true},
        {L'\x1b', true},
        {L'\x1f', true},
        {L' ', false},
        {L'~', false},
        {L'\x7f', true},
        {L'\x80', true},
        {L'\x9f', true},
        {L'\xa0', false},
        {L'\u00ac', false},
        {L'\u00ad', true},  // soft hyphen
        {L'\u00e9', false},
        {L'\u034f', true},  // combining grapheme joiner
        {L'\u061b', false},
        {L'\u061c', true},
        {L'\u115f', true},  // Hangul filler
        {L'\u180e', true},  // Mongolian vowel separator
        {L'\u200a', false},
        {L'\u200b', true},  // zero-width space
        {L'\u200c', true},
        {L'\u200d', true},
        {L'\u200e', true},
        {L'\u200f', true},
        {L'\u2010', false},
        {L'\u2028', true},
        {L'\u2029', true},
        {L'\u202a', true},
        {L'\u202e', true},
        {L'\u202f', false},
        {L'\u205f', false},
        {L'\u2060', true},  // word joiner
        {L'\u2064', true},  // invisible plus
        {L'\u2065', true},
        {L'\u2066', true},
        {L'\u2069', true},
        {L'\u206a', true},
        {L'\u206f', true},
        {L'\u2070', false},
        {L'\u3164', true},
        {L'\u4e2d', false},
        {wchar_t(0xd800), true},
        {wchar_t(0xdfff), true},
        {L'\ufe0f', true},  // variation selector 16
        {L'\ufeff', true},  // byte-order mark
        {L'\ufffb', true},
        {L'\ufffc', false},
        {L'\U0001F600', false},
        {L'\U000E0001', true},  // language tag
        {L'\U000E0041', true},  // tag letter A
        {L'\U000E0FFF', true},
        {L'\U000F0000', false},
        {wchar_t(0x110000), true},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(IsRefusedNameCharacter(c.c), c.refused) << std::hex << unsigned(c.c);
    }
}

// One list: a name may hold exactly the characters a display shows as they are.
TEST(EditableName, RefusedCharactersAreTheEscapedOnes) {
    for (char32_t c = 0; c <= 0x110000; ++c) {
        if (IsRefusedNameCharacter(static_cast<wchar_t>(c)) != IsHiddenControl(c)) {
            ADD_FAILURE() << "U+" << std::hex << unsigned(c);
            return;
        }
    }
}

TEST(EditableName, LengthsCharactersAndBlankNames) {
    const struct {
        std::wstring name;
        size_t max;
        bool editable;
    } kCases[] = {
        {L"", 100, false},
        {L"x", 1, true},
        {L"xy", 1, false},
        {std::wstring(100, L'\u00fc'), 100, true},
        {L"web\u202etxt.exe", 100, false},
        {L"web\n", 100, false},
        {L"Gr\u00fc\u00dfe \u65e5\u672c <&>", 100, true},
        {L"exa\u200bmple.test", 100, false},
        {L"example\U000E0041.test", 100, false},
        {L"\ufeffexample", 100, false},
        // Blanks only: an empty label in every list. The Braille blank used to be
        // taken, alone or repeated.
        {L" ", 100, false},
        {L"   ", 100, false},
        {L"\u00a0\u2002\u3000\u202f\u205f\u1680", 100, false},
        {L" \u2003 ", 100, false},
        {L"\u2800", 100, false},
        {L"\u2800\u2800\u2800", 100, false},
        {L"\u3164", 100, false},
        // Blanks around a name make it pose as the name without them ("gateway"
        // six times in IP Hosts); they used to be taken. Inside a name they stay.
        {L"gateway", 100, true},
        {L" gateway", 100, false},
        {L"gateway ", 100, false},
        {L"\u00a0gateway", 100, false},
        {L"gateway\u3000", 100, false},
        {L"\u2800gateway", 100, false},
        {L"gateway\u2800", 100, false},
        {L"\tgateway", 100, false},
        {L"two words", 100, true},
        {L"x\u3000\u2800x", 100, true},
        {L"_", 100, true},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(IsEditableName(c.name, c.max), c.editable) << WideToUtf8(c.name) << " max " << c.max;
    }
}

// Joiners change the shapes of some scripts' letters: Persian and Arabic words,
// Indic conjuncts and emoji sequences need them and used to be refused. Elsewhere
// they show as nothing and stay refused.
TEST(EditableName, JoinersAreTakenWhereTheyChangeTheLetters) {
    const struct {
        const char* what;
        std::wstring name;
        bool editable;
    } kCases[] = {
        {"Persian word with a non-joiner", L"\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645", true},
        {"non-joiner behind a vowel mark", L"\u0628\u064e\u200c\u0628", true},
        {"non-joiner after a letter that joins nothing after it", L"\u0627\u200c\u0628", false},
        {"non-joiner before a letter that joins nothing before it", L"\u0628\u200c\u0621", false},
        {"non-joiner after a virama", L"\u0915\u094d\u200c\u0937", true},
        {"joiner after a virama", L"\u0915\u094d\u200d\u0937", true},
        {"joiner between Arabic letters", L"\u0628\u200d\u0628", false},
        {"emoji family", L"\U0001F468\u200d\U0001F469\u200d\U0001F467", true},
        {"emoji with a skin tone", L"\U0001F469\U0001F3FD\u200d\U0001F4BB", true},
        {"joiner between Latin letters", L"exa\u200dmple", false},
        {"non-joiner between Latin letters", L"exa\u200cmple", false},
        {"joiner at the end", L"\U0001F468\u200d", false},
        {"non-joiner at the start", L"\u200c\u0628", false},
        {"two joiners", L"\u0915\u094d\u200d\u200d\u0937", false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(IsEditableName(c.name, 100), c.editable) << c.what;
    }
}

}  // namespace
