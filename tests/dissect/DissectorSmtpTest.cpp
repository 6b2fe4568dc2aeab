/*
 * Checks how SMTP payloads are cut into lines and labelled. The command and header matchers are
 * first called on bare strings, without a decoder object. Whole payloads then go through the
 * registered dissector, where the same matching rules show up again as node names and values. The
 * last tests tie the dissector to TCP port 25 and compare its lines with tshark's on two captures.
 */
#include <gtest/gtest.h>

#include "dissect/DissectorSmtp.h"
#include "tests/dissect/AppDissectorTestSupport.h"

using namespace dissecttest;

namespace {

// Source and destination swap between the two constants while the last value stays 25, the
// server's port in both directions. The direction decides between "C:" and "S:" in the summary.
constexpr Handover kSmtpToServer = {48362, 25, 25};
constexpr Handover kSmtpFromServer = {25, 48362, 25};

TEST(DissectorSmtpTest, IsCommandIgnoresCase) {
    struct Case {
        // A std::string rather than a C string, so that the last case can carry a NUL in its
        // middle and the matcher still gets all 4 bytes.
        std::string line;
        bool command;
    };
    const Case cases[] = {
        {"HELO x", true},
        {"EHLO client.shop.test", true},
        {"mail FROM:<a@b>", true},
        {"Rcpt TO:<b@c>", true},
        {"DATA", true},
        {"QUIT", true},
        {"turn", true},
        {"AUTH PLAIN", true},
        {"SEND", true},
        {"SOML", true},
        {"SAML", true},
        {"VRFY", true},
        {"EXPN", true},
        {"HELP", true},
        {"NOOP", true},
        {"RSET", true},
        {"DAT", false},
        {"DATE: x", false},
        {"STARTTLS", false},
        {"", false},
        {"HELX", false},
        {std::string("HE\0O", 4), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DissectorSmtp::IsCommand(c.line.data(), static_cast<uint32_t>(c.line.size())), c.command)
            << '"' << c.line << '"';
    }
}

TEST(DissectorSmtpTest, MatchHeaderNameIsAPrefixMatch) {
    struct Case {
        std::string line;
        // Number of bytes matched as a header name, with 0 meaning no header. For "Subject: hi" it
        // is 7, the name without its colon.
        uint32_t k;
    };
    const Case cases[] = {
        {"Subject: hi", 7},
        {"X-Mailer: swaks", 8},
        {"Content-Transfer-Encoding: 7bit", 25},
        {"content-type: text/plain", 12},
        {"Message-ID: <x@y>", 10},
        // No colon is needed: a body line "today" reads as the header "to".
        {"today", 2},
        {"Tomorrow", 2},
        // The comparison stops two bytes before the line's end.
        {"From:", 3},
        {"abc", 1},
        {"to", 0},
        {"", 0},
        {"hello world", 0},
        {"Zzz: x", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DissectorSmtp::MatchHeaderName(c.line.data(), static_cast<uint32_t>(c.line.size())), c.k)
            << '"' << c.line << '"';
    }
}

TEST(DissectorSmtpTest, LineNodesByDirectionAndKind) {
    REQUIRE_DISSECTOR(smtp, "SMTP");
    const std::vector<PayloadCase> cases = {
        {"server lines are responses",
         "250-localhost\r\n250 HELP\r\n",
         kSmtpFromServer,
         "S: 250-localhost",
         "Response: 250-localhost",
         {{"Response", "smtp.line", 0, 15, "250-localhost"}, {"Response", "smtp.line", 15, 10, "250 HELP"}}},
        {"a command in lower case",
         "mail FROM:<alice@shop.test>\r\n",
         kSmtpToServer,
         "C: mail FROM:<alice@shop.test>",
         "Command: mail FROM:<alice@shop.test>",
         {{"Command", "smtp.line", 0, 29, "mail FROM:<alice@shop.test>"}}},
        {"mail headers and a body line",
         "Subject: hi\r\nplain body\r\ntoday\r\n\r\n",
         kSmtpToServer,
         "C: Subject: hi",
         "Data or Unrecognized command: Subject: hi",
         {{"Subject", "smtp.line", 0, 13, "hi"},
          {"Line 2", "smtp.line", 13, 12, "plain body"},
          {"to", "smtp.line", 25, 7, "y"},
          {"Line 4", "smtp.line", 32, 2, ""}}},
        {"a header whose name fills the line has an empty value",
         "From:\r\n",
         kSmtpToServer,
         "C: From:",
         "Data or Unrecognized command: From:",
         {{"Fro", "smtp.line", 0, 7, ""}}},
        {"an empty first line from the server",
         "\r\n220 ready\r\n",
         kSmtpFromServer,
         "S: Blank Line",
         "Response",
         {{"Response", "smtp.line", 0, 2, ""}, {"Response", "smtp.line", 2, 11, "220 ready"}}},
        {"the end of data, then a command, without a final line end",
         ".\r\nQUIT",
         kSmtpToServer,
         "C: .",
         "Data or Unrecognized command: .",
         {{"Line 1", "smtp.line", 0, 3, "."}, {"Command", "smtp.line", 3, 4, "QUIT"}}},
    };
    ExpectPayloadCases(*smtp, cases);
}

TEST(DissectorSmtpTest, EmptyPayloadLeavesTheTransportSummary) {
    REQUIRE_DISSECTOR(smtp, "SMTP");
    ExpectEmptyPayloadIgnored(*smtp, kSmtpToServer);
}

TEST(DissectorSmtpTest, NamesAndRegistration) {
    REQUIRE_DISSECTOR(smtp, "SMTP");
    EXPECT_EQ(smtp->GetName(), "Simple Mail Transfer Protocol");
    // The tree belongs to the temporary that DecodePayload returns, so the node may be used only
    // within this one expression. A node pointer kept for a later statement would dangle.
    EXPECT_EQ(FindNode(DecodePayload(*smtp, "QUIT\r\n", kSmtpToServer).tree.get(), "smtp.line")->GetType(),
              FT_STRING);
    EXPECT_EQ(DissectorRegistry::Instance().FindInTable("tcp.port", 25), smtp);
}

TEST(DissectorSmtpTest, CommandsAndRepliesEqualTsharkOnCaptures) {
    REQUIRE_TRANSPORT();
    // Exact numbers are expected, so a comparison that finds nothing in the capture fails instead
    // of passing unnoticed.
    EXPECT_EQ(ExpectMailLinesEqualReference("smtp.pcap", "SMTP", 25), 33u);
    EXPECT_EQ(ExpectMailLinesEqualReference("mixed.pcap", "SMTP", 25), 16u);
}

}  // namespace
