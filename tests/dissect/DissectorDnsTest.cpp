/*
 * Checks the decoding of DNS messages carried over UDP: the summary line, the header, question and
 * record nodes, and the marks left on damaged or cut messages. Messages are put together from
 * Header(), the shared kQuestion and raw hex records, and most tests pass them to DecodeMessage(),
 * which wraps them in a frame and decodes it. Compression pointers count from the start of the
 * message, so the hex records depend on the 12-byte header and on kQuestion coming directly after
 * it. Expected node offsets count from the start of the frame instead.
 */
#include <gtest/gtest.h>

#include "dissect/DissectorDns.h"
#include "tests/dissect/DissectTestSupport.h"

using namespace dissecttest;

namespace {

// www.shop.test at message offset 12; "shop.test" at 16.
const Bytes kQuestion = Hex("03 777777 04 73686f70 04 74657374 00  0001 0001");

// Yields the 12-byte header: id 0x0ddf, the flags given as hex, then the four counts written over
// zeros at offsets 4, 6, 8 and 10. Nothing compares the counts with the records that follow, which
// lets the damaged-message test announce 65535 questions.
Bytes Header(const char* flags, uint16_t questions, uint16_t answers, uint16_t authority,
             uint16_t additional) {
    Bytes header = Concat({Hex("0ddf"), Hex(flags), Bytes(8, 0)});
    Put16(header, 4, questions);
    Put16(header, 6, answers);
    Put16(header, 8, authority);
    Put16(header, 10, additional);
    return header;
}

// Sends the message as UDP (IP protocol 17) to port 53, which puts its first byte at frame offset
// 14 + 20 + 8 = 42. Responses get the same ports, so the expected "Response" texts have to come
// from the flags and not from the direction. The trace is gone on return, so what a caller reads
// from the result must not depend on it.
Decoded DecodeMessage(const Bytes& message) {
    MemoryTraceFile trace;
    trace.Add(IpFrame(17, UdpDatagram(40000, 53, message)));
    return DecodeBoth(trace, 0);
}

TEST(DissectorDnsTest, SummaryLine) {
    struct Case {
        const char* what;
        Bytes message;
        const char* info;
        const char* node;
    };
    // The top flag bit makes a message a response and the low four bits are the reply code: 0x8183
    // gives code 3, "No such name", while 0x818c gives 12, which has no text. In the last row c010
    // points to message offset 0x10 = 16, past the 4 bytes of "www", and so reads as shop.test.
    const Case cases[] = {
        {"standard query", Concat({Header("0100", 1, 0, 0, 0), kQuestion}), "Query, Name=www.shop.test",
         "Query, Qu=1, An=0, Au=0, Ad=0"},
        {"no such name", Concat({Header("8183", 1, 0, 0, 0), kQuestion}),
         "Response, Status=No such name, Name=www.shop.test", "Response, Qu=1, An=0, Au=0, Ad=0"},
        {"unknown reply code", Concat({Header("818c", 1, 0, 0, 0), kQuestion}),
         "Response, Status=Unknown Code, Name=www.shop.test", "Response, Qu=1, An=0, Au=0, Ad=0"},
        {"two questions, the second compressed",
         Concat({Header("0100", 2, 0, 0, 0), kQuestion, Hex("c010 0001 0001")}),
         "Query, Name=www.shop.test, Name=shop.test", "Query, Qu=2, An=0, Au=0, Ad=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = DecodeMessage(c.message);
        EXPECT_EQ(d.info.protocol, "DNS");
        EXPECT_EQ(d.info.info, c.info);
        EXPECT_EQ(NodeValue(*d.tree, "DNS"), c.node);
        EXPECT_EQ(FindNode(d.tree.get(), "Malformed"), nullptr);
    }
}

TEST(DissectorDnsTest, QuestionAndHeaderNodes) {
    const Decoded d = DecodeMessage(Concat({Header("0100", 1, 0, 0, 0), kQuestion}));
    const ProtocolTree* dns = FindNode(d.tree.get(), "DNS");
    ASSERT_NE(dns, nullptr);
    EXPECT_EQ(dns->GetName(), "Domain Name System Protocol");
    EXPECT_EQ(dns->offset, 42u);
    // 12 header bytes plus the 19-byte question.
    EXPECT_EQ(dns->length, 31u);
    EXPECT_EQ(NodeValue(*dns, "dns.id"), "0x0ddf");
    EXPECT_EQ(NodeValue(*dns, "dns.flags.response"), "0... .... .... .... = Message is a query");
    // Flags 0x0100 have just bit 8 set, the eighth place from the left in the 16-bit picture.
    // Places outside the field are drawn as dots.
    EXPECT_EQ(NodeValue(*dns, "dns.flags.recdesired"), ".... ...1 .... .... = Do query recursively");
    const ProtocolTree* flags = FindNode(dns, "dns.flags");
    // Node ids are fixed distances from the DNS node's id: +1 for the flags, +2 for the question
    // and, in the resource record test, +3 for an answer.
    EXPECT_EQ(flags->id, dns->id + 1);
    EXPECT_EQ(flags->GetChildCount(), 10u);

    const ProtocolTree* question = FindNode(dns, "dns.query.name")->GetParent();
    EXPECT_EQ(question->GetName(), "Question");
    EXPECT_EQ(question->id, dns->id + 2);
    EXPECT_EQ(question->GetValue(), "name=www.shop.test, type=1, class=1");
    EXPECT_EQ(question->offset, 54u);
    // The name takes 4 + 5 + 5 bytes for its labels with their length bytes and 1 for the closing
    // zero, 15 in all; type and class add 2 each.
    EXPECT_EQ(question->length, 19u);
    EXPECT_EQ(FindNode(question, "dns.query.name")->length, 15u);
    EXPECT_EQ(NodeValue(*question, "dns.query.type"), "Host address (0x0001)");
    EXPECT_EQ(NodeValue(*question, "dns.query.class"), "Internet (0x0001)");
}

TEST(DissectorDnsTest, ResourceRecords) {
    // In front of its data a record has 12 bytes: a 2-byte name pointer, type, class, a 4-byte TTL
    // (0x12c = 300) and the data length. With 4 data bytes this one is 16 long, the AAAA record
    // with 16 is 28, and the SOA record with 0x20 = 32 is 44.
    const Bytes answerA = Hex("c00c 0001 0001 0000012c 0004 0a630114");
    const Bytes answerAaaa = Hex("c00c 001c 0001 0000012c 0010 fd000000000000000000000000000014");
    // ns.shop.test and host.shop.test through pointers to "shop.test", then the five numbers.
    const Bytes authoritySoa =
        Hex("c010 0006 0001 00000e10 0020  02 6e73 c010  04 686f7374 c010"
            "78a4b1f5 00000e10 00000384 00093a80 0000003c");
    const Decoded d =
        DecodeMessage(Concat({Header("8180", 1, 2, 1, 0), kQuestion, answerA, answerAaaa, authoritySoa}));
    EXPECT_EQ(d.info.info, "Response, Status=OK, Name=www.shop.test");
    EXPECT_EQ(FindNode(d.tree.get(), "Malformed"), nullptr);

    std::vector<const ProtocolTree*> names;
    FindAll(d.tree.get(), "dns.query.domainName", names);
    // The indexing below relies on the nodes coming in message order: the A answer, the AAAA
    // answer, then the SOA record.
    ASSERT_EQ(names.size(), 3u);
    const ProtocolTree* a = names[0]->GetParent();
    EXPECT_EQ(a->GetName(), "Answer");
    EXPECT_EQ(a->GetValue(), "type=1, class=1, TTL=300, length=4");
    EXPECT_EQ(a->id, FindNode(d.tree.get(), "DNS")->id + 3);
    // The first answer follows the header and the question: 42 + 12 + 19 = 73.
    EXPECT_EQ(a->offset, 73u);
    EXPECT_EQ(a->length, 16u);
    // A compressed owner name reads through the pointer but occupies its 2 bytes.
    EXPECT_EQ(names[0]->GetValue(), "www.shop.test");
    EXPECT_EQ(names[0]->length, 2u);
    EXPECT_EQ(NodeValue(*a, "dns.rr.data"), "10.99.1.20");
    EXPECT_EQ(NodeValue(*a, "dns.rr.ttl"), "300");

    const ProtocolTree* aaaa = names[1]->GetParent();
    // The data of an AAAA record is shown by its size, not as an IPv6 address.
    EXPECT_EQ(NodeValue(*aaaa, "dns.rr.data"), "(16 bytes)");
    EXPECT_EQ(aaaa->length, 28u);

    const ProtocolTree* soa = names[2]->GetParent();
    EXPECT_EQ(soa->GetName(), "Authority");
    EXPECT_EQ(names[2]->GetValue(), "shop.test");
    struct Field {
        const char* abbrev;
        const char* value;
        uint32_t length;
    };
    // Lengths are the bytes used in the message, not those of the expanded name: ns.shop.test is a
    // length byte, two letters and a 2-byte pointer, so 5.
    const Field fields[] = {
        {"dns.rr.soa.mname", "ns.shop.test", 5}, {"dns.rr.soa.rname", "host.shop.test", 7},
        {"dns.rr.soa.serial", "2024059381", 4},  {"dns.rr.soa.refresh", "3600 seconds", 4},
        {"dns.rr.soa.retry", "900 seconds", 4},  {"dns.rr.soa.expiration", "604800 seconds", 4},
        {"dns.rr.soa.ttl", "60 seconds", 4},
    };
    for (const Field& f : fields) {
        const ProtocolTree* node = FindNode(soa, f.abbrev);
        ASSERT_NE(node, nullptr) << f.abbrev;
        EXPECT_EQ(node->GetValue(), f.value) << f.abbrev;
        EXPECT_EQ(node->length, f.length) << f.abbrev;
    }
    // Header, question, A, AAAA and SOA records add up to the whole message, so no byte of it is
    // left unclaimed.
    EXPECT_EQ(FindNode(d.tree.get(), "DNS")->length, 12u + 19u + 16u + 28u + 44u);
}

TEST(DissectorDnsTest, DamagedMessagesAreMarked) {
    // After the 12-byte header come a complete question for "a" (7 bytes) and a single zero byte.
    // That zero reads as an empty name, which still adds ", Name=" to the summary before the
    // missing type ends the decoding.
    Bytes manyQuestions = Concat({Header("0100", 65535, 0, 0, 0), Hex("01 61 00 0001 0001 00")});
    ASSERT_EQ(manyQuestions.size(), 20u);
    struct Case {
        const char* what;
        Bytes message;
        const char* info;
    };
    // A name that can't be resolved adds nothing to the summary: c00c at offset 12 points to
    // itself, and c0ff points to 255 in an 18-byte message. The last row claims 0x40 = 64 data
    // bytes where 2 follow, but its question was already listed.
    const Case cases[] = {
        // The count bounds nothing: the loop ends at the message end.
        {"count 65535 in 20 bytes", manyQuestions, "Query, Name=a, Name="},
        {"name pointing at itself", Concat({Header("0100", 1, 0, 0, 0), Hex("c00c 0001 0001")}), "Query"},
        {"pointer beyond the message", Concat({Header("0100", 1, 0, 0, 0), Hex("c0ff 0001 0001")}), "Query"},
        {"answer data beyond the message",
         Concat({Header("8180", 1, 1, 0, 0), kQuestion, Hex("c00c 0001 0001 0000012c 0040 0a63")}),
         "Response, Status=OK, Name=www.shop.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = DecodeMessage(c.message);
        EXPECT_EQ(d.info.info, c.info);
        EXPECT_EQ(NodeValue(*d.tree, "Malformed"), "[Malformed packet: DNS]");
    }
}

TEST(DissectorDnsTest, MessageCutAtCapture) {
    const Bytes message =
        Concat({Header("8180", 1, 1, 0, 0), kQuestion, Hex("c00c 0001 0001 0000012c 0004 0a630114")});
    const Bytes whole = IpFrame(17, UdpDatagram(53, 40000, message));
    MemoryTraceFile trace;
    // The 6 bytes cut off are the answer's data length and its address. Keeping the full wire
    // length makes this a capture cut and not a malformed packet.
    trace.Add(TestFrame{Prefix(whole, whole.size() - 6), 0, static_cast<uint32_t>(whole.size())});
    const Decoded d = DecodeBoth(trace, 0);
    // The question was read before the cut.
    EXPECT_EQ(d.info.info, "Response, Status=OK, Name=www.shop.test [Packet size limited during capture]");
    EXPECT_EQ(NodeValue(*d.tree, "Malformed"), "[Packet size limited during capture: DNS truncated]");
    // The UDP checksum covers the bytes that were cut off, so it can't be verified and its node
    // must carry no bracketed remark.
    EXPECT_EQ(NodeValue(*d.tree, "udp.checksum").find('['), std::string::npos);
}

TEST(DissectorDnsTest, InfoStaysWithinItsCap) {
    Bytes message = Header("0100", 200, 0, 0, 0);
    for (int i = 0; i < 200; ++i) {
        // Each question is 1 + 20 + 1 + 4 = 26 bytes and adds 27 characters to the summary, so 200
        // of them would make 5 + 5400 characters, far beyond the expected 1023.
        message = Concat({message, Hex("14"), Bytes(20, 'a'), Hex("00 0001 0001")});
    }
    const Decoded d = DecodeMessage(message);
    EXPECT_EQ(d.info.info.size(), 1023u);
    // rfind with position 0 can match at the start alone, so this tests the prefix: the cap drops
    // the tail of the line. Reaching it must not count as damage to the message.
    EXPECT_EQ(d.info.info.rfind("Query, Name=aaaa", 0), 0u);
    EXPECT_EQ(FindNode(d.tree.get(), "Malformed"), nullptr);
}

}  // namespace
