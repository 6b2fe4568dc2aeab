#include <gtest/gtest.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "basekit/text/CharacterRules.h"
#include "basekit/text/DisplayText.h"
#include "basekit/text/NormalForms.h"
#include "basekit/text/Utf8Codec.h"
#include "tests/basekit/text/TextTestSupport.h"

namespace {

// Code points as hex, so a failing row shows which one differs.
std::string CodePoints(const std::wstring& text) {
    std::string out;
    char cell[12];
    for (const wchar_t c : text) {
        snprintf(cell, sizeof(cell), "%04X ", static_cast<unsigned>(c));
        out += cell;
    }
    return out;
}

TEST(DisplayTextTest, IllFormedPiecesBecomeOneReplacementEach) {
    struct Case {
        const char* what;
        std::string bytes;
        std::wstring text;
    };
    const Case cases[] = {
        {"empty", "", L""},
        {"ASCII", "GET / HTTP/1.1", L"GET / HTTP/1.1"},
        {"two to four bytes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", L"caf\u00E9 \u20AC \U0001F600"},
        {"edges of each length",
         "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         L"\u007F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
        // The request line that used to become an empty cell.
        {"a Latin-1 byte", "GET /caf\xE9.html HTTP/1.1", L"GET /caf\uFFFD.html HTTP/1.1"},
        {"lone continuation bytes", "\x80\xBF", L"\uFFFD\uFFFD"},
        {"bytes that never start a sequence", "\xC0\xC1\xF5\xFE\xFF", L"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"overlong two bytes", "\xC0\x80", L"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut at the end", "ab\xE2\x82", L"ab\uFFFD"},
        {"cut by an ASCII byte", "\xE2\x82x\xF0\x9F\x98y", L"\uFFFDx\uFFFDy"},
        {"cut by a new lead byte", "\xE2\xC3\xA9", L"\uFFFD\u00E9"},
        // The worked example of the Unicode standard (U+FFFD substitution of maximal subparts).
        {"standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         L"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
        {"NUL kept", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePoints(Utf8ToWide(c.bytes)), CodePoints(c.text)) << c.what;
    }
}

TEST(DisplayTextTest, NextUtf8MovesPastWhatItRead) {
    const std::string text = "\xC3\xA9\xE2\x82z";
    size_t at = 0;
    EXPECT_EQ(NextUtf8(text, at), U'\u00E9');
    EXPECT_EQ(at, 2u);
    EXPECT_EQ(NextUtf8(text, at), kReplacementCharacter);
    EXPECT_EQ(at, 4u);  // the cut sequence, not the byte that cut it
    EXPECT_EQ(NextUtf8(text, at), U'z');
    EXPECT_EQ(at, 5u);
}

}  // namespace

namespace {

// A display text as the bidi algorithm lays it out in a line whose direction its
// first strong character decides (as a cell or label does): the characters left to
// right, mirrored where drawn mirrored, without the layout marks of either
// direction (which draw nothing), a mark after its letter as it is drawn on it,
// one with no letter before it (or only a layout mark) on a dotted circle. A shaping joiner
// stays: it shows in the letters beside it. level
// receives the line's direction (0 left to right).
std::u16string Visual(const std::wstring& display, int* level = nullptr) {
    std::u16string text;
    for (size_t i = 0; i < display.size(); ++i) {
        const char32_t c = static_cast<char32_t>(display[i]);
        if ((U_GET_GC_MASK(UChar32(c)) & U_GC_M_MASK) != 0 &&
            (i == 0 || display[i - 1] == L'\u200E' || display[i - 1] == L'\u200F')) {
            text += u'\u25CC';
        }
        if (c < 0x10000) {
            text += static_cast<char16_t>(c);
        } else {
            text += static_cast<char16_t>(0xD7C0 + (c >> 10));
            text += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    ubidi_setPara(bidi, text.data(), int32_t(text.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
    std::u16string visual(text.size() + 8, u'\0');
    const int32_t length =
        ubidi_writeReordered(bidi, visual.data(), int32_t(visual.size()), UBIDI_DO_MIRRORING | UBIDI_KEEP_BASE_COMBINING, &status);
    if (level != nullptr) {
        *level = ubidi_getParaLevel(bidi);
    }
    ubidi_close(bidi);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    visual.resize(U_SUCCESS(status) ? size_t(length) : 0);
    std::u16string shown;
    for (const char16_t c : visual) {
        if (c != u'\u200E' && c != u'\u200F') {
            shown += c;
        }
    }
    return shown;
}

std::string Hex(const std::u16string& text) {
    std::string out;
    char cell[8];
    for (const char16_t c : text) {
        snprintf(cell, sizeof(cell), "%04X ", unsigned(c));
        out += cell;
    }
    return out;
}

}  // namespace

// Texts from traffic as the windows, mails and exports show them.
TEST(DisplayTextTest, DisplayTextShowsControlsAndKeepsTheRest) {
    struct Case {
        const char* what;
        std::string bytes;
        std::wstring shown;
    };
    const Case cases[] = {
        {"plain", "www.example.test", L"www.example.test"},
        {"readable non-ASCII stays", "caf\xC3\xA9 \xE6\x97\xA5", L"caf\u00E9 \u65E5"},
        // A backslash used to stand as it is: the text "\u200b" read exactly as an
        // escaped zero-width space.
        {"a backslash is written twice", "a\\u200bb \\x00 \\", L"a\\\\u200bb \\\\x00 \\\\"},
        {"an escaped character beside a backslash", "\\\xE2\x80\x8B\\", L"\\\\\\u200b\\\\"},
        // "\." is no escape: a DNS name's escaped dot reads as zone files write it.
        {"a backslash before a dot stands single", "www\\.bank.com \\\\.", L"www\\.bank.com \\\\\\."},
        // An ill-formed byte and a real U+FFFD used to show alike ("bad\uFFFDbyte").
        {"a bad byte is written out", "bad\xFF" "byte.test", L"bad\\xffbyte.test"},
        // IDNA disallows it in a name, which writes it out, still apart from a bad byte.
        {"a real replacement character is written out", "bad\xEF\xBF\xBD" "byte.test", L"bad\\ufffdbyte.test"},
        {"each byte of a cut sequence", "GET /caf\xE9.html \xE2\x82", L"GET /caf\\xe9.html \\xe2\\x82"},
        {"an overlong form and a surrogate", "\xC0\x80\xED\xA0\x80", L"\\xc0\\x80\\xed\\xa0\\x80"},
        {"CR LF tab", "a\r\nb\tc", L"a\\r\\nb\\tc"},
        {"escape sequence", "\x1b[2Jx", L"\\x1b[2Jx"},
        {"NUL and DEL", std::string("a\0b\x7F", 4), L"a\\x00b\\x7f"},
        {"C1 control", "a\xC2\x85" "b", L"a\\u0085b"},
        {"right-to-left override and pop",
         "http://\xE2\x80\xAE" "evil\xE2\x80\xAD" "txt.exe\xE2\x80\x8F/",
         L"http://\\u202eevil\\u202dtxt.exe\\u200f/"},
        {"marks, embeddings and isolates",
         "\xE2\x80\x8E\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9\xD8\x9C",
         L"\\u200e\\u202a\\u202b\\u202c\\u2066\\u2067\\u2068\\u2069\\u061c"},
        {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", L"a\\u2028b\\u2029"},
        {"format strings and markup stay text", "%s%n%x <b>&amp;", L"%s%n%x <b>&amp;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePoints(Utf8ToDisplay(c.bytes)), CodePoints(c.shown)) << c.what;
    }
    EXPECT_EQ(CodePoints(WideToDisplay(L"bad\uFFFDbyte")), CodePoints(L"bad\\ufffdbyte"));
    EXPECT_EQ(CodePoints(WideToDisplay(L"www\\.bank")), CodePoints(L"www\\.bank"));
}

// Right-to-left text as a reader of Hebrew, Arabic or Persian reads it. A text of
// right-to-left letters only is laid out as in its own direction: "<server> 2
// (<main>)" used to be drawn [server] 2 [(main)] left to right, since a mark closed
// the run before each digit and bracket; "<server> U+06F1" was reversed while
// "<server> U+0661" was not. A text mixing directions gets a mark only where a
// digit or a bracket would be pulled across a run ("pay.<shin>.1.test" and
// "pay.1.<shin>.test" used to be laid out alike), at its start when it starts
// right to left and at its end when it ends so.
TEST(DisplayTextTest, RightToLeftTextKeepsItsReadingOrderAndItsParts) {
    struct Case {
        const char* what;
        std::wstring text;
        std::wstring shown;
        // As the user's own text, where that differs: one without a strong letter
        // shows as its editor shows it (a left-to-right line).
        const wchar_t* own = nullptr;
    };
    const Case cases[] = {
        {"left to right only", L"www.example.test 1.2", L"www.example.test 1.2"},
        {"two Hebrew words", L"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",
         L"\u200E\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD\u200E"},
        {"three Hebrew words", L"\u05DE\u05D7\u05E9\u05D1 \u05E9\u05DC \u05D3\u05E0\u05D9",
         L"\u200E\u05DE\u05D7\u05E9\u05D1 \u05E9\u05DC \u05D3\u05E0\u05D9\u200E"},
        {"Persian words with a non-joiner", L"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645 \u0645\u0646",
         L"\u200E\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645 \u0645\u0646\u200E"},
        {"a word with its points and a number", L"\u05E9\u05B8\u05DC\u05D5\u05B9\u05DD 12",
         L"\u200E\u05E9\u05B8\u05DC\u05D5\u05B9\u05DD 12\u200F\u200E"},
        {"a number and a bracket", L"\u05E9\u05E8\u05EA 2 (\u05E8\u05D0\u05E9\u05D9)",
         L"\u200E\u05E9\u05E8\u05EA 2 (\u05E8\u05D0\u05E9\u05D9)\u200F\u200E"},
        {"starting with a number", L"3 \u05E7\u05D5\u05DE\u05D4", L"\u200E\u200F3 \u05E7\u05D5\u05DE\u05D4\u200E"},
        {"an extended Arabic digit", L"\u062E\u0627\u062F\u0645 \u06F1", L"\u200E\u062E\u0627\u062F\u0645 \u06F1\u200F\u200E"},
        {"an Arabic digit", L"\u062E\u0627\u062F\u0645 \u0661", L"\u200E\u062E\u0627\u062F\u0645 \u0661\u200F\u200E"},
        {"dots and hyphens", L"\u05D1\u05E0\u05E7-1.\u05D0", L"\u200E\u05D1\u05E0\u05E7-1.\u05D0\u200E"},
        {"a non-joiner that changes nothing is written out: mixed", L"\u062F\u200C\u0628",
         L"\u200E\u062F\\u200c\u0628\u200E"},
        {"digit label after a Hebrew one", L"pay.\u05E9.1.test", L"pay.\u05E9\u200E.1.test"},
        {"digit label before a Hebrew one", L"pay.1.\u05E9.test", L"pay.1.\u05E9.test"},
        {"a bracket after a Hebrew word, mixed", L"a \u05D0 (\u05D1)", L"a \u05D0\u200E (\u05D1\u200E)"},
        {"a European digit after Arabic ones", L"\u0663 1", L"\u0663\u200E 1", L"\u0663 1\u200E"},
        {"Arabic digits and a bracket", L"\u0663[\u0663\u0663/\"", L"\u0663\u200E[\u0663\u0663/\"\u200E",
         L"\u0663[\u0663\u0663/\"\u200E"},
        {"digits and signs only", L"1.5% (2)", L"1.5% (2)"},
        {"right-to-left past the first plane", L"x.\U00010900", L"x.\U00010900\u200E"},
        {"a name ending right to left", L"host.\u05D0", L"host.\u05D0\u200E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePoints(WideToDisplay(c.text)), CodePoints(c.shown)) << c.what;
        EXPECT_EQ(CodePoints(Utf8ToDisplay(WideToUtf8(c.text))), CodePoints(c.shown)) << c.what;
        EXPECT_EQ(CodePoints(UserTextToDisplay(c.text)), CodePoints(c.own != nullptr ? c.own : c.shown)) << c.what;
        if (c.own != nullptr) {
            EXPECT_EQ(Hex(Visual(c.own)), Hex(Visual(c.text))) << c.what << ": as its editor shows it";
        }
    }
    // Laid out in a left-to-right line, each reads as an editor in its own
    // direction shows it: a phrase right to left, first word rightmost, the number
    // and the bracket where a reader of the script puts them.
    const std::wstring phrase = L"\u05DE\u05D7\u05E9\u05D1 \u05E9\u05DC \u05D3\u05E0\u05D9";
    EXPECT_EQ(Hex(Visual(WideToDisplay(phrase))), Hex(std::u16string(phrase.rbegin(), phrase.rend())));
    for (const std::wstring name : {L"\u05E9\u05E8\u05EA 2 (\u05E8\u05D0\u05E9\u05D9)",
                                    L"\u05DE\u05D3\u05E4\u05E1\u05EA \u05E7\u05D5\u05DE\u05D4 3",
                                    L"\u062E\u0627\u062F\u0645 \u06F1", L"(1) \u05D0"}) {
        int level = -1;
        EXPECT_EQ(Hex(Visual(WideToDisplay(name), &level)), Hex(Visual(name))) << CodePoints(name);
        EXPECT_EQ(level, 0) << CodePoints(name);
    }
}

// Whether a text shows right-to-left letters and no left-to-right one: it is laid
// out in its own direction, as an editor shows it.
bool ShowsRightToLeftOnly(const std::wstring& shown) {
    bool rightToLeft = false;
    for (const wchar_t c : shown) {
        const UCharDirection direction = u_charDirection(UChar32(c));
        if (direction == U_LEFT_TO_RIGHT) {
            return false;
        }
        rightToLeft = rightToLeft || direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
    }
    return rightToLeft;
}

// A letter of either direction, or a character the display writes out.
bool HasStrongCharacter(const std::wstring& text) {
    for (const wchar_t c : text) {
        const UCharDirection direction = u_charDirection(UChar32(c));
        if (direction == U_LEFT_TO_RIGHT || direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC ||
            IsHiddenControl(char32_t(c))) {
            return true;
        }
    }
    return false;
}

// The pairs the display does not tell apart, as its header states them: two texts
// that both show right-to-left letters and no left-to-right one, hold the same
// characters and the same right-to-left letters in the same order, and differ only
// in where digits and the characters beside them stand; and two of the user's own
// texts without a strong letter that their editor lays out alike.
bool MayShowAlike(const std::wstring& a, const std::wstring& b, std::wstring (*show)(std::wstring_view)) {
    if (show == &UserTextToDisplay && !HasStrongCharacter(a) && !HasStrongCharacter(b)) {
        // The user's own texts without a strong letter, which show as their editor
        // shows them: alike where it does ("(\u0661)\u0661" and "(\u0661(\u0661").
        return Visual(a) == Visual(b);
    }
    if (!ShowsRightToLeftOnly(WithoutLayoutMarks(show(a))) || !ShowsRightToLeftOnly(WithoutLayoutMarks(show(b)))) {
        return false;
    }
    const auto letters = [](const std::wstring& text) {
        std::wstring kept;
        for (const wchar_t c : text) {
            const UCharDirection direction = u_charDirection(UChar32(c));
            if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC) {
                kept += c;
            }
        }
        return kept;
    };
    std::wstring sortedA = a;
    std::wstring sortedB = b;
    std::sort(sortedA.begin(), sortedA.end());
    std::sort(sortedB.begin(), sortedB.end());
    return sortedA == sortedB && letters(a) == letters(b);
}

// One-to-one and in the reader's order as the header promises it, proved on
// generated pairs rather than listed ones: every text of up to four pieces drawn
// from right-to-left letters (Hebrew, Arabic), left-to-right letters, European,
// Arabic-Indic and extended Arabic-Indic digits (a European number to the
// algorithm), "%" and the Arabic percent sign, a dot, a hyphen, a space,
// brackets, a backslash, a point, a non-joiner and an escaped character, and of
// five from a smaller set that holds both Arabic digit sets and both percent signs
// (where all-right-to-left texts first collide), is laid out by ICU's bidi
// algorithm, from the wire and as the user's own text, and no two show alike but
// the all-right-to-left pairs the header names (which it counts: they exist).
// Each line stays left to right; a text that shows right-to-left letters and no
// left-to-right one (nor an escape) is laid out exactly as its shown characters are
// in a line of their own direction (the first strong one's), as an editor shows
// them, and so is an own text without a strong letter.
TEST(DisplayTextTest, DifferentTextsNeverShowAlikeOnGeneratedPairs) {
    const std::vector<std::wstring> wide = {L"\u05D0", L"\u05D1", L"\u0628", L"\u062A", L"a",      L"b",      L"1",
                                            L"2",      L"\u0661", L".",      L" ",      L"(",      L")",      L"\u200C",
                                            L"\\",     L"\u05B8", L"\u06F1", L"\u200B", L"-",      L"%",      L"\u066A"};
    const std::vector<std::wstring> narrow = {L"\u05D0", L"\u0628", L"a",      L"1", L".", L"-", L" ",
                                              L"(",      L"\u200C", L"\u0661", L"\u06F1", L"%", L"\u066A"};
    struct Display {
        const char* what;
        std::wstring (*show)(std::wstring_view);
        std::unordered_map<std::u16string, std::wstring> seen;
        size_t alike = 0;  // pairs the header names
    };
    Display displays[] = {{"from the wire", &WideToDisplay, {}, 0}, {"own", &UserTextToDisplay, {}, 0}};
    size_t failures = 0;
    size_t phrases = 0;
    size_t ownOrder = 0;
    size_t editorOrder = 0;
    const auto fail = [&](const std::string& message) {
        if (failures++ < 10) {
            ADD_FAILURE() << message;
        }
    };
    const auto check = [&](const std::wstring& text) {
        std::wstring lastDisplay;
        std::u16string visual;
        int level = -1;
        for (Display& d : displays) {
            const std::wstring display = d.show(text);
            // Most texts show alike both ways: laid out and checked once.
            const bool again = &d != displays && display == lastDisplay;
            if (!again) {
                visual = Visual(display, &level);
                lastDisplay = display;
            }
            if (level != 0) {
                fail(CodePoints(text) + "is laid out right to left " + d.what);
            }
            const auto [at, added] = d.seen.emplace(visual, text);
            if (!added) {
                if (MayShowAlike(text, at->second, d.show)) {
                    ++d.alike;
                } else {
                    fail(CodePoints(text) + "and " + CodePoints(at->second) + "both show as " + Hex(visual) + d.what);
                }
            }
            const std::wstring shown = WithoutLayoutMarks(display);
            if (!again && ShowsRightToLeftOnly(shown)) {
                ownOrder += d.show == &WideToDisplay;
                const std::u16string own = Visual(shown);
                if (visual != own) {
                    fail(CodePoints(text) + "shows as " + Hex(visual) + "in its own order " + Hex(own) + d.what);
                }
            }
        }
        // Hebrew words and the spaces between them read right to left.
        if (!text.empty() && text.find_first_not_of(L"\u05D0\u05D1 ") == std::wstring::npos && text.front() != L' ' &&
            text.back() != L' ') {
            ++phrases;
            EXPECT_EQ(Hex(Visual(WideToDisplay(text))), Hex(std::u16string(text.rbegin(), text.rend())))
                << CodePoints(text);
        }
        // An own text without a strong letter shows as its editor (a left-to-right
        // line) lays out what it holds.
        if (!HasStrongCharacter(text)) {
            ++editorOrder;
            if (Visual(UserTextToDisplay(text)) != Visual(text)) {
                fail(CodePoints(text) + "shows as " + Hex(Visual(UserTextToDisplay(text))) + "but its editor as " +
                     Hex(Visual(text)));
            }
        }
    };
    const auto generate = [&](const std::vector<std::wstring>& pieces, size_t length) {
        std::vector<size_t> index(length, 0);
        while (true) {
            std::wstring text;
            for (const size_t i : index) {
                text += pieces[i];
            }
            check(text);
            size_t digit = 0;
            while (digit < length && ++index[digit] == pieces.size()) {
                index[digit++] = 0;
            }
            if (digit == length) {
                return;
            }
        }
    };
    for (size_t length = 1; length <= 4; ++length) {
        generate(wide, length);
    }
    for (Display& d : displays) {
        d.seen.clear();  // the smaller set on its own: its shorter texts were all above
    }
    generate(narrow, 5);
    EXPECT_EQ(failures, 0u);
    EXPECT_GT(phrases, 20u);
    EXPECT_GT(ownOrder, 10000u);
    EXPECT_GT(editorOrder, 1000u);
    for (const Display& d : displays) {
        EXPECT_GT(d.alike, 0u) << d.what << ": the pairs the header names are no longer there; say so in it";
        printf("%s: %zu pairs alike as the header states\n", d.what, d.alike);
    }
}

TEST(DisplayTextTest, WideToUtf8RoundTripsAndReplacesNonCodePoints) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}

// Characters that show as nothing: a name holding one looked exactly like the name
// without it ("exa<U+200B>mple.test" as "example.test"). Each is written out, in the
// long form past U+FFFF; visible neighbours stay as they are.
TEST(DisplayTextTest, InvisibleCharactersAreWrittenOut) {
    struct Case {
        const char* what;
        std::wstring text;
        std::wstring shown;
    };
    const Case cases[] = {
        {"zero-width space", L"exa\u200Bmple.test", L"exa\\u200bmple.test"},
        {"zero-width non-joiner and joiner", L"a\u200Cb\u200Dc", L"a\\u200cb\\u200dc"},
        {"word joiner to invisible plus", L"\u2060\u2061\u2062\u2063\u2064x",
         L"\\u2060\\u2061\\u2062\\u2063\\u2064x"},
        {"deprecated formats", L"\u206A\u206F", L"\\u206a\\u206f"},
        {"byte-order mark", L"\uFEFFexample", L"\\ufeffexample"},
        {"soft hyphen", L"pay\u00ADpal", L"pay\\u00adpal"},
        {"Mongolian vowel separator and selectors", L"a\u180Eb\u180Bc", L"a\\u180eb\\u180bc"},
        {"combining grapheme joiner", L"a\u034Fb", L"a\\u034fb"},
        {"Hangul fillers", L"\u115F\u1160\u3164\uFFA0", L"\\u115f\\u1160\\u3164\\uffa0"},
        {"Khmer inherent vowels", L"\u17B4\u17B5", L"\\u17b4\\u17b5"},
        {"variation selectors", L"x\uFE00\uFE0F", L"x\\ufe00\\ufe0f"},
        {"Arabic number sign and Syriac mark", L"\u0600\u06DD\u070F\u0890\u08E2",
         L"\\u0600\\u06dd\\u070f\\u0890\\u08e2"},
        {"interlinear annotation", L"\uFFF9a\uFFFB", L"\\ufff9a\\ufffb"},
        {"tag characters", L"flag\U000E0001\U000E0041\U000E007F", L"flag\\U000e0001\\U000e0041\\U000e007f"},
        {"variation selector 17 and the last ignorable", L"\U000E0100\U000E0FFF", L"\\U000e0100\\U000e0fff"},
        {"format controls past the first plane", L"\U000110BD\U00013430\U0001343F\U0001BCA0\U0001D173",
         L"\\U000110bd\\U00013430\\U0001343f\\U0001bca0\\U0001d173"},
        // Unassigned, so disallowed by IDNA: no name holds it.
        {"visible neighbours stay", L"\U0001F600\U000E1000\u00AC", L"\U0001F600\\U000e1000\u00AC"},
        // Drawn as a hyphen, and as nothing: an object's placeholder, a blank Braille cell.
        {"drawn as a hyphen or nothing", L"\u2010\uFFFC\u2800", L"\\u2010\\ufffc\\u2800"},
        // No character: a box or nothing, and no XML text may hold one.
        {"noncharacters", L"a\uFFFE\uFFFF\uFDD0\U0010FFFF", L"a\\ufffe\\uffff\\ufdd0\\U0010ffff"},
        {"no code point at all", std::wstring(L"a") + wchar_t(0xD800) + wchar_t(0x110000),
         L"a\\ud800\\U00110000"},
        {"a joiner in an emoji sequence stays", L"\U0001F468\u200D\U0001F469\u200D\U0001F466",
         L"\U0001F468\u200D\U0001F469\u200D\U0001F466"},
        // Pictographs that make no recommended sequence are drawn side by side, the
        // joiner as nothing: "\u2615\u200d\u2615" drew as "\u2615\u2615".
        {"a joiner between pictographs that make no sequence", L"\u2615\u200D\u2615", L"\u2615\\u200d\u2615"},
        {"a man and a woman are no sequence", L"\U0001F468\u200D\U0001F469", L"\U0001F468\\u200d\U0001F469"},
        // A non-joiner beside an escaped character joins nothing any more.
        {"a non-joiner beside an escape", L"\u0628\u200C\u200B\u0628", L"\u200E\u0628\\u200c\\u200b\u0628\u200E"},
        {"a joiner beside an escape", L"\u0915\u094D\u200B\u200D\u0937", L"\u0915\u094D\\u200b\\u200d\u0937"},
        {"a joiner after a virama stays", L"\u0915\u094D\u200D\u0937", L"\u0915\u094D\u200D\u0937"},
        // A Malayalam chillu written the old way ends its word.
        {"a joiner after a virama ends a word", L"\u0D1E\u0D3E\u0D2F\u0D30\u0D4D\u200D", L"\u0D1E\u0D3E\u0D2F\u0D30\u0D4D\u200D"},
        {"a second non-joiner draws nothing", L"\u0CB2\u0CCD\u200C\u200C", L"\u0CB2\u0CCD\u200C\\u200c"},
        // Khmer, Thai, Lao and Myanmar words are separated by a zero-width space.
        {"a word break between Khmer words", L"\u1790\u17D2\u1784\u17C3\u200B\u1785\u17D0\u1793\u17D2\u1791",
         L"\u1790\u17D2\u1784\u17C3\u200B\u1785\u17D0\u1793\u17D2\u1791"},
        {"a zero-width space between Latin letters", L"pay\u200Bpal", L"pay\\u200bpal"},
        {"a zero-width space after a Khmer word", L"\u1785\u200B.", L"\u1785\\u200b."},
        // Drawn over the letters or digits after it.
        {"a Syriac abbreviation mark", L"\u070F\u071F\u0722", L"\u200E\u070F\u071F\u0722\u200E"},
        {"an Arabic number sign before digits", L"\u0600\u0661\u0662", L"\u0600\u0661\u0662\u200E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePoints(WideToDisplay(c.text)), CodePoints(c.shown)) << c.what;
        if (c.text.find(wchar_t(0xD800)) == std::wstring::npos) {
            EXPECT_EQ(CodePoints(Utf8ToDisplay(WideToUtf8(c.text))), CodePoints(c.shown)) << c.what;
        }
    }
}

// The character classes the display and the name check share, at their edges.
TEST(DisplayTextTest, CharacterClassesFollowTheUnicodeProperties) {
    const struct {
        char32_t c;
        bool hidden;
        bool white;
        bool blank;
        bool visibleBase;
    } kCases[] = {
        {U' ', false, true, true, false},       {U'\t', true, true, true, false},
        {U'a', false, false, false, true},      {U'1', false, false, false, true},
        {U'.', false, false, false, true},      {U'\u00A0', false, true, true, false},
        {U'\u0301', false, false, false, false},  // a combining mark alone
        {U'\u05D0', false, false, false, true}, {U'\u200B', true, false, false, false},
        {U'\u2800', false, false, true, false},  // Braille blank
        {U'\u3000', false, true, true, false},  {U'\u3164', true, false, false, false},
        {U'\uE000', false, false, false, false},  // private use
        {U'\U000F0000', false, false, false, false}, {U'\U0001F600', false, false, false, true},
        {U'\U00013440', false, false, false, false},  // a mark of Unicode 15, not a format control
        {U'\U000E0FFF', true, false, false, false}, {char32_t(0x110000), true, false, false, false},
        {0xD800, true, false, false, false},
        {U'\uFFFE', true, false, false, false},  {U'\uFDEF', true, false, false, false},
        {U'\U0001FFFF', true, false, false, false},
    };
    for (const auto& c : kCases) {
        const unsigned code = unsigned(c.c);
        EXPECT_EQ(IsHiddenControl(c.c), c.hidden) << std::hex << code;
        EXPECT_EQ(IsWhiteSpace(c.c), c.white) << std::hex << code;
        EXPECT_EQ(IsBlankCharacter(c.c), c.blank) << std::hex << code;
        EXPECT_EQ(IsVisibleBaseCharacter(c.c), c.visibleBase) << std::hex << code;
    }
}

TEST(DisplayTextTest, NormalFormCJoinsWhatLooksAlike) {
    EXPECT_EQ(CodePoints(ToNfc(L"cafe\u0301")), CodePoints(L"caf\u00E9"));
    EXPECT_TRUE(IsNfc(L"caf\u00E9"));
    EXPECT_FALSE(IsNfc(L"cafe\u0301"));
    EXPECT_EQ(CodePoints(ToNfc(L"\u212B")), CodePoints(L"\u00C5")) << "the angstrom sign is a letter A with a ring";
    EXPECT_EQ(CodePoints(ToNfc(L"\U0001F600 x")), CodePoints(L"\U0001F600 x"));
    const std::wstring broken = std::wstring(L"e\u0301") + wchar_t(0xD800);
    EXPECT_EQ(CodePoints(ToNfc(broken)), CodePoints(broken)) << "no code point: left as it is";
}

// Long ASCII is read sixteen characters at a time: one other character (two to four
// bytes, an ill-formed byte, a mark NFC composes, the characters just below and past
// the marks, no code point) at every place of texts up to five blocks long reads as a
// character at a time reads it, and is in NFC exactly when ICU says so.
TEST(DisplayTextTest, TextsReadAsACharacterAtATimeWhereverTheOtherCharacterStands) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    ASSERT_TRUE(U_SUCCESS(status));
    const std::string kOthers[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80",
                                   "\xCC\x81", "\xCB\xBF",     "\xD0\x80",         "\x7F"};
    for (size_t length = 0; length <= 80; ++length) {
        for (size_t at = 0; at <= length; ++at) {
            for (const std::string& other : kOthers) {
                const std::string text = std::string(at, 'e') + other + std::string(length - at, 'e');
                std::wstring expected;
                for (size_t i = 0; i < text.size();) {
                    expected += static_cast<wchar_t>(NextUtf8(text, i));
                }
                const std::wstring wide = Utf8ToWide(text);
                ASSERT_EQ(CodePoints(wide), CodePoints(expected)) << length << " " << at;
                std::u16string utf16;
                for (const wchar_t c : wide) {
                    if (c > 0xFFFF) {
                        utf16 += static_cast<char16_t>(0xD7C0 + (c >> 10));
                        utf16 += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
                    } else {
                        utf16 += static_cast<char16_t>(c);
                    }
                }
                const bool normal =
                    unorm2_isNormalized(nfc, utf16.data(), static_cast<int32_t>(utf16.size()), &status);
                ASSERT_EQ(IsNfc(wide), normal) << length << " " << at << " " << CodePoints(wide);
            }
        }
    }
    // No code point at every place: nothing NFC can touch.
    for (size_t at = 0; at < 40; ++at) {
        std::wstring text(40, L'e');
        text[at] = static_cast<wchar_t>(0xFFFFFFFF);
        EXPECT_TRUE(IsNfc(text)) << at;
        text[at] = L'\u0301';
        EXPECT_EQ(IsNfc(text), at == 0) << at;
    }
}

// Every mark that NFC may compose or reorder (from ICU: a combining class, or
// NFC_Quick_Check not Yes), after letters that are their own decomposition and
// ones that are not (precomposed Latin, a Hangul syllable), alone and after another
// mark, and the same pair twice in one text: a mark is written out exactly where
// ICU finds the text not in NFC, and shown as it is elsewhere.
namespace {

// A mark outside ICU's recommended set whose skeleton holds ".", "/", ":" or "@"
// ("\U0001d16d" as "."), which the look-alike rule writes out wherever it stands
// (LookAlikeRuleTest).
bool DrawnAsSeparator(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    if (uset_contains(uspoof_getRecommendedSet(&status), UChar32(c))) {
        return false;
    }
    USpoofChecker* checker = uspoof_open(&status);
    UChar source[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, UChar32(c));
    UChar skeleton[32];
    const int32_t size = uspoof_getSkeleton(checker, 0, source, length, skeleton, 32, &status);
    uspoof_close(checker);
    return U_SUCCESS(status) && std::any_of(skeleton, skeleton + size, [](UChar s) {
               return s == u'.' || s == u'/' || s == u':' || s == u'@';
           });
}

}  // namespace

TEST(DisplayTextTest, MarksAreWrittenOutExactlyWhereTheTextIsNotInNfc) {
    std::vector<wchar_t> marks;
    for (char32_t c = 0x300; c < 0x20000; ++c) {
        const UChar32 u = UChar32(c);
        if ((U_GET_GC_MASK(u) & U_GC_M_MASK) != 0 && !IsHiddenControl(c) &&
            (u_getCombiningClass(u) != 0 || u_getIntPropertyValue(u, UCHAR_NFC_QUICK_CHECK) != UNORM_YES) &&
            !DrawnAsSeparator(c)) {
            marks.push_back(wchar_t(c));
        }
    }
    ASSERT_GT(marks.size(), 900u);
    const auto written = [](wchar_t mark) {
        char cell[16];
        snprintf(cell, sizeof(cell), mark > 0xFFFF ? "\\U%08x" : "\\u%04x", unsigned(mark));
        return std::wstring(cell, cell + strlen(cell));
    };
    size_t apart = 0;
    size_t kept = 0;
    const std::wstring letters[] = {L"x", L"\u00E9", L"\u03BB", L"\u0436", L"\uAC00", L"o\u0308"};
    // A mark of a script of its own shows apart on a letter of another script by the
    // look-alike rule: it goes on letters of its script, the first one too that shows
    // as it is alone.
    const auto script = [](wchar_t c) {
        UErrorCode error = U_ZERO_ERROR;
        const UScriptCode code = uscript_getScript(UChar32(c), &error);
        return code == USCRIPT_INHERITED ? USCRIPT_COMMON : code;
    };
    std::map<UScriptCode, std::vector<std::wstring>> firstLetters;  // six of each script
    for (char32_t c = 0x41; c < 0x20000; ++c) {
        if (U_GET_GC_MASK(UChar32(c)) & U_GC_LO_MASK && firstLetters[script(wchar_t(c))].size() < 6 &&
            WithoutLayoutMarks(WideToDisplay(std::wstring(1, wchar_t(c)))) == std::wstring(1, wchar_t(c))) {
            firstLetters[script(wchar_t(c))].push_back(std::wstring(1, wchar_t(c)));
        }
    }
    for (size_t i = 0; i < marks.size(); ++i) {
        const wchar_t second = marks[(i * 7 + 3) % marks.size()];
        std::vector<std::wstring> tried(std::begin(letters), std::end(letters));
        if (script(marks[i]) != USCRIPT_COMMON) {
            tried.insert(tried.end(), firstLetters[script(marks[i])].begin(), firstLetters[script(marks[i])].end());
        }
        for (const std::wstring& letter : tried) {
            for (const std::wstring& after : {std::wstring(1, marks[i]), std::wstring{marks[i], second}}) {
                if (std::any_of(after.begin(), after.end(), [&](wchar_t mark) {
                        return script(mark) != USCRIPT_COMMON && script(mark) != script(letter[0]);
                    })) {
                    continue;
                }
                const bool normal = IsNfc(letter + after);
                std::wstring expected = letter;
                for (const wchar_t mark : after) {
                    expected += normal ? std::wstring(1, mark) : written(mark);
                }
                if (letter.size() > 1 && !normal) {
                    expected = letter.substr(0, 1) + written(letter[1]) + expected.substr(2);
                }
                const std::wstring text = letter + after + L"-" + letter + after;
                EXPECT_EQ(CodePoints(WithoutLayoutMarks(WideToDisplay(text))),
                          CodePoints(expected + L"-" + expected))
                    << CodePoints(text);
                (normal ? kept : apart) += 1;
            }
        }
    }
    EXPECT_GT(apart, 1000u);
    EXPECT_GT(kept, 1000u);
}

// What a copy or an export carries: the text as shown, without the marks that only
// lay it out (a mark pasted into an editor is a refused character).
TEST(DisplayTextTest, LayoutMarksComeOffForCopies) {
    const std::wstring name = L"\u05DE\u05D7\u05E9\u05D1 \u05E9\u05DC \u05D3\u05E0\u05D9 1";
    const std::wstring shown = WideToDisplay(name);
    EXPECT_NE(shown, name);
    EXPECT_EQ(CodePoints(WithoutLayoutMarks(shown)), CodePoints(name));
    EXPECT_EQ(CodePoints(WithoutLayoutMarks(WideToDisplay(L"a\u200Eb"))), CodePoints(L"a\\u200eb"))
        << "a mark the text holds is written out, and stays";
}

// Wire names that drew pixel-identical to another: an NFD "café.com" and the NFC
// one, Cyrillic "аpple.com" and "apple.com". A text not in NFC has what NFC would
// compose or reorder written out; a label that mixes scripts below UTS #39's
// highly restrictive level has the letters of its minority scripts written out.
TEST(DisplayTextTest, WireLookAlikesShowApart) {
    struct Case {
        const char* what;
        std::wstring text;
        std::wstring shown;
    };
    const Case cases[] = {
        {"NFC stays", L"caf\u00E9.com", L"caf\u00E9.com"},
        {"NFD shows its mark", L"cafe\u0301.com", L"cafe\\u0301.com"},
        {"a singleton NFC replaces", L"\u212Bngstrom", L"\\u212bngstrom"},
        {"marks out of their canonical order", L"x\u0301\u0323", L"x\\u0301\\u0323"},
        // The joiner after the escaped virama joins nothing any more.
        {"a joiner beside an escaped mark", L"e\u0301 \u0915\u094D\u200D\u0937", L"e\\u0301 \u0915\\u094d\\u200d\u0937"},
        {"Cyrillic a in a Latin label", L"\u0430pple.com", L"\\u0430pple.com"},
        {"the minority script goes, whichever it is", L"\u0440\u0430\u043Bp\u0430\u043B",
         L"\u0440\u0430\u043B\\x70\u0430\u043B"},
        // Taken as shown: what is left of the label beside the escape draws as "pay".
        {"what is left draws as ASCII", L"\u0440\u0430\u0443p\u0430\u043B", L"\\u0440\\u0430\\u0443\\x70\u0430\u043B"},
        // Whole labels of Cyrillic or Greek letters that draw as Latin ones, as
        // browsers take such host names: "scope.com", "paypal.com", "TOP.net".
        {"a Cyrillic label that draws as a Latin one", L"\u0455\u0441\u043E\u0440\u0435.com",
         L"\\u0455\\u0441\\u043e\\u0440\\u0435.com"},
        {"another, with a palochka", L"\u0440\u0430\u0443\u0440\u0430\u04CF.com",
         L"\\u0440\\u0430\\u0443\\u0440\\u0430\\u04cf.com"},
        {"a Greek label that draws as a Latin one", L"\u03A4\u039F\u03A1.net", L"\\u03a4\\u039f\\u03a1.net"},
        {"with a digit and a hyphen", L"\u0455\u0441\u043E\u0440\u0435-1.com", L"\\u0455\\u0441\\u043e\\u0440\\u0435-1.com"},
        {"a Cyrillic letter that draws as a digit", L"\u0417\u0417.com", L"\\u0417\\u0417.com"},
        {"a Cyrillic word stays", L"\u043F\u0440\u0438\u043C\u0435\u0440.com", L"\u043F\u0440\u0438\u043C\u0435\u0440.com"},
        {"a Greek word stays", L"\u03BA\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1", L"\u03BA\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1"},
        {"only the label that draws as Latin", L"\u0440\u0430\u0443.\u043F\u0440\u0438\u043C\u0435\u0440", L"\\u0440\\u0430\\u0443.\u043F\u0440\u0438\u043C\u0435\u0440"},
        // A space other than U+0020 draws as one: "my pc" and "my<no-break space>pc".
        {"a no-break space", L"my\u00A0pc", L"my\\u00a0pc"},
        {"an ideographic space", L"\u65E5\u3000\u672C", L"\u65E5\\u3000\u672C"},
        {"a space stays", L"my pc", L"my pc"},
        {"scripts in separate labels stay", L"\u043F\u0440\u0438\u043C\u0435\u0440.example", L"\u043F\u0440\u0438\u043C\u0435\u0440.example"},
        {"Latin with Japanese stays", L"abc\u65E5\u672C\u3072.jp", L"abc\u65E5\u672C\u3072.jp"},
        {"Greek omicron in a Latin word of a URL", L"http://g\u03BFogle.com/a", L"http://g\\u03bfogle.com/a"},
        {"Hebrew and Arabic in one label", L"\u05D0\u05D1\u0628", L"\u200E\u05D0\u05D1\\u0628"},
        // Labels that ICU's skeleton draws as ASCII, in any script.
        {"Latin IPA letters", L"\u0261oo\u0261le.com", L"\\u0261oo\\u0261le.com"},
        // A letter of a Latin alphabet in a Latin label is that alphabet's: Turkish "\u0131".
        {"a dotless i", L"\u0131ntel.com", L"\u0131ntel.com"},
        {"a dotless i in a Cyrillic label", L"\u0131\u043E", L"\u0131\\u043e"},
        // A Latin letter outside ICU's recommended set poses as the ASCII letter it
        // draws as: a Dutch ligature as "ij", a Kabyle gamma as "y".
        {"a Dutch ligature", L"\u0133s", L"\\u0133s"},
        {"a Kabyle gamma", L"Me\u0263", L"Me\\u0263"},
        {"Armenian", L"\u0561\u0561\u0561.com", L"\\u0561\\u0561\\u0561.com"},
        {"Cherokee", L"\u13AA\u13F4\u13DF.com", L"\\u13aa\\u13f4\\u13df.com"},
        {"a Cyrillic label with a mark", L"\u0455\u0441\u043E\u0440\u0435\u0307.com",
         L"\\u0455\\u0441\\u043e\\u0440\\u0435\\u0307.com"},
        {"a Cyrillic label with a hidden character", L"\u0455\u0441\u00AD\u043E\u0440\u0435.com",
         L"\\u0455\\u0441\\u00ad\\u043e\\u0440\\u0435.com"},
        // Drawn as "A\u0301": a Latin letter with an accent, no ASCII one.
        {"a Greek letter with its accent", L"\u0386.com", L"\u0386.com"},
        {"Latin letters with a stroke are letters of their own", L"bj\u00F8rn.\u0141\u00F3d\u017A",
         L"bj\u00F8rn.\u0141\u00F3d\u017A"},
        {"a word with one letter of its own stays", L"\u0570\u0561\u0575", L"\u0570\u0561\u0575"},
        {"Arabic-Indic digits are their script's", L"\u0661\u0665", L"\u0661\u0665\u200E"},
        // Drawn as two or more full stops alone: no name holds "..".
        // Mapped by IDNA to full stops: no name holds them (prose shows them).
        {"an ellipsis after a cut name", L"www.example\u2026", L"www.example\\u2026"},
        {"a two dot leader", L"a\u2025b", L"a\\u2025b"},
        {"a number with a full stop", L"www\u2488com", L"www\\u2488com"},
        {"a double solidus", L"http:\u2AFDevil", L"http:\\u2afdevil"},
        {"a fullwidth full stop", L"amazon\uFF0Ecom", L"amazon\\uff0ecom"},
        {"a one dot leader", L"paypal\u2024com", L"paypal\\u2024com"},
        {"a small full stop", L"paypal\uFE52com", L"paypal\\ufe52com"},
        {"a fraction slash", L"google.com\u2044accounts.evil.test", L"google.com\\u2044accounts.evil.test"},
        {"a fullwidth colon", L"bank\uFF1A8080", L"bank\\uff1a8080"},
        {"fullwidth URL punctuation", L"http\uFF1A\uFF0F\uFF0Fevil", L"http\\uff1a\\uff0f\\uff0fevil"},
        // A script's own full stop stands among its scripts' letters alone.
        {"the ideographic full stop after kana", L"\u3053\u3093\u306B\u3061\u306F\u3002",
         L"\u3053\u3093\u306B\u3061\u306F\u3002"},
        {"the ideographic full stop between Han", L"\u6771\u4EAC\u3002\u5927\u962A", L"\u6771\u4EAC\u3002\u5927\u962A"},
        {"the ideographic full stop in a Latin name", L"google\u3002com", L"google\\u3002com"},
        {"the ideographic full stop before Latin", L"\u65E5\u672C\u3002com", L"\u65E5\u672C\\u3002com"},
        {"the ideographic full stop with no letter beside it", L"192\u3002168", L"192\\u3002168"},
        {"the Armenian full stop after Armenian", L"\u0570\u0561\u0575\u0589", L"\u0570\u0561\u0575\u0589"},
        {"the Armenian full stop in a Latin name", L"bank\u0589com", L"bank\\u0589com"},
        // A digit drawn as a full stop shows beside a digit of its own numbering system.
        {"an Arabic year", L"\u0639\u0627\u0645 \u0662\u0660\u0662\u0664",
         L"\u200E\u0639\u0627\u0645 \u0662\u0660\u0662\u0664\u200F\u200E"},
        {"a Persian year", L"\u0633\u0627\u0644 \u06F1\u06F4\u06F0\u06F0",
         L"\u200E\u0633\u0627\u0644 \u06F1\u06F4\u06F0\u06F0\u200F\u200E"},
        {"a number with a decimal point", L"\u0661\u0660.\u0665", L"\u0661\u0660.\u0665\u200E"},
        {"zeros among digits of two systems", L"\u0661\u0660\u06605", L"\u0661\u0660\u0660\\x35"},
        {"an Arabic-Indic zero between words", L"\u0645\u062B\u0627\u0644\u0660\u0645\u0635\u0631",
         L"\u200E\u0645\u062B\u0627\u0644\\u0660\u0645\u0635\u0631\u200E"},
        {"an extended Arabic-Indic zero between words", L"\u0645\u062B\u0627\u0644\u06F0\u0645\u0635\u0631",
         L"\u200E\u0645\u062B\u0627\u0644\\u06f0\u0645\u0635\u0631\u200E"},
        {"a zero between ASCII letters", L"a\u0660b", L"a\\u0660b"},
        {"a zero between ASCII digits", L"1\u06602", L"1\\u06602"},
        {"a zero beside another system's digits", L"\u0661\u06F0\u0661", L"\u0661\\u06f0\u0661\u200E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePoints(WideToDisplay(c.text)), CodePoints(c.shown)) << c.what;
        EXPECT_EQ(CodePoints(Utf8ToDisplay(WideToUtf8(c.text))), CodePoints(c.shown)) << c.what;
    }
    // Every space ICU's White_Space names, but U+0020 and the controls, shows apart
    // from a space on the wire, whichever way of the display it takes.
    size_t spaces = 0;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (!IsWhiteSpace(c) || IsHiddenControl(c)) {
            continue;
        }
        ++spaces;
        char escape[16];
        snprintf(escape, sizeof(escape), "\\u%04x", unsigned(c));
        const std::wstring shown = L"my" + std::wstring(escape, escape + strlen(escape)) + L"pc";
        for (const std::wstring& text : {L"my" + std::wstring(1, wchar_t(c)) + L"pc",
                                         L"\u0645" + std::wstring(1, wchar_t(c)) + L"\u0646",
                                         L"my" + std::wstring(1, wchar_t(c)) + L"pc\u200D"}) {
            const std::wstring wide = WideToDisplay(text);
            EXPECT_NE(wide.find(shown.substr(2, 6)), std::wstring::npos) << CodePoints(text) << "as " << CodePoints(wide);
            EXPECT_EQ(CodePoints(Utf8ToDisplay(WideToUtf8(text))), CodePoints(wide));
        }
        EXPECT_EQ(CodePoints(WideToDisplay(L"my" + std::wstring(1, wchar_t(c)) + L"pc")), CodePoints(shown));
    }
    EXPECT_GE(spaces, 16u);
    // Neither rule reaches the user's own names, which are kept in NFC and as typed:
    // the user's own look-alikes are the user's.
    EXPECT_EQ(CodePoints(UserTextToDisplay(L"\u0430pple")), CodePoints(L"\u0430pple"));
    EXPECT_EQ(CodePoints(UserTextToDisplay(L"my\u00A0pc")), CodePoints(L"my\u00A0pc"));
    EXPECT_EQ(CodePoints(UserTextToDisplay(L"\u0455\u0441\u043E\u0440\u0435")), CodePoints(L"\u0455\u0441\u043E\u0440\u0435"));
    // The rules beside an ill-formed byte, which ends a label.
    EXPECT_EQ(CodePoints(Utf8ToDisplay("\xD0\xB0pple\xFF" "cafe\xCC\x81")), CodePoints(L"\\u0430pple\\xffcafe\\u0301"));
    EXPECT_EQ(CodePoints(Utf8ToDisplay("\xD0\xB4\xFFpple")), CodePoints(L"\u0434\\xffpple"));
}

// The display's rule for a label of Cyrillic or Greek letters, made per character,
// against ICU's confusable skeleton of the whole label as it is written and as it
// is folded by compatibility (UTS #39): written out exactly when either skeleton is ASCII letters,
// digits and "-" alone ("\u0386" draws as "A\u0301", a Latin letter with an accent,
// and shows as it is). Every letter of both scripts in the first plane, alone,
// doubled, beside a digit and a hyphen, and beside a letter that draws as Latin and
// one that does not.
TEST(DisplayTextTest, CyrillicAndGreekLabelsFollowTheirSkeleton) {
    UErrorCode status = U_ZERO_ERROR;
    USpoofChecker* checker = uspoof_open(&status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    const USet* recommended = uspoof_getRecommendedSet(&status);
    // Whether either skeleton of text (first plane only) is ASCII letters, digits and
    // "-" alone: of the text as written ("\u03f9" as "C") or folded.
    const auto asciiSkeleton = [&](const std::u16string& source) {
        std::u16string folded(source.size() * 18 + 8, u'\0');
        UErrorCode error = U_ZERO_ERROR;
        const int32_t foldedLength = unorm2_normalize(nfkc, source.data(), int32_t(source.size()), folded.data(),
                                                      int32_t(folded.size()), &error);
        folded.resize(size_t(std::max(foldedLength, 0)));
        const std::u16string forms[] = {source, folded};
        return std::any_of(std::begin(forms), std::end(forms), [&](const std::u16string& form) {
            std::u16string skeleton(form.size() * 8 + 8, u'\0');
            const int32_t length = uspoof_getSkeleton(checker, 0, form.data(), int32_t(form.size()), skeleton.data(),
                                                      int32_t(skeleton.size()), &error);
            EXPECT_TRUE(U_SUCCESS(error)) << u_errorName(error);
            return length > 0 && std::all_of(skeleton.begin(), skeleton.begin() + length, [](char16_t c) {
                       return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
                   });
        });
    };
    const auto latinSkeleton = [&](const std::wstring& label) {
        // Its letters and digits: a modifier letter, or a spacing mark outside ICU's
        // recommended set, drawn as no ASCII stands beside them ("\u03bf\u1d5d" draws
        // as "o" and a small beta).
        std::u16string source;
        bool pastAscii = false;
        for (const wchar_t c : label) {
            const std::u16string one(1, char16_t(c));
            const uint32_t category = U_GET_GC_MASK(UChar32(c));
            const bool beside = (category & U_GC_LM_MASK) != 0 ||
                                ((category & U_GC_MC_MASK) != 0 && !uset_contains(recommended, UChar32(c)));
            if (!beside || asciiSkeleton(one)) {
                source += one;
                pastAscii = pastAscii || c >= 0x80;
            }
        }
        return pastAscii && asciiSkeleton(source);
    };
    size_t letters = 0;
    size_t written = 0;
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        UErrorCode error = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(UChar32(c), &error);
        if ((script != USCRIPT_CYRILLIC && script != USCRIPT_GREEK) || !u_isalpha(UChar32(c)) ||
            (U_GET_GC_MASK(UChar32(c)) & U_GC_L_MASK) == 0 || !IsNfc(std::wstring(1, wchar_t(c)))) {
            continue;
        }
        ++letters;
        const std::wstring l(1, wchar_t(c));
        // A companion of the same script: one that draws as Latin, one that does not.
        const std::wstring looksLatin = script == USCRIPT_CYRILLIC ? L"\u043E" : L"\u03BF";
        const std::wstring doesNot = script == USCRIPT_CYRILLIC ? L"\u0434" : L"\u03BB";
        for (const std::wstring& label : {l, l + l, l + L"1-", looksLatin + l, doesNot + l}) {
            const std::wstring text = label + L".com";
            if (!IsNfc(text)) {
                continue;
            }
            const std::wstring shown = WideToDisplay(text);
            const bool escaped = shown.find(L"\\u") != std::wstring::npos;
            // A compatibility letter IDNA maps away ("\u03d2" to "\u03c5") is written out too.
            EXPECT_EQ(escaped, latinSkeleton(label) || texttest::IdnaMapsAway(label))
                << CodePoints(text) << "shows as " << CodePoints(shown);
            EXPECT_EQ(CodePoints(Utf8ToDisplay(WideToUtf8(text))), CodePoints(shown));
            written += escaped;
        }
    }
    uspoof_close(checker);
    EXPECT_GT(letters, 300u);
    EXPECT_GT(written, 50u);
}

// Emoji sequences show as they are, the presentation selector, keycaps and joined
// pictographs included: they used to show as "\u2615\ufe0f" and "...\u200d...". A
// selector or a joiner that belongs to no emoji is still written out.
TEST(DisplayTextTest, EmojiSequencesShowAsTheyAre) {
    struct Case {
        const char* what;
        std::wstring text;
        bool asItIs;
    };
    const Case cases[] = {
        {"a selector after an emoji shown as emoji anyway", L"\u2615\uFE0F cafe", true},
        {"a selector that makes a heart an emoji", L"\u2764\uFE0F router", true},
        // A symbol of ICU's Emoji property drawn as a picture. A letter drawn so
        // ("\u2139\ufe0f") is a letter of its label still (LookAlikeRuleTest).
        {"a smiling face as emoji", L"\u263A\uFE0F", true},
        {"a smiling face as emoji in a name", L"help\u263A\uFE0F", true},
        {"a keycap", L"1\uFE0F\u20E3", true},
        {"a flag joined to a rainbow", L"\U0001F3F3\uFE0F\u200D\U0001F308", true},
        {"a skin tone and a joiner", L"\U0001F9D1\U0001F3FD\u200D\U0001F4BB", true},
        {"a heart between two people", L"\U0001F469\u200D\u2764\uFE0F\u200D\U0001F468", true},
        {"a selector after a letter", L"a\uFE0F", false},
        {"a selector after a digit with no keycap", L"1\uFE0F", false},
        {"a selector first", L"\uFE0F\u2615", false},
        {"a joiner after a selector after a letter", L"a\uFE0F\u200D\U0001F308", false},
        // Tag sequences ICU knows as emoji: England's and Scotland's flags.
        {"England's flag", L"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", true},
        {"Scotland's flag in a name", L"pc \U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F 2", true},
        {"two flags in a row", L"\U0001F3F4\U000E0067\U000E0062\U000E0077\U000E006C\U000E0073\U000E007F\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", true},
        {"a tag sequence that is no flag", L"\U0001F3F4\U000E0078\U000E0078\U000E007F", false},
        {"tags without their cancel", L"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067", false},
        {"a flag's tags after a letter", L"a\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", false},
        {"a cancel tag alone", L"\U0001F3F4\U000E007F", false},
        {"a flag's tags after a long run of tags",
         L"\U0001F3F4" + std::wstring(40, L'\U000E0061') + L"\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F",
         false},
        // A text presentation selector: the cup drawn as a glyph of the font.
        {"a text presentation selector", L"\u2615\uFE0E bar", true},
        {"a text selector in a keycap", L"1\uFE0E\u20E3", true},
        {"a text selector after a letter", L"a\uFE0E", false},
        // Ideographic variation sequences, as Japanese names are written.
        {"an ideographic variation sequence", L"\u845B\U000E0100\u98FE", true},
        {"the last variation selector", L"\u8FBB\U000E01EF", true},
        {"a variation selector after a letter", L"a\U000E0100", false},
        {"a variation selector first", L"\U000E0100\u845B", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideToDisplay(c.text) == c.text, c.asItIs) << c.what << ": " << CodePoints(WideToDisplay(c.text));
        EXPECT_EQ(Utf8ToDisplay(WideToUtf8(c.text)) == c.text, c.asItIs) << c.what;
        EXPECT_EQ(UserTextToDisplay(c.text) == c.text, c.asItIs) << c.what;
    }
}

// Every recommended emoji ZWJ sequence ICU knows, joined to the next by one more
// joiner into one long run, in ICU's order and shuffled: each joiner stays exactly
// when some window of up to four joined elements around it is one of ICU's
// sequences, and the rest are written out, however long the run.
TEST(DisplayTextTest, JoinedRunsOfEmojiSequencesKeepEachSequencesJoiners) {
    UErrorCode status = U_ZERO_ERROR;
    USet* set = uset_openPattern(u"[:RGI_Emoji_ZWJ_Sequence:]", -1, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    std::vector<std::wstring> sequences;
    UChar item[64];
    for (int32_t i = 0; i < uset_getItemCount(set); ++i) {
        UChar32 first = 0;
        UChar32 last = 0;
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(set, i, &first, &last, item, 64, &itemStatus);
        std::wstring sequence;
        for (int32_t at = 0; at < length;) {
            UChar32 c = 0;
            U16_NEXT(item, at, length, c);
            sequence += static_cast<wchar_t>(c);
        }
        if (!sequence.empty()) {
            sequences.push_back(sequence);
        }
    }
    uset_close(set);
    ASSERT_GT(sequences.size(), 1000u);
    const std::set<std::wstring> known(sequences.begin(), sequences.end());
    std::vector<std::wstring> shuffled = sequences;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(97));
    for (const std::vector<std::wstring>* order : {&sequences, &shuffled}) {
        std::wstring run;
        std::vector<std::wstring> elements(1);
        for (const std::wstring& sequence : *order) {
            for (const wchar_t c : (run.empty() ? L"" : L"\u200D") + sequence) {
                run += c;
                if (c == L'\u200D') {
                    elements.emplace_back();
                } else {
                    elements.back() += c;
                }
            }
        }
        std::wstring expected = elements[0];
        std::vector<bool> inSequence(elements.size());
        size_t kept = 0;
        for (size_t joiner = 1; joiner < elements.size(); ++joiner) {
            bool inside = false;
            for (size_t left = 1; left <= 3 && left <= joiner; ++left) {
                for (size_t right = 1; left + right <= 4 && joiner + right <= elements.size(); ++right) {
                    std::wstring window = elements[joiner - left];
                    for (size_t e = joiner - left + 1; e < joiner + right; ++e) {
                        window += L'\u200D' + elements[e];
                    }
                    inside |= known.count(window) != 0;
                }
            }
            kept += inside;
            inSequence[joiner] = inside;
            expected += (inside ? L"\u200D" : L"\\u200d") + elements[joiner];
        }
        // Most joiners stand inside a sequence, some between two that make none.
        EXPECT_GT(kept, elements.size() / 2);
        EXPECT_LT(kept, elements.size() - 1);
        const std::wstring shown = Utf8ToDisplay(WideToUtf8(run));
        const auto differ = std::mismatch(shown.begin(), shown.end(), expected.begin(), expected.end());
        EXPECT_TRUE(shown == expected)
            << "first difference at " << differ.first - shown.begin() << " of " << run.size();
        // Asked one joiner at a time, the same.
        size_t at = 0;
        for (size_t joiner = 1; joiner < elements.size(); ++joiner) {
            at = run.find(L'\u200D', at + 1);
            ASSERT_NE(at, std::wstring::npos);
            ASSERT_EQ(IsShapingJoiner(run, at), inSequence[joiner]) << "joiner " << joiner << " at " << at;
        }
    }
}

// The user's own text shows as typed: a backslash stands single, so a copy pastes
// back as the same name ("CORP\pc-01" showed as "CORP\\pc-01", and pasted back as
// a name with two). A text that holds a hidden character is no kept text and
// shows as one from a file.
TEST(DisplayTextTest, UserTextShowsAsTyped) {
    struct Case {
        const char* what;
        std::wstring text;
        std::wstring shown;
    };
    const Case cases[] = {
        {"a backslash", L"CORP\\pc-01", L"CORP\\pc-01"},
        {"what reads as an escape", L"a\\u200b \\\\x", L"a\\u200b \\\\x"},
        {"a formula sign", L"=SUM(A1)", L"=SUM(A1)"},
        {"right to left with a backslash", L"\u05D0\\\u05D1", L"\u200E\u05D0\\\u05D1\u200E"},
        {"a hidden character: as from a file", L"CORP\\pc\u200B", L"CORP\\\\pc\\u200b"},
    };
    for (const Case& c : cases) {
        const std::wstring shown = UserTextToDisplay(c.text);
        EXPECT_EQ(CodePoints(shown), CodePoints(c.shown)) << c.what;
        if (c.text.find(L'\u200B') == std::wstring::npos) {
            EXPECT_EQ(CodePoints(WithoutLayoutMarks(shown)), CodePoints(c.text)) << c.what << ": copies as typed";
        }
    }
}
