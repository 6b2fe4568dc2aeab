#include <gtest/gtest.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <map>
#include <string>
#include <vector>

#include "basekit/Utf8Text.h"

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

TEST(Utf8TextTest, IllFormedPiecesBecomeOneReplacementEach) {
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

TEST(Utf8TextTest, NextUtf8MovesPastWhatItRead) {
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
TEST(Utf8TextTest, DisplayTextShowsControlsAndKeepsTheRest) {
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
        {"a real replacement character stays", "bad\xEF\xBF\xBD" "byte.test", L"bad\uFFFDbyte.test"},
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
    EXPECT_EQ(CodePoints(WideToDisplay(L"bad\uFFFDbyte")), CodePoints(L"bad\uFFFDbyte"));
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
TEST(Utf8TextTest, RightToLeftTextKeepsItsReadingOrderAndItsParts) {
    struct Case {
        const char* what;
        std::wstring text;
        std::wstring shown;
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
        {"a non-joiner that changes nothing is written out: mixed", L"\u0627\u200C\u0628",
         L"\u200E\u0627\\u200c\u0628\u200E"},
        {"digit label after a Hebrew one", L"pay.\u05E9.1.test", L"pay.\u05E9\u200E.1.test"},
        {"digit label before a Hebrew one", L"pay.1.\u05E9.test", L"pay.1.\u05E9.test"},
        {"a bracket after a Hebrew word, mixed", L"a \u05D0 (\u05D1)", L"a \u05D0\u200E (\u05D1\u200E)"},
        {"a European digit after Arabic ones", L"\u0663 1", L"\u0663\u200E 1"},
        {"right-to-left past the first plane", L"x.\U00010900", L"x.\U00010900\u200E"},
        {"a name ending right to left", L"host.\u05D0", L"host.\u05D0\u200E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePoints(WideToDisplay(c.text)), CodePoints(c.shown)) << c.what;
        EXPECT_EQ(CodePoints(Utf8ToDisplay(WideToUtf8(c.text))), CodePoints(c.shown)) << c.what;
        EXPECT_EQ(CodePoints(UserTextToDisplay(c.text)), CodePoints(c.shown)) << c.what;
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

// One-to-one and in the reader's order, proved on generated pairs rather than
// listed ones: every text of up to four pieces drawn from right-to-left letters
// (Hebrew, Arabic), left-to-right letters, European and Arabic digits, a dot, a
// hyphen, a space, brackets, a backslash, a point, a non-joiner, an extended Arabic
// digit (a European number to the algorithm) and an escaped character (and of five
// from a smaller set) is laid out by ICU's bidi algorithm, and no two show alike.
// Each line stays left to right; a text that shows right-to-left letters and no
// left-to-right one (nor an escape) is laid out exactly as its shown characters are
// in a line of their own direction (the first strong one's), as an editor shows
// them.
TEST(Utf8TextTest, DifferentTextsNeverShowAlikeOnGeneratedPairs) {
    const std::vector<std::wstring> wide = {L"\u05D0", L"\u05D1", L"\u0628", L"\u062A", L"a", L"b",
                                            L"1",      L"2",      L"\u0661", L".",      L" ", L"(",
                                            L")",      L"\u200C", L"\\",     L"\u05B8", L"\u06F1", L"\u200B",
                                            L"-"};
    const std::vector<std::wstring> narrow = {L"\u05D0", L"\u0628", L"a", L"1", L".", L"-", L" ", L"(", L"\u200C"};
    std::map<std::u16string, std::wstring> seen;
    size_t collisions = 0;
    size_t phrases = 0;
    size_t ownOrder = 0;
    const auto check = [&](const std::wstring& text) {
        int level = -1;
        const std::wstring display = WideToDisplay(text);
        const std::u16string visual = Visual(display, &level);
        if (level != 0 && collisions < 10) {
            ADD_FAILURE() << CodePoints(text) << "is laid out right to left";
            ++collisions;
        }
        const auto [at, added] = seen.emplace(visual, text);
        if (!added && collisions < 10) {
            ADD_FAILURE() << CodePoints(text) << "and " << CodePoints(at->second) << "both show as " << Hex(visual);
            ++collisions;
        }
        // Hebrew words and the spaces between them read right to left.
        if (!text.empty() && text.find_first_not_of(L"\u05D0\u05D1 ") == std::wstring::npos && text.front() != L' ' &&
            text.back() != L' ') {
            ++phrases;
            EXPECT_EQ(Hex(visual), Hex(std::u16string(text.rbegin(), text.rend()))) << CodePoints(text);
        }
        const std::wstring shown = WithoutLayoutMarks(display);
        bool rightToLeft = false;
        bool leftToRight = false;
        for (const wchar_t c : shown) {
            const UCharDirection direction = u_charDirection(UChar32(c));
            rightToLeft = rightToLeft || direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
            leftToRight = leftToRight || direction == U_LEFT_TO_RIGHT;
        }
        if (rightToLeft && !leftToRight) {
            ++ownOrder;
            const std::u16string own = Visual(shown);
            if (visual != own && collisions < 10) {
                ADD_FAILURE() << CodePoints(text) << "shows as " << Hex(visual) << "in its own order " << Hex(own);
                ++collisions;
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
    seen.clear();  // the smaller set on its own: its shorter texts were all above
    generate(narrow, 5);
    EXPECT_EQ(collisions, 0u);
    EXPECT_GT(phrases, 20u);
    EXPECT_GT(ownOrder, 10000u);
}

TEST(Utf8TextTest, WideToUtf8RoundTripsAndReplacesNonCodePoints) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}

// Characters that show as nothing: a name holding one looked exactly like the name
// without it ("exa<U+200B>mple.test" as "example.test"). Each is written out, in the
// long form past U+FFFF; visible neighbours stay as they are.
TEST(Utf8TextTest, InvisibleCharactersAreWrittenOut) {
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
        {"visible neighbours stay", L"\u200A\u2010\u205F\uFFFC\U0001F600\U000E1000\u00AC",
         L"\u200A\u2010\u205F\uFFFC\U0001F600\U000E1000\u00AC"},
        {"no code point at all", std::wstring(L"a") + wchar_t(0xD800) + wchar_t(0x110000),
         L"a\\ud800\\U00110000"},
        {"a joiner in an emoji sequence stays", L"\U0001F468\u200D\U0001F469", L"\U0001F468\u200D\U0001F469"},
        {"a joiner after a virama stays", L"\u0915\u094D\u200D\u0937", L"\u0915\u094D\u200D\u0937"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePoints(WideToDisplay(c.text)), CodePoints(c.shown)) << c.what;
        if (c.text.find(wchar_t(0xD800)) == std::wstring::npos) {
            EXPECT_EQ(CodePoints(Utf8ToDisplay(WideToUtf8(c.text))), CodePoints(c.shown)) << c.what;
        }
    }
}

// The character classes the display and the name check share, at their edges.
TEST(Utf8TextTest, CharacterClassesFollowTheUnicodeProperties) {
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
    };
    for (const auto& c : kCases) {
        const unsigned code = unsigned(c.c);
        EXPECT_EQ(IsHiddenControl(c.c), c.hidden) << std::hex << code;
        EXPECT_EQ(IsWhiteSpace(c.c), c.white) << std::hex << code;
        EXPECT_EQ(IsBlankCharacter(c.c), c.blank) << std::hex << code;
        EXPECT_EQ(IsVisibleBaseCharacter(c.c), c.visibleBase) << std::hex << code;
    }
}

TEST(Utf8TextTest, NormalFormCJoinsWhatLooksAlike) {
    EXPECT_EQ(CodePoints(ToNfc(L"cafe\u0301")), CodePoints(L"caf\u00E9"));
    EXPECT_TRUE(IsNfc(L"caf\u00E9"));
    EXPECT_FALSE(IsNfc(L"cafe\u0301"));
    EXPECT_EQ(CodePoints(ToNfc(L"\u212B")), CodePoints(L"\u00C5")) << "the angstrom sign is a letter A with a ring";
    EXPECT_EQ(CodePoints(ToNfc(L"\U0001F600 x")), CodePoints(L"\U0001F600 x"));
    const std::wstring broken = std::wstring(L"e\u0301") + wchar_t(0xD800);
    EXPECT_EQ(CodePoints(ToNfc(broken)), CodePoints(broken)) << "no code point: left as it is";
}

// What a copy or an export carries: the text as shown, without the marks that only
// lay it out (a mark pasted into an editor is a refused character).
TEST(Utf8TextTest, LayoutMarksComeOffForCopies) {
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
TEST(Utf8TextTest, WireLookAlikesShowApart) {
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
        {"the minority script goes, whichever it is", L"\u0440\u0430\u0443p\u0430\u043B", L"\u0440\u0430\u0443\\x70\u0430\u043B"},
        {"a label of one script stays", L"\u0440\u0430\u0443\u0440\u0430\u04CF.com", L"\u0440\u0430\u0443\u0440\u0430\u04CF.com"},
        {"scripts in separate labels stay", L"\u043F\u0440\u0438\u043C\u0435\u0440.example", L"\u043F\u0440\u0438\u043C\u0435\u0440.example"},
        {"Latin with Japanese stays", L"abc\u65E5\u672C\u3072.jp", L"abc\u65E5\u672C\u3072.jp"},
        {"Greek omicron in a Latin word of a URL", L"http://g\u03BFogle.com/a", L"http://g\\u03bfogle.com/a"},
        {"Hebrew and Arabic in one label", L"\u05D0\u05D1\u0628", L"\u200E\u05D0\u05D1\\u0628"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePoints(WideToDisplay(c.text)), CodePoints(c.shown)) << c.what;
        EXPECT_EQ(CodePoints(Utf8ToDisplay(WideToUtf8(c.text))), CodePoints(c.shown)) << c.what;
    }
    // Neither rule reaches the user's own names, which are kept in NFC and as typed.
    EXPECT_EQ(CodePoints(UserTextToDisplay(L"\u0430pple")), CodePoints(L"\u0430pple"));
    // The rules beside an ill-formed byte, which ends a label.
    EXPECT_EQ(CodePoints(Utf8ToDisplay("\xD0\xB0pple\xFF" "cafe\xCC\x81")), CodePoints(L"\\u0430pple\\xffcafe\\u0301"));
    EXPECT_EQ(CodePoints(Utf8ToDisplay("\xD0\xB0\xFFpple")), CodePoints(L"\u0430\\xffpple"));
}

// Emoji sequences show as they are, the presentation selector, keycaps and joined
// pictographs included: they used to show as "\u2615\ufe0f" and "...\u200d...". A
// selector or a joiner that belongs to no emoji is still written out.
TEST(Utf8TextTest, EmojiSequencesShowAsTheyAre) {
    struct Case {
        const char* what;
        std::wstring text;
        bool asItIs;
    };
    const Case cases[] = {
        {"a selector after an emoji shown as emoji anyway", L"\u2615\uFE0F cafe", true},
        {"a selector that makes a heart an emoji", L"\u2764\uFE0F router", true},
        {"a keycap", L"1\uFE0F\u20E3", true},
        {"a flag joined to a rainbow", L"\U0001F3F3\uFE0F\u200D\U0001F308", true},
        {"a skin tone and a joiner", L"\U0001F9D1\U0001F3FD\u200D\U0001F4BB", true},
        {"a heart between two people", L"\U0001F469\u200D\u2764\uFE0F\u200D\U0001F468", true},
        {"a selector after a letter", L"a\uFE0F", false},
        {"a selector after a digit with no keycap", L"1\uFE0F", false},
        {"a selector first", L"\uFE0F\u2615", false},
        {"a joiner after a selector after a letter", L"a\uFE0F\u200D\U0001F308", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideToDisplay(c.text) == c.text, c.asItIs) << c.what << ": " << CodePoints(WideToDisplay(c.text));
        EXPECT_EQ(Utf8ToDisplay(WideToUtf8(c.text)) == c.text, c.asItIs) << c.what;
        EXPECT_EQ(UserTextToDisplay(c.text) == c.text, c.asItIs) << c.what;
    }
}

// The user's own text shows as typed: a backslash stands single, so a copy pastes
// back as the same name ("CORP\pc-01" showed as "CORP\\pc-01", and pasted back as
// a name with two). A text that holds a hidden character is no kept text and
// shows as one from a file.
TEST(Utf8TextTest, UserTextShowsAsTyped) {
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
