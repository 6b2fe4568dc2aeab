/*
 * Checks how the QQ application object reads client packets over UDP, keeps a table of accounts
 * and describes its flows. QqEngine feeds packets built by ClientPacket, and the tests read the
 * outcome back through Account, Description and the flow attributes. Accounts are shared by the
 * flows of the object and found by QQ number, while a flow holds the number and last command it
 * has read itself. The last test runs a capture file through the same engine, frame by frame.
 */
#include "probecore/stats/AppObjQq.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ProtocolTestSupport.h"
#include "basekit/DataBuffer.h"
#include "dissect/TraceFileFactory.h"
#include "probecore/stats/AppFlowQq.h"
#include "probecore/include/QQAccount.h"

using namespace prototest;

namespace {

// A client packet: marker, version, command, sequence, QQ number, data, end marker.
Bytes ClientPacket(uint16_t version, uint16_t command, uint32_t number, size_t dataLength = 8) {
    // The fixed fields take 1 + 2 + 2 + 2 + 4 bytes and the end marker 1, so 12 bytes with no data
    // and 20 with the default 8.
    return Bytes{0x02} + Be16(version) + Be16(command) + Be16(1) + Be32(number) + Bytes(dataLength, 0x55) +
           Bytes{0x03};
}

struct QqEngine : ProtocolEngine {
    // Client port and server address are fixed, so each client address gets one flow, numbered in
    // order of first appearance.
    void FromClient(uint8_t client, const Bytes& data, uint64_t time) {
        Feed(UdpPacket(client, 4000, 2, AppFlowQQ::kServerPort, data), time);
    }
    AppObjQQ& Qq() { return Get<AppObjQQ>(kAppQq); }
    // Null once the index is past the last account.
    const QQAccount* Account(uint32_t index) {
        return static_cast<const QQAccount*>(Qq().GetTableItem(AppObjQQ::kAccountTable, index));
    }
    std::string Description(uint32_t flow) {
        return Qq().GetFlow(flow)->GetStringAttr(AppFlow::FLOW_STRING_DESCRIPTION);
    }
};

TEST(AppObjQqTest, AccountsFromClientPackets) {
    QqEngine qq;
    const Bytes packet = ClientPacket(0x0F4B, 0x0022, 777);
    ASSERT_EQ(packet.size(), 20u);
    qq.FromClient(1, packet, kStart);
    EXPECT_EQ(qq.Description(0), "QQ Number: 777, Last command: 0x22");
    ASSERT_NE(qq.Account(0), nullptr);
    EXPECT_EQ(qq.Account(0)->number, 777u);
    EXPECT_EQ(qq.Account(0)->client, Host(1));
    EXPECT_EQ(qq.Account(0)->clientVersion, 0x0F4Bu);
    EXPECT_EQ(qq.Account(0)->firstTime, kStart);
    AppFlow& flow = *qq.Qq().GetFlow(0);
    EXPECT_EQ(flow.GetIntAttr(AppFlowQQ::kIntNumber), 777u);
    EXPECT_EQ(flow.GetIntAttr(AppFlowQQ::kIntClientVersion), 0x0F4Bu);
    EXPECT_EQ(flow.GetIntAttr(AppFlowQQ::kIntLastCommand), 0x22u);

    // Exactly 12 bytes are read; not read: version 0x0200, a packet without its end
    // marker, one under 12 bytes, a server reply.
    qq.FromClient(1, ClientPacket(0x0F4B, 0x0099, 780, 0), kStart + kMs);
    // The packet before this one is read, so its command 0x99 becomes the flow's last command, but
    // its number 780 neither replaces 777 nor makes an account. From here on each packet carries a
    // command of its own, so one read by mistake would show in the description.
    qq.FromClient(1, ClientPacket(0x0200, 0x0091, 778), kStart + kMs);
    Bytes unmarked = ClientPacket(0x0F4B, 0x0092, 779);
    unmarked.back() = 0;
    qq.FromClient(1, unmarked, kStart + kMs);
    qq.FromClient(1, Bytes{0x02, 0x0F, 0x4B, 0x00, 0x98, 0x03}, kStart + kMs);
    // The bytes form a valid client packet; coming from the server's port is what keeps them from
    // being read.
    qq.Feed(UdpPacket(2, AppFlowQQ::kServerPort, 1, 4000, ClientPacket(0x0F4B, 0x0097, 781)), kStart + kMs);
    EXPECT_EQ(qq.Description(0), "QQ Number: 777, Last command: 0x99");
    EXPECT_EQ(qq.Qq().GetExtStatistic(AppObjQQ::kAccountCount), 1.0);
    // Packets that are not read still count: the first one and the five after it make 6.
    EXPECT_EQ(qq.Qq().GetStatistic(AppObjBase::APP_PACKETS), 6.0);

    // Another client with the same number only refreshes the account.
    qq.FromClient(3, ClientPacket(0x0F15, 0x0001, 777), kStart + 2 * kMs);
    EXPECT_EQ(qq.Description(1), "QQ Number: 777, Last command: 0x1");
    EXPECT_EQ(qq.Qq().GetExtStatistic(AppObjQQ::kAccountCount), 1.0);
    // The account keeps the client and version that were seen first, and lastTime alone moves on.
    EXPECT_EQ(qq.Account(0)->client, Host(1));
    EXPECT_EQ(qq.Account(0)->clientVersion, 0x0F4Bu);
    EXPECT_EQ(qq.Account(0)->lastTime, kStart + 2 * kMs);
    EXPECT_EQ(qq.Account(1), nullptr);

    // A flow that has read no client packet.
    qq.Feed(UdpPacket(2, AppFlowQQ::kServerPort, 4, 4000, ClientPacket(0x0F4B, 0x0002, 5)), kStart);
    EXPECT_EQ(qq.Description(2), "QQ Number: N/A, Last command: N/A");

    // Clearing the engine must empty the account table as well as its count.
    qq.engine->Clear();
    EXPECT_EQ(qq.Qq().GetExtStatistic(AppObjQQ::kAccountCount), 0.0);
    EXPECT_EQ(qq.Account(0), nullptr);
}

// The QQ fixture of the dissector tests: one conversation of client 10.0.0.1.
TEST(AppObjQqTest, FixtureCaptureGivesOneAccount) {
    const std::string path = std::string(TARVINE_TEST_DIR) + "/dissect/files/dissect-qq.pcap";
    DiskTraceFile* raw = nullptr;
    ASSERT_EQ(TraceFileFactory::CreateTraceFile(path.c_str(), raw), RESULT_OK) << path;
    // Takes ownership of the file at once, so a failing assertion further down, which leaves the
    // test early, still frees it.
    const std::unique_ptr<DiskTraceFile> file(raw);
    ASSERT_EQ(file->BuildIndex(nullptr, nullptr), RESULT_OK);
    QqEngine qq;
    DataBuffer buffer;
    for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
        FrameData record;
        ASSERT_EQ(file->GetPacket(i, &buffer, &record), RESULT_OK);
        ConstructFrame frame;
        ConstructFailures failures;
        frame.SetPacket(record, i);
        // The frame has to be constructed from its record before the engine can process it.
        ASSERT_TRUE(frame.ConstructLogged(VaEngine::kCrcLength, failures));
        qq.engine->Process(frame);
    }
    // An assertion rather than an expectation, because the lines below dereference the account.
    ASSERT_EQ(qq.Qq().GetExtStatistic(AppObjQQ::kAccountCount), 1.0);
    EXPECT_EQ(qq.Account(0)->number, 77u);
    EXPECT_EQ(qq.Account(0)->client, Host(1));
    EXPECT_EQ(qq.Account(0)->clientVersion, 0x0F15u);
    // The whole capture has to land in this application; a packet classified elsewhere would make
    // the count too low.
    EXPECT_EQ(qq.Qq().GetStatistic(AppObjBase::APP_PACKETS), double(file->GetPacketCount()));
    EXPECT_EQ(qq.Description(0), "QQ Number: 77, Last command: 0x22");
}

}  // namespace
