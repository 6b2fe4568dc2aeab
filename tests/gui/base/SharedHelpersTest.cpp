/*
 * Checks the exact text that the formatting helpers return and which port entries the shared
 * pattern accepts. Most tests are a table of cases and one loop, whose expectations let the run go
 * on after a mismatch, so the other rows are reported too. The address tests go from raw bytes to
 * an Address and from there to its text. The folder test also depends on where the test program
 * lies on disk.
 */
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/regex.h>

#include <cstdint>
#include <string>

#include "gui/base/SharedHelpers.h"

namespace {

// The two helpers agree up to 4294967294 and part at 4294967295, the largest 32-bit value. The row
// just below the limit keeps "N/A" from spreading to a real count.
TEST(SharedHelpers, FormatsCounts) {
    struct Case {
        unsigned int value;
        const char* count;
        const char* countOrNA;
    } const cases[] = {
        {0, "0", "0"},
        {999, "999", "999"},
        {1000, "1,000", "1,000"},
        {123456, "123,456", "123,456"},
        {1234567, "1,234,567", "1,234,567"},
        {4294967294u, "4,294,967,294", "4,294,967,294"},
        {4294967295u, "4,294,967,295", "N/A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatCount(c.value), c.count) << c.value;
        EXPECT_EQ(FormatCountOrNA(c.value), c.countOrNA) << c.value;
    }
}

// 4294967296 would become 0 if the value passed through 32 bits. UINT64_MAX prints as a plain
// number here, with no "N/A", and its 20 digits take six separators.
TEST(SharedHelpers, FormatsSixtyFourBitCounts) {
    struct Case {
        uint64_t value;
        const char* text;
    } const cases[] = {
        {0, "0"},
        {4294967296ull, "4,294,967,296"},  // past 32 bits: no wrap
        {1000000000000ull, "1,000,000,000,000"},
        {UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatCount64(c.value), c.text) << c.value;
    }
    EXPECT_EQ(AddThousandsSeparators(""), "");
    EXPECT_EQ(AddThousandsSeparators("12"), "12");
}

// The unit changes while the value is above 1024, and the comparison needs the fraction: 1048577 /
// 1024 is 1024.001, so it is divided again and reads "1.00 MB", whereas 1048576 gives exactly 1024
// and stays in KB. Decimals are rounded: 10239 / 1024 = 9.999 reads "10.00 KB".
TEST(SharedHelpers, FormatsByteSizes) {
    struct Case {
        uint64_t bytes;
        const char* text;
    } const cases[] = {
        {0, "0 B"},
        {1024, "1024 B"},  // exactly 1024 is not divided
        {1025, "1.00 KB"},
        {1536, "1.50 KB"},
        {10239, "10.00 KB"},
        {1ull << 20, "1024.00 KB"},
        {(1ull << 20) + 1, "1.00 MB"},
        {1234567, "1.18 MB"},
        {5ull << 30, "5.00 GB"},
        {3ull << 40, "3.00 TB"},
        {1ull << 60, "1048576.00 TB"},  // stops at TB
        {UINT64_MAX, "16777216.00 TB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
    }
}

TEST(SharedHelpers, PortListPattern) {
    wxRegEx pattern(MakePortListRegex(), wxRE_EXTENDED);
    ASSERT_TRUE(pattern.IsValid());
    struct Case {
        const char* text;
        bool accepted;
    } const cases[] = {
        {"12345", true},
        {"1", true},
        {"65535", true},
        {"100,200,300,400", true},
        {"1-65535", true},
        {"123-156", true},
        {"200-100", true},  // the order of a range is not checked
        {"0", false},
        {"65536", false},
        {"70000", false},
        {"007", false},
        {"80,", false},
        {",80", false},
        {"80, 443", false},
        {"1-2-3", false},
        {"80,100-200", false},
        {"100-200,80", false},
        {"", false},
        {" 80", false},
        {"8o", false},
    };
    for (const Case& c : cases) {
        // Matches looks for the pattern anywhere in the text, so "80," or " 80" is refused only if
        // the pattern itself covers the text from start to end.
        EXPECT_EQ(pattern.Matches(c.text), c.accepted) << '"' << c.text << '"';
    }
}

TEST(SharedHelpers, PortHelpTextListsTheThreeFormats) {
    // The three examples shown to the user are also accepted rows of the pattern test above;
    // changing one means checking the other.
    EXPECT_EQ(PortFormatHelpText(),
              "These formats are supported:\n1. Single port:    12345\n2. Multi ports:    100,200,300,400\n"
              "3. Ports range:    123-156");
}

// The length selects the kind: 4 bytes give IPV4, 6 MAC and 16 IPV6 (here 4 + 11 + 1), while 5 or
// 0 give NONE and an empty text. The literals with zero bytes carry explicit lengths because a
// zero would otherwise end them, at once for the MAC row.
TEST(SharedHelpers, AddressesFromRawBytesAndTheirTexts) {
    struct Case {
        std::string bytes;
        int kind;
        const char* text;
    } const cases[] = {
        {std::string("\xc0\xa8\x01\x02", 4), Address::IPV4, "192.168.1.2"},
        {std::string("\x00\x1b\x21\x3c\x4d\x5e", 6), Address::MAC, "00:1b:21:3c:4d:5e"},
        {std::string("\x20\x01\x0d\xb8", 4) + std::string(11, '\0') + "\x01", Address::IPV6, "2001:db8::1"},
        {std::string("abcde"), Address::NONE, ""},
        {std::string(), Address::NONE, ""},
    };
    for (const Case& c : cases) {
        const Address a = AddressFromBytes(c.bytes);
        EXPECT_EQ(a.kind, c.kind) << c.text;
        EXPECT_TRUE(a.bytes == c.bytes) << c.text;  // kept as given, five bytes included
        const Address copy(a);
        EXPECT_EQ(copy, a);
        EXPECT_EQ(FormatAddress(a), c.text);
    }
}

TEST(SharedHelpers, Ipv6TextIsTheRfc5952Form) {
    struct Case {
        uint16_t groups[8];
        const char* text;
    } const cases[] = {
        {{0x2001, 0xdb8, 0, 0, 0, 0, 0, 1}, "2001:db8::1"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, "::"},
        {{0, 0, 0, 0, 0, 0, 0, 1}, "::1"},
        {{0xfe80, 0, 0, 0, 0x211, 0x22ff, 0xfe33, 0x4455}, "fe80::211:22ff:fe33:4455"},
        {{0x2001, 0xdb8, 0, 1, 1, 1, 1, 1}, "2001:db8:0:1:1:1:1:1"},  // one zero group stays "0"
        {{0x2001, 0, 0, 1, 0, 0, 0, 1}, "2001:0:0:1::1"},            // the longest run is shortened
        {{0x2001, 0xdb8, 0, 0, 1, 0, 0, 1}, "2001:db8::1:0:0:1"},    // of equal runs, the first
        {{0x2001, 0xdb8, 0, 0, 0, 0, 0, 0}, "2001:db8::"},
        {{0xABCD, 0x00ef, 1, 2, 3, 4, 5, 6}, "abcd:ef:1:2:3:4:5:6"},  // lower case, no leading zeros
    };
    for (const Case& c : cases) {
        uint8_t bytes[16];
        for (int i = 0; i < 8; ++i) {
            // High byte first, as addresses travel on the network: 0x2001 becomes 0x20, 0x01.
            bytes[2 * i] = static_cast<uint8_t>(c.groups[i] >> 8);
            bytes[2 * i + 1] = static_cast<uint8_t>(c.groups[i]);
        }
        EXPECT_EQ(FormatIpv6(bytes), c.text);
        Address a;
        a.SetValue(Address::IPV6, bytes);
        EXPECT_EQ(FormatAddress(a), c.text);  // never an empty cell
    }
}

TEST(SharedHelpers, AppDirIsTheProgramsFolder) {
    const wxString dir = GetAppDir();
    EXPECT_TRUE(dir.EndsWith("/")) << dir;
    // Ties the folder to the test program: a file of this name has to lie in it, so building the
    // program under another name breaks the check.
    EXPECT_TRUE(wxFileExists(dir + "test_gui_shell")) << dir;
    EXPECT_EQ(FindProgramFile("resource.bin"), dir + "resource.bin");
}

}  // namespace
