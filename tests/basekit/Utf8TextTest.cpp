#include <gtest/gtest.h>

#include <string>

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
        {"a bad byte costs one character", "GET /caf\xE9.html", L"GET /caf\uFFFD.html"},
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
        EXPECT_EQ(CodePoints(WideToDisplay(Utf8ToWide(c.bytes))), CodePoints(c.shown)) << c.what;
    }
}

// Right-to-left letters and Arabic digits reorder what is beside them: with a digit
// label next to a Hebrew one, "pay.<shin>.1.test" was laid out exactly as
// "pay.1.<shin>.test". Each run is closed by a left-to-right mark, and a text with
// right-to-left letters opens with one, so only the characters of one run change
// places (a Hebrew or Arabic word still reads right to left).
TEST(Utf8TextTest, DisplayTextKeepsPartsOfRightToLeftTextInTheirOrder) {
    struct Case {
        const char* what;
        std::wstring text;
        std::wstring shown;
    };
    const Case cases[] = {
        {"left to right only", L"www.example.test 1.2", L"www.example.test 1.2"},
        {"digit label after a Hebrew one", L"pay.\u05E9.1.test", L"\u200Epay.\u05E9\u200E.1.test"},
        {"digit label before a Hebrew one", L"pay.1.\u05E9.test", L"\u200Epay.1.\u05E9\u200E.test"},
        {"a word with its points stays one run", L"\u05E9\u05B8\u05DC\u05D5\u05B9\u05DD 12",
         L"\u200E\u05E9\u05B8\u05DC\u05D5\u05B9\u05DD\u200E 12"},
        {"two words are two runs", L"\u05D0\u05D1 \u05D2", L"\u200E\u05D0\u05D1\u200E \u05D2\u200E"},
        {"Arabic letters and Arabic digits are separate runs", L"\u0628\u0663\u0664 \u0665",
         L"\u200E\u0628\u200E\u0663\u0664\u200E \u0665\u200E"},
        {"extended Arabic digits are no part of a run", L"\u0628\u06F1", L"\u200E\u0628\u200E\u06F1"},
        {"a run ends before an escape", L"\u05D0\u200B\u05D1", L"\u200E\u05D0\u200E\\u200b\u05D1\u200E"},
        {"right-to-left past the first plane", L"x\U00010900y", L"\u200Ex\U00010900\u200Ey"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePoints(WideToDisplay(c.text)), CodePoints(c.shown)) << c.what;
        EXPECT_EQ(CodePoints(Utf8ToDisplay(WideToUtf8(c.text))), CodePoints(c.shown)) << c.what;
    }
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
        {"format controls past the first plane", L"\U000110BD\U00013430\U0001BCA0\U0001D173",
         L"\\U000110bd\\U00013430\\U0001bca0\\U0001d173"},
        {"visible neighbours stay", L"\u200A\u2010\u205F\uFFFC\U0001F600\U000E1000\u00AC",
         L"\u200A\u2010\u205F\uFFFC\U0001F600\U000E1000\u00AC"},
        {"no code point at all", std::wstring(L"a") + wchar_t(0xD800) + wchar_t(0x110000),
         L"a\\ud800\\U00110000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePoints(WideToDisplay(c.text)), CodePoints(c.shown)) << c.what;
        if (c.text.find(wchar_t(0xD800)) == std::wstring::npos) {
            EXPECT_EQ(CodePoints(Utf8ToDisplay(WideToUtf8(c.text))), CodePoints(c.shown)) << c.what;
        }
    }
}

// The one list, edge by edge: both ends of every range are written out, the
// characters just outside are not; white space is a list of the same form.
TEST(Utf8TextTest, HiddenAndWhiteSpaceListsHoldTheirEdgesOnly) {
    const struct {
        const char* what;
        CodePointRanges ranges;
        bool (*member)(char32_t);
    } lists[] = {{"hidden", HiddenCharacters(), IsHiddenControl}, {"white space", WhiteSpaceCharacters(), IsWhiteSpace}};
    for (const auto& list : lists) {
        ASSERT_GT(list.ranges.size, 0u) << list.what;
        char32_t previousLast = 0;
        bool first = true;
        for (const CodePointRange& range : list.ranges) {
            SCOPED_TRACE(std::string(list.what) + " range at U+" + CodePoints(std::wstring(1, wchar_t(range.first))));
            ASSERT_LE(range.first, range.last);
            if (!first) {
                EXPECT_GT(range.first, previousLast + 1) << "ranges ascend and do not touch";
            }
            EXPECT_TRUE(list.member(range.first));
            EXPECT_TRUE(list.member(range.last));
            EXPECT_TRUE(list.member(range.first + (range.last - range.first) / 2));
            if (range.first > 0) {
                EXPECT_FALSE(list.member(range.first - 1));
            }
            if (range.last < 0xFFFFFFFF) {
                EXPECT_FALSE(list.member(range.last + 1));
            }
            previousLast = range.last;
            first = false;
        }
    }
    // White space that is shown as it is, and white space that is written out.
    EXPECT_TRUE(IsWhiteSpace(U' ') && !IsHiddenControl(U' '));
    EXPECT_TRUE(IsWhiteSpace(U'\u3000') && !IsHiddenControl(U'\u3000'));
    EXPECT_TRUE(IsWhiteSpace(U'\t') && IsHiddenControl(U'\t'));
    EXPECT_FALSE(IsWhiteSpace(U'\u200B')) << "zero-width space is a format character, not white space";
}
