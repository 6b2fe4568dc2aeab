// Every packet of every reference capture, decoded and compared field by field
// with tshark's answers beside the capture (an independent decoder). The Info
// column is compared in InfoColumnTest.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "dissect/DissectEngine.h"
#include "tests/TimeZoneSupport.h"
#include "tests/dissect/DissectTestSupport.h"

using namespace dissecttest;

namespace {

struct Capture {
    const char* file;
    bool compareTimes;  // tshark's Sniffer times are up to one tick off; the pcap twins' are exact
};
const Capture kCaptures[] = {
    {"arp-vlan.pcap", true},  {"dns.pcap", true},   {"http.pcap", true}, {"http-nsec.pcap", true},
    {"icmp-frag.pcap", true}, {"mixed.pcap", true}, {"pop3.pcap", true}, {"smtp.pcap", true},
    {"ssdp.pcap", true},      {"http.enc", false},  {"dns.enc", false},
};

// Our fragments are decoded one by one, like tshark without reassembly.
std::string ReferenceFor(const std::string& file) {
    const std::string nodefrag = capturetest::OptionalCapturePath(file + ".fields-nodefrag.tsv");
    return std::filesystem::exists(nodefrag) ? nodefrag : CapturePath(file + ".fields.tsv");
}

std::string Hex2Dec(const std::string& text) {
    return text.empty() ? text : std::to_string(std::stoul(text, nullptr, 16));
}

std::string Same(const std::string& text) {
    return text;
}

// Seconds with `digits` fraction digits, truncated, as the time columns show them.
std::string Seconds(int64_t ns, int digits) {
    const bool negative = ns < 0;
    const uint64_t magnitude = negative ? uint64_t(-ns) : uint64_t(ns);
    std::string fraction = std::to_string(magnitude % 1000000000ULL);
    fraction.insert(0, 9 - fraction.size(), '0');
    return (negative ? "-" : "") + std::to_string(magnitude / 1000000000ULL) + "." +
           fraction.substr(0, digits);
}

// "2026-12-12 10:11:15.841064": the reference's time as the absolute-time column shows
// it with the zone pinned to UTC, made here from the table's seconds.
std::string UtcText(uint64_t ns, int digits) {
    const time_t seconds = static_cast<time_t>(ns / 1000000000ULL);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &utc);
    return text + Seconds(int64_t(ns % 1000000000ULL), digits).substr(1);
}

// The digits a node's value starts with ("185 (1480 bytes)" gives 185).
std::string Leading(const Decoded& d, const char* abbrev) {
    std::vector<const ProtocolTree*> nodes;
    FindAll(d.tree.get(), abbrev, nodes);
    if (nodes.empty()) {
        return "";
    }
    const std::string& value = nodes[0]->GetValue();
    return value.substr(0, value.find_first_not_of("0123456789"));
}

// A flag node as tshark prints it: 1 set, 0 not set.
std::string Flag(const Decoded& d, const char* abbrev) {
    const ProtocolTree* node = FindNode(d.tree.get(), abbrev);
    if (node == nullptr) {
        return "";
    }
    const std::string& value = node->GetValue();
    return value.compare(value.size() - 4, 4, " Set") == 0 && value.find("Not Set") == std::string::npos
               ? "1"
               : "0";
}

// tshark's checksum status: 1 good, 0 bad, 2 not checked; "" when there is no such field.
std::string ChecksumStatus(const Decoded& d, const char* abbrev) {
    const ProtocolTree* node = FindNode(d.tree.get(), abbrev);
    if (node == nullptr) {
        return "";
    }
    const std::string& value = node->GetValue();
    if (value.find("[Correct]") != std::string::npos) {
        return "1";
    }
    return value.find("[Incorrect") != std::string::npos ? "0" : "2";
}

// Type numbers of the questions, comma-joined (records carry the same field).
std::string QuestionTypes(const Decoded& d) {
    std::vector<const ProtocolTree*> types;
    FindAll(d.tree.get(), "dns.query.type", types);
    std::string joined;
    for (const ProtocolTree* type : types) {
        if (type->GetParent()->GetName() == "Question") {
            joined += (joined.empty() ? "" : ",") + FieldNumber(type->GetValue());
        }
    }
    return joined;
}

// IP total length less both headers, as the tree shows them ("5 (20 bytes)").
std::string TcpPayloadLength(const Decoded& d) {
    if (FindNode(d.tree.get(), "tcp.hdr_len") == nullptr) {
        return "";
    }
    const int total = std::stoi(Leading(d, "ip.len"));
    return std::to_string(total - 4 * std::stoi(Leading(d, "ip.hdr_len")) -
                          4 * std::stoi(Leading(d, "tcp.hdr_len")));
}

std::string Values(const Decoded& d, const char* abbrev) {
    std::vector<const ProtocolTree*> nodes;
    FindAll(d.tree.get(), abbrev, nodes);
    std::string joined;
    for (const ProtocolTree* node : nodes) {
        joined += (joined.empty() ? "" : ",") + node->GetValue();
    }
    return joined;
}

// Which of tshark's answers we must match. We decode each fragment on its own
// and stop at it (tshark still decodes a first fragment's next header), and
// we do not decode the datagram an ICMP error quotes (tshark lists its fields
// after the outer ones).
enum Scope {
    WHOLE,      // every packet; only the first of tshark's occurrences
    ALL,        // every packet; every occurrence
    PAYLOAD,    // nothing on a fragment
    TRANSPORT,  // nothing on a fragment or from a quote
};

struct FieldCheck {
    const char* column;
    std::string (*ours)(const Decoded&);
    std::string (*theirs)(const std::string&);
    Scope scope;
};

const FieldCheck kChecks[] = {
    {"frame.len", [](const Decoded& d) { return std::to_string(d.info.wireLength); }, Same, ALL},
    {"frame.cap_len", [](const Decoded& d) { return NodeValue(*d.tree, "frame.cap_len"); }, Same, ALL},
    {"eth.src", [](const Decoded& d) { return d.info.srcMac.ToString(); }, Same, ALL},
    {"eth.dst", [](const Decoded& d) { return d.info.dstMac.ToString(); }, Same, ALL},
    {"eth.type", [](const Decoded& d) { return FieldNumbers(*d.tree, "eth.type"); }, Hex2Dec, ALL},
    {"vlan.id", [](const Decoded& d) { return FieldNumbers(*d.tree, "vlan.id"); }, Same, ALL},
    {"arp.opcode", [](const Decoded& d) { return FieldNumbers(*d.tree, "arp.opcode"); }, Same, ALL},
    {"ip.src", [](const Decoded& d) { return d.info.srcIp.ToString(); }, Same, WHOLE},
    {"ip.dst", [](const Decoded& d) { return d.info.dstIp.ToString(); }, Same, WHOLE},
    {"ip.proto", [](const Decoded& d) { return FieldNumbers(*d.tree, "ip.proto"); }, Same, WHOLE},
    {"ip.len", [](const Decoded& d) { return FieldNumbers(*d.tree, "ip.len"); }, Same, WHOLE},
    {"ip.flags.mf", [](const Decoded& d) { return Flag(d, "ip.flags.mf"); }, Same, WHOLE},
    {"ip.frag_offset", [](const Decoded& d) { return Leading(d, "ip.frag_offset"); }, Same, WHOLE},
    {"ip.checksum.status", [](const Decoded& d) { return ChecksumStatus(d, "ip.checksum"); }, Same, WHOLE},
    {"icmp.type", [](const Decoded& d) { return Leading(d, "icmp.type"); }, Same, PAYLOAD},
    {"icmp.code", [](const Decoded& d) { return Leading(d, "icmp.code"); }, Same, PAYLOAD},
    {"tcp.srcport", [](const Decoded& d) { return FieldNumbers(*d.tree, "tcp.srcport"); }, Same, TRANSPORT},
    {"tcp.dstport", [](const Decoded& d) { return FieldNumbers(*d.tree, "tcp.dstport"); }, Same, TRANSPORT},
    {"tcp.flags", [](const Decoded& d) { return FieldNumbers(*d.tree, "tcp.flags"); }, Hex2Dec, TRANSPORT},
    {"tcp.seq_raw", [](const Decoded& d) { return FieldNumbers(*d.tree, "tcp.seq"); }, Same, TRANSPORT},
    {"tcp.ack_raw", [](const Decoded& d) { return FieldNumbers(*d.tree, "tcp.nxtseq"); }, Same, TRANSPORT},
    {"tcp.len", TcpPayloadLength, Same, TRANSPORT},
    {"tcp.checksum.status", [](const Decoded& d) { return ChecksumStatus(d, "tcp.checksum"); }, Same,
     TRANSPORT},
    {"udp.srcport", [](const Decoded& d) { return FieldNumbers(*d.tree, "udp.srcport"); }, Same, TRANSPORT},
    {"udp.dstport", [](const Decoded& d) { return FieldNumbers(*d.tree, "udp.dstport"); }, Same, TRANSPORT},
    {"udp.length", [](const Decoded& d) { return FieldNumbers(*d.tree, "udp.length"); }, Same, TRANSPORT},
    {"udp.checksum.status", [](const Decoded& d) { return ChecksumStatus(d, "udp.checksum"); }, Same,
     TRANSPORT},
    {"dns.qry.name", [](const Decoded& d) { return Values(d, "dns.query.name"); }, Same, TRANSPORT},
    {"dns.qry.type", QuestionTypes, Same, TRANSPORT},
    {"dns.flags.rcode",
     // tshark shows the reply code of responses only.
     [](const Decoded& d) {
         return d.info.info.rfind("Response", 0) == 0 ? FieldNumbers(*d.tree, "dns.flags.rcode") : "";
     },
     Same, TRANSPORT},
};

class DissectCaptureTest : public ::testing::TestWithParam<Capture> {};

TEST_P(DissectCaptureTest, FieldsEqualTheReference) {
    const Capture& capture = GetParam();
    const timezonetest::PinnedTimeZone zone(timezonetest::kUtc);
    const std::unique_ptr<DiskTraceFile> trace = OpenCapture(capture.file);
    ASSERT_NE(trace, nullptr);
    const ReferenceTable reference(ReferenceFor(capture.file));
    ASSERT_EQ(reference.Rows(), trace->GetPacketCount());

    DissectEngine list(trace.get());
    // The packet list's fast form: one row written over again for every packet.
    DissectEngine reusing(trace.get());
    std::vector<std::string> reused;
    const int digits = trace->GetTimeResolution() == TIME_RES_NANOSECOND ? 9 : 6;
    const uint64_t first = reference.Rows() > 0 ? EpochNs(reference.Get(0, "frame.time_epoch")) : 0;
    uint64_t previous = first;
    for (uint32_t i = 0; i < reference.Rows(); ++i) {
        SCOPED_TRACE(std::string(capture.file) + " frame " + std::to_string(i + 1));
        const Decoded d = DecodeBoth(*trace, i);
        const bool quote = reference.Get(i, "ip.src").find(',') != std::string::npos;
        for (const FieldCheck& check : kChecks) {
            std::string theirs =
                check.scope == ALL ? reference.Get(i, check.column) : reference.First(i, check.column);
            if ((check.scope >= PAYLOAD && d.info.isFragment) || (check.scope == TRANSPORT && quote)) {
                theirs.clear();
            }
            EXPECT_EQ(check.ours(d), check.theirs(theirs)) << "column " << check.column;
        }

        // The packet-list row, column by column.
        std::vector<std::string> row;
        ASSERT_EQ(list.GetSummary(i, kAllColumns, row), RESULT_OK);
        ASSERT_EQ(reusing.FillSummary(i, kAllColumns, reused), RESULT_OK);
        EXPECT_EQ(reused, row) << "a row written over the previous packet's";
        const bool ip = !reference.Get(i, "ip.src").empty();
        const bool ports = ip && !d.info.isFragment && !quote;
        const std::string srcPort = reference.First(i, "tcp.srcport") + reference.First(i, "udp.srcport");
        const std::string dstPort = reference.First(i, "tcp.dstport") + reference.First(i, "udp.dstport");
        EXPECT_EQ(row[COLUMN_NUMBER], reference.Get(i, "frame.number"));
        EXPECT_EQ(row[COLUMN_MARK_ERRORS],
                  i == 0 ? "M" : "");  // packet 0 is the reference until one is marked
        EXPECT_EQ(row[COLUMN_SOURCE], ip ? reference.First(i, "ip.src") : reference.Get(i, "eth.src"));
        EXPECT_EQ(row[COLUMN_DESTINATION], ip ? reference.First(i, "ip.dst") : reference.Get(i, "eth.dst"));
        EXPECT_EQ(row[COLUMN_SRC_MAC], reference.Get(i, "eth.src"));
        EXPECT_EQ(row[COLUMN_DST_MAC], reference.Get(i, "eth.dst"));
        EXPECT_EQ(row[COLUMN_SRC_IP], reference.First(i, "ip.src"));
        EXPECT_EQ(row[COLUMN_DST_IP], reference.First(i, "ip.dst"));
        EXPECT_EQ(row[COLUMN_SRC_PORT], ports ? srcPort : "");
        EXPECT_EQ(row[COLUMN_DST_PORT], ports ? dstPort : "");
        EXPECT_EQ(row[COLUMN_LENGTH], reference.Get(i, "frame.len"));
        if (capture.compareTimes) {
            const uint64_t now = EpochNs(reference.Get(i, "frame.time_epoch"));
            EXPECT_EQ(row[COLUMN_RELATIVE_TIME], Seconds(int64_t(now - first), digits));
            EXPECT_EQ(row[COLUMN_DELTA_TIME], Seconds(int64_t(now - previous), digits));
            EXPECT_EQ(row[COLUMN_ABSOLUTE_TIME], UtcText(now, digits));
            previous = now;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Captures, DissectCaptureTest, ::testing::ValuesIn(kCaptures),
                         [](const ::testing::TestParamInfo<Capture>& info) {
                             std::string name = info.param.file;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
