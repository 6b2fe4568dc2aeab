#include <gtest/gtest.h>
#include <unicode/ubidi.h>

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
// right, mirrored where drawn mirrored, without the layout marks (which draw
// nothing), a mark after its letter as it is drawn on it. A shaping joiner
// stays: it shows in the letters beside it. level
// receives the line's direction (0 left to right).
std::u16string Visual(const std::wstring& display, int* level = nullptr) {
    std::u16string text;
    for (const wchar_t w : display) {
        const char32_t c = static_cast<char32_t>(w);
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
        if (c != u'\u200E') {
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

// Right-to-left text as a reader of Hebrew, Arabic or Persian reads it: each run
// of right-to-left words is one run, in its natural order; a mark goes only where a
// digit or a bracket would be pulled across a run ("pay.<shin>.1.test" and
// "pay.1.<shin>.test" used to be laid out alike), at the start of a text that
// starts right to left and at the end of one that ends so. Each run of words used
// to be closed by a mark, which laid "shalom olam" out as "olam shalom".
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
        {"a non-joiner that changes nothing is written out", L"\u0627\u200C\u0628",
         L"\u200E\u0627\\u200c\u0628\u200E"},
        {"a word with its points stays one run", L"\u05E9\u05B8\u05DC\u05D5\u05B9\u05DD 12",
         L"\u200E\u05E9\u05B8\u05DC\u05D5\u05B9\u05DD\u200E 12"},
        {"digit label after a Hebrew one", L"pay.\u05E9.1.test", L"pay.\u05E9\u200E.1.test"},
        {"digit label before a Hebrew one", L"pay.1.\u05E9.test", L"pay.1.\u05E9.test"},
        {"a bracket after a Hebrew word", L"\u05D0 (\u05D1)", L"\u200E\u05D0\u200E (\u05D1\u200E)"},
        {"Arabic letters and Arabic digits", L"\u0628\u0663\u0664 \u0665", L"\u200E\u0628\u0663\u0664 \u0665\u200E"},
        {"a European digit after Arabic ones", L"\u0663 1", L"\u0663\u200E 1"},
        {"an escape between two letters", L"\u05D0\u200B\u05D1", L"\u200E\u05D0\\u200b\u05D1\u200E"},
        {"right-to-left past the first plane", L"x\U00010900y", L"x\U00010900y"},
        {"a name ending right to left", L"host-\u05D0", L"host-\u05D0\u200E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePoints(WideToDisplay(c.text)), CodePoints(c.shown)) << c.what;
        EXPECT_EQ(CodePoints(Utf8ToDisplay(WideToUtf8(c.text))), CodePoints(c.shown)) << c.what;
    }
    // Laid out, a phrase of right-to-left words reads right to left, first word
    // rightmost.
    const std::wstring phrase = L"\u05DE\u05D7\u05E9\u05D1 \u05E9\u05DC \u05D3\u05E0\u05D9";
    const std::u16string reversed(phrase.rbegin(), phrase.rend());
    EXPECT_EQ(Hex(Visual(WideToDisplay(phrase))), Hex(reversed));
}

// One-to-one, proved on generated pairs rather than listed ones: every text of up
// to four pieces drawn from right-to-left letters (Hebrew, Arabic), left-to-right
// letters, European and Arabic digits, a dot, a space, brackets, a backslash, a
// point, a non-joiner, an extended Arabic digit (a European number to the
// algorithm) and an escaped character (and of five from a smaller set) is laid out by ICU's bidi
// algorithm, and no two show alike. Each line stays left to right, and a text of
// right-to-left words and spaces reads as their exact reverse.
TEST(Utf8TextTest, DifferentTextsNeverShowAlikeOnGeneratedPairs) {
    const std::vector<std::wstring> wide = {L"\u05D0", L"\u05D1", L"\u0628", L"\u062A", L"a", L"b",
                                            L"1",      L"2",      L"\u0661", L".",      L" ", L"(",
                                            L")",      L"\u200C", L"\\",     L"\u05B8", L"\u06F1", L"\u200B"};
    const std::vector<std::wstring> narrow = {L"\u05D0", L"\u0628", L"a", L"1", L".", L" ", L"(", L"\u200C"};
    std::map<std::u16string, std::wstring> seen;
    size_t collisions = 0;
    size_t phrases = 0;
    const auto check = [&](const std::wstring& text) {
        int level = -1;
        const std::u16string visual = Visual(WideToDisplay(text), &level);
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
