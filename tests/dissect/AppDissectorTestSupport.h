#pragma once

// Helpers of the application dissector tests (HTTP, SSDP, POP3, SMTP, QQ): a
// payload handed to one dissector exactly as TCP or UDP hands it over, and the
// walk over a reference capture for the tshark comparisons.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "dissect/Dissector.h"
#include "dissect/DissectorRegistry.h"
#include "tests/dissect/DissectTestSupport.h"

namespace dissecttest {

// What the transport layer has written when it calls the application dissector.
struct Handover {
    uint32_t srcPort;
    uint32_t dstPort;
    uint32_t serverPort;  // the port the dissector was found under
};

// Bytes before the payload, standing for the Ethernet, IP and TCP headers.
constexpr uint32_t kPayloadAt = 54;
// The transport's own summary, which an empty payload must leave alone.
constexpr const char* kTransportInfo = "transport summary";

struct AppDecoded {
    PacketInfo info;
    std::unique_ptr<ProtocolTree> tree = std::make_unique<ProtocolTree>();
    uint32_t offsetAfter = 0;  // the frame's offset when the dissector returned (tree path)

    // The dissector's protocol node (the first top-level node); null when none was added.
    const ProtocolTree* Node() const { return tree->GetFirstChild(); }
};

// The registry's dissector; null (the caller skips) while it is not created.
inline Dissector* FindDissector(const char* abbreviation) {
    return DissectorRegistry::Instance().FindByName(abbreviation);
}

#define REQUIRE_DISSECTOR(var, abbreviation)                                             \
    Dissector* var = ::dissecttest::FindDissector(abbreviation);                         \
    if (var == nullptr) {                                                                \
        GTEST_SKIP() << "the " << (abbreviation) << " dissector is not in the registry"; \
    }

// The transport dissectors hand the payload over; without them the capture comparisons cannot run.
#define REQUIRE_TRANSPORT()                                                                                 \
    if (::dissecttest::FindDissector("TCP") == nullptr || ::dissecttest::FindDissector("UDP") == nullptr) { \
        GTEST_SKIP() << "the TCP and UDP dissectors are not in the registry yet";                           \
    }

// Runs the dissector over payload (followed by `fill` bytes of Ethernet padding
// that are not the transport's payload) with and without a tree, and checks that
// both paths give the same list line. The frame is an exact-size heap block, so
// the sanitizers see any read past it.
inline AppDecoded DecodePayload(Dissector& dissector, std::string_view payload, Handover ports,
                                uint32_t fill = 0) {
    const uint32_t captured = kPayloadAt + static_cast<uint32_t>(payload.size()) + fill;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[captured]);
    std::memset(bytes.get(), 0, captured);
    std::memcpy(bytes.get() + kPayloadAt, payload.data(), payload.size());

    auto run = [&](PacketInfo& info, ProtocolTree* tree) {
        DissectFrame frame(bytes.get(), 0, captured, captured);
        frame.offset = kPayloadAt;
        info.protocol = "TCP";
        info.info = kTransportInfo;
        info.etherType = 0x0800;
        info.ipProtocol = 6;
        info.srcPort = ports.srcPort;
        info.dstPort = ports.dstPort;
        info.serverPort = ports.serverPort;
        info.payloadLength = static_cast<uint32_t>(payload.size());
        dissector.Dissect(frame, info, tree);
        return frame.offset;
    };
    AppDecoded decoded;
    PacketInfo summary;
    run(summary, nullptr);
    decoded.offsetAfter = run(decoded.info, decoded.tree.get());
    EXPECT_EQ(summary.info, decoded.info.info) << "the summary path differs from the tree path";
    EXPECT_EQ(summary.protocol, decoded.info.protocol);
    return decoded;
}

// One expected child node: name, abbreviation, offset and length relative to the payload, value.
struct NodeRow {
    std::string name;
    std::string abbrev;
    uint32_t offset;
    uint32_t length;
    std::string value;
};

// The protocol node's children must be exactly these, in order.
inline void ExpectChildren(const ProtocolTree* node, const std::vector<NodeRow>& rows) {
    ASSERT_NE(node, nullptr);
    std::vector<NodeRow> actual;
    for (const ProtocolTree* child = node->GetFirstChild(); child != nullptr; child = child->GetNextChild()) {
        actual.push_back({std::string(child->GetName()), std::string(child->GetAbbrev()),
                          child->offset - kPayloadAt, child->length, child->GetValue()});
    }
    ASSERT_EQ(actual.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("child " + std::to_string(i));
        EXPECT_EQ(actual[i].name, rows[i].name);
        EXPECT_EQ(actual[i].abbrev, rows[i].abbrev);
        EXPECT_EQ(actual[i].offset, rows[i].offset);
        EXPECT_EQ(actual[i].length, rows[i].length);
        EXPECT_EQ(actual[i].value, rows[i].value);
    }
}

// One payload and what the dissector must make of it: the list line, the value
// of its protocol node and the node's children.
struct PayloadCase {
    const char* what;
    std::string payload;
    Handover ports;
    std::string info;
    std::string nodeValue;
    std::vector<NodeRow> children;
};

inline void ExpectPayloadCases(Dissector& dissector, const std::vector<PayloadCase>& cases) {
    for (const PayloadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const AppDecoded d = DecodePayload(dissector, c.payload, c.ports);
        EXPECT_EQ(d.info.protocol, dissector.GetAbbrev());
        EXPECT_EQ(d.info.info, c.info);
        // The whole payload is consumed, nothing behind it.
        EXPECT_EQ(d.offsetAfter, kPayloadAt + c.payload.size());
        const ProtocolTree* node = d.Node();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetAbbrev(), dissector.GetAbbrev());
        EXPECT_EQ(node->GetType(), FT_PROTOCOL);
        EXPECT_EQ(node->id, dissector.GetProtocolId());
        EXPECT_EQ(node->offset, kPayloadAt);
        EXPECT_EQ(node->length, c.payload.size());
        EXPECT_EQ(node->GetValue(), c.nodeValue);
        ExpectChildren(node, c.children);
    }
}

// A payload of no bytes (a bare acknowledgement; here with Ethernet fill behind
// it) is not the application's: protocol, list line and offset stay the transport's.
inline void ExpectEmptyPayloadIgnored(Dissector& dissector, Handover ports) {
    const AppDecoded d = DecodePayload(dissector, "", ports, 6);
    EXPECT_EQ(d.info.protocol, "TCP");
    EXPECT_EQ(d.info.info, kTransportInfo);
    EXPECT_EQ(d.Node(), nullptr);
    EXPECT_EQ(d.offsetAfter, kPayloadAt);
}

// Calls check for every frame of the capture (decoded both ways) with its reference row.
inline void ForEachReferenceFrame(
    const std::string& capture,
    const std::function<void(const Decoded&, const ReferenceTable&, size_t)>& check) {
    const std::unique_ptr<DiskTraceFile> trace = OpenCapture(capture);
    ASSERT_NE(trace, nullptr);
    const ReferenceTable reference(CapturePath(capture + ".fields.tsv"));
    ASSERT_EQ(reference.Rows(), trace->GetPacketCount());
    for (uint32_t i = 0; i < reference.Rows(); ++i) {
        SCOPED_TRACE(capture + " frame " + std::to_string(i + 1));
        check(DecodeBoth(*trace, i), reference, i);
    }
}

// What tshark reports of an HTTP-like message, read from our tree: the request's
// method and URI, its Host header, the response's status code.
struct HttpFacts {
    std::string method;
    std::string uri;
    std::string host;
    std::string code;
};

inline std::string Word(const std::string& line, size_t n) {
    std::stringstream words(line);
    std::string word;
    for (size_t i = 0; i <= n && words >> word; ++i) {
        if (i == n) {
            return word;
        }
    }
    return std::string();
}

inline HttpFacts ReadHttpFacts(const ProtocolTree& root, const std::string& abbreviation) {
    HttpFacts facts;
    const ProtocolTree* node = FindNode(&root, abbreviation);
    const ProtocolTree* type = node ? FindNode(node, "type") : nullptr;
    if (type == nullptr) {
        return facts;
    }
    if (type->GetName() == "Response") {
        facts.code = Word(type->GetValue(), 1);
    } else {
        facts.method = Word(type->GetValue(), 0);
        facts.uri = Word(type->GetValue(), 1);
    }
    for (const ProtocolTree* child = node->GetFirstChild(); child != nullptr; child = child->GetNextChild()) {
        std::string name(child->GetName());
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (child->GetAbbrev() == "header" && name == "host") {
            facts.host = child->GetValue();
        }
    }
    return facts;
}

// Every frame of the capture with a payload on `port` (TCP or UDP, either
// direction) is ours under `abbreviation`, and its method, URI, host and status
// code equal tshark's. Returns the number of frames compared.
inline size_t ExpectHttpLikeFieldsEqualReference(const std::string& capture, const std::string& abbreviation,
                                                 uint32_t port) {
    size_t compared = 0;
    ForEachReferenceFrame(capture, [&](const Decoded& d, const ReferenceTable& ref, size_t row) {
        const bool tcp = !ref.Get(row, "tcp.srcport").empty();
        const std::string src = ref.Get(row, tcp ? "tcp.srcport" : "udp.srcport");
        const std::string dst = ref.Get(row, tcp ? "tcp.dstport" : "udp.dstport");
        const std::string length = ref.Get(row, tcp ? "tcp.len" : "udp.length");
        const uint32_t payload = length.empty() ? 0 : std::stoul(length) - (tcp ? 0 : 8);
        if ((src != std::to_string(port) && dst != std::to_string(port)) || payload == 0) {
            return;
        }
        ++compared;
        EXPECT_EQ(d.info.protocol, abbreviation);
        const HttpFacts facts = ReadHttpFacts(*d.tree, abbreviation);
        EXPECT_EQ(facts.method, ref.Get(row, "http.request.method"));
        EXPECT_EQ(facts.uri, ref.Get(row, "http.request.uri"));
        EXPECT_EQ(facts.host, ref.Get(row, "http.host"));
        EXPECT_EQ(facts.code, ref.Get(row, "http.response.code"));
        const std::string& theirs = ref.Get(row, "_ws.col.Info");
        if (theirs == "Continuation") {
            EXPECT_EQ(d.info.info, "Continuation or non-" + abbreviation + " traffic");
        } else {
            // tshark adds the content type after the first line.
            EXPECT_EQ(theirs.substr(0, d.info.info.size()), d.info.info);
        }
    });
    return compared;
}

// Every frame of the capture with a TCP payload on `port` is ours under
// `abbreviation`, with the direction tshark shows; where tshark shows a command or
// reply line (not a data fragment, which it tells from the session) our list line
// is the same. Returns the number of frames compared.
inline size_t ExpectMailLinesEqualReference(const std::string& capture, const std::string& abbreviation,
                                            uint32_t port) {
    size_t compared = 0;
    const std::string server = std::to_string(port);
    ForEachReferenceFrame(capture, [&](const Decoded& d, const ReferenceTable& ref, size_t row) {
        const bool toServer = ref.Get(row, "tcp.dstport") == server;
        if ((!toServer && ref.Get(row, "tcp.srcport") != server) || ref.Get(row, "tcp.len") == "0") {
            return;
        }
        ++compared;
        EXPECT_EQ(d.info.protocol, abbreviation);
        EXPECT_EQ(d.info.info.substr(0, 3), toServer ? "C: " : "S: ");
        const std::string& theirs = ref.Get(row, "_ws.col.Info");
        const bool line = theirs.starts_with("C: ") || theirs.starts_with("S: ");
        if (line && theirs.find("DATA fragment") == std::string::npos) {
            EXPECT_EQ(d.info.info, theirs);
        }
    });
    return compared;
}

}  // namespace dissecttest
