#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "basekit/PacketInfo.h"

namespace {

// The per-packet texts are formatted without printf where the format allows:
// each form gives printf's own text, and what that path does not write still
// comes out whole.
TEST(PacketInfo, InfoFormsGivePrintfsText) {
    PacketInfo info;
    const char bytes[] = {'G', 'E', 'T', ' ', '/', 0, 'x'};
    info.SetInfo("%u>%u%s Seq=%u Ack=%u Win=%u", 80u, 4242u, ", [SYN, ACK]", 0u, 4294967295u, 65535u);
    EXPECT_EQ(info.info, "80>4242, [SYN, ACK] Seq=0 Ack=4294967295 Win=65535");
    info.SetInfo("%d|%d|%d|%c|100%%", -1, INT_MIN, 0, 'Z');
    EXPECT_EQ(info.info, "-1|-2147483648|0|Z|100%");
    info.SetInfo("%s%.*s|%.*s|%.*s", "C: ", 3, bytes, -1, bytes, 40, bytes);
    EXPECT_EQ(info.info, "C: GET|GET /|GET /");
    info.SetInfo("Type=%u %s, code=%u", 3u, "Destination unreachable", 1u);
    EXPECT_EQ(info.info, "Type=3 Destination unreachable, code=1");
    info.SetInfo("0x%08x|0x%04X|%02u|%02u|%x|%X|%08x", 0x1au, 0xb861u, 7u, 123u, 0u, 0xABCDEF12u,
                 0xFFFFFFFFu);
    EXPECT_EQ(info.info, "0x0000001a|0xB861|07|123|0|ABCDEF12|ffffffff");
    // Flags, widths and other conversions go through printf.
    info.SetInfo("0x%04X %5u|%-3s|%x", 0xb861u, 42u, "a", 255u);
    EXPECT_EQ(info.info, "0xB861    42|a  |ff");
    info.AppendInfo(" [%s]", "Packet size limited during capture");
    EXPECT_EQ(info.info, "0xB861    42|a  |ff [Packet size limited during capture]");
}

// Numbers of every length, and lines longer than the formatter's own buffer,
// also when a conversion it leaves to printf comes after the long part: the
// text comes out whole, after what the record held.
TEST(PacketInfo, LongLinesAndNumbersOfEveryLength) {
    PacketInfo info;
    const struct {
        unsigned value;
        const char* text;
    } numbers[] = {{0, "[0]"},
                   {9, "[9]"},
                   {10, "[10]"},
                   {99, "[99]"},
                   {100, "[100]"},
                   {999999999, "[999999999]"},
                   {1000000000, "[1000000000]"},
                   {4294967295u, "[4294967295]"}};
    for (const auto& n : numbers) {
        info.SetInfo("[%u]", n.value);
        EXPECT_EQ(info.info, n.text);
    }
    const std::string longText(300, 'y');
    info.SetInfo("abc");
    info.AppendInfo("%s|%u|%s", longText.c_str(), 7u, longText.c_str());
    EXPECT_EQ(info.info, "abc" + longText + "|7|" + longText);
    info.SetInfo("abc");
    info.AppendInfo("%s|%u|%x", longText.c_str(), 7u, 255u);
    EXPECT_EQ(info.info, "abc" + longText + "|7|ff");
}

TEST(PacketInfo, InfoIsCappedAndResetClearsEverything) {
    PacketInfo info;
    const std::string longText(2000, 'x');
    info.SetInfo("%s", longText.c_str());
    EXPECT_EQ(info.info.size(), 1023u);
    info.SetInfo("Query");
    info.AppendInfo(", Name=%s", "www.shop.test");
    EXPECT_EQ(info.info, "Query, Name=www.shop.test");
    info.AppendInfo("%s", longText.c_str());
    EXPECT_EQ(info.info.size(), 1023u);

    info.etherType = 0x0800;
    info.ipProtocol = 17;
    EXPECT_TRUE(info.HasPorts());
    info.isFragment = 1;
    EXPECT_FALSE(info.HasPorts());
    info.Reset();
    EXPECT_EQ(info.index, 0xFFFFFFFFu);
    EXPECT_TRUE(info.info.empty());
    EXPECT_EQ(info.etherType, 0);
    EXPECT_EQ(info.srcIp.kind, Address::NONE);
    EXPECT_EQ(info.srcIp.bytes, "E");
}

}  // namespace
