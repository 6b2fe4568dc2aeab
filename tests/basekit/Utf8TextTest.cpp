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
        {"readable non-ASCII and a backslash stay", "caf\xC3\xA9 \\x1b \xD7\xA9\xD7\x9C", L"caf\u00E9 \\x1b \u05E9\u05DC"},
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

TEST(Utf8TextTest, WideToUtf8RoundTripsAndReplacesNonCodePoints) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}
