// The two displays of a text from the wire: prose shows as its writer wrote it but
// for what hides, reorders or breaks a line; a name keeps every look-alike rule and
// writes out what IDNA maps away and the letters drawn as a separator beside
// another script.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ulocdata.h>
#include <unicode/uset.h>

#include <cstdio>
#include <string>
#include <vector>

#include "basekit/PacketInfo.h"
#include "basekit/text/CharacterRules.h"
#include "basekit/text/DisplayText.h"
#include "basekit/text/Utf8Codec.h"

namespace prosetest {

std::string Points(std::wstring_view text) {
    std::string out;
    for (const wchar_t c : text) {
        char one[12];
        snprintf(one, sizeof one, "%04X ", unsigned(c));
        out += one;
    }
    return out;
}

// The prose display of text, both ways in, without its layout marks.
std::wstring Prose(const std::wstring& text) {
    const std::wstring wide = WideProseToDisplay(text);
    EXPECT_EQ(prosetest::Points(Utf8ProseToDisplay(WideToUtf8(text))), prosetest::Points(wide)) << prosetest::Points(text);
    return WithoutLayoutMarks(wide);
}

std::wstring Name(const std::wstring& text) {
    const std::wstring wide = WideToDisplay(text);
    EXPECT_EQ(prosetest::Points(Utf8ToDisplay(WideToUtf8(text))), prosetest::Points(wide)) << prosetest::Points(text);
    return WithoutLayoutMarks(wide);
}

// The single code points of a locale's exemplar set of kind that a reader sees on
// their own or on the letter before them (no hidden character: a joiner in the
// set is drawn by the letters beside it, never alone); empty when ICU has none.
std::vector<wchar_t> Exemplars(const char* locale, ULocaleDataExemplarSetType kind) {
    UErrorCode status = U_ZERO_ERROR;
    ULocaleData* data = ulocdata_open(locale, &status);
    USet* set = ulocdata_getExemplarSet(data, nullptr, USET_IGNORE_SPACE, kind, &status);
    std::vector<wchar_t> out;
    if (U_SUCCESS(status)) {
        const int32_t size = uset_size(set);
        for (int32_t i = 0; i < size; ++i) {
            const UChar32 c = uset_charAt(set, i);
            if (c >= 0 && !IsHiddenControl(char32_t(c)) && !IsWhiteSpace(char32_t(c))) {
                out.push_back(wchar_t(c));
            }
        }
    }
    uset_close(set);
    ulocdata_close(data);
    return out;
}

// An ordinary sentence of a locale from ICU's data: words of its letters (each
// starting with a letter, marks after letters), its punctuation after words, its
// quotation marks around one word, and a space between words where its script
// uses one (all of them: a space is a space in prose).
std::wstring Sentence(const char* locale) {
    const std::vector<wchar_t> letters = Exemplars(locale, ULOCDATA_ES_STANDARD);
    const std::vector<wchar_t> punctuation = Exemplars(locale, ULOCDATA_ES_PUNCTUATION);
    UErrorCode status = U_ZERO_ERROR;
    ULocaleData* data = ulocdata_open(locale, &status);
    UChar open[8] = {};
    UChar close[8] = {};
    const int32_t openLength = ulocdata_getDelimiter(data, ULOCDATA_QUOTATION_START, open, 8, &status);
    const int32_t closeLength = ulocdata_getDelimiter(data, ULOCDATA_QUOTATION_END, close, 8, &status);
    ulocdata_close(data);
    std::wstring sentence;
    size_t next = 0;
    size_t stop = 0;
    for (int word = 0; word < 8 && !letters.empty(); ++word) {
        std::wstring text;
        while (text.size() < 5) {
            const wchar_t c = letters[next++ % letters.size()];
            const bool mark = (U_GET_GC_MASK(UChar32(c)) & U_GC_M_MASK) != 0;
            if (!mark || !text.empty()) {
                text += c;
            }
        }
        if (word == 3 && U_SUCCESS(status)) {
            text = std::wstring(open, open + openLength) + text + std::wstring(close, close + closeLength);
        }
        if (!punctuation.empty() && word % 2 == 1) {
            text += punctuation[stop++ % punctuation.size()];
        }
        sentence += (sentence.empty() ? L"" : L" ") + text;
    }
    return sentence;
}

}  // namespace prosetest

using prosetest::Name;
using prosetest::Prose;
using prosetest::Sentence;

// What people write shows as written by the prose display; the name display writes
// out what no name holds in each (its rule is for names).
TEST(ProseDisplayTest, ShowsWhatPeopleWriteAsWritten) {
    struct Case {
        const wchar_t* text;
        bool nameWritesOut;  // the name display writes a character of it out
    };
    const Case cases[] = {
        {L"Windows\u2122 11", true},
        {L"\u00BD cup", true},
        {L"\u2116 5", true},
        {L"\u2105 John", true},
        {L"5 \u2030", false},
        {L"\u6CE8\u610F\uFF1A\u8BF7\u52FF\u5438\u70DF", true},  // fullwidth colon between Han
        {L"\u5317\u4EAC\uFF0F\u4E0A\u6D77", true},               // fullwidth solidus
        {L"\u5168\u54C1\uFF13\uFF10\uFF05\u30AA\u30D5", true},   // fullwidth digits and percent
        {L"\u06A9\u062A\u0627\u0628\u200C\u0647\u0627", false},  // a Persian plural with its non-joiner
        {L"\u06CC\u06C1 \u06A9\u062A\u0627\u0628 \u06C1\u06D2\u06D4", false},  // an Urdu sentence and its full stop
        {L"\u2139\uFE0F", true},
        {L"Loading\u2026", true},
        {L"caf\u00E9 au lait \u2014 \u00AB tr\u00E8s bon \u00BB", false},
    };
    for (const Case& c : cases) {
        const std::wstring text = c.text;
        EXPECT_EQ(prosetest::Points(Prose(text)), prosetest::Points(text));
        if (c.nameWritesOut) {
            EXPECT_NE(prosetest::Points(Name(text)), prosetest::Points(text));
        }
    }
}

// What hides, reorders or breaks a line is written out in prose as in a name, and
// so is an ill-formed byte; a backslash is written twice.
TEST(ProseDisplayTest, WritesOutWhatHidesReordersOrBreaksALine) {
    const struct {
        const char* bytes;
        const wchar_t* shown;
    } cases[] = {
        {"Re: \xE2\x80\xAE" "fdp.exe", L"Re: \\u202efdp.exe"},                   // a right-to-left override
        {"Re: \xE2\x81\xA7x\xE2\x81\xA9", L"Re: \\u2067x\\u2069"},               // an isolate
        {"Subject\r\nBcc: all", L"Subject\\r\\nBcc: all"},                      // a line break
        {"bell\x07 and \x1b[2J", L"bell\\x07 and \\x1b[2J"},                     // controls
        {"line\xE2\x80\xA8next", L"line\\u2028next"},                            // a line separator
        {"pay\xE2\x80\x8Bpal", L"pay\\u200bpal"},                                // drawn as nothing
        {"a\xE2\x80\x8C" "b", L"a\\u200cb"},                                     // a non-joiner joining nothing
        {"caf\xE9", L"caf\\xe9"},                                               // an ill-formed byte
        {"C:\\path \\u200b", L"C:\\\\path \\\\u200b"},                           // a backslash
    };
    for (const auto& c : cases) {
        EXPECT_EQ(prosetest::Points(WithoutLayoutMarks(Utf8ProseToDisplay(c.bytes))), prosetest::Points(c.shown)) << c.bytes;
    }
    // Right to left prose reads in its own order, its words after the program's.
    const std::wstring hebrew = L"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";
    const std::wstring shown = WideProseToDisplay(hebrew);
    EXPECT_EQ(shown.front(), kLayoutMark);
    EXPECT_EQ(shown.back(), kLayoutMark);
}

// Ordinary sentences of 30 languages, built from ICU's locale data (exemplar
// letters, punctuation and quotation marks), show exactly as written; a bidi
// override and a control put into each are still written out.
TEST(ProseDisplayTest, SentencesOfThirtyLanguagesShowAsWritten) {
    const char* const locales[] = {"ar", "fa", "ur", "he", "hi", "bn", "ta", "te", "ml", "si",
                                   "th", "lo", "km", "my", "zh", "ja", "ko", "ru", "uk", "el",
                                   "hy", "ka", "am", "mn", "vi", "tr", "fr", "de", "pl", "es"};
    size_t namesWrittenOut = 0;
    for (const char* locale : locales) {
        const std::wstring sentence = Sentence(locale);
        ASSERT_GT(sentence.size(), 20u) << locale;
        EXPECT_EQ(prosetest::Points(Prose(sentence)), prosetest::Points(sentence)) << locale;
        const std::wstring spoofed = L"\u202E" + sentence + L"\x07";
        EXPECT_EQ(prosetest::Points(Prose(spoofed)), prosetest::Points(L"\\u202e" + sentence + L"\\x07")) << locale;
        namesWrittenOut += Name(sentence) != sentence;
    }
    printf("sentences the name display writes out: %zu of %zu\n", namesWrittenOut, std::size(locales));
}

// A name writes out a letter drawn as "/" beside Latin and the compatibility
// characters IDNA maps away, and keeps names that hold neither as they are.
TEST(ProseDisplayTest, NamesWriteOutSeparatorLettersAndWhatIdnaMapsAway) {
    const struct {
        const wchar_t* text;
        const wchar_t* shown;
    } cases[] = {
        {L"google.com\u30CEevil.com", L"google.com\\u30ceevil.com"},
        {L"google.com\u4E3Fevil.com", L"google.com\\u4e3fevil.com"},
        {L"z\u00FCr\u2170ch.ch", L"z\u00FCr\\u2170ch.ch"},
        {L"\u217Daf\u00E9.fr", L"\\u217daf\u00E9.fr"},
        {L"\u2139.example", L"\\u2139.example"},
        {L"\u00B2.example", L"\\u00b2.example"},
        // Kept: kana and Han together, capitals, letters IDNA keeps.
        {L"\u30CE\u30FC\u30C8.jp", L"\u30CE\u30FC\u30C8.jp"},
        {L"\u65E5\u672C\u30CE\u6728.jp", L"\u65E5\u672C\u30CE\u6728.jp"},
        {L"\u00C9lys\u00E9e.fr", L"\u00C9lys\u00E9e.fr"},
        {L"\u0130stanbul.tr", L"\u0130stanbul.tr"},
        {L"stra\u00DFe.de", L"stra\u00DFe.de"},
        {L"\u03B5\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03CC\u03C2.gr", L"\u03B5\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03CC\u03C2.gr"},
    };
    for (const auto& c : cases) {
        const std::wstring text = c.text;
        EXPECT_EQ(prosetest::Points(Name(text)), prosetest::Points(c.shown)) << prosetest::Points(text);
        const bool kept = text == c.shown;
        EXPECT_EQ(FirstWireEscape(text) == text.size(), kept) << prosetest::Points(text);
        EXPECT_EQ(prosetest::Points(Prose(text)), prosetest::Points(text));
    }
}

// A URL shows its host by the name display and the rest as prose.
TEST(ProseDisplayTest, UrlShowsItsHostAsAName) {
    const struct {
        const char* url;
        const wchar_t* shown;
    } cases[] = {
        {"http://\xE2\x85\xBD" "afe.fr/Windows\xE2\x84\xA2 11", L"http://\\u217dafe.fr/Windows\u2122 11"},
        {"http://user@www\xEF\xBC\x8E" "bank.com:8080/\xE2\x84\x96?a=\xC2\xBD", L"http://user@www\\uff0ebank.com:8080/\u2116?a=\u00BD"},
        {"/a\xE2\x84\xA2/b://c", L"/a\u2122/b://c"},  // a path as sent
        {"http://\xE2\x80\xAE" "x/", L"http://\\u202ex/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(prosetest::Points(WithoutLayoutMarks(Utf8UrlToDisplay(c.url))), prosetest::Points(c.shown)) << c.url;
        EXPECT_EQ(Utf8UrlToDisplay(c.url), WideUrlToDisplay(Utf8ToWide(c.url))) << c.url;
    }
}

// A summary line holding names (a DNS query's, a mail command's domain) shows them
// by the name display and the words around them as prose: the look-alike host is
// written out, the subject beside it stays as written, and no text from the wire
// reads as a marked cell.
TEST(ProseDisplayTest, SummaryShowsItsMarkedNamesByTheNameRule) {
    // "p\u0430ypal.com": a Cyrillic letter among Latin ones.
    const std::string lookAlike = "p\xD0\xB0ypal.com";
    // "Windows\u2122 11 \u6ce8\u610f\uff1a\u8bf7\u52ff\u5438\u70df".
    const std::string subject = "Windows\xE2\x84\xA2 11 \xE6\xB3\xA8\xE6\x84\x8F\xEF\xBC\x9A\xE8\xAF\xB7\xE5\x8B\xBF"
                                "\xE5\x90\xB8\xE7\x83\x9F";
    struct Case {
        std::vector<std::string> pieces;  // odd ones are names
        std::wstring shown;
        bool plain;  // the cell is the summary itself
    };
    const std::vector<Case> cases = {
        {{"Query, Name=", lookAlike}, L"Query, Name=p\\u0430ypal.com", false},
        {{"C: MAIL FROM:<bob@", lookAlike, ">"}, L"C: MAIL FROM:<bob@p\\u0430ypal.com>", false},
        {{"C: EHLO ", lookAlike}, L"C: EHLO p\\u0430ypal.com", false},
        {{"C: Subject: " + subject}, L"C: Subject: Windows\u2122 11 \u6ce8\u610f\uff1a\u8bf7\u52ff\u5438\u70df", true},
        // Names in prose around them: each by its own display.
        {{"Response, Name=", lookAlike, ", Name=", "z\xC3\xBCr\xE2\x85\xB0" "ch.ch", " " + subject},
         L"Response, Name=p\\u0430ypal.com, Name=z\u00fcr\\u2170ch.ch Windows\u2122 11 "
         L"\u6ce8\u610f\uff1a\u8bf7\u52ff\u5438\u70df",
         false},
        // An ASCII name shows alike by both displays: the cell stays the summary.
        {{"Query, Name=", "www.example.com"}, L"Query, Name=www.example.com", true},
        // More names than the record marks: the last range reaches the last name.
        {{"Q ", lookAlike, " ", lookAlike, " ", lookAlike, " ", lookAlike, " ", lookAlike},
         L"Q p\\u0430ypal.com p\\u0430ypal.com p\\u0430ypal.com p\\u0430ypal.com p\\u0430ypal.com", false},
        // A summary from the wire that starts with the cell's mark is never read as marked.
        {{std::string("\xFF\x01\x00\x00\x00\x05", 6) + subject}, L"\\xff\\x01\\x00\\x00\\x00\\x05Windows\u2122 11 "
                                                                 L"\u6ce8\u610f\uff1a\u8bf7\u52ff\u5438\u70df",
         false},
    };
    PacketInfo info;
    std::string cell;
    for (const Case& c : cases) {
        info.Reset();
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const size_t at = info.info.size();
            info.AppendInfoText(c.pieces[i]);
            if (i % 2 == 1) {
                info.MarkInfoName(at, info.info.size());
            }
        }
        info.SummaryCell(cell);
        EXPECT_EQ(cell == info.info, c.plain) << info.info;
        std::wstring shown;
        PacketInfo::ForEachSummaryPart(cell, [&shown](std::string_view part, bool namesHost) {
            shown += namesHost ? Utf8ToDisplay(part) : Utf8ProseToDisplay(part);
        });
        EXPECT_EQ(prosetest::Points(WithoutLayoutMarks(shown)), prosetest::Points(c.shown)) << info.info;
    }
}
