/*
 * Checks how POP3 text is split into lines for the tree and how its first line becomes the list
 * line. Each payload goes straight to the dissector with a pair of ports, and a message sent to
 * port 110 counts as the client's. The last test compares the decode of whole captures with
 * reference output. Node offsets in the expected rows count from the start of the payload.
 */
#include <gtest/gtest.h>

#include "dissect/DissectorPop3.h"
#include "tests/dissect/AppDissectorTestSupport.h"

using namespace dissecttest;

namespace {

constexpr Handover kPop3ToServer = {1100, 110, 110};
constexpr Handover kPop3FromServer = {110, 1100, 110};

TEST(DissectorPop3Test, DirectionListLineAndLines) {
    REQUIRE_DISSECTOR(pop3, "POP3");
    // A node's length includes the line end while its value does not: "RETR 1" is 6 characters but
    // 8 bytes. Each line starts where the one before ended, as in 0 + 17, 17 + 7 and 24 + 2. The
    // strings holding a NUL need an explicit length, since a plain literal would end there.
    const std::vector<PayloadCase> cases = {
        {"server greeting",
         "+OK Dovecot ready.\r\n",
         kPop3FromServer,
         "S: +OK Dovecot ready.",
         "Response: +OK Dovecot ready.",
         {{"Line 1", "smtp.line", 0, 20, "+OK Dovecot ready."}}},
        {"client command",
         "RETR 1\r\n",
         kPop3ToServer,
         "C: RETR 1",
         "Command: RETR 1",
         {{"Line 1", "smtp.line", 0, 8, "RETR 1"}}},
        {"multi-line answer, every line shown",
         "+OK 2 messages:\r\n1 120\r\n\r\n.\r\n",
         kPop3FromServer,
         "S: +OK 2 messages:",
         "Response: +OK 2 messages:",
         {{"Line 1", "smtp.line", 0, 17, "+OK 2 messages:"},
          {"Line 2", "smtp.line", 17, 7, "1 120"},
          {"Line 3", "smtp.line", 24, 2, ""},
          {"Line 4", "smtp.line", 26, 3, "."}}},
        {"empty first line",
         "\r\nQUIT\r\n",
         kPop3ToServer,
         "C: Blank Line",
         "Command",
         {{"Line 1", "smtp.line", 0, 2, ""}, {"Line 2", "smtp.line", 2, 6, "QUIT"}}},
        {"no line end",
         "+OK",
         kPop3FromServer,
         "S: +OK",
         "Response: +OK",
         {{"Line 1", "smtp.line", 0, 3, "+OK"}}},
        {"a NUL byte is part of the shown text, not its end",
         std::string("USER a\0b\r\n", 10),
         kPop3ToServer,
         std::string("C: USER a\0b", 11),
         std::string("Command: USER a\0b", 17),
         {{"Line 1", "smtp.line", 0, 10, std::string("USER a\0b", 8)}}},
        // The server's own port to the same port: sent to the server port, so the client's.
        {"both ports the server's",
         "STAT\r\n",
         Handover{110, 110, 110},
         "C: STAT",
         "Command: STAT",
         {{"Line 1", "smtp.line", 0, 6, "STAT"}}},
    };
    ExpectPayloadCases(*pop3, cases);
}

TEST(DissectorPop3Test, LongLineIsCutInTheListOnly) {
    REQUIRE_DISSECTOR(pop3, "POP3");
    const std::string line = "+OK " + std::string(2000, 'x');
    const AppDecoded d = DecodePayload(*pop3, line + "\r\n", kPop3FromServer);
    // The prefix counts towards the limit: of the 2004 characters in the line, 1020 remain after
    // "S: ".
    EXPECT_EQ(d.info.info, ("S: " + line).substr(0, 1023));
    EXPECT_EQ(NodeValue(*d.tree, "smtp.line"), line);
}

TEST(DissectorPop3Test, EmptyPayloadAndEthernetFill) {
    REQUIRE_DISSECTOR(pop3, "POP3");
    ExpectEmptyPayloadIgnored(*pop3, kPop3FromServer);

    // The fill after an unterminated line is neither shown nor consumed.
    const AppDecoded filled = DecodePayload(*pop3, "+OK", kPop3FromServer, 6);
    EXPECT_EQ(filled.info.info, "S: +OK");
    ExpectChildren(filled.Node(), {{"Line 1", "smtp.line", 0, 3, "+OK"}});
    // Stopping at the end of the payload leaves the 6 fill bytes unclaimed.
    EXPECT_EQ(filled.offsetAfter, kPayloadAt + 3);
}

TEST(DissectorPop3Test, NamesAndRegistration) {
    REQUIRE_DISSECTOR(pop3, "POP3");
    EXPECT_EQ(pop3->GetName(), "Post Office Protocol");
    // The decoded tree is a temporary that dies at the end of this statement, so the node has to
    // be read within it.
    EXPECT_EQ(FindNode(DecodePayload(*pop3, "+OK\r\n", kPop3FromServer).tree.get(), "smtp.line")->GetType(),
              FT_STRING);
    EXPECT_EQ(DissectorRegistry::Instance().FindInTable("tcp.port", 110), pop3);
}

TEST(DissectorPop3Test, CommandsAndRepliesEqualTsharkOnCaptures) {
    REQUIRE_TRANSPORT();
    // The counts are pinned so that a comparison that found nothing to compare cannot pass.
    EXPECT_EQ(ExpectMailLinesEqualReference("pop3.pcap", "POP3", 110), 66u);
    EXPECT_EQ(ExpectMailLinesEqualReference("mixed.pcap", "POP3", 110), 23u);
}

}  // namespace
