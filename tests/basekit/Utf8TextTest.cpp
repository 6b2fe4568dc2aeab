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
