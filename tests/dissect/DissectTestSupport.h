#pragma once

// Helpers of the dissection tests: an in-memory trace file for hand-made frames,
// a hex frame builder, tree searches, and the tshark reference tables that lie
// beside the captures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/ProtocolTree.h"
#include "tests/CaptureReference.h"
#include "basekit/VaeUtil.h"
#include "dissect/DiskTraceFile.h"
#include "dissect/DissectEngine.h"
#include "dissect/TraceFile.h"
#include "dissect/TraceFileFactory.h"

namespace dissecttest {

using Bytes = std::vector<uint8_t>;

// Every summary column, in order.
inline const std::vector<int> kAllColumns = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Hex digits; blanks, '|' and newlines between them are ignored.
inline Bytes Hex(std::string_view text) {
    Bytes bytes;
    int high = -1;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            continue;
        }
        const int nibble = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (high < 0) {
            high = nibble;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | nibble));
            high = -1;
        }
    }
    return bytes;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The first n bytes.
inline Bytes Prefix(const Bytes& bytes, size_t n) {
    return Bytes(bytes.begin(), bytes.begin() + std::min(n, bytes.size()));
}

// Ethernet II header from 00:0c:29:00:00:01 to 52:54:00:00:00:02.
inline Bytes EthHeader(uint16_t type) {
    Bytes header = Hex("52 54 00 00 00 02  00 0c 29 00 00 01");
    header.push_back(static_cast<uint8_t>(type >> 8));
    header.push_back(static_cast<uint8_t>(type));
    return header;
}

inline void Put16(Bytes& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<uint8_t>(value);
}

// Adds delta to the stored checksum at `at`; returns the right value.
inline uint16_t BreakChecksum(Bytes& bytes, size_t at, int delta = 1) {
    const uint16_t right = static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
    Put16(bytes, at, static_cast<uint16_t>(right + delta));
    return right;
}

// The verdict a checksum node ends with when the right value is `right`.
inline std::string IncorrectVerdict(uint16_t right) {
    char text[48];
    std::snprintf(text, sizeof text, " [Incorrect, should be 0x%04X]", right);
    return text;
}

// IPv4 header from 10.0.0.1 to 10.0.0.2 for a payload of payloadSize bytes,
// with its checksum. fragment: the flags and offset word (0x4000: Don't Fragment).
inline Bytes Ipv4Header(uint8_t protocol, size_t payloadSize, const Bytes& options = {},
                        uint16_t fragment = 0x4000) {
    Bytes header = Concat({Hex("45 00 0000 1234 0000 40 00 0000  0a 00 00 01  0a 00 00 02"), options});
    header[0] = static_cast<uint8_t>(0x40 | header.size() / 4);
    header[9] = protocol;
    Put16(header, 2, static_cast<uint16_t>(header.size() + payloadSize));
    Put16(header, 6, fragment);
    Put16(header, 10, VaeUtil::CalcCheckSum(header.data(), static_cast<uint32_t>(header.size())));
    return header;
}

// The segment's checksum at checksumAt, over the pseudo header of Ipv4Header's addresses.
inline void FillTransportChecksum(Bytes& segment, uint8_t protocol, size_t checksumAt) {
    const Bytes pseudo = Concat({Hex("0a 00 00 01  0a 00 00 02 00"), {protocol}, {0, 0}});
    Bytes all = Concat({pseudo, segment});
    Put16(all, 10, static_cast<uint16_t>(segment.size()));
    Put16(segment, checksumAt, 0);
    Put16(all, pseudo.size() + checksumAt, 0);
    Put16(segment, checksumAt, VaeUtil::CalcCheckSum(all.data(), static_cast<uint32_t>(all.size())));
}

inline Bytes UdpDatagram(uint16_t srcPort, uint16_t dstPort, const Bytes& payload) {
    Bytes datagram = Concat({Bytes(8, 0), payload});
    Put16(datagram, 0, srcPort);
    Put16(datagram, 2, dstPort);
    Put16(datagram, 4, static_cast<uint16_t>(datagram.size()));
    FillTransportChecksum(datagram, 17, 6);
    return datagram;
}

inline Bytes TcpSegment(uint16_t srcPort, uint16_t dstPort, uint8_t flags, uint32_t seq, uint32_t ack,
                        const Bytes& payload, const Bytes& options = {}) {
    Bytes segment = Concat({Bytes(20, 0), options, payload});
    Put16(segment, 0, srcPort);
    Put16(segment, 2, dstPort);
    Put16(segment, 4, static_cast<uint16_t>(seq >> 16));
    Put16(segment, 6, static_cast<uint16_t>(seq));
    Put16(segment, 8, static_cast<uint16_t>(ack >> 16));
    Put16(segment, 10, static_cast<uint16_t>(ack));
    segment[12] = static_cast<uint8_t>((20 + options.size()) / 4 << 4);
    segment[13] = flags;
    Put16(segment, 14, 64240);
    FillTransportChecksum(segment, 6, 16);
    return segment;
}

// Ethernet, IPv4 and the given IP payload.
inline Bytes IpFrame(uint8_t protocol, const Bytes& payload, const Bytes& options = {},
                     uint16_t fragment = 0x4000) {
    return Concat({EthHeader(0x0800), Ipv4Header(protocol, payload.size(), options, fragment), payload});
}

struct TestFrame {
    Bytes bytes;
    uint64_t timestamp = 0;
    uint32_t wireLength = 0;  // 0: the captured length
    uint32_t phyErrors = 0;
    uint32_t status = 0;
};

// A trace file over frames held in memory.
class MemoryTraceFile : public TraceFile {
public:
    explicit MemoryTraceFile(MediumType medium = MEDIUM_ETHERNET,
                             TimeResolution resolution = TIME_RES_MICROSECOND)
        : m_medium(medium), m_resolution(resolution) {}

    void Add(TestFrame frame) {
        if (frame.wireLength == 0) {
            frame.wireLength = static_cast<uint32_t>(frame.bytes.size());
        }
        m_frames.push_back(std::move(frame));
        std::lock_guard<std::mutex> lock(m_lock);
        AppendIndexLocked(m_frames.size() - 1);
    }
    void Add(const Bytes& bytes, uint64_t timestamp = 0) { Add(TestFrame{bytes, timestamp}); }

    MediumType GetMediumType() override { return m_medium; }
    TimeResolution GetTimeResolution() override { return m_resolution; }
    ResultCode GetPacket(uint32_t index, DataBuffer* buffer, FrameData* out) override {
        if (index >= m_frames.size()) {
            return RESULT_FAILED;
        }
        const TestFrame& frame = m_frames[index];
        out->timestamp = frame.timestamp;
        out->capturedLength = static_cast<uint32_t>(frame.bytes.size());
        out->wireLength = frame.wireLength;
        out->phyErrors = frame.phyErrors;
        out->status = frame.status;
        if (buffer != nullptr) {
            ++byteReads;
            // An exact-size block, so ASan sees any read past the captured bytes.
            buffer->Free();
            void* data = buffer->Allocate(out->capturedLength, 0);
            if (out->capturedLength > 0) {
                std::memcpy(data, frame.bytes.data(), out->capturedLength);
            }
            out->data = static_cast<const uint8_t*>(data);
        }
        return RESULT_OK;
    }

    unsigned byteReads = 0;  // GetPacket calls that read frame bytes

private:
    MediumType m_medium;
    TimeResolution m_resolution;
    std::vector<TestFrame> m_frames;
};

// First node with the abbreviation, depth first; null when none.
inline const ProtocolTree* FindNode(const ProtocolTree* node, const std::string& abbrev) {
    for (const ProtocolTree* child = node->GetFirstChild(); child != nullptr; child = child->GetNextChild()) {
        if (child->GetAbbrev() == abbrev) {
            return child;
        }
        if (const ProtocolTree* found = FindNode(child, abbrev)) {
            return found;
        }
    }
    return nullptr;
}

inline void FindAll(const ProtocolTree* node, const std::string& abbrev,
                    std::vector<const ProtocolTree*>& out) {
    for (const ProtocolTree* child = node->GetFirstChild(); child != nullptr; child = child->GetNextChild()) {
        if (child->GetAbbrev() == abbrev) {
            out.push_back(child);
        }
        FindAll(child, abbrev, out);
    }
}

// Value of the first node with the abbreviation; "<none>" when there is none.
inline std::string NodeValue(const ProtocolTree& root, const std::string& abbrev) {
    const ProtocolTree* node = FindNode(&root, abbrev);
    return node ? node->GetValue() : "<none>";
}

// The number a rendered field shows, in decimal as tshark prints it: the value
// after " = " of a masked field or flag, the number in the closing parentheses
// of "IP (0x0800)" or "No such name (3)", a hexadecimal "0x0800", or the leading
// decimal digits.
inline std::string FieldNumber(const std::string& rendered) {
    std::string text = rendered;
    const size_t equals = text.rfind(" = ");
    if (equals != std::string::npos) {
        text = text.substr(equals + 3);
    }
    const size_t open = text.rfind('(');
    if (!text.empty() && text.back() == ')' && open != std::string::npos) {
        text = text.substr(open + 1, text.size() - open - 2);
    }
    if (text.rfind("0x", 0) == 0) {
        return std::to_string(std::stoul(text, nullptr, 16));
    }
    size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
        ++digits;
    }
    return text.substr(0, digits);
}

// Values of every node with the abbreviation as FieldNumber reads them, comma-joined as tshark lists them.
inline std::string FieldNumbers(const ProtocolTree& root, const std::string& abbrev) {
    std::vector<const ProtocolTree*> nodes;
    FindAll(&root, abbrev, nodes);
    std::string joined;
    for (const ProtocolTree* node : nodes) {
        joined += (joined.empty() ? "" : ",") + FieldNumber(node->GetValue());
    }
    return joined;
}

// One packet decoded both ways: the record of the summary path (no tree) and the
// tree of the detail path.
struct Decoded {
    PacketInfo info;
    std::unique_ptr<ProtocolTree> tree = std::make_unique<ProtocolTree>();
};

// Decodes packet index with and without a tree and checks that both paths give
// the same columns (the summary path must not depend on building the tree).
inline Decoded DecodeBoth(TraceFile& trace, uint32_t index) {
    static const std::vector<int> kColumns = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Decoded decoded;
    DataBuffer buffer;
    DissectEngine summaryEngine(&trace);
    EXPECT_EQ(summaryEngine.GetPacketInfo(index, &buffer, &decoded.info), RESULT_OK) << "packet " << index;
    std::vector<std::string> withoutTree;
    summaryEngine.GetSummary(index, kColumns, withoutTree);

    DissectEngine treeEngine(&trace);
    EXPECT_EQ(treeEngine.GetDetail(index, decoded.tree.get()), RESULT_OK) << "packet " << index;
    std::vector<std::string> withTree;  // from the row cache the detail decode filled
    treeEngine.GetSummary(index, kColumns, withTree);
    EXPECT_EQ(withTree, withoutTree) << "packet " << index;
    return decoded;
}

// Top-level nodes' abbreviations, in order: the protocols of a decode.
inline std::vector<std::string> Layers(const ProtocolTree& root) {
    std::vector<std::string> names;
    for (const ProtocolTree* node = root.GetFirstChild(); node != nullptr; node = node->GetNextChild()) {
        names.emplace_back(node->GetAbbrev());
    }
    return names;
}

using capturetest::CapturePath;

// The capture opened and indexed; null (with a test failure) when that fails.
inline std::unique_ptr<DiskTraceFile> OpenCapture(const std::string& name) {
    DiskTraceFile* file = nullptr;
    if (TraceFileFactory::CreateTraceFile(CapturePath(name).c_str(), file) != RESULT_OK) {
        ADD_FAILURE() << "cannot open " << name;
        return nullptr;
    }
    std::unique_ptr<DiskTraceFile> owned(file);
    if (owned->BuildIndex(nullptr, nullptr) != RESULT_OK) {
        ADD_FAILURE() << "cannot index " << name;
        return nullptr;
    }
    return owned;
}

using capturetest::EpochNs;
using capturetest::ReferenceTable;

}  // namespace dissecttest
