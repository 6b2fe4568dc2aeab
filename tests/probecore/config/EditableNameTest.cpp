#include <gtest/gtest.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <string>

#include "basekit/text/CharacterRules.h"
#include "basekit/text/DisplayText.h"
#include "basekit/text/Utf8Codec.h"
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
        // Noncharacters: a name holding one made the name table's export no XML.
        {L'\ufdd0', true},
        {L'\ufdef', true},
        {L'\ufffe', true},
        {L'\uffff', true},
        {L'\U0001fffe', true},
        {L'\U0010ffff', true},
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

// The check passes over printable ASCII without asking: each such character is one a
// name may hold and a visible one, and a name of one of them is taken.
TEST(EditableName, PrintableAsciiIsTakenAndVisible) {
    for (wchar_t c = 0x21; c < 0x7F; ++c) {
        EXPECT_FALSE(IsRefusedNameCharacter(c)) << unsigned(c);
        EXPECT_TRUE(IsVisibleBaseCharacter(static_cast<char32_t>(c))) << unsigned(c);
        EXPECT_EQ(CheckEditableName(std::wstring(1, c), 1), NameRefusal::None) << unsigned(c);
    }
}

// Printable ASCII is passed sixteen characters at a time: a character that ends such a
// run at every place of names up to five blocks long is judged there, with its place.
TEST(EditableName, ACharacterIsJudgedWhereverItStandsInALongName) {
    const struct {
        wchar_t c;
        NameRefusal refusal;
    } kCases[] = {{L' ', NameRefusal::None},
                  {0x7F, NameRefusal::HiddenCharacter},
                  {0x1B, NameRefusal::HiddenCharacter},
                  {0x202E, NameRefusal::HiddenCharacter},
                  {L'\u00e9', NameRefusal::None},
                  {static_cast<wchar_t>(0xFFFFFFFF), NameRefusal::HiddenCharacter}};
    for (size_t length = 3; length <= 80; ++length) {
        for (size_t at = 1; at + 1 < length; ++at) {
            for (const auto& c : kCases) {
                std::wstring name(length, L'n');
                name[at] = c.c;
                size_t where = 0;
                ASSERT_EQ(CheckEditableName(name, 100, &where), c.refusal)
                    << length << " " << at << " " << unsigned(c.c);
                if (c.refusal == NameRefusal::HiddenCharacter) {
                    EXPECT_EQ(where, at);
                }
            }
        }
    }
}

// A name a file spells in UTF-8 is taken without being made wide only when the wide
// rule takes it too: every byte, at every place of names around the eight-byte
// steps and the length limit, and each length from empty to past the limit.
TEST(EditableName, APlainNameIsTakenOnlyWhereTheWideRuleTakesIt) {
    constexpr size_t kLimit = 20;
    for (size_t length = 0; length <= kLimit + 1; ++length) {
        std::string name;
        for (size_t i = 0; i < length; ++i) {
            name += static_cast<char>('!' + i % 94);
        }
        EXPECT_EQ(IsPlainEditableName(name, kLimit), length >= 1 && length <= kLimit) << length;
        for (size_t at = 0; at < length; ++at) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string changed = name;
                changed[at] = static_cast<char>(byte);
                const bool plain = IsPlainEditableName(changed, kLimit);
                ASSERT_EQ(plain, length <= kLimit && byte >= '!' && byte <= '~') << length << " " << at << " " << byte;
                if (plain) {
                    EXPECT_EQ(CheckEditableName(Utf8ToWide(changed), kLimit), NameRefusal::None);
                }
            }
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

// Each refusal says why: every blank or hidden-character name used to get the
// length message. A lone combining mark (a dotted circle), a lone private-use
// character (a box) and "caf\u00e9" written decomposed (which looks like the composed
// name) used to be taken.
TEST(EditableName, RefusalsSayWhy) {
    const struct {
        const char* what;
        std::wstring name;
        NameRefusal refusal;
        size_t at;
    } kCases[] = {
        {"plain", L"gateway", NameRefusal::None, 0},
        {"empty", L"", NameRefusal::Length, 0},
        {"too long", std::wstring(21, L'x'), NameRefusal::Length, 0},
        {"a zero-width space", L"exa\u200bmple", NameRefusal::HiddenCharacter, 3},
        {"a left-to-right mark", L"\u05d0\u200e", NameRefusal::HiddenCharacter, 1},
        {"a blank first", L" lead", NameRefusal::EdgeBlank, 0},
        {"an ideographic space last", L"trail\u3000", NameRefusal::EdgeBlank, 0},
        {"blanks only", L"   ", NameRefusal::NoVisibleCharacter, 0},
        {"a lone Braille blank", L"\u2800", NameRefusal::NoVisibleCharacter, 0},
        {"a lone combining mark", L"\u0301", NameRefusal::NoVisibleCharacter, 0},
        {"combining marks only", L"\u0301\u0308", NameRefusal::NoVisibleCharacter, 0},
        {"a lone private-use character", L"\ue000", NameRefusal::NoVisibleCharacter, 0},
        {"private use past the first plane", L"\U000F0000\U000F0001", NameRefusal::NoVisibleCharacter, 0},
        {"an unassigned code point", L"\U0002FFFD", NameRefusal::NoVisibleCharacter, 0},
        {"a private-use character beside a letter", L"x\ue000", NameRefusal::None, 0},
        {"decomposed", L"cafe\u0301", NameRefusal::NotComposed, 0},
        {"composed", L"caf\u00e9", NameRefusal::None, 0},
        {"Hebrew words", L"\u05de\u05d7\u05e9\u05d1 \u05e9\u05dc \u05d3\u05e0\u05d9", NameRefusal::None, 0},
        {"Persian with a non-joiner", L"\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645", NameRefusal::None, 0},
        // Emoji pickers and phone keyboards insert the presentation selector: such
        // names were refused as showing as nothing.
        {"an emoji's presentation selector", L"\u2615\ufe0f cafe", NameRefusal::None, 0},
        {"a keycap", L"1\ufe0f\u20e3", NameRefusal::None, 0},
        {"a flag joined to a rainbow", L"\U0001F3F3\ufe0f\u200d\U0001F308", NameRefusal::None, 0},
        {"a selector after a letter", L"a\ufe0f", NameRefusal::HiddenCharacter, 1},
        {"a selector after a digit, no keycap", L"x1\ufe0f", NameRefusal::HiddenCharacter, 2},
        // What phones offer and Japanese names are written with, which the Add
        // dialog refused ("U+E0067 at position 2"): taken as ICU names them.
        {"England's flag", L"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", NameRefusal::None, 0},
        {"Scotland's flag after a word", L"pub \U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F", NameRefusal::None, 0},
        {"a tag sequence that is no flag", L"\U0001F3F4\U000E0078\U000E0079\U000E007F", NameRefusal::HiddenCharacter, 1},
        {"a flag's tags without their cancel tag", L"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067", NameRefusal::HiddenCharacter, 1},
        {"a text presentation selector", L"\u2615\ufe0e", NameRefusal::None, 0},
        {"a text selector after a letter", L"a\ufe0e", NameRefusal::HiddenCharacter, 1},
        {"an ideographic variation sequence", L"\u845b\U000E0100\u98fe", NameRefusal::None, 0},
        {"a variation selector after a digit", L"\u845b1\U000E0100", NameRefusal::HiddenCharacter, 2},
        {"a noncharacter", L"pc\uffff", NameRefusal::HiddenCharacter, 2},
    };
    for (const auto& c : kCases) {
        size_t at = 0;
        EXPECT_EQ(CheckEditableName(c.name, 20, &at), c.refusal) << c.what;
        EXPECT_EQ(IsEditableName(c.name, 20), c.refusal == NameRefusal::None) << c.what;
        if (c.refusal == NameRefusal::HiddenCharacter) {
            EXPECT_EQ(at, c.at) << c.what;
        }
    }
    EXPECT_EQ(EditableNameForm(L"cafe\u0301"), L"caf\u00e9");
    EXPECT_TRUE(IsEditableName(EditableNameForm(L"cafe\u0301"), 10)) << "the kept form of a typed name is taken";
}

// The display and the name check follow one rule: a name the check takes shows as
// itself (its joiners joined, not escaped), and what a copy of it carries (the
// display without its layout marks) is the name again, which the check takes.
// The Persian name used to be shown "\u200c"-escaped and its copy refused; a
// backslash showed doubled, and its copy made another name.
TEST(EditableName, TakenNamesShowAsThemselvesAndPasteBack) {
    const std::wstring kNames[] = {
        L"\u05de\u05d7\u05e9\u05d1 \u05e9\u05dc \u05d3\u05e0\u05d9",          // Hebrew
        L"\u062d\u0627\u0633\u0648\u0628 \u0627\u0644\u0645\u0643\u062a\u0628",  // Arabic
        L"\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645 \u0633\u0631\u0648\u0631",  // Persian
        L"\u0628\u064e\u200c\u0628",
        L"\u0915\u094d\u200d\u0937",
        L"\U0001F468\u200d\U0001F469\u200d\U0001F467",
        L"\u05d3\u05d9\u05e8\u05d4 5",
        L"pay.\u05e9.1.test",
        L"\u05d0 (\u05d1)",
        L"\u05e9\u05e8\u05ea 2 (\u05e8\u05d0\u05e9\u05d9)",
        L"CORP\\pc-01",
        L"\\\\server\\share",
        L"=cmd|' /C calc'!A0",
        L"\u2764\ufe0f router",
        L"1\ufe0f\u20e3",
        L"\U0001F3F3\ufe0f\u200d\U0001F308",
        L"\u0430pple",  // the user's own mix of scripts: shown as typed
        L"my\u00a0pc",  // and the user's own no-break space
        L"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F fans",
        L"\u2615\ufe0e",
        L"\u845b\U000E0100\u98fe",
        L"\u0663[\u0663\u0663/\"",  // no strong letter: as its editor shows it
    };
    for (const std::wstring& name : kNames) {
        ASSERT_TRUE(IsEditableName(name, 200)) << WideToUtf8(name);
        const std::wstring copied = WithoutLayoutMarks(UserTextToDisplay(name));
        EXPECT_EQ(copied, name) << WideToUtf8(name);
        EXPECT_TRUE(IsEditableName(copied, 200)) << WideToUtf8(name);
    }
}

// One policy for every editor, load and import: the name in its kept form, then
// checked, and one message naming the character and its position. The protocol
// editor used to refuse an NFD name and an emoji name with its length message,
// and imports dropped an NFD name instead of composing it.
TEST(EditableName, OnePolicyComposesThenChecksWithOneMessage) {
    std::wstring name = L"cafe\u0301";
    EXPECT_EQ(KeepEditableName(name, 20), NameRefusal::None);
    EXPECT_EQ(name, L"caf\u00e9");
    name = L"e\u0301xa\u200bmple";
    size_t at = 0;
    EXPECT_EQ(KeepEditableName(name, 20, &at), NameRefusal::HiddenCharacter);
    EXPECT_EQ(at, 3u) << "the position in the kept form";
    EXPECT_EQ(NameRefusalMessage(name, 20, "length"),
              "The name holds a character that shows as nothing or moves the text (U+200B at position 4).");
    EXPECT_EQ(NameRefusalMessage(L"", 20, "length"), "length");
    EXPECT_EQ(NameRefusalMessage(L"\u2615\ufe0f app", 20, "length"), "");
    EXPECT_EQ(NameRefusalMessage(L"pc\ufffe", 20, "length"),
              "The name holds a character that shows as nothing or moves the text (U+FFFE at position 3).");
    EXPECT_EQ(NameRefusalMessage(L"\U0001F3F4\U000E0078\U000E007F", 20, "length"),
              "The name holds a character that shows as nothing or moves the text (U+E0078 at position 2).");
    EXPECT_TRUE(NameRuleText().Contains("shows as nothing or moves the text"));
}

}  // namespace

// The bound a load trusts to refuse a long name unread: ICU's longest canonical
// decomposition of any code point.
TEST(EditableName, NoCharacterComposesFromMoreThanTheBound) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    ASSERT_TRUE(U_SUCCESS(status));
    int32_t longest = 0;
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        UChar decomposed[32];
        status = U_ZERO_ERROR;
        const int32_t length = unorm2_getDecomposition(nfd, c, decomposed, 32, &status);
        ASSERT_TRUE(U_SUCCESS(status)) << c;
        if (length > 0) {
            longest = std::max(longest, u_countChar32(decomposed, length));
        }
    }
    EXPECT_EQ(static_cast<size_t>(longest), kMaxCharactersComposedIntoOne);
}
