/*
 * Checks that SSDP messages, decoded by a class derived from the HTTP dissector, appear under
 * SSDP's own names, id and ports. Hand-written messages cover a search, a notification, an answer
 * and a payload that is no message at all. Registration and a comparison with tshark on captures
 * follow.
 */
#include <gtest/gtest.h>

#include "dissect/DissectorSsdp.h"
#include "tests/dissect/AppDissectorTestSupport.h"

using namespace dissecttest;

namespace {

constexpr Handover kToMulticast = {36504, 1900, 1900};
constexpr Handover kAnswer = {1900, 45784, 1900};

TEST(DissectorSsdpTest, SearchNotifyAndAnswerUnderTheSsdpNames) {
    REQUIRE_DISSECTOR(ssdp, "SSDP");
    struct Case {
        std::string payload;
        Handover ports;
        // The kind follows from the first line, not from the ports: the search and the
        // notification travel between the same ports, yet one is a Request and the other a
        // Notification.
        const char* kind;
        const char* firstLine;
    };
    const Case cases[] = {
        {"M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 1\r\n\r\n",
         kToMulticast, "Request", "M-SEARCH * HTTP/1.1"},
        {"NOTIFY * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nNTS: ssdp:alive\r\n\r\n", kToMulticast,
         "Notification", "NOTIFY * HTTP/1.1"},
        {"HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\n\r\n", kAnswer, "Response", "HTTP/1.1 200 OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        const AppDecoded d = DecodePayload(*ssdp, c.payload, c.ports);
        EXPECT_EQ(d.info.protocol, "SSDP");
        EXPECT_EQ(d.info.info, c.firstLine);
        const ProtocolTree* node = d.Node();
        // Stops the test here if the protocol node is missing, since the lines below dereference
        // it.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetName(), "Simple Service Discovery Protocol");
        EXPECT_EQ(node->GetAbbrev(), "SSDP");
        EXPECT_EQ(node->id, ssdp->GetProtocolId());
        EXPECT_EQ(node->GetValue(), std::string(c.kind) + ": " + c.firstLine);
        // Looked up by its abbreviation "type", which stays the same for all three messages, while
        // its name changes with the kind.
        const ProtocolTree* type = FindNode(node, "type");
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetName(), c.kind);
        EXPECT_EQ(type->GetValue(), c.firstLine);
    }
    // Three control bytes form no request or status line. The fallback text must name SSDP,
    // although the decoder is shared with HTTP.
    const AppDecoded d = DecodePayload(*ssdp, "\x01\x02\x03", kAnswer);
    EXPECT_EQ(d.info.info, "Continuation or non-SSDP traffic");
    EXPECT_EQ(d.Node()->GetValue(), "Continuation or non-SSDP traffic");
}

TEST(DissectorSsdpTest, RegisteredUnderTcpAndUdpPort1900) {
    REQUIRE_DISSECTOR(ssdp, "SSDP");
    const DissectorRegistry& registry = DissectorRegistry::Instance();
    EXPECT_EQ(registry.FindInTable("tcp.port", 1900), ssdp);
    EXPECT_EQ(registry.FindInTable("udp.port", 1900), ssdp);
    // SSDP shares HTTP's decoder but not its port.
    EXPECT_NE(registry.FindInTable("tcp.port", 80), ssdp);
    // The cast succeeds only if the registered object really derives from DissectorHttp, so this
    // checks the sharing at run time.
    EXPECT_NE(dynamic_cast<DissectorHttp*>(ssdp), nullptr);
}

TEST(DissectorSsdpTest, FieldsEqualTsharkOnCaptures) {
    REQUIRE_TRANSPORT();
    EXPECT_EQ(ExpectHttpLikeFieldsEqualReference("ssdp.pcap", "SSDP", 1900), 48u);
    EXPECT_GT(ExpectHttpLikeFieldsEqualReference("mixed.pcap", "SSDP", 1900), 0u);
}

}  // namespace
