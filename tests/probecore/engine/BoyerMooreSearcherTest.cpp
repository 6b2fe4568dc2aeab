/*
 * Checks search results against a table of worked answers and against std::search on thousands of
 * random inputs. Position turns the pointer returned by Find, which lies just past the match, into
 * an offset; Reference computes the same offset independently, and both give -1 for no match. Two
 * smaller tests call Search directly with unusable texts and look at the folded pattern.
 */
#include "probecore/engine/BoyerMooreSearcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>

namespace {

const uint8_t* TextBytes(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

// The plain left-to-right answer: just past the first occurrence, or -1.
long Reference(const std::string& text, const std::string& pattern, bool ignoreCase) {
    // std::search finds an empty pattern at the start, which would give 0 here; the searcher is
    // expected to report no match.
    if (pattern.empty()) {
        return -1;
    }
    const auto same = [ignoreCase](char a, char b) {
        if (!ignoreCase) {
            return a == b;
        }
        // toupper is undefined for negative values, which bytes above 0x7F become where char is
        // signed.
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    };
    const auto found = std::search(text.begin(), text.end(), pattern.begin(), pattern.end(), same);
    // For "ABC" in "xxABCxx" the match starts at 2, so the result is 2 + 3 = 5.
    return found == text.end() ? -1 : static_cast<long>(found - text.begin() + pattern.size());
}

long Position(const BoyerMooreSearcher& searcher, const std::string& text) {
    const uint8_t* found = searcher.Find(TextBytes(text), static_cast<int32_t>(text.size()));
    return found == nullptr ? -1 : static_cast<long>(found - TextBytes(text));
}

}  // namespace

TEST(BoyerMooreSearcherTest, Cases) {
    struct Case {
        const char* pattern;
        const char* text;
        bool ignoreCase;
        long end;  // just past the match, -1 for none
    };
    // A hex escape runs on through every following hex digit: "\xE9t" ends at the t, but a letter
    // from a to f there would be taken into the escape.
    const Case cases[] = {
        {"ABC", "xxABCxx", false, 5},
        {"ABC", "xxABCxx", true, 5},
        {"abc", "xxABCxx", false, -1},
        {"abc", "xxABCxx", true, 5},
        {"abc", "AbC", true, 3},
        {"abc", "AbC", false, -1},
        {"whole", "whole", false, 5},
        {"", "anything", false, -1},
        {"", "anything", true, -1},
        {"longer", "long", false, -1},
        {"aab", "aaaaaab", false, 7},
        {"abab", "abaabababab", false, 7},  // the first of three overlapping occurrences
        {"GET ", "POST /GETx/GE", false, -1},
        {"\xE9t\xE9", "\xC9T\xC9 \xE9t\xE9", false, 7},  // bytes above 0x7F compare unsigned
        {"\xE9t\xE9", "\xE9T\xE9", true, 3},
    };
    for (const Case& c : cases) {
        const BoyerMooreSearcher searcher(c.pattern, c.ignoreCase);
        EXPECT_EQ(Position(searcher, c.text), c.end)
            << "pattern '" << c.pattern << "' in '" << c.text << "' ignoreCase " << c.ignoreCase;
    }
}

TEST(BoyerMooreSearcherTest, NullOrShortTextIsNotSearched) {
    const BoyerMooreSearcher searcher("ab", false);
    EXPECT_EQ(searcher.Search(nullptr, 10), nullptr);
    EXPECT_EQ(searcher.Search(TextBytes("ab"), 1), nullptr);
    // The length is signed; read as unsigned, -5 would become a huge size and the search would run
    // past the text.
    EXPECT_EQ(searcher.Search(TextBytes("ab"), -5), nullptr);
}

TEST(BoyerMooreSearcherTest, FoldsThePatternOnce) {
    EXPECT_EQ(BoyerMooreSearcher("Get /x", true).GetPattern(), "GET /X");
    EXPECT_EQ(BoyerMooreSearcher("Get /x", false).GetPattern(), "Get /x");
}

// Random texts and patterns of 1 to 1000 bytes over alphabets from two letters (many
// partial matches, long good suffixes) to all 256 byte values; half the patterns are
// cut from the text so that matches are common. Patterns beyond 256 bytes are in range.
TEST(BoyerMooreSearcherTest, AgreesWithPlainSearch) {
    // The fixed seed repeats the same rounds on each run of a build, so the round number in a
    // failure leads back to its inputs.
    std::mt19937 random(20261212);
    const std::string alphabets[] = {"ab", "aAbB", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", ""};
    std::uniform_int_distribution<int> length(1, 1000);
    std::uniform_int_distribution<int> shortLength(1, 12);
    int found = 0;
    for (int round = 0; round < 6000; ++round) {
        const std::string& alphabet = alphabets[round % 4];
        const auto pick = [&]() -> char {
            // An empty alphabet means any byte value; it must be handled first, as the modulo
            // below would divide by zero.
            if (alphabet.empty()) {
                return static_cast<char>(random() & 0xFF);
            }
            return alphabet[random() % alphabet.size()];
        };
        std::string text(length(random), '\0');
        std::generate(text.begin(), text.end(), pick);
        std::string pattern;
        const size_t size = round % 3 == 0 ? length(random) : shortLength(random);
        // The size check keeps the subtraction below from wrapping. Oversized patterns take the
        // random branch, which also covers patterns longer than the text.
        if (round % 2 == 0 && size <= text.size()) {
            // The + 1 admits the last possible start, and keeps the divisor at 1 when the pattern
            // is as long as the text.
            const size_t start = random() % (text.size() - size + 1);
            pattern = text.substr(start, size);
            // True in rounds 2, 6, 10 and so on, which draw from the 52-letter alphabet: a lowered
            // pattern still matches when case is ignored, but seldom otherwise.
            if (round / 2 % 2 == 1) {
                for (char& c : pattern) {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
            }
        } else {
            pattern.resize(size);
            std::generate(pattern.begin(), pattern.end(), pick);
        }
        for (bool ignoreCase : {false, true}) {
            const BoyerMooreSearcher searcher(pattern, ignoreCase);
            const long expected = Reference(text, pattern, ignoreCase);
            found += expected >= 0;
            ASSERT_EQ(Position(searcher, text), expected)
                << "round " << round << " ignoreCase " << ignoreCase << " pattern size " << pattern.size()
                << " text size " << text.size();
        }
    }
    // The rounds really exercise both outcomes.
    EXPECT_GT(found, 2000);
    // Each round searches twice, 12000 in all, so this bound demands more than 2000 misses.
    EXPECT_LT(found, 10000);
}
