/*
 * Checks how a QQ message in a UDP datagram is laid out in the tree and summed up in the list
 * line. ClientMessage and ServerMessage build the raw bytes: a client's header takes 11 bytes with
 * the QQ number, a server's 7 without it, and the source port decides which layout is read. Most
 * tests hand such a message straight to the dissector, some with fill behind it; the last one
 * takes a capture through the whole engine. The message's own length, not the frame's, must decide
 * where data and tail flag lie.
 */
#include <gtest/gtest.h>

#include "dissect/DissectorQq.h"
#include "tests/dissect/AppDissectorTestSupport.h"

using namespace dissecttest;

namespace {

constexpr Handover kFromClient = {4000, 8000, 8000};
constexpr Handover kQqFromServer = {8000, 4000, 8000};

// Header flag 2, version 0x0F15, command, sequence; the client adds its QQ number.
std::string ClientMessage(uint16_t command, uint16_t sequence, uint32_t number, const std::string& data) {
    // Numbers go in high byte first, so 77 becomes 00 00 00 4d. The casts are needed because a
    // shift yields an int, which braces would refuse to narrow to a byte.
    const Bytes header = {2,
                          0x0F,
                          0x15,
                          uint8_t(command >> 8),
                          uint8_t(command),
                          uint8_t(sequence >> 8),
                          uint8_t(sequence),
                          uint8_t(number >> 24),
                          uint8_t(number >> 16),
                          uint8_t(number >> 8),
                          uint8_t(number)};
    // The string is built from a range, so the zero bytes in the header are kept. The closing 0x03
    // is the tail flag.
    return std::string(header.begin(), header.end()) + data + "\x03";
}

std::string ServerMessage(uint16_t command, uint16_t sequence, const std::string& data) {
    // Seven bytes, with data following the sequence directly.
    const Bytes header = {
        2, 0x0F, 0x15, uint8_t(command >> 8), uint8_t(command), uint8_t(sequence >> 8), uint8_t(sequence)};
    return std::string(header.begin(), header.end()) + data + "\x03";
}

TEST(DissectorQqTest, ListLineByDirectionAndCommand) {
    REQUIRE_DISSECTOR(qq, "QQ");
    struct Case {
        std::string message;
        Handover ports;
        std::string info;
        std::string nodeValue;
    };
    // Only a client's line ends in the QQ number, and 4294967295 shows that it is read as
    // unsigned. A first byte other than 2 means another protocol family, and no command is read
    // then. The one-byte message holding zero needs its explicit length, or the string would be
    // empty.
    const Case cases[] = {
        {ClientMessage(2, 7, 77, "abc"), kFromClient, "C->S: Keep alive (77)",
         "V=0x0F15, Cmd=Keep alive, SN=7, QQ=77"},
        {ServerMessage(2, 7, "xy"), kQqFromServer, "S->C: Keep alive", "V=0x0F15, Cmd=Keep alive, SN=7"},
        {ClientMessage(6, 1, 4294967295u, ""), kFromClient,
         "C->S: Get user informationBroadcast (4294967295)",
         "V=0x0F15, Cmd=Get user informationBroadcast, SN=1, QQ=4294967295"},
        {ServerMessage(221, 65535, ""), kQqFromServer, "S->C: Password verify",
         "V=0x0F15, Cmd=Password verify, SN=65535"},
        // Duplicate numbers in the table: the first row's name.
        {ServerMessage(41, 2, ""), kQqFromServer, "S->C: Cell phone", "V=0x0F15, Cmd=Cell phone, SN=2"},
        {ServerMessage(0x00FF, 3, ""), kQqFromServer, "S->C: Unknown Command",
         "V=0x0F15, Cmd=Unknown Command, SN=3"},
        // The direction is the source port's: from 8000 is the server's, whatever the destination.
        {ServerMessage(1, 4, ""), Handover{8000, 8000, 8000}, "S->C: Log out", "V=0x0F15, Cmd=Log out, SN=4"},
        {std::string("\x03\x11\x22", 3), kFromClient, "C->S: Unknown protocol family",
         "Unknown protocol family"},
        {std::string("\x00", 1), kQqFromServer, "S->C: Unknown protocol family", "Unknown protocol family"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        const AppDecoded d = DecodePayload(*qq, c.message, c.ports);
        EXPECT_EQ(d.info.protocol, "QQ");
        EXPECT_EQ(d.info.info, c.info);
        // The whole message is consumed, even when its family or command is unknown.
        EXPECT_EQ(d.offsetAfter, kPayloadAt + c.message.size());
        ASSERT_NE(d.Node(), nullptr);
        EXPECT_EQ(d.Node()->GetName(), "Tencent IM software");
        EXPECT_EQ(d.Node()->id, qq->GetProtocolId());
        EXPECT_EQ(d.Node()->length, c.message.size());
        EXPECT_EQ(d.Node()->GetValue(), c.nodeValue);
    }
}

// The header nodes of a keep-alive with sequence 7 (and from the client QQ number
// 77), followed by rest.
std::vector<NodeRow> KeepAliveRows(bool client, std::vector<NodeRow> rest) {
    // Offsets count from the start of the message. The rows must stand in tree order, with the
    // client's number between the sequence and whatever the caller passes in rest.
    std::vector<NodeRow> rows = {
        {"Header Flag", "qq.hflag", 0, 1, "0x02"},
        {"Version", "qq.version", 1, 2, "0x0f15"},
        {"Command", "qq.command", 3, 2, "Keep alive (0x0002)"},
        {"Sequence", "qq.sequence", 5, 2, "7"},
    };
    if (client) {
        rows.push_back({"QQ Number", "qq.number", 7, 4, "77"});
    }
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

TEST(DissectorQqTest, FieldNodes) {
    REQUIRE_DISSECTOR(qq, "QQ");
    struct Case {
        const char* what;
        std::string message;
        Handover ports;
        std::vector<NodeRow> children;
    };
    // Data length is the message length less header and tail flag: 15 - 11 - 1 = 3 for the first
    // case. The tail flag is read from the last byte of the message, whatever that is. In the
    // 11-byte client message this is the low byte of the QQ number, 0x4d = 77, and in the 7-byte
    // server message the low byte of the sequence, 0x07, so the node overlaps a header field.
    // Another family gets no tail flag node.
    const std::vector<Case> cases = {
        {"client message", ClientMessage(2, 7, 77, "abc"), kFromClient,
         KeepAliveRows(true,
                       {{"Data", "qq.data", 11, 3, "(3 bytes)"}, {"Tail Flag", "qq.tflag", 14, 1, "0x03"}})},
        {"server message: data from byte 7", ServerMessage(2, 7, "xy"), kQqFromServer,
         KeepAliveRows(false,
                       {{"Data", "qq.data", 7, 2, "(2 bytes)"}, {"Tail Flag", "qq.tflag", 9, 1, "0x03"}})},
        {"12-byte client message: empty data, tail flag at byte 11", ClientMessage(2, 7, 77, ""), kFromClient,
         KeepAliveRows(true,
                       {{"Data", "qq.data", 11, 0, "(0 bytes)"}, {"Tail Flag", "qq.tflag", 11, 1, "0x03"}})},
        // No room for data and tail flag: the data length is 0, never negative.
        {"11-byte client message", ClientMessage(2, 7, 77, "").substr(0, 11), kFromClient,
         KeepAliveRows(true,
                       {{"Data", "qq.data", 11, 0, "(0 bytes)"}, {"Tail Flag", "qq.tflag", 10, 1, "0x4d"}})},
        {"7-byte server message", ServerMessage(2, 7, "").substr(0, 7), kQqFromServer,
         KeepAliveRows(false,
                       {{"Data", "qq.data", 7, 0, "(0 bytes)"}, {"Tail Flag", "qq.tflag", 6, 1, "0x07"}})},
        {"another family: the rest is data",
         std::string("\x03\x11\x22", 3),
         kFromClient,
         {{"Header Flag", "qq.hflag", 0, 1, "0x03"}, {"Data", "qq.data", 1, 2, "(2 bytes)"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AppDecoded d = DecodePayload(*qq, c.message, c.ports);
        ExpectChildren(d.Node(), c.children);
    }
}

TEST(DissectorQqTest, EthernetFillIsNotQqData) {
    REQUIRE_DISSECTOR(qq, "QQ");
    // A 12-byte message in a padded frame: the tail flag is its own last byte, not the fill's.
    const AppDecoded d = DecodePayload(*qq, ClientMessage(2, 7, 77, ""), kFromClient, 6);
    ASSERT_NE(d.Node(), nullptr);
    // The six fill bytes bring the frame to 14 + 20 + 8 + 12 + 6 = 60, yet the node covers only
    // the 12 bytes of the message.
    EXPECT_EQ(d.Node()->length, 12u);
    EXPECT_EQ(NodeValue(*d.tree, "qq.data"), "(0 bytes)");
    const ProtocolTree* tail = FindNode(d.Node(), "qq.tflag");
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->offset, kPayloadAt + 11);
    EXPECT_EQ(d.offsetAfter, kPayloadAt + 12);
}

TEST(DissectorQqTest, HeaderCutShortIsMalformedNotReadFromTheFill) {
    REQUIRE_DISSECTOR(qq, "QQ");
    // Nine bytes from a client: the QQ number would end in the fill behind them.
    const std::string shortClient = ClientMessage(2, 7, 77, "").substr(0, 9);
    // Nine bytes hold only two of the four number bytes, and the server message below ends before
    // its sequence. The 20 fill bytes would satisfy a reader bounded by the frame alone, so the
    // exception proves that the bound is the message.
    EXPECT_THROW(DecodePayload(*qq, shortClient, kFromClient, 20), VaeException);
    EXPECT_THROW(DecodePayload(*qq, ServerMessage(2, 7, "").substr(0, 5), kQqFromServer, 20), VaeException);
}

TEST(DissectorQqTest, EmptyDatagramLeavesTheTransportSummary) {
    REQUIRE_DISSECTOR(qq, "QQ");
    ExpectEmptyPayloadIgnored(*qq, kFromClient);
}

TEST(DissectorQqTest, RegisteredUnderUdpPort8000) {
    REQUIRE_DISSECTOR(qq, "QQ");
    EXPECT_EQ(DissectorRegistry::Instance().FindInTable("udp.port", 8000), qq);
    // The same number under TCP must stay free, since the dissector is registered for UDP only.
    EXPECT_EQ(DissectorRegistry::Instance().FindInTable("tcp.port", 8000), nullptr);
}

// The hand-made capture (files/make-qq-fixture.py) through the whole engine.
TEST(DissectorQqTest, FixtureCaptureThroughUdp) {
    REQUIRE_TRANSPORT();
    // The lambda returns a value, so it cannot use the ASSERT macros, which return without one. It
    // reports failures with EXPECT instead, and the null check after it ends the test if no trace
    // came back.
    const std::unique_ptr<DiskTraceFile> trace = [] {
        DiskTraceFile* file = nullptr;
        const std::string path = std::string(TARVINE_TEST_DIR) + "/dissect/files/dissect-qq.pcap";
        EXPECT_EQ(TraceFileFactory::CreateTraceFile(path.c_str(), file), RESULT_OK);
        // Ownership is taken at once, so the file is released on every way out, including a failed
        // index.
        std::unique_ptr<DiskTraceFile> owned(file);
        if (owned) {
            EXPECT_EQ(owned->BuildIndex(nullptr, nullptr), RESULT_OK);
        }
        return owned;
    }();
    ASSERT_NE(trace, nullptr);
    const char* const infos[] = {
        "C->S: Keep alive (77)",
        "S->C: Keep alive",
        "C->S: Get user informationBroadcast (123456789)",
        "C->S: Unknown protocol family",
        "S->C: Unknown Command",
        "C->S: Log in (5)",
    };
    // This has to stop the test on a mismatch, because the loop below uses the size of infos to
    // index packets.
    ASSERT_EQ(trace->GetPacketCount(), std::size(infos));
    for (uint32_t i = 0; i < std::size(infos); ++i) {
        // Failure messages count frames from 1, while the decode counts packets from 0.
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const Decoded d = DecodeBoth(*trace, i);
        EXPECT_EQ(d.info.protocol, "QQ");
        EXPECT_EQ(d.info.info, infos[i]);
        const std::vector<std::string> layers = Layers(*d.tree);
        EXPECT_NE(std::find(layers.begin(), layers.end(), "QQ"), layers.end());
    }
    // Frame 3 is padded to 60 bytes: the 12-byte message ends at byte 54, the fill is Extra.
    const Decoded padded = DecodeBoth(*trace, 2);
    // The payload starts at 14 + 20 + 8 = 42, so the 12-byte message covers bytes 42 to 53 and its
    // last byte is the tail flag. The fill is the remaining 60 - 54 = 6 bytes.
    EXPECT_EQ(FindNode(padded.tree.get(), "qq.tflag")->offset, 53u);
    EXPECT_EQ(NodeValue(*padded.tree, "extra.bytes"), "(6 bytes)");
}

}  // namespace
