#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "basekit/TextLine.h"
#include "basekit/VaeUtil.h"

namespace {

std::string Printed(const char* format, unsigned long long value, int width = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, width, value);
    return text;
}

// Numbers at every change of digit count, both sides of the 32-bit boundary,
// padded and not: printf's texts.
TEST(TextLine, NumbersGivePrintfsDigits) {
    std::vector<unsigned long long> values = {0, 0xFFFFFFFFULL, 0x100000000ULL, ~0ULL};
    for (unsigned long long power = 1; power <= 1000000000000000000ULL; power *= 10) {
        values.push_back(power - 1);
        values.push_back(power);
        values.push_back(power + 1);
    }
    values.push_back(10000000000000000000ULL);
    for (const unsigned long long value : values) {
        for (const int width : {0, 1, 2, 8, 9, 20}) {
            std::string text;
            {
                TextLine line(text);
                line.PutDecimal(value, width);
                line.Put('|');
                line.PutHex(value, width > 16 ? 16 : width, false);
                line.Put('|');
                line.PutHex(value, 0, true);
            }
            EXPECT_EQ(text, Printed("%0*llu", value, width) + "|" +
                                Printed("%0*llx", value, width > 16 ? 16 : width) + "|" +
                                Printed("%0*llX", value, 0))
                << value << " width " << width;
        }
    }
}

// The bit picture is VaeUtil's for every width, also those that are no
// multiple of four (the blanks count from the left).
TEST(TextLine, BitPicturesMatchFormatBinary) {
    const struct {
        uint32_t value;
        uint32_t mask;
    } cases[] = {{0x40, 0x40},
                 {0x00, 0x40},
                 {0x7, 0x7},
                 {0x5, 0x6},
                 {0xFFFFFFFF, 0x80000001},
                 {0x12345678, 0x0FF0F00F}};
    for (const auto& c : cases) {
        for (int width = 1; width <= 34; ++width) {
            char expected[VaeUtil::TEXT_BUFFER];
            const size_t length = VaeUtil::FormatBinary(c.value, c.mask, width, expected);
            std::string text;
            TextLine(text).PutBits(c.value, c.mask, width);
            EXPECT_EQ(text, std::string(expected, length)) << c.value << "/" << c.mask << " width " << width;
        }
    }
}

// Pieces of every size, many more than the line's own buffer holds, come out
// whole and after what the string held.
TEST(TextLine, LongTextsComeOutWholeAfterTheOldText) {
    std::string text = "old:";
    std::string expected = text;
    {
        TextLine line(text);
        for (size_t size = 0; size < 700; size += 7) {
            const std::string piece(size, static_cast<char>('a' + size % 26));
            line.Put(piece.data(), piece.size());
            line.PutLiteral(" = ");
            line.PutDecimal(size);
            expected += piece + " = " + std::to_string(size);
        }
        line.PutText(expected.c_str() + 4);
    }
    expected += expected.substr(4);
    EXPECT_EQ(text, expected);
}

}  // namespace
