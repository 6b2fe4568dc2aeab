#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "probecore/include/ProbeCoreExport.h"

// Finds the first occurrence of one byte pattern in many texts: the shift tables are
// built once, so each search is a single pass that allocates nothing. With ignoreCase
// both sides are folded with toupper on unsigned bytes. Read-only after construction:
// one searcher may serve several threads.
class PROBECORE_API BoyerMooreSearcher {
public:
    BoyerMooreSearcher(const std::string& pattern, bool ignoreCase);

    // Just past the first occurrence in text[0, length), or null; an empty pattern or
    // one longer than the text is never found. Case-sensitive: for a searcher made
    // without ignoreCase.
    const uint8_t* Search(const uint8_t* text, int32_t length) const;
    // The same with case folding: for a searcher made with ignoreCase.
    const uint8_t* SearchIgnoreCase(const uint8_t* text, int32_t length) const;
    // Whichever of the two fits this searcher.
    const uint8_t* Find(const uint8_t* text, int32_t length) const {
        return ignoreCase ? SearchIgnoreCase(text, length) : Search(text, length);
    }

    bool IgnoresCase() const { return ignoreCase; }
    // The pattern, upper-cased when the searcher ignores case.
    const std::string& GetPattern() const { return pattern; }

private:
    void SetPattern();
    void BuildGoodSuffix();
    template <class Fold>
    const uint8_t* SearchWith(const uint8_t* text, int32_t length, Fold fold) const;

    std::string pattern;
    bool ignoreCase;
    // Window end moves to (mismatch position + badChar[text byte]): m - k for the last
    // position k of the byte in the pattern, m + 1 for a byte the pattern lacks.
    uint32_t badChar[256];
    // Window end moves to (mismatch position + goodSuffix[j]) for a mismatch at
    // pattern position j; one entry per pattern byte, so any length fits.
    std::vector<uint32_t> goodSuffix;
};
