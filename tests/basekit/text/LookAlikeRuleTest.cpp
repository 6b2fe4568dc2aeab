#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/ulocdata.h>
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
        m_recommended = uspoof_getRecommendedSet(&status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        m_alphabets = uset_openEmpty();
        for (int32_t i = 0; i < uloc_countAvailable(); ++i) {
            UErrorCode error = U_ZERO_ERROR;
            ULocaleData* data = ulocdata_open(uloc_getAvailable(i), &error);
            USet* set = ulocdata_getExemplarSet(data, nullptr, USET_ADD_CASE_MAPPINGS, ULOCDATA_ES_STANDARD, &error);
            if (U_SUCCESS(error)) {
                uset_addAll(m_alphabets, set);
            }
            uset_close(set);
            ulocdata_close(data);
        }
    }
    ~Confusables() {
        uspoof_close(m_checker);
        uset_close(m_alphabets);
    }

    std::wstring Fold(std::wstring_view text) const { return Normalize(m_nfkc, text); }

    // The skeleton of the text as drawn (folded), in code points.
    std::wstring Skeleton(std::wstring_view text) const {
        const std::u16string source = texttest::Utf16Of(Fold(text));
        UErrorCode error = U_ZERO_ERROR;
        std::u16string out(source.size() * 8 + 8, u'\0');
        const int32_t length = uspoof_getSkeleton(m_checker, 0, source.data(), int32_t(source.size()), out.data(),
                                                  int32_t(out.size()), &error);
        EXPECT_TRUE(U_SUCCESS(error)) << u_errorName(error);
        return Wide(out.data(), U_SUCCESS(error) ? length : 0);
    }

    // A character drawn as ASCII letters and digits alone that is no ASCII letter with
    // marks on it (NFD "\u00e9" is "e" and a mark).
    bool DrawsAsAscii(char32_t c) const {
        const std::wstring one(1, wchar_t(c));
        const std::wstring skeleton = Skeleton(one);
        return !skeleton.empty() && std::all_of(skeleton.begin(), skeleton.end(), [](wchar_t s) { return AsciiLabelCharacter(s); }) &&
               Normalize(m_nfd, one)[0] >= 0x80;
    }

    // A letter of a Latin alphabet (ICU's recommended identifier characters, a
    // language's exemplar letters, a ligature of them with case forms of its own) or a digit of a script in use
    // (recommended): the script's own, shown as it is.
    bool OwnLetterOrDigit(char32_t c) const {
        UErrorCode error = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(UChar32(c), &error);
        const int type = u_getIntPropertyValue(UChar32(c), UCHAR_DECOMPOSITION_TYPE);
        if ((U_GET_GC_MASK(UChar32(c)) & U_GC_ND_MASK) != 0 && script != USCRIPT_COMMON) {
            return uset_contains(m_recommended, UChar32(c));
        }
        if (script != USCRIPT_LATIN || (type != U_DT_NONE && type != U_DT_CANONICAL && type != U_DT_COMPAT)) {
            return false;
        }
        const std::u16string folded = texttest::Utf16Of(Fold(std::wstring(1, wchar_t(c))));
        return uset_contains(m_recommended, UChar32(c)) || uset_contains(m_alphabets, UChar32(c)) ||
               (type == U_DT_COMPAT && folded.size() > 1 && (u_toupper(UChar32(c)) != UChar32(c) || u_tolower(UChar32(c)) != UChar32(c)) &&
                uset_containsString(m_alphabets, folded.data(), int32_t(folded.size())));
    }

private:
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
    const USet* m_recommended = nullptr;
    USet* m_alphabets = nullptr;
};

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
// character whose skeleton, folded by compatibility, is ASCII letters and digits,
// and which is no ASCII letter with marks on it, nor a letter of a Latin alphabet
// or a digit of a script in use (the script's own, which show as they are: counted
// apart). Each alone, doubled, before a digit and a hyphen, beside an ASCII letter,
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
            (U_GET_GC_MASK(u) & (U_GC_L_MASK | U_GC_N_MASK)) == 0 || !data.DrawsAsAscii(c)) {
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
        const std::wstring twin = data.Skeleton(l);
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
            wchar_t digit = 0;
            do {
                digit = digits[nextDigit++ % digits.size()];
            } while (uscript_hasScript(UChar32(digit), script));
            expectNoneRaw(with(doubled, digit));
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
