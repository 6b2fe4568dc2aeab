#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "basekit/text/CharacterRules.h"
#include "basekit/text/DisplayText.h"
#include "basekit/text/NormalForms.h"
#include "basekit/text/Utf8Codec.h"
#include "tests/basekit/text/TextTestSupport.h"

namespace {


std::string Points(std::wstring_view text) {
    std::string out;
    for (const wchar_t c : text) {
        char cell[12];
        snprintf(cell, sizeof(cell), "%04X ", unsigned(c));
        out += cell;
    }
    return out;
}

bool AsciiLabelCharacter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

// ICU's data, asked as the test needs it.
class Confusables {
public:
    Confusables() {
        UErrorCode status = U_ZERO_ERROR;
        m_checker = uspoof_open(&status);
        m_nfkc = unorm2_getNFKCInstance(&status);
        m_nfd = unorm2_getNFDInstance(&status);
        m_idna = unorm2_getInstance(nullptr, "uts46", UNORM2_COMPOSE, &status);
        m_recommended = uspoof_getRecommendedSet(&status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    }
    ~Confusables() { uspoof_close(m_checker); }

    std::wstring Fold(std::wstring_view text) const { return Normalize(m_nfkc, text); }

    // The confusable skeleton of text as it stands, in code points.
    std::wstring SkeletonOf(std::wstring_view text) const {
        const std::u16string source = texttest::Utf16Of(text);
        UErrorCode error = U_ZERO_ERROR;
        std::u16string out(source.size() * 18 + 64, u'\0');
        const int32_t length = uspoof_getSkeleton(m_checker, 0, source.data(), int32_t(source.size()), out.data(),
                                                  int32_t(out.size()), &error);
        EXPECT_TRUE(U_SUCCESS(error)) << u_errorName(error);
        return Wide(out.data(), U_SUCCESS(error) ? length : 0);
    }

    // The skeleton of c that is ASCII letters and digits, as written ("\u03f9" as
    // "C") or folded ("\uff57" as "w"); empty when neither is.
    std::wstring AsciiSkeleton(char32_t c) const {
        const std::wstring one(1, wchar_t(c));
        for (const std::wstring& skeleton : {SkeletonOf(one), SkeletonOf(Fold(one))}) {
            if (!skeleton.empty() && std::all_of(skeleton.begin(), skeleton.end(), [](wchar_t s) { return AsciiLabelCharacter(s); })) {
                return skeleton;
            }
        }
        return {};
    }

    // The text as drawn: each character as its ASCII skeleton, else as the skeleton
    // of its fold.
    std::wstring Skeleton(std::wstring_view text) const {
        std::wstring out;
        for (const wchar_t c : text) {
            const std::wstring ascii = AsciiSkeleton(char32_t(c));
            out += ascii.empty() ? SkeletonOf(Fold(std::wstring(1, c))) : ascii;
        }
        return out;
    }

    // A character drawn as ASCII letters and digits alone that is no ASCII letter with
    // marks on it (NFD "\u00e9" is "e" and a mark).
    bool DrawsAsAscii(char32_t c) const {
        return !AsciiSkeleton(c).empty() && Normalize(m_nfd, std::wstring(1, wchar_t(c)))[0] >= 0x80;
    }

    // A letter or mark of a script in ICU's recommended set (UTS #39 Allowed).
    bool OwnLetter(char32_t c) const {
        UErrorCode error = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(UChar32(c), &error);
        return uset_contains(m_recommended, UChar32(c)) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED &&
               (U_GET_GC_MASK(UChar32(c)) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
    }

    // A letter of a Latin alphabet (ICU's recommended identifier characters) or a
    // digit of a script in use (recommended): the script's own, shown as it is.
    bool OwnLetterOrDigit(char32_t c) const {
        UErrorCode error = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(UChar32(c), &error);
        if ((U_GET_GC_MASK(UChar32(c)) & U_GC_ND_MASK) != 0 && script != USCRIPT_COMMON) {
            return uset_contains(m_recommended, UChar32(c));
        }
        return script == USCRIPT_LATIN && uset_contains(m_recommended, UChar32(c));
    }

    // Drawn as, folded to or mapped by IDNA (UTS #46) to a text holding ".", "/",
    // ":" or "@" but two or more full stops alone, and no script's own letter.
    bool DrawsAsSeparator(char32_t c) const {
        const auto holds = [](const std::wstring& text) {
            return text.find_first_of(L"./:@") != std::wstring::npos &&
                   (text.size() < 2 || text.find_first_not_of(L'.') != std::wstring::npos);
        };
        const std::vector<std::wstring> forms = Forms(c);
        return !OwnLetter(c) && std::any_of(forms.begin(), forms.end(), holds);
    }

    // Drawn so as two or more full stops alone ("\u2026" as "..."), and as no
    // other separator.
    bool DrawsAsFullStops(char32_t c) const {
        const std::vector<std::wstring> forms = Forms(c);
        return !OwnLetter(c) && !DrawsAsSeparator(c) && std::any_of(forms.begin(), forms.end(), [](const std::wstring& text) {
                   return text.find_first_of(L"./:@") != std::wstring::npos;
               });
    }

    // The scripts of a punctuation mark drawn as a separator whose Script_Extensions
    // name scripts ("\u3002": Bopo, Hani, Hang, Hira, Kana, Yiii); empty for any other.
    std::vector<UScriptCode> StopScripts(char32_t c) const {
        if ((U_GET_GC_MASK(UChar32(c)) & U_GC_P_MASK) == 0 || !DrawsAsSeparator(c)) {
            return {};
        }
        UScriptCode scripts[USCRIPT_CODE_LIMIT];
        UErrorCode error = U_ZERO_ERROR;
        const int32_t count = uscript_getScriptExtensions(UChar32(c), scripts, USCRIPT_CODE_LIMIT, &error);
        std::vector<UScriptCode> named;
        for (int32_t i = 0; U_SUCCESS(error) && i < count; ++i) {
            if (scripts[i] != USCRIPT_COMMON && scripts[i] != USCRIPT_INHERITED) {
                named.push_back(scripts[i]);
            }
        }
        return named;
    }

private:
    // What c is drawn as or taken for: its skeleton, its fold, the skeleton of its
    // fold and its IDNA mapping.
    std::vector<std::wstring> Forms(char32_t c) const {
        const std::wstring one(1, wchar_t(c));
        return {SkeletonOf(one), Fold(one), SkeletonOf(Fold(one)), Normalize(m_idna, one)};
    }
    static std::wstring Wide(const char16_t* text, int32_t length) {
        std::wstring out;
        for (int32_t i = 0; i < length;) {
            UChar32 c = 0;
            U16_NEXT(text, i, length, c);
            out += wchar_t(c);
        }
        return out;
    }
    static std::wstring Normalize(const UNormalizer2* form, std::wstring_view text) {
        const std::u16string source = texttest::Utf16Of(text);
        std::u16string out(source.size() * 18 + 8, u'\0');
        UErrorCode error = U_ZERO_ERROR;
        const int32_t length =
            unorm2_normalize(form, source.data(), int32_t(source.size()), out.data(), int32_t(out.size()), &error);
        return Wide(out.data(), U_SUCCESS(error) ? length : 0);
    }

    USpoofChecker* m_checker = nullptr;
    const UNormalizer2* m_nfkc = nullptr;
    const UNormalizer2* m_nfd = nullptr;
    const UNormalizer2* m_idna = nullptr;
    const USet* m_recommended = nullptr;
};

// The first letter (general category L) of each script, past ASCII.
std::map<UScriptCode, wchar_t> FirstLetterOfEachScript() {
    std::map<UScriptCode, wchar_t> letterOf;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        UErrorCode error = U_ZERO_ERROR;
        if ((U_GET_GC_MASK(UChar32(c)) & U_GC_L_MASK) != 0 && !IsHiddenControl(c)) {
            letterOf.emplace(uscript_getScript(UChar32(c), &error), wchar_t(c));
        }
    }
    return letterOf;
}

std::wstring Shown(std::wstring_view text) {
    return WithoutLayoutMarks(WideToDisplay(text));
}

bool AllAscii(std::wstring_view text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; });
}

}  // namespace

// The classic look-alikes of a name: each shows apart from the name it poses as.
TEST(LookAlikeRuleTest, ClassicLookAlikesShowApart) {
    const std::pair<std::wstring, std::wstring> pairs[] = {
        {L"scope.com", L"\u0455\u0441\u043E\u0440\u0435.com"},
        {L"apple.com", L"\u0430\u0440\u0440l\u0435.com"},
        {L"appie.com", L"\u0430\u0440\u0440\u04CF\u0435.com"},
        {L"google.com", L"g\u043E\u043Egle.com"},
        {L"google.com", L"\u0261oo\u0261le.com"},
        {L"33.com", L"\u0417\u0417.com"},
        {L"my pc", L"my\u00A0pc"},
        {L"www.example.com", L"\u0561\u0561\u0561.example.com"},
        {L"TOKYO.jp", L"\u03A4\u039F\u039A\u03A5\u039F.jp"},
        {L"paypal.com", L"\u0440\u0430\u0443\u0440\u0430l.com"},
        {L"paypai.com", L"\u0440\u0430\u0443\u0440\u0430\u04CF.com"},
        {L"ebay.com", L"\u0435b\u0430\u0443.com"},
        {L"office.com", L"o\uFB00ice.com"},
    };
    Confusables data;
    for (const auto& [name, lookAlike] : pairs) {
        ASSERT_EQ(data.Skeleton(name), data.Skeleton(lookAlike)) << Points(lookAlike);
        EXPECT_EQ(Shown(name), name);
        EXPECT_NE(data.Skeleton(Shown(lookAlike)), data.Skeleton(name)) << Points(Shown(lookAlike));
        EXPECT_EQ(Utf8ToDisplay(WideToUtf8(lookAlike)), WideToDisplay(lookAlike));
    }
}

// Labels that draw as ASCII ones, in every script, generated from ICU's data: every
// character of any general category but the marks (symbols and punctuation too)
// whose skeleton as written or as folded by compatibility is ASCII letters and
// digits, and which is no ASCII letter with marks on it, nor a letter of a Latin
// alphabet in ICU's recommended set or a digit of a script in use (the script's
// own, which show as they are: counted apart). Each alone, doubled, before a digit and a hyphen, beside an ASCII letter,
// with a mark after it and with a hidden character inside, against its ASCII twin
// (the same label with each such character written as its skeleton): the two must
// show apart. Then each doubled with, at every position, a mark past U+FFFF, a digit
// of another script, U+FFFC, U+2800 and U+2010 (and its twin with those three), and
// its twin in fullwidth: none may show raw, every character past ASCII written out.
TEST(LookAlikeRuleTest, GeneratedAsciiSkeletonLabelsShowNoneRaw) {
    Confusables data;
    std::vector<wchar_t> marks;   // nonspacing and enclosing marks past U+FFFF
    std::vector<wchar_t> digits;  // the decimal digits of the scripts
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        const uint32_t category = U_GET_GC_MASK(UChar32(c));
        UErrorCode error = U_ZERO_ERROR;
        if (c > 0xFFFF && (category & (U_GC_MN_MASK | U_GC_ME_MASK)) != 0 && !IsHiddenControl(c)) {
            marks.push_back(wchar_t(c));
        } else if ((category & U_GC_ND_MASK) != 0 && uscript_getScript(UChar32(c), &error) != USCRIPT_COMMON) {
            digits.push_back(wchar_t(c));
        }
    }
    ASSERT_GT(marks.size(), 600u);
    ASSERT_GT(digits.size(), 500u);
    std::map<std::string, std::pair<size_t, size_t>> perScript;  // labels shown apart, shown raw
    size_t own = 0;
    size_t nextMark = 0;
    size_t nextDigit = 0;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        const UChar32 u = UChar32(c);
        if (!u_isdefined(u) || (c >= 0xD800 && c <= 0xDFFF) || IsHiddenControl(c) ||
            (U_GET_GC_MASK(u) & U_GC_M_MASK) != 0 || !data.DrawsAsAscii(c) || data.DrawsAsSeparator(c)) {
            continue;
        }
        const std::wstring l(1, wchar_t(c));
        if (data.OwnLetterOrDigit(c)) {
            ++own;
            EXPECT_EQ(Points(Shown(l + L".com")), Points(l + L".com"));
            continue;
        }
        UErrorCode error = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(u, &error);
        auto& [apart, raw] = perScript[uscript_getShortName(script)];
        const std::wstring twin = data.AsciiSkeleton(c);
        const auto expectApart = [&](const std::wstring& label, const std::wstring& ascii) {
            const std::wstring text = label + L".com";
            const std::wstring asciiText = ascii + L".com";
            if (!IsNfc(text) || !IsNfc(asciiText)) {
                return;  // composed otherwise: no twin as its own text
            }
            const bool twins = data.Skeleton(text) == data.Skeleton(asciiText);
            const bool shownApart = data.Skeleton(Shown(text)) != data.Skeleton(Shown(asciiText));
            EXPECT_TRUE(twins) << Points(text) << "beside " << Points(asciiText);
            EXPECT_TRUE(shownApart) << Points(text) << "shows as " << Points(Shown(text));
            EXPECT_EQ(Utf8ToDisplay(WideToUtf8(text)), WideToDisplay(text)) << Points(text);
            (shownApart ? apart : raw) += 1;
        };
        const auto expectNoneRaw = [&](const std::wstring& label) {
            const std::wstring text = label + L".com";
            if (!IsNfc(text)) {
                return;
            }
            const std::wstring shown = Shown(text);
            EXPECT_TRUE(AllAscii(shown)) << Points(text) << "shows as " << Points(shown);
            EXPECT_EQ(Utf8ToDisplay(WideToUtf8(text)), WideToDisplay(text)) << Points(text);
            (AllAscii(shown) ? apart : raw) += 1;
        };
        expectApart(l, twin);
        expectApart(l + l, twin + twin);
        expectApart(l + L"1-", twin + L"1-");
        expectApart(L"x" + l, L"x" + twin);
        expectApart(l + L"\u0307", twin + L"\u0307");
        expectApart(l + L"\u00AD" + l, twin + L"\u00AD" + twin);
        std::wstring wide;
        for (const wchar_t t : twin) {
            wide += wchar_t(t - 0x21 + 0xFF01);
        }
        expectNoneRaw(wide);
        expectNoneRaw(l + wide);
        const std::wstring doubled = l + l;
        for (size_t at = 0; at <= doubled.size(); ++at) {
            const auto with = [&](const std::wstring& text, wchar_t inside) {
                return text.substr(0, at) + inside + text.substr(at);
            };
            expectNoneRaw(with(doubled, marks[nextMark++ % marks.size()]));
            // A digit of another script, where it has one to mix with: a symbol of
            // no script drawn as "x" beside a digit drawn otherwise ("\u00d7\u06f6")
            // draws as no ASCII label.
            wchar_t digit = 0;
            do {
                digit = digits[nextDigit++ % digits.size()];
            } while (uscript_hasScript(UChar32(digit), script));
            if (script != USCRIPT_COMMON || (U_GET_GC_MASK(u) & (U_GC_L_MASK | U_GC_N_MASK)) != 0) {
                expectNoneRaw(with(doubled, digit));
            }
            for (const wchar_t blank : {L'\uFFFC', L'\u2800', L'\u2010'}) {
                expectNoneRaw(with(doubled, blank));
                if (at <= twin.size()) {
                    expectNoneRaw(twin.substr(0, at) + blank + twin.substr(at));
                }
            }
        }
    }
    std::string counts;
    size_t labels = 0;
    for (const auto& [name, count] : perScript) {
        counts += name + " " + std::to_string(count.first) + "/" + std::to_string(count.second) + ", ";
        labels += count.first + count.second;
    }
    printf("generated labels shown apart/raw per script: %s%zu labels; letters and digits of their own alphabet shown as they are: %zu\n",
           counts.c_str(), labels, own);
    for (const char* name : {"Armn", "Cher", "Lisu", "Copt", "Grek", "Cyrl", "Latn", "Zyyy", "Wara"}) {
        EXPECT_GT(perScript[name].first, 2u) << name;
    }
}

// Every code point of every general category (unassigned and private-use ones one in
// 61), at every position of a short escaped whole-script look-alike of each of four
// scripts in turn: where the label's letters and digits alone still draw as an ASCII
// label (the character is none of a letter or digit drawn otherwise), none of its
// letters shows raw, whatever stands beside them: a modifier letter, a spacing mark,
// a symbol, punctuation, a selector. And every character drawn as, folded to or
// mapped by IDNA to ".", "/", ":" or "@" is written out between ASCII letters, but
// one drawn so as two or more full stops alone ("\u2026" as "..."), which poses as
// no separator a name holds: it shows as it is (a letter so drawn, beside ASCII
// letters, is of a second script: it is shown between spaces).
TEST(LookAlikeRuleTest, GeneratedEveryCharacterBesideALookAlikeShowsNoneRaw) {
    Confusables data;
    const std::wstring lookAlikes[] = {L"\u0455\u0441", L"\u03A4\u039F", L"\u0561\u0578", L"\u13AA\u13DF"};
    for (const std::wstring& label : lookAlikes) {
        ASSERT_TRUE(AllAscii(Shown(label + L".com"))) << Points(label);
    }
    size_t beside = 0;
    size_t separators = 0;
    size_t fullStops = 0;
    size_t next = 0;
    std::map<std::string, size_t> rawPerCategory;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        const UChar32 u = UChar32(c);
        const int8_t type = u_charType(u);
        if ((c >= 0xD800 && c <= 0xDFFF) ||
            ((type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR) && c % 61 != 0)) {
            continue;
        }
        const std::wstring one(1, wchar_t(c));
        if (data.DrawsAsSeparator(c)) {
            ++separators;
            const std::wstring shown = Shown(L"a" + one + L"b.com");
            EXPECT_EQ(shown.find(wchar_t(c)), std::wstring::npos) << Points(one) << "shows as " << Points(shown);
        } else if (data.DrawsAsFullStops(c)) {
            ++fullStops;
            const bool letter = (U_GET_GC_MASK(u) & U_GC_L_MASK) != 0;
            const std::wstring text = letter ? L"a " + one + L" b" : L"a" + one + L"b.com";
            // No separator, but a name written out where IDNA maps it away; prose shows it.
            if (texttest::IdnaMapsAway(one)) {
                EXPECT_EQ(Shown(text).find(wchar_t(c)), std::wstring::npos) << Points(text);
            } else {
                EXPECT_EQ(Points(Shown(text)), Points(text));
                EXPECT_EQ(FirstWireEscape(text), text.size()) << Points(text);
            }
            EXPECT_EQ(Points(WithoutLayoutMarks(WideProseToDisplay(text))), Points(text));
        }
        // A letter or digit drawn as no ASCII makes another word of the label.
        const uint32_t category = U_GET_GC_MASK(u);
        if ((category & (U_GC_L_MASK | U_GC_N_MASK)) != 0 && (category & U_GC_LM_MASK) == 0 &&
            data.AsciiSkeleton(c).empty()) {
            continue;
        }
        const std::wstring& label = lookAlikes[next++ % std::size(lookAlikes)];
        for (size_t at = 0; at <= label.size(); ++at) {
            const std::wstring text = label.substr(0, at) + one + label.substr(at) + L".com";
            const std::wstring shown = Shown(text);
            ++beside;
            const bool raw = shown.find_first_of(label) != std::wstring::npos;
            EXPECT_FALSE(raw) << Points(text) << "shows as " << Points(shown);
            if (raw) {
                ++rawPerCategory[std::to_string(type)];
            }
            if (at == 1) {
                EXPECT_EQ(Utf8ToDisplay(WideToUtf8(text)), WideToDisplay(text)) << Points(text);
            }
        }
    }
    std::string counts;
    for (const auto& [category, count] : rawPerCategory) {
        counts += "category " + category + ": " + std::to_string(count) + ", ";
    }
    printf("look-alikes with a character beside: %zu, raw by category: %s; characters drawn as separators: %zu, "
           "as full stops alone: %zu\n",
           beside, counts.c_str(), separators, fullStops);
    EXPECT_GT(beside, 80000u);
    EXPECT_GT(separators, 40u);
    EXPECT_GE(fullStops, 3u);
}

// Every punctuation mark drawn as a separator whose Script_Extensions name scripts
// ("\u3002", "\u0589", "\u05c3"), generated from ICU's data, with a letter of each of
// its scripts: between two such letters, after one, before one and with spaces and
// digits between, it shows as it is; beside an ASCII letter, between a letter of its
// scripts and an ASCII one, and with no letter beside it, it is written out.
TEST(LookAlikeRuleTest, GeneratedScriptStopsShowAmongTheirScriptsLettersAlone) {
    Confusables data;
    const std::map<UScriptCode, wchar_t> letterOf = FirstLetterOfEachScript();
    size_t stops = 0;
    size_t pairs = 0;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        const std::vector<UScriptCode> scripts = data.StopScripts(c);
        if (scripts.empty()) {
            continue;
        }
        ++stops;
        const std::wstring stop(1, wchar_t(c));
        const auto raw = [&](const std::wstring& text) {
            EXPECT_EQ(Utf8ToDisplay(WideToUtf8(text)), WideToDisplay(text)) << Points(text);
            return Shown(text).find(wchar_t(c)) != std::wstring::npos;
        };
        for (const UScriptCode script : scripts) {
            const auto found = letterOf.find(script);
            if (found == letterOf.end()) {
                continue;
            }
            ++pairs;
            const std::wstring l(1, found->second);
            for (const std::wstring& text : {l + stop + l, l + stop, stop + l, l + L" 1" + stop + L"2 " + l}) {
                EXPECT_TRUE(raw(text)) << Points(text) << "shows as " << Points(Shown(text));
            }
            EXPECT_NE(FirstWireEscape(stop + l), 0u) << Points(stop + l);
            for (const std::wstring& text : {l + stop + L"com", L"google" + stop + l, L"x" + stop + L" " + l}) {
                EXPECT_FALSE(raw(text)) << Points(text) << "shows as " << Points(Shown(text));
            }
        }
        for (const std::wstring& text : {L"google" + stop + L"com", stop, L"192" + stop + L"168"}) {
            EXPECT_FALSE(raw(text)) << Points(text) << "shows as " << Points(Shown(text));
        }
    }
    printf("script stops: %zu, with a letter of each of their scripts: %zu\n", stops, pairs);
    EXPECT_GE(stops, 10u);
    EXPECT_GE(pairs, 20u);
}

// Every decimal digit drawn as a separator ("\u0660" and "\u06f0" as "."), generated
// from ICU's data (general category Nd): right beside a digit of its own numbering
// system (the same zero), before, after or between such digits and in a number with
// a full stop, it shows as it is; alone, between letters of its script or ASCII
// ones, beside ASCII digits or those of another system, and with a space between it
// and its own system's digits, it is written out.
TEST(LookAlikeRuleTest, GeneratedDigitsDrawnAsSeparatorsShowBesideTheirOwnSystemsDigits) {
    Confusables data;
    const std::map<UScriptCode, wchar_t> letterOf = FirstLetterOfEachScript();
    std::string found;
    size_t digits = 0;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (u_charType(UChar32(c)) != U_DECIMAL_DIGIT_NUMBER || !data.DrawsAsSeparator(c)) {
            continue;
        }
        ++digits;
        found += Points(std::wstring(1, wchar_t(c)));
        const std::wstring d(1, wchar_t(c));
        const char32_t zero = c - char32_t(u_charDigitValue(UChar32(c)));
        // Another digit of its system and one of another (ASCII's, or the Arabic-Indic one).
        const std::wstring own(1, wchar_t(zero + (c == zero + 1 ? 2 : 1)));
        const std::wstring other(1, zero == 0x660 ? L'\u06F1' : L'\u0661');
        UErrorCode error = U_ZERO_ERROR;
        const auto letter = letterOf.find(uscript_getScript(UChar32(c), &error));
        const std::wstring l = letter == letterOf.end() ? L"x" : std::wstring(1, letter->second);
        const auto raw = [&](const std::wstring& text) {
            EXPECT_EQ(Utf8ToDisplay(WideToUtf8(text)), WideToDisplay(text)) << Points(text);
            return Shown(text).find(wchar_t(c)) != std::wstring::npos;
        };
        for (const std::wstring& text : {own + d, d + own, own + d + d + own, own + d + d + d, own + d + L"." + own,
                                         l + L" " + own + d + d + L" " + l, d + own + L"-" + own}) {
            EXPECT_TRUE(raw(text)) << Points(text) << "shows as " << Points(Shown(text));
            EXPECT_EQ(Points(Shown(text)), Points(text));
            EXPECT_EQ(FirstWireEscape(text), text.size()) << Points(text);
        }
        for (const std::wstring& text : {d, l + d + l, L"a" + d + L"b", L"1" + d + L"2", other + d + other,
                                         own + L" " + d + L" " + own, l + d, d + L"com", own + L"." + d}) {
            EXPECT_FALSE(raw(text)) << Points(text) << "shows as " << Points(Shown(text));
            EXPECT_LT(FirstWireEscape(text), text.size()) << Points(text);
        }
    }
    printf("decimal digits drawn as separators: %s(%zu)\n", found.c_str(), digits);
    EXPECT_GE(digits, 2u);
}

// Ordinary sentences of scripts with full stops and colons of their own, and the
// ellipsis of any: each shows as it is.
TEST(LookAlikeRuleTest, OrdinarySentencesShowAsTheyAre) {
    const std::wstring sentences[] = {
        L"\u3053\u3093\u306B\u3061\u306F\u3002",                                      // Japanese
        L"\u6771\u4EAC\u3002\u5927\u962A",
        L"\u4ECA\u65E5\u306F\u3044\u3044\u5929\u6C17\u3067\u3059\u306D\u3002\u30C6\u30B9\u30C8\u3067\u3059\u3002",
        L"\u4F60\u597D\u3002\u4E16\u754C\u3002\u6211\u4EEC\u660E\u5929\u89C1\u3002",          // Chinese
        L"\u0532\u0561\u0580\u0587 \u0571\u0565\u0566\u0589 \u053C\u0561\u057E \u0565\u0574\u0589",  // Armenian
        L"\u0646\u0633\u0628\u0629 \u0665\u066A \u0645\u0646 \u0627\u0644\u0633\u0643\u0627\u0646",  // Arabic
        L"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD\u05C3",                      // Hebrew
        // Numbers of Arabic and Persian text, whose zeros draw as full stops.
        L"\u0641\u064A \u0639\u0627\u0645 \u0662\u0660\u0662\u0664",                      // in the year 2024
        L"\u0627\u0644\u0633\u0639\u0631 \u0661\u0660\u0660 \u0631\u064A\u0627\u0644",  // the price: 100 riyals
        L"\u0627\u0644\u0648\u0632\u0646 \u0661\u0660.\u0665 \u0643\u063A",              // the weight: 10.5 kg
        L"\u0633\u0627\u0644 \u06F1\u06F4\u06F0\u06F0",                                // the year 1400
        L"\u06F2\u06F0 \u062F\u0631\u0635\u062F",                                      // 20 percent
        L"\u0662\u0660-\u0661\u0660-\u0662\u0660\u0662\u0664",
    };
    for (const std::wstring& text : sentences) {
        EXPECT_EQ(Points(Shown(text)), Points(text));
        EXPECT_EQ(Utf8ToDisplay(WideToUtf8(text)), WideToDisplay(text)) << Points(text);
        EXPECT_EQ(FirstWireEscape(text), text.size()) << Points(text);
    }
    // The ellipsis of any script and the fullwidth comma of Chinese are prose: IDNA
    // maps them to ASCII, so a name writes them out and the prose display shows them.
    for (const std::wstring& text : {std::wstring(L"\u4F60\u597D\uFF0C\u4E16\u754C\u3002"), std::wstring(L"Loading\u2026"), std::wstring(L"Wait\u2026 done"),
                                     std::wstring(L"www.example.com/a-very-long-pa\u2026"),
                                     std::wstring(L"\u3061\u3087\u3063\u3068\u2026"), std::wstring(L"and so on\u2025")}) {
        EXPECT_EQ(Points(WithoutLayoutMarks(WideProseToDisplay(text))), Points(text));
        EXPECT_EQ(Utf8ProseToDisplay(WideToUtf8(text)), WideProseToDisplay(text)) << Points(text);
        EXPECT_LT(FirstWireEscape(text), text.size()) << Points(text);
    }
}

// The look-alikes users of many scripts met raw: each shows with the characters
// named written out, from the wire either way; the user's own text shows as typed.
TEST(LookAlikeRuleTest, NamedLookAlikesShowTheirPosersWrittenOut) {
    struct Case {
        std::wstring text;
        std::wstring posers;  // written out
    };
    const Case cases[] = {
        // The skeleton as written: a lunate sigma draws as "C", its fold does not.
        {L"www.\u03F9\u039F\u039C", L"\u03F9\u039F\u039C"},
        {L"\u03F2\u03BF\u03C1.com", L"\u03F2\u03BF\u03C1"},
        // Punctuation and symbols drawn as, or folded or mapped to, separators.
        {L"amazon\uFF0Ecom", L"\uFF0E"},
        {L"paypal\u2024com", L"\u2024"},
        {L"paypal\uFE52com", L"\uFE52"},
        {L"amazon\u3002com", L"\u3002"},
        {L"google.com\u2044accounts.evil.test", L"\u2044"},
        {L"google.com\u2215accounts.evil.test", L"\u2215"},
        {L"bank\uFF1A8080", L"\uFF1A"},
        {L"http\uFF1A\uFF0F\uFF0Fevil", L"\uFF1A\uFF0F"},
        {L"user\uFF20evil.test", L"\uFF20"},
        {L"www\u2488com", L"\u2488"},
        {L"http:\u2AFDevil", L"\u2AFD"},
        {L"google\u3002com", L"\u3002"},
        {L"\u65E5\u672C\u3002com", L"\u3002"},
        {L"google\uFF61com", L"\uFF61"},
        {L"bank\u0589com", L"\u0589"},
        // Symbols whose skeleton is a letter: letters of the label.
        {L"\u237Apple.com", L"\u237A"},
        {L"paypa\u2223.com", L"\u2223"},
        {L"paypa\u05C0.com", L"\u05C0"},
        {L"paypa\uFFE8.com", L"\uFFE8"},
        // Latin letters outside ICU's recommended set, and a dotless i under a dot.
        {L"paypa\u01C0.com", L"\u01C0"},
        {L"he\u01C1o.com", L"\u01C1"},
        {L"\u0263ahoo.com", L"\u0263"},
        {L"\u028Bpdate.com", L"\u028B"},
        {L"\u01F2ropbox", L"\u01F2"},
        {L"i\u01CCfo", L"\u01CC"},
        {L"l\u0131\u0307nkedin.com", L"\u0131\u0307"},
        {L"\u0237\u0307ava.com", L"\u0237"},
        // What stands beside a whole-script look-alike.
        {L"\u0455\u0441\u043E\u0440\u0435\u02BC", L"\u0455\u0441\u043E\u0440\u0435"},
        {L"\u0440\u0430\u0443\u0440\u0430\u04CF\u02D0", L"\u0440\u0430\u0443\u0440\u0430\u04CF\u02D0"},
        {L"\u0455\u0441\u043E\u0440\u0435\U0001D165", L"\u0455\u0441\u043E\u0440\u0435"},
        {L"\u2139\uFE0Fnfo.com", L"\u2139"},
        {L"help\u2139\uFE0F", L"\u2139"},
        // Digits of two numbering systems, whatever their count.
        {L"\u0645\u062B\u0627\u0644\u0661\u0662-5.\u0645\u0635\u0631", L"5"},
        {L"\u0645\u062B\u0627\u0644\u0661\u0662-10.\u0645\u0635\u0631", L"10"},
        {L"host12\u0663.example", L"\u0663"},
        {L"\u0661\u0660\u06605", L"5"},
        {L"1\u0660\u0660", L"1"},
        // A zero drawn as a full stop with no digit of its system beside it.
        {L"\u0645\u062B\u0627\u0644\u0660\u0645\u0635\u0631", L"\u0660"},
        {L"\u0645\u062B\u0627\u0644\u06F0\u0645\u0635\u0631", L"\u06F0"},
        {L"a\u0660b", L"\u0660"},
        {L"1\u06602", L"\u0660"},
        {L"\u0661\u06F0\u0661", L"\u06F0"},
        {L"\u0661 \u0660 \u0661", L"\u0660"},
    };
    for (const Case& c : cases) {
        const std::wstring shown = Shown(c.text);
        for (const wchar_t poser : c.posers) {
            if (poser < 0x80) {
                EXPECT_NE(shown.find(L"\\x" + std::wstring(1, L"0123456789abcdef"[poser >> 4]) +
                                     std::wstring(1, L"0123456789abcdef"[poser & 0xF])),
                          std::wstring::npos)
                    << Points(c.text) << "shows as " << Points(shown);
            } else {
                EXPECT_EQ(shown.find(poser), std::wstring::npos) << Points(c.text) << "shows as " << Points(shown);
            }
        }
        EXPECT_EQ(Utf8ToDisplay(WideToUtf8(c.text)), WideToDisplay(c.text)) << Points(c.text);
        EXPECT_LT(FirstWireEscape(c.text), c.text.size()) << Points(c.text);
        EXPECT_EQ(UserTextToDisplay(c.text).find(L'\\'), std::wstring::npos) << Points(c.text);
    }
    // What the rule leaves alone: a Latin alphabet's letters, a script's own signs.
    for (const std::wstring text : {L"Aral\u0131k", L"Hawai\u02BBi", L"\u0930\u0935\u093F\u0903", L"\u101D\u102B",
                                    L"\u0645\u062B\u0627\u0644\u0661\u0662.\u0645\u0635\u0631", L"1920-1080"}) {
        EXPECT_EQ(Points(Shown(text)), Points(text));
    }
}
