#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "basekit/text/CharacterRules.h"
#include "basekit/text/DisplayText.h"
#include "basekit/text/NormalForms.h"
#include "basekit/text/Utf8Codec.h"
#include "tests/basekit/text/TextTestSupport.h"

namespace {

// The system's locale sources, from Debian's locales package.
constexpr const char* kLocaleSources = "/usr/share/i18n/locales";

// The month and day names of one locale source's LC_TIME (mon, abmon, day, abday,
// alt_mon, ab_alt_mon): each "<U0412><U0441>" string as its characters. A locale
// that copies another's names has none of its own.
std::vector<std::wstring> TimeNames(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    char escape = '\\';
    char comment = '#';
    std::string logical;
    std::vector<std::string> entries;
    bool inTime = false;
    while (std::getline(in, line)) {
        if (line.rfind("escape_char", 0) == 0 || line.rfind("comment_char", 0) == 0) {
            const size_t at = line.find_first_not_of(" \t", line.find_first_of(" \t"));
            if (at != std::string::npos) {
                (line[0] == 'e' ? escape : comment) = line[at];
            }
            continue;
        }
        if (!line.empty() && line[0] == comment) {
            continue;
        }
        logical += line;
        if (!logical.empty() && logical.back() == escape) {
            logical.pop_back();
            continue;
        }
        std::string whole;
        whole.swap(logical);
        const size_t start = whole.find_first_not_of(" \t");
        if (start == std::string::npos) {
            continue;
        }
        whole.erase(0, start);
        if (whole.rfind("LC_TIME", 0) == 0) {
            inTime = true;
        } else if (whole.rfind("END LC_TIME", 0) == 0) {
            inTime = false;
        } else if (inTime) {
            entries.push_back(whole);
        }
    }
    std::vector<std::wstring> names;
    for (const std::string& entry : entries) {
        std::istringstream words(entry);
        std::string key;
        words >> key;
        if (key != "mon" && key != "abmon" && key != "day" && key != "abday" && key != "alt_mon" &&
            key != "ab_alt_mon") {
            continue;
        }
        std::wstring name;
        bool quoted = false;
        for (size_t i = entry.find_first_of(" \t"); i < entry.size(); ++i) {
            const char c = entry[i];
            if (c == '"') {
                if (quoted && !name.empty()) {
                    names.push_back(name);
                }
                name.clear();
                quoted = !quoted;
            } else if (quoted && c == '<' && entry.compare(i, 2, "<U") == 0) {
                const size_t end = entry.find('>', i);
                name += wchar_t(std::stoul(entry.substr(i + 2, end - i - 2), nullptr, 16));
                i = end;
            } else if (quoted && c == escape && i + 1 < entry.size()) {
                name += wchar_t(static_cast<unsigned char>(entry[++i]));
            } else if (quoted) {
                name += wchar_t(static_cast<unsigned char>(c));
            }
        }
    }
    return names;
}


// Whether a label of the name, of letters of no Latin alphabet, draws as an ASCII
// one: its compatibility-folded characters' confusable skeleton (UTS #39) is ASCII
// letters and digits alone ("\u0412\u0441" as "Bc").
bool HoldsWholeScriptLookAlike(std::wstring_view name, USpoofChecker* checker) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
    for (size_t start = 0; start < name.size();) {
        const auto inLabel = [&](size_t i) {
            return (U_GET_GC_MASK(UChar32(name[i])) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
        };
        if (!inLabel(start)) {
            ++start;
            continue;
        }
        size_t end = start;
        bool latin = false;
        bool ascii = true;
        while (end < name.size() && inLabel(end)) {
            UErrorCode error = U_ZERO_ERROR;
            latin = latin || uscript_getScript(UChar32(name[end]), &error) == USCRIPT_LATIN;
            ascii = ascii && name[end] < 0x80;
            ++end;
        }
        const std::u16string label = texttest::Utf16Of(name.substr(start, end - start));
        start = end;
        if (latin || ascii) {
            continue;
        }
        UChar folded[256];
        UErrorCode error = U_ZERO_ERROR;
        const int32_t length = unorm2_normalize(nfkc, label.data(), int32_t(label.size()), folded, 256, &error);
        UChar skeleton[1024];
        const int32_t size = uspoof_getSkeleton(checker, 0, folded, length, skeleton, 1024, &error);
        EXPECT_TRUE(U_SUCCESS(error)) << u_errorName(error);
        if (size > 0 && std::all_of(skeleton, skeleton + size, [](UChar c) {
                return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
            })) {
            return true;
        }
    }
    return false;
}

std::string Utf8(std::wstring_view text) {
    return WideToUtf8(text);
}

// Whether a label of the name mixes scripts beyond ICU's highly restrictive level
// ("\u00c6\u0440\u0442": a Latin letter in a Cyrillic word).
bool HoldsMixedLabel(std::wstring_view name, USpoofChecker* checker) {
    for (size_t start = 0; start < name.size();) {
        size_t end = start;
        while (end < name.size() && (U_GET_GC_MASK(UChar32(name[end])) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0) {
            ++end;
        }
        if (end > start) {
            const std::u16string label = texttest::Utf16Of(name.substr(start, end - start));
            UErrorCode error = U_ZERO_ERROR;
            if (uspoof_check2(checker, label.data(), int32_t(label.size()), nullptr, &error) != 0) {
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}

// Whether the name holds a character that the display writes out whatever the
// word: a space other than U+0020, a hidden character that shows in no neighbour.
bool HoldsHiddenOrSpace(std::wstring_view name) {
    for (size_t i = 0; i < name.size(); ++i) {
        if ((IsWhiteSpace(char32_t(name[i])) && name[i] != L' ') ||
            (IsHiddenControl(char32_t(name[i])) && !ShowsInContext(name, i))) {
            return true;
        }
    }
    return false;
}

// Whether the name holds a Latin letter outside ICU's recommended set (UTS #39
// identifier status Allowed) drawn as an ASCII letter: Kabyle "\u0263" as "y".
bool HoldsUnrecommendedLatinLetter(std::wstring_view name, USpoofChecker* checker) {
    UErrorCode status = U_ZERO_ERROR;
    const USet* recommended = uspoof_getRecommendedSet(&status);
    return std::any_of(name.begin(), name.end(), [&](wchar_t c) {
        UErrorCode error = U_ZERO_ERROR;
        if (c < 0x80 || uscript_getScript(UChar32(c), &error) != USCRIPT_LATIN || uset_contains(recommended, UChar32(c))) {
            return false;
        }
        const UChar one[1] = {UChar(c)};
        UChar skeleton[16];
        const int32_t size = uspoof_getSkeleton(checker, 0, one, 1, skeleton, 16, &error);
        return U_SUCCESS(error) && size > 0 && std::all_of(skeleton, skeleton + size, [](UChar s) { return s < 0x80; });
    });
}

}  // namespace

// The month and day names of every locale of the system, in their own scripts,
// show as they are spelled: an ordinary word is no look-alike. The only ones
// written out hold a whole-script look-alike (a label of Cyrillic, Greek,
// Armenian ... letters that draws as an ASCII one, "\u0412\u0441" as "Bc"), which
// the display cannot tell from a spoof, a Latin letter outside ICU's recommended
// set drawn as an ASCII one (Kabyle "\u0263" as "y"), a character IDNA maps away
// (the palochka "\u04c0", "\u207f"), or break a rule of every text: a label of mixed scripts, a space other than U+0020 or a hidden character
// that shows in no neighbour, a text not in NFC (each named as the test runs).
// Each class keeps at most as many as LookAlikeRule.h names.
TEST(LocaleWordsTest, MonthAndDayNamesOfEveryLocaleShowAsSpelled) {
    DIR* folder = opendir(kLocaleSources);
    ASSERT_NE(folder, nullptr) << kLocaleSources << ": the locales package is missing";
    std::set<std::wstring> names;
    size_t locales = 0;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const std::vector<std::wstring> found = TimeNames(std::string(kLocaleSources) + "/" + entry->d_name);
        locales += !found.empty();
        names.insert(found.begin(), found.end());
    }
    closedir(folder);
    UErrorCode status = U_ZERO_ERROR;
    USpoofChecker* checker = uspoof_open(&status);
    ASSERT_TRUE(U_SUCCESS(status));
    uspoof_setChecks(checker, USPOOF_RESTRICTION_LEVEL, &status);
    uspoof_setRestrictionLevel(checker, USPOOF_HIGHLY_RESTRICTIVE);
    std::map<std::string, size_t> lookAlikes;  // per script
    std::map<std::string, std::string> others;  // by rule
    std::map<std::string, size_t> writtenOut;   // by rule
    for (const std::wstring& name : names) {
        const std::wstring shown = WithoutLayoutMarks(Utf8ToDisplay(Utf8(name)));
        const bool lookAlike = HoldsWholeScriptLookAlike(name, checker);
        const char* rule = lookAlike                      ? "look-alike"
                           : HoldsUnrecommendedLatinLetter(name, checker) ? "letters outside the recommended set"
                           : texttest::IdnaMapsAway(name)   ? "mapped by IDNA"
                           : HoldsMixedLabel(name, checker) ? "mixed scripts"
                           : HoldsHiddenOrSpace(name)       ? "hidden or space"
                           : !IsNfc(name)                   ? "not NFC"
                                                            : nullptr;
        if (lookAlike) {
            others["whole-script look-alikes"] += Utf8(name) + " as " + Utf8(shown) + "; ";
            for (const wchar_t c : name) {
                UErrorCode error = U_ZERO_ERROR;
                const UScriptCode script = uscript_getScript(UChar32(c), &error);
                if (script != USCRIPT_COMMON && script != USCRIPT_INHERITED) {
                    ++lookAlikes[uscript_getShortName(script)];
                    break;
                }
            }
        } else if (rule != nullptr) {
            others[rule] += Utf8(name) + " as " + Utf8(shown) + "; ";
        }
        writtenOut[rule == nullptr ? "" : lookAlike ? "look-alike" : rule] += shown != name;
        EXPECT_EQ(shown == name, rule == nullptr) << Utf8(name) << " shows as " << Utf8(shown);
    }
    uspoof_close(checker);
    std::string counts;
    for (const auto& [script, count] : lookAlikes) {
        counts += script + " " + std::to_string(count) + ", ";
    }
    printf("%zu names of %zu locales; whole-script look-alikes written out: %s\n", names.size(), locales,
           counts.c_str());
    for (const auto& [rule, shownNames] : others) {
        printf("written out by the rule of %s: %s\n", rule.c_str(), shownNames.c_str());
    }
    // The false alarms of each class, as LookAlikeRule.h names them.
    const std::map<std::string, size_t> most = {{"look-alike", 62},      {"letters outside the recommended set", 4},
                                                {"mapped by IDNA", 4},
                                                {"mixed scripts", 6},    {"hidden or space", 9},
                                                {"not NFC", 6},          {"", 0}};
    for (const auto& [rule, count] : writtenOut) {
        EXPECT_LE(count, most.count(rule) != 0 ? most.at(rule) : 0) << "written out by the rule of " << rule;
    }
    EXPECT_GT(locales, 200u);
    EXPECT_GT(names.size(), 5000u);
}
