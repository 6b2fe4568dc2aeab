#include "probecore/engine/BoyerMooreSearcher.h"

#include <algorithm>
#include <cctype>

namespace {

uint8_t Upper(uint8_t c) {
    return static_cast<uint8_t>(std::toupper(c));
}

}  // namespace

BoyerMooreSearcher::BoyerMooreSearcher(const std::string& text, bool fold) : pattern(text), ignoreCase(fold) {
    SetPattern();
}

void BoyerMooreSearcher::SetPattern() {
    if (ignoreCase) {
        for (char& c : pattern) {
            c = static_cast<char>(Upper(static_cast<uint8_t>(c)));
        }
    }
    const size_t m = pattern.size();
    std::fill(std::begin(badChar), std::end(badChar), static_cast<uint32_t>(m + 1));
    for (size_t k = 0; k < m; ++k) {
        // The last occurrence wins: the pattern's last byte has shift 1.
        badChar[static_cast<uint8_t>(pattern[k])] = static_cast<uint32_t>(m - k);
    }
    BuildGoodSuffix();
}

// After a mismatch at pattern position j, the pattern moves right so that the nearest
// earlier k with pattern[k] equal to the last byte comes under the text's last
// window byte, provided the bytes before k agree with the matched suffix
// pattern[j+1, m) for as far as both reach (a k near the start may hang off the left
// end; one that reaches position 0 is taken without checking that byte further,
// which can only shift less, never too far). No such k: k = 0. The entry is
// (m - j) + (m - 1 - k), counted from the mismatch position.
void BoyerMooreSearcher::BuildGoodSuffix() {
    const int m = static_cast<int>(pattern.size());
    goodSuffix.assign(pattern.size(), 0);
    if (m == 0) {
        return;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(pattern.data());
    // suffix[k]: length of the longest common suffix of pattern[0, k] and the whole
    // pattern, in linear time.
    std::vector<int> suffix(pattern.size());
    suffix[m - 1] = m;
    int g = m - 1;
    int f = m - 1;
    for (int i = m - 2; i >= 0; --i) {
        if (i > g && suffix[i + m - 1 - f] < i - g) {
            suffix[i] = suffix[i + m - 1 - f];
        } else {
            g = std::min(g, i);
            f = i;
            while (g >= 0 && p[g] == p[g + m - 1 - f]) {
                --g;
            }
            suffix[i] = f - g;
        }
    }
    goodSuffix[m - 1] = 1;
    // k is taken for j when suffix[k] >= min(m - 1 - j, k) (and k's byte equals the
    // last one). The bound only grows as j falls, so one pass of k serves every j.
    int k = m - 2;
    for (int j = m - 2; j >= 0; --j) {
        while (k >= 0 && (suffix[k] < 1 || suffix[k] < std::min(m - 1 - j, k))) {
            --k;
        }
        goodSuffix[j] = static_cast<uint32_t>((m - j) + (m - 1 - std::max(k, 0)));
    }
}

template <class Fold>
const uint8_t* BoyerMooreSearcher::SearchWith(const uint8_t* text, int32_t length, Fold fold) const {
    const int64_t m = static_cast<int64_t>(pattern.size());
    if (m == 0 || text == nullptr || length < m) {
        return nullptr;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(pattern.data());
    int64_t end = m;  // the window is text[end - m, end)
    while (end <= length) {
        int64_t i = end - 1;
        int64_t j = m - 1;
        uint8_t c;
        while ((c = fold(text[i])) == p[j]) {
            if (j == 0) {
                return text + end;
            }
            --i;
            --j;
        }
        end = i + std::max<int64_t>(badChar[c], goodSuffix[j]);
    }
    return nullptr;
}

const uint8_t* BoyerMooreSearcher::Search(const uint8_t* text, int32_t length) const {
    return SearchWith(text, length, [](uint8_t c) { return c; });
}

const uint8_t* BoyerMooreSearcher::SearchIgnoreCase(const uint8_t* text, int32_t length) const {
    return SearchWith(text, length, Upper);
}
