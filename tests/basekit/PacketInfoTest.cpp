#include "basekit/PacketInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
