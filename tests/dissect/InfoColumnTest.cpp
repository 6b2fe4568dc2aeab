// The Info column of every packet of the reference captures against tshark's, for each
// protocol whose text means the same in both; where the texts differ by definition the
// table below says how.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dissect/DissectEngine.h"
#include "tests/dissect/DissectTestSupport.h"

using namespace dissecttest;

namespace {

std::string CollapseBlanks(std::string text) {
    for (size_t at = text.find("  "); at != std::string::npos; at = text.find("  ", at)) {
        text.erase(at, 1);
    }
    return text;
}

// tshark's text up to the first of the marks, without the blanks before it.
std::string Before(const std::string& text, std::initializer_list<const char*> marks) {
    size_t end = text.size();
    for (const char* mark : marks) {
        end = std::min(end, text.find(mark));
    }
    const size_t last = text.find_last_not_of(' ', end == 0 ? 0 : end - 1);
    return last == std::string::npos ? "" : text.substr(0, last + 1);
}

// Our text from tshark's, for a row both decode as the same protocol; null: the
// row is not compared (the reason is in the table).
using Derive = std::string (*)(const std::string& theirs);

struct InfoRule {
    const char* protocol;        // our Protocol column
    const char* theirProtocols;  // tshark's Protocol column must start with this
    Derive derive;               // null: the texts differ by definition
};

const InfoRule kRules[] = {
    // Two blanks before "Tell" in ours.
    {"ARP", "ARP", [](const std::string& theirs) { return theirs; }},
    // The request or status line; tshark adds a blank, then the media type ("  (text/html)")
    // or the body's protocol (" , JavaScript Object Notation ..."). A segment that starts no
    // message is "Continuation or non-HTTP traffic" here, "Continuation" there.
    {"HTTP", "HTTP",
     [](const std::string& theirs) {
         return theirs == "Continuation" ? std::string("Continuation or non-HTTP traffic")
                                         : Before(theirs, {"  (", " , "});
     }},
    {"SSDP", "SSDP", [](const std::string& theirs) { return Before(theirs, {}); }},
    // The type (and code) text; tshark adds id, sequence, ttl and the matching packet
    // after two blanks, and puts the code in brackets where we put it after a comma.
    {"ICMP", "ICMP",
     [](const std::string& theirs) {
         std::string text = Before(theirs, {"  "});
         const size_t open = text.find(" (");
         if (text.rfind("Destination unreachable", 0) == 0 && open != std::string::npos &&
             text.back() == ')') {
             text = text.substr(0, open) + ", " + text.substr(open + 2, text.size() - open - 3);
         }
         return text;
     }},
    // Commands and replies line by line. tshark follows the session into a message
    // body ("DATA fragment", protocol ".../IMF"); we show each segment's first line.
    {"POP3", "POP",
     [](const std::string& theirs) {
         return theirs.find("DATA fragment") != std::string::npos ? std::string() : theirs;
     }},
    {"SMTP", "SMTP",
     [](const std::string& theirs) {
         return theirs.find("DATA fragment") != std::string::npos ? std::string() : theirs;
     }},
    // By definition: "Query"/"Response, Status=..." and the question names, where tshark
    // gives the transaction id, types and answers (the names are compared field by field).
    {"DNS", "DNS", nullptr},
    // By definition: ports as "a>b", absolute sequence numbers and the unscaled window,
    // where tshark shows relative numbers, the scaled window, lengths and options.
    {"TCP", "TCP", nullptr},
    // By definition: "Src Port=a, Dst Port=b", where tshark shows "a → b Len=n".
    {"UDP", "UDP", nullptr},
    // By definition: our fragments and other IP protocols say so in words of their own.
    {"IP", "", nullptr},
};

TEST(InfoColumnTest, TextsEqualTheReferenceWhereTheyMeanTheSame) {
    const std::vector<int> columns = {COLUMN_PROTOCOL, COLUMN_INFO};
    std::map<std::string, size_t> compared;
    for (const char* file : {"arp-vlan.pcap", "dns.pcap", "http.pcap", "icmp-frag.pcap", "mixed.pcap",
                             "pop3.pcap", "smtp.pcap", "ssdp.pcap"}) {
        const std::unique_ptr<DiskTraceFile> trace = OpenCapture(file);
        ASSERT_NE(trace, nullptr);
        const ReferenceTable reference(CapturePath(std::string(file) + ".fields.tsv"));
        ASSERT_EQ(reference.Rows(), trace->GetPacketCount());
        DissectEngine engine(trace.get());
        for (uint32_t i = 0; i < reference.Rows(); ++i) {
            SCOPED_TRACE(std::string(file) + " frame " + std::to_string(i + 1));
            std::vector<std::string> row;
            ASSERT_EQ(engine.GetSummary(i, columns, row), RESULT_OK);
            const std::string& protocol = row[0];
            const std::string& theirProtocol = reference.Get(i, "_ws.col.Protocol");
            const InfoRule* rule = nullptr;
            for (const InfoRule& candidate : kRules) {
                if (protocol == candidate.protocol && theirProtocol.rfind(candidate.theirProtocols, 0) == 0) {
                    rule = &candidate;
                }
            }
            if (rule == nullptr || rule->derive == nullptr || theirProtocol.ends_with("/IMF")) {
                continue;
            }
            const std::string expected = rule->derive(reference.Get(i, "_ws.col.Info"));
            if (expected.empty()) {
                continue;
            }
            EXPECT_EQ(CollapseBlanks(row[1]), expected);
            ++compared[protocol];
        }
    }
    // Every protocol with a comparable text was compared on real traffic.
    for (const InfoRule& rule : kRules) {
        if (rule.derive != nullptr) {
            EXPECT_GT(compared[rule.protocol], 0u) << rule.protocol;
        }
    }
}

}  // namespace
