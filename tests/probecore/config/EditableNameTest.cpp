#include <gtest/gtest.h>

#include <string>

#include "probecore/include/EditableName.h"

namespace {

TEST(EditableName, RefusesControlAndDirectionCharactersOnly) {
    const struct {
        wchar_t c;
        bool refused;
    } kCases[] = {
        {L'\0', true},
        {L'\t', true},
        {L'\n', true},
        {L'\r', true},
        {L'\x1b', true},
        {L'\x1f', true},
        {L' ', false},
        {L'~', false},
        {L'\x7f', true},
        {L'\x80', true},
        {L'\x9f', true},
        {L'\xa0', false},
        {L'\u00e9', false},
        {L'\u061b', false},
        {L'\u061c', true},
        {L'\u200d', false},
        {L'\u200e', true},
        {L'\u200f', true},
        {L'\u2029', false},
        {L'\u202a', true},
        {L'\u202e', true},
        {L'\u202f', false},
        {L'\u2065', false},
        {L'\u2066', true},
        {L'\u2069', true},
        {L'\u206a', false},
        {L'\u4e2d', false},
        {wchar_t(0xd800), true},
        {wchar_t(0xdfff), true},
        {L'\U0001F600', false},
        {wchar_t(0x110000), true},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(IsRefusedNameCharacter(c.c), c.refused) << std::hex << unsigned(c.c);
    }
}

TEST(EditableName, LengthsAndCharacters) {
    EXPECT_FALSE(IsEditableName(L"", 100));
    EXPECT_TRUE(IsEditableName(L"x", 1));
    EXPECT_FALSE(IsEditableName(L"xy", 1));
    EXPECT_TRUE(IsEditableName(std::wstring(100, L'\u00fc'), 100));
    EXPECT_FALSE(IsEditableName(L"web\u202etxt.exe", 100));
    EXPECT_FALSE(IsEditableName(L"web\n", 100));
    EXPECT_TRUE(IsEditableName(L"Gr\u00fc\u00dfe \u65e5\u672c <&>", 100));
}

}  // namespace
