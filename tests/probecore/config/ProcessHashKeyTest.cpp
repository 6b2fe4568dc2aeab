// The key table of a merge hashes under the process's key, drawn from the system's
// random source: keys that an unkeyed hash puts into a few slots spread over the
// table as keys at random do.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/ProcessHashKey.h"
#include "probecore/config/MergeByKey.h"

namespace {

std::wstring DottedQuad(uint32_t address) {
    return std::to_wstring(address >> 24) + L'.' + std::to_wstring((address >> 16) & 0xFF) + L'.' +
           std::to_wstring((address >> 8) & 0xFF) + L'.' + std::to_wstring(address & 0xFF);
}

}  // namespace

TEST(ProcessHashKeyTest, KeysChosenToCollideUnkeyedSpreadOverTheTable) {
    const ProcessHashKey& processKey = GetProcessHashKey();
    ASSERT_TRUE(processKey.drawn) << "the system's random source gave the key";
    EXPECT_NE(processKey.k0 | processKey.k1, 0u);
    // 2,000 addresses an unkeyed hash puts into 16 of 4,096 slots.
    constexpr size_t kMask = 4095;
    std::vector<std::wstring> chosen;
    for (uint32_t i = 0; chosen.size() < 2000; ++i) {
        std::wstring key = DottedQuad(0xC0A80000u + i);
        if ((std::hash<std::wstring_view>()(key) & kMask) < 16) {
            chosen.push_back(std::move(key));
        }
    }
    std::set<size_t> slots;
    for (const std::wstring& key : chosen) {
        slots.insert(KeyPositions::Hash(key) & kMask);
    }
    // At random, 2,000 keys take about 1,560 slots of 4,096.
    EXPECT_GT(slots.size(), 1400u);

    const std::wstring& first = chosen.front();
    EXPECT_EQ(KeyPositions::Hash(first), KeyPositions::Hash(std::wstring(first)))
        << "the same key, the same hash";
}

// Numbers and addresses (ProcessKeyedMix, the tables' hasher) likewise: numbers the
// standard library's hash puts into one slot of 4,096 (it is the identity on
// integers here, so they differ only above the low 12 bits) spread over the table.
TEST(ProcessHashKeyTest, NumbersChosenToCollideUnkeyedSpreadOverTheTable) {
    constexpr size_t kMask = 4095;
    std::set<size_t> unkeyed;
    std::set<size_t> keyed;
    size_t taken = 0;
    for (uint64_t number = 0; taken < 2000; ++number) {
        if ((std::hash<uint64_t>()(number) & kMask) != 0) {
            continue;
        }
        ++taken;
        unkeyed.insert(std::hash<uint64_t>()(number) & kMask);
        keyed.insert(ProcessKeyedHasher()(number) & kMask);
    }
    EXPECT_EQ(unkeyed.size(), 1u);
    EXPECT_GT(keyed.size(), 1400u);  // about 1,560 at random
    EXPECT_EQ(ProcessKeyedMix(7, 9), ProcessKeyedMix(7, 9));
    EXPECT_NE(ProcessKeyedMix(7, 9), ProcessKeyedMix(9, 7));
}

// A text of characters below U+0100 is hashed as its bytes, one a character (so both
// spellings of it hash alike); any other as its characters' whole bytes under another
// tag, so no text of one form meets one of the other.
TEST(ProcessHashKeyTest, TextsBelowU0100HashAsTheirBytes) {
    const struct {
        std::wstring wide;
        std::string narrow;
    } kCases[] = {
        {L"", ""},
        {L"10.0.0.1", "10.0.0.1"},
        {L"02:00:00:0a:0b:0c", "02:00:00:0a:0b:0c"},
        {L"caf\u00e9 na\u00efve \u00ff\u00fe and more than sixteen",
         "caf\xe9 na\xefve \xff\xfe and more than sixteen"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ProcessKeyedHash(c.wide), ProcessKeyedHash(std::string_view(c.narrow))) << c.narrow;
    }
    // One character at U+0100 or above, early or late, makes the whole text wide.
    for (const std::wstring& text : {std::wstring(L"\u0100bcdefghijk"), std::wstring(L"abcdefghij\u4e2d")}) {
        const std::string_view bytes(reinterpret_cast<const char*>(text.data()),
                                     text.size() * sizeof(wchar_t));
        EXPECT_NE(ProcessKeyedHash(text), ProcessKeyedHash(bytes));
        EXPECT_EQ(ProcessKeyedHash(text), ProcessKeyedHash(std::wstring(text)));
    }
    EXPECT_NE(ProcessKeyedHash(L"02:00:00:0a:0b:0c"), ProcessKeyedHash(L"02:00:00:0a:0b:0d"));
    EXPECT_NE(ProcessKeyedHash(L"02:00:00:0a:0b:0c"), ProcessKeyedHash(L"12:00:00:0a:0b:0c"));
}
