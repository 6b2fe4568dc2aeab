/*
 * Drives the DNS application object with hand-built messages and checks its counters, raised
 * events, flow texts and address-to-name table. Byte builders assemble a header, question and
 * answers, and the engine fixture wraps them in UDP between one client and port 53 of one server.
 * Queries and responses on the same client port meet in one flow, where the response completes the
 * description that the query left pending. Counters, names and events accumulate inside an engine,
 * so tests that loop over cases build a new engine for each one.
 */
#include "probecore/stats/AppObjDns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProtocolTestSupport.h"
#include "probecore/stats/AppFlowDns.h"

using namespace prototest;

namespace {

// These are the record type numbers as they stand in a DNS message.
constexpr uint16_t kTypeA = 1, kTypePtr = 12, kTypeMx = 15;
// The top bit of the flags word marks a response; without it the message is a query.
constexpr uint16_t kResponse = 0x8000;
// Host numbers handed to the packet builders. Which one comes first decides who sends the frame.
constexpr uint8_t kClient = 1, kServer = 2;

// Encoded labels of a dotted name.
Bytes Name(std::string_view name) {
    // "srv1.test" becomes 4 's' 'r' 'v' '1' 4 't' 'e' 's' 't' 0, which is 11 bytes. An empty name
    // yields the zero byte alone. A dot always splits here, so a label that contains one has to be
    // written out as bytes.
    Bytes out;
    while (!name.empty()) {
        const size_t dot = name.find('.');
        // Without a further dot the position is npos, and substr then takes the rest of the name
        // as the last label.
        const std::string_view label = name.substr(0, dot);
        out = out + Bytes{uint8_t(label.size())} + Text(label);
        // The dot is dropped together with its label. The last label has no dot, so the whole
        // remainder goes and the loop ends.
        name.remove_prefix(dot == std::string_view::npos ? name.size() : dot + 1);
    }
    return out + Bytes{0};
}

// Always 12 bytes, the authority and additional counts being zero. The counts are written as given
// and not checked against what follows, so each caller must keep them in step with the records it
// appends. The pointers to offset 12 rely on this length.
Bytes Header(uint16_t id, uint16_t flags, uint16_t questions, uint16_t answers) {
    return Be16(id) + Be16(flags) + Be16(questions) + Be16(answers) + Be16(0) + Be16(0);
}

// The encoded name plus 4 bytes for type and class, class 1 being Internet. "a.test" takes 8 + 4 =
// 12 bytes.
Bytes Question(std::string_view name, uint16_t type) {
    return Name(name) + Be16(type) + Be16(1);
}

// An answer whose owner is the first question's name (a pointer to offset 12).
Bytes Answer(uint16_t type, const Bytes& data) {
    // The pointer takes 2 bytes and type, class, lifetime and data length another 10, so an IPv4
    // answer with its 4 data bytes is 16 bytes long. The cut and offset calculations further down
    // count on that.
    return Bytes{0xc0, 0x0c} + Be16(type) + Be16(1) + Be32(300) + Be16(uint16_t(data.size())) + data;
}

// The opcode sits in bits 11 to 14 and the rcode in the low four bits: a response with rcode 3
// gives 0x8003, a query with opcode 5 gives 0x2800. Neither value is masked, so both must stay
// below 16.
uint16_t Flags(bool response, uint32_t opcode, uint32_t rcode) {
    return uint16_t((response ? kResponse : 0) | opcode << 11 | rcode);
}

// Adds DNS shorthands to the protocol fixture. The client port passed in selects the conversation:
// the same port in Query and Respond joins one flow, a different port opens another.
struct DnsEngine : ProtocolEngine {
    void Query(uint16_t port, const Bytes& message, uint64_t time) {
        Feed(UdpPacket(kClient, port, kServer, 53, message), time);
    }
    void Respond(uint16_t port, const Bytes& message, uint64_t time) {
        Feed(UdpPacket(kServer, 53, kClient, port, message), time);
    }
    AppObjDns& Dns() { return Get<AppObjDns>(kAppDns); }
    double Counter(uint32_t counter) const { return Stat(kAppDns, counter); }
    // The table entry is dereferenced directly, so a message must have created the flow before
    // this is called.
    AppFlow& Flow(uint32_t index = 0) { return *Dns().GetFlow(index); }
    // The DNS counters 1000-1016 that are not zero.
    std::vector<uint32_t> CountersSet() const {
        // Walks the ids upwards, so the result is sorted and expected lists must be ascending.
        // Comparing the whole list also catches a counter that moved when it should not have.
        std::vector<uint32_t> set;
        for (uint32_t counter = AppObjDns::kTotalQueries; counter <= AppObjDns::kNameOutOfZone; ++counter) {
            if (Counter(counter) != 0.0) {
                set.push_back(counter);
            }
        }
        return set;
    }
};

// A query for srv1.test and its answer 192.0.2.7 after 12 ms; the slow-response
// event fires when the time reaches its threshold.
TEST(AppObjDnsTest, QueryAndAnswerWithTheSlowResponseThreshold) {
    const uint8_t answer[4] = {192, 0, 2, 7};
    struct Case {
        uint32_t threshold;
        bool fires;
    };
    for (const Case c : {Case{10, true}, Case{12, true}, Case{13, false}}) {
        DnsEngine dns;
        // The threshold is in milliseconds and has to be set before the response is fed, since the
        // event is judged while that frame is processed. With 12 ms elapsed, 10 and 12 fire and 13
        // does not.
        dns.Event(kAppDns, AppObjDns::kEventSlowResponse)->threshold = c.threshold;
        dns.Query(5000, Header(0x1234, Flags(false, 0, 0), 1, 0) + Question("srv1.test", kTypeA), kStart);
        dns.Respond(5000,
                    Header(0x1234, Flags(true, 0, 0), 1, 1) + Question("srv1.test", kTypeA) +
                        Answer(kTypeA, Bytes(answer, answer + 4)),
                    kStart + 12 * kMs);
        const std::vector<uint32_t> expected{1000, 1001, 1002, 1008};
        EXPECT_EQ(dns.CountersSet(), expected) << c.threshold;
        EXPECT_EQ(dns.Counter(AppObjDns::kTotalQueries), 1.0);
        EXPECT_EQ(dns.Dns().GetName("192.0.2.7"), "srv1.test");
        // The update time is that of the response frame which brought the name, not that of the
        // query.
        EXPECT_EQ(dns.Counter(AppObjDns::kLastNameUpdate), double(kStart + 12 * kMs));
        // One flow in total shows that the response was matched to the query's flow in spite of
        // its swapped addresses and ports.
        EXPECT_EQ(dns.Dns().GetStatistic(AppObjBase::APP_TOTAL_FLOWS), 1.0);
        const std::vector<uint32_t> slow{MakeStatisticId(kAppDns, AppObjDns::kEventSlowResponse)};
        EXPECT_EQ(dns.raised, c.fires ? slow : std::vector<uint32_t>{}) << c.threshold;

        AppFlow& flow = dns.Flow();
        EXPECT_EQ(flow.GetStringAttr(AppFlow::FLOW_STRING_DESCRIPTION), "Standard Query: srv1.test OK");
        EXPECT_EQ(flow.GetIntAttr(AppFlowDns::kIntQueryId), 0x1234u);
        EXPECT_EQ(flow.GetStringAttr(AppFlowDns::kStringQueryName), "srv1.test");
        EXPECT_EQ(flow.GetStringAttr(AppFlowDns::kStringOpcode), "Standard Query");
        EXPECT_EQ(flow.GetStringAttr(AppFlowDns::kStringRcode), "OK");
        EXPECT_EQ(flow.GetStringAttr(AppFlowDns::kStringFirstAnswer), "192.0.2.7");
    }
}

TEST(AppObjDnsTest, PointerAnswersNameTheAddressOfTheirReverseName) {
    DnsEngine dns;
    const std::string reverse = "7.2.0.192.in-addr.arpa";
    dns.Query(5000, Header(1, Flags(false, 0, 0), 1, 0) + Question(reverse, kTypePtr), kStart);
    dns.Respond(5000, Header(1, Flags(true, 0, 0), 1, 1) + Question(reverse, kTypePtr) +
                          Answer(kTypePtr, Name("srv2.test")),
                kStart + kMs);
    const std::vector<uint32_t> expected{1000, 1001, 1003, 1008};
    EXPECT_EQ(dns.CountersSet(), expected);
    EXPECT_EQ(dns.Dns().GetName("192.0.2.7"), "srv2.test");
    EXPECT_EQ(dns.Flow().GetStringAttr(AppFlowDns::kStringFirstAnswer), "srv2.test");

    // Three labels name a network, not a host: counted, but nothing recorded.
    dns.Query(5001, Header(2, Flags(false, 0, 0), 1, 0) + Question("2.0.192.in-addr.arpa", kTypePtr), kStart);
    dns.Respond(5001, Header(2, Flags(true, 0, 0), 1, 1) + Question("2.0.192.in-addr.arpa", kTypePtr) +
                          Answer(kTypePtr, Name("net.test")),
                kStart + kMs);
    // The second query did reach the decoder, so the missing table entry below comes from its
    // short name and not from a dropped message.
    EXPECT_EQ(dns.Counter(AppObjDns::kReverseQueries), 2.0);
    std::vector<std::string> table;
    dns.Dns().GetStringTable(0, table);
    // The table is flat, address and name in turn, so two strings are one entry.
    EXPECT_EQ(table, (std::vector<std::string>{"192.0.2.7", "srv2.test"}));
}

TEST(AppObjDnsTest, ResponseCodesCountAndRaiseTheirEvents) {
    struct Case {
        uint32_t rcode;
        std::vector<uint32_t> counters;
        uint32_t event;
        const char* text;
    };
    // Each error sets 1009 where a good answer sets 1008. Rcodes 6 and 12 have no counter of their
    // own and stop there. Only rcode 3 has its own event, the others share one, and an rcode
    // without a known name is shown by its number.
    const Case cases[] = {
        {1, {1000, 1001, 1002, 1009, 1010}, AppObjDns::kEventOtherError, "Format Error"},
        {2, {1000, 1001, 1002, 1009, 1011}, AppObjDns::kEventOtherError, "Server Failure"},
        {3, {1000, 1001, 1002, 1009, 1012}, AppObjDns::kEventNoSuchName, "No Such Name"},
        {5, {1000, 1001, 1002, 1009, 1014}, AppObjDns::kEventOtherError, "Refused"},
        {6, {1000, 1001, 1002, 1009}, AppObjDns::kEventOtherError, "Name Exists"},
        {9, {1000, 1001, 1002, 1009, 1015}, AppObjDns::kEventOtherError, "Not Authoritative"},
        {10, {1000, 1001, 1002, 1009, 1016}, AppObjDns::kEventOtherError, "Name Out Of Zone"},
        {12, {1000, 1001, 1002, 1009}, AppObjDns::kEventOtherError, "RCODE=12"},
    };
    for (const Case& c : cases) {
        DnsEngine dns;
        dns.Query(5000, Header(7, Flags(false, 0, 0), 1, 0) + Question("gone.test", kTypeMx), kStart);
        dns.Respond(5000, Header(7, Flags(true, 0, c.rcode), 1, 0) + Question("gone.test", kTypeMx), kStart + kMs);
        EXPECT_EQ(dns.CountersSet(), c.counters) << "rcode " << c.rcode;
        // Exactly one event is expected, so the 1 ms answer must not raise the slow-response event
        // as well.
        EXPECT_EQ(dns.raised, std::vector<uint32_t>{MakeStatisticId(kAppDns, c.event)}) << "rcode " << c.rcode;
        EXPECT_EQ(dns.Flow().GetStringAttr(AppFlow::FLOW_STRING_DESCRIPTION),
                  std::string("Standard Query: gone.test ") + c.text);
    }
}

TEST(AppObjDnsTest, OperationsCountByOpcode) {
    struct Case {
        uint32_t opcode;
        std::vector<uint32_t> counters;
        const char* description;
    };
    // No response follows, hence "Pending" in each text. Opcodes 3 and 9 count only in the total;
    // 3 has an empty name, which leaves the text starting with the colon, while 9 falls back to
    // its number.
    const Case cases[] = {
        {1, {1000, 1004}, "Inverse Query: a.test Pending"},
        {2, {1000, 1005}, "Server Status: a.test Pending"},
        {3, {1000}, ": a.test Pending"},
        {4, {1000, 1006}, "Zone Change: a.test Pending"},
        {5, {1000, 1007}, "Dynamic Update: a.test Pending"},
        {9, {1000}, "OPCODE=9: a.test Pending"},
    };
    for (const Case& c : cases) {
        DnsEngine dns;
        dns.Query(5000, Header(1, Flags(false, c.opcode, 0), 1, 0) + Question("a.test", kTypeA), kStart);
        EXPECT_EQ(dns.CountersSet(), c.counters) << "opcode " << c.opcode;
        EXPECT_EQ(dns.Flow().GetStringAttr(AppFlow::FLOW_STRING_DESCRIPTION), c.description);
    }
}

// A query sent again with the same id counts once; a flow's first query counts
// whatever its id, 0 included.
TEST(AppObjDnsTest, ARepeatedQueryCountsOnce) {
    DnsEngine dns;
    // Id 0 is the hard case: a new flow whose remembered id merely starts at zero would take this
    // first query for a repeat.
    const Bytes query = Header(0, Flags(false, 0, 0), 1, 0) + Question("a.test", kTypeA);
    dns.Query(5000, query, kStart);
    dns.Query(5000, query, kStart + 1000 * kMs);
    EXPECT_EQ(dns.Counter(AppObjDns::kTotalQueries), 1.0);
    dns.Respond(5000, Header(0, Flags(true, 0, 0), 1, 0) + Question("a.test", kTypeA), kStart + 1001 * kMs);
    // The flow is the same but the id is new, so this is a second query and the total goes to 2.
    dns.Query(5000, Header(1, Flags(false, 0, 0), 1, 0) + Question("a.test", kTypeA), kStart + 2000 * kMs);
    EXPECT_EQ(dns.Counter(AppObjDns::kTotalQueries), 2.0);
    EXPECT_EQ(dns.Counter(AppObjDns::kSuccessfulQueries), 1.0);
}

TEST(AppObjDnsTest, OverTcpTheLengthPrefixIsSkipped) {
    DnsEngine dns;
    const Bytes query = Header(9, Flags(false, 0, 0), 1, 0) + Question("tcp.test", kTypeA);
    const uint8_t address[4] = {192, 0, 2, 9};
    const Bytes response = Header(9, Flags(true, 0, 0), 1, 1) + Question("tcp.test", kTypeA) +
                           Answer(kTypeA, Bytes(address, address + 4));
    // Over TCP each message is preceded by its length in two bytes. Read as part of the message,
    // they would shift every header field by two.
    dns.Feed(TcpPacket(kClient, 5000, kServer, 53, Be16(uint16_t(query.size())) + query), kStart);
    dns.Feed(TcpPacket(kServer, 53, kClient, 5000, Be16(uint16_t(response.size())) + response), kStart + kMs);
    const std::vector<uint32_t> expected{1000, 1001, 1002, 1008};
    EXPECT_EQ(dns.CountersSet(), expected);
    EXPECT_EQ(dns.Dns().GetName("192.0.2.9"), "tcp.test");
    EXPECT_EQ(dns.Flow().GetStringAttr(AppFlow::FLOW_STRING_DESCRIPTION), "Standard Query: tcp.test OK");
}

TEST(AppObjDnsTest, AFullNameTableKeepsItsLastUpdate) {
    DnsEngine dns;
    for (uint32_t n = 0; n < DnsNameTable::kLimit; ++n) {
        const uint8_t bytes[4] = {172, 16, uint8_t(n >> 8), uint8_t(n)};
        dns.Dns().AddName(Address(Address::IPV4, bytes), "h.test", kStart);
    }
    const uint8_t address[4] = {192, 0, 2, 7};
    // No query came before this response. It is still decoded and counted as successful; only the
    // new name finds no room.
    dns.Respond(5000, Header(1, Flags(true, 0, 0), 1, 1) + Question("new.test", kTypeA) +
                          Answer(kTypeA, Bytes(address, address + 4)),
                kStart + kMs);
    EXPECT_EQ(dns.Counter(AppObjDns::kLastNameUpdate), double(kStart));
    EXPECT_EQ(dns.Dns().GetName("192.0.2.7"), "");
    EXPECT_EQ(dns.Counter(AppObjDns::kSuccessfulQueries), 1.0);

    dns.engine->Clear();
    EXPECT_EQ(dns.Counter(AppObjDns::kLastNameUpdate), 0.0);
    EXPECT_EQ(dns.Counter(AppObjDns::kSuccessfulQueries), 0.0);
    EXPECT_EQ(dns.Dns().GetName("172.16.0.1"), "");
}

// A response in two IP fragments is decoded once, from the reassembled datagram; the
// fragments themselves are counted by the flow but not read.
TEST(AppObjDnsTest, AFragmentedResponseIsReadFromItsDatagram) {
    DnsEngine dns;
    const uint8_t address[4] = {192, 0, 2, 7};
    Bytes response = Header(4, Flags(true, 0, 0), 1, 1) + Question("frag.test", kTypeA) +
                     Answer(kTypeA, Bytes(address, address + 4));
    // 8 bytes of UDP header and 43 of message make 51, so the second fragment carries the last 3
    // bytes, all of them part of the address.
    const Bytes datagram = frametest::Udp(53, 5000, uint16_t(8 + response.size())) + response;
    // Fragment offsets count in units of 8 bytes, so the split has to fall on a multiple of 8.
    // This part holds the complete header and question, enough to count a response if it were read
    // by itself; the zero below shows that it is not.
    dns.Feed(nettest::Fragment(apptest::kUdp, datagram, 0, 48, true), kStart);  // header and question
    EXPECT_EQ(dns.Counter(AppObjDns::kSuccessfulQueries), 0.0);
    dns.Feed(nettest::Fragment(apptest::kUdp, datagram, 48, datagram.size() - 48, false), kStart + kMs);
    EXPECT_EQ(dns.Counter(AppObjDns::kSuccessfulQueries), 1.0);
    EXPECT_EQ(dns.Dns().GetName("192.0.2.7"), "frag.test");
    // Two packets, one per fragment: the reassembled datagram is not counted as a third.
    EXPECT_EQ(dns.Flow().GetU64Attr(AppFlow::FLOW_U64_PACKETS_TO_CLIENT) +
                  dns.Flow().GetU64Attr(AppFlow::FLOW_U64_PACKETS_TO_SERVER),
              2u);
}

// Answers name their addresses by their own owners: a run of the same compression
// pointer, other pointers, whole names and labels before a pointer, in turn. An
// owner kept for the pointer before it must not outlive an owner read another way.
TEST(AppObjDnsTest, EachAnswerIsNamedByItsOwnOwner) {
    // An address record for 192.0.2.host: 14 bytes after the owner, so 16 with a bare pointer as
    // owner.
    const auto record = [](const Bytes& owner, uint8_t host) {
        return owner + Be16(kTypeA) + Be16(1) + Be32(300) + Be16(4) + Bytes{192, 0, 2, host};
    };
    const Bytes toQuestion{0xc0, 0x0c};
    // The question ends at 12 + 12 = 24 and the first record takes 16 bytes, which puts the second
    // at 40.
    const Bytes toB{0xc0, 40};        // the second answer's owner
    // From 40 the records take 22, 16, 16, 16, 18 and 16 bytes, which puts the eighth at 144.
    // Changing any earlier record moves this offset.
    const Bytes toDotted{0xc0, 144};  // the eighth answer's owner
    // The first label is three bytes long and contains a dot itself. The decoded name escapes that
    // dot, so it cannot be confused with the two labels "a" and "b".
    const Bytes dotted{3, 'a', '.', 'b', 4, 't', 'e', 's', 't', 0};
    const Bytes response = Header(1, Flags(true, 0, 0), 1, 10) + Question("a.test", kTypeA) +
                           record(toQuestion, 1) + record(Name("b.test"), 2) + record(toQuestion, 3) +
                           record(toB, 4) + record(toB, 5) + record(Bytes{1, 'c'} + toB, 6) + record(toB, 7) +
                           record(dotted, 8) + record(toDotted, 9) + record(Bytes{0xc0, 0xff}, 10);
    // Guards the hand-computed offsets against a change in record sizes. It also keeps the last
    // record's pointer, to offset 255, beyond the end of the message, so that owner cannot be read
    // and its address stays without a name.
    ASSERT_EQ(response.size(), 200u);
    struct Expected {
        const char* address;
        const char* name;
    };
    const Expected expected[] = {{"192.0.2.1", "a.test"},     {"192.0.2.2", "b.test"},
                                 {"192.0.2.3", "a.test"},     {"192.0.2.4", "b.test"},
                                 {"192.0.2.5", "b.test"},     {"192.0.2.6", "c.b.test"},
                                 {"192.0.2.7", "b.test"},     {"192.0.2.8", "a\\.b.test"},
                                 {"192.0.2.9", "a\\.b.test"}, {"192.0.2.10", ""}};
    DnsEngine dns;
    dns.Respond(5000, response, kStart);
    for (const Expected& e : expected) {
        EXPECT_EQ(dns.Dns().GetName(e.address), e.name) << e.address;
    }
}

// Every cut of a response is read within its bytes (the sanitizers see any read past
// them); a question cut short counts nothing (a bare header has no question left to
// read and counts), answers cut short count the response.
TEST(AppObjDnsTest, MessagesCutAtEveryLengthAreReadWithinThemselves) {
    const uint8_t address[4] = {192, 0, 2, 7};
    const Bytes question = Question("cut.test", kTypeA);
    const Bytes response = Header(3, Flags(true, 0, 0), 1, 2) + question + Answer(kTypeA, Bytes(address, address + 4)) +
                           Answer(kTypePtr, Name("x.test"));
    for (size_t length = 0; length <= response.size(); ++length) {
        DnsEngine dns;
        dns.Respond(5000, Bytes(response.begin(), response.begin() + ptrdiff_t(length)), kStart);
        // The question is 14 bytes, so lengths 13 to 25 cut it and count nothing, while 12 and
        // everything from 26 up count.
        const bool questionWhole = length == 12 || length >= 12 + question.size();
        EXPECT_EQ(dns.Counter(AppObjDns::kSuccessfulQueries), questionWhole ? 1.0 : 0.0) << length;
        // The first answer ends at 26 + 16 = 42. From there on its name is recorded, even while
        // the second answer is still cut short.
        const bool answerWhole = length >= 12 + question.size() + 16;
        EXPECT_EQ(dns.Dns().GetName("192.0.2.7"), answerWhole ? "cut.test" : "") << length;
    }
}

}  // namespace
