// VaeUtil's checksums and DNS names against real captures and tshark's answers beside them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "basekit/VaeUtil.h"
#include "tests/CaptureReference.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The frames of a classic little-endian libpcap file (the captures here are all of that kind).
std::vector<Bytes> ReadFrames(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Bytes> frames;
    EXPECT_GE(file.size(), 24u) << path;
    size_t pos = 24;
    while (file.size() >= 16 && pos <= file.size() - 16) {
        uint32_t captured = 0;
        std::memcpy(&captured, &file[pos + 8], 4);
        pos += 16;
        if (captured > file.size() - pos) {
            ADD_FAILURE() << path << ": record cut short";
            break;
        }
        frames.emplace_back(file.begin() + static_cast<long>(pos),
                            file.begin() + static_cast<long>(pos + captured));
        pos += captured;
    }
    return frames;
}

using capturetest::ReferenceTable;

uint16_t U16(const Bytes& b, size_t at) {
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

// Offset of the IPv4 header after Ethernet and any 802.1Q tags; 0 when the frame is not IPv4.
size_t IpOffset(const Bytes& frame) {
    size_t at = 12;
    while (frame.size() >= at + 2 && U16(frame, at) == 0x8100) {
        at += 4;
    }
    return frame.size() >= at + 22 && U16(frame, at) == 0x0800 ? at + 2 : 0;
}

// IPv4 header checksums and TCP/UDP checksums over the pseudo header, as "1" (good) or "0" (bad)
// the way tshark reports them; the segment goes in as pieces cut at odd places. Returns the
// number of TCP and UDP checksums compared.
unsigned CheckChecksums(const std::string& capture) {
    const std::string base = capturetest::CapturePath(capture);
    const std::vector<Bytes> frames = ReadFrames(base);
    const ReferenceTable fields(base + ".fields.tsv");
    EXPECT_EQ(frames.size(), fields.Rows()) << capture;
    if (frames.size() != fields.Rows()) {
        return 0;
    }
    unsigned checkedTransport = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Bytes& f = frames[i];
        const size_t ip = IpOffset(f);
        if (ip == 0) {
            continue;
        }
        const uint32_t hl = (f[ip] & 0x0F) * 4u;
        const std::string ipStatus = fields.Get(i, "ip.checksum.status");
        EXPECT_EQ(VaeUtil::CalcCheckSum(&f[ip], hl) == 0 ? "1" : "0", ipStatus.substr(0, 1))
            << capture << " frame " << i + 1;

        const uint8_t protocol = f[ip + 9];
        const bool fragment = (U16(f, ip + 6) & 0x3FFF) != 0;
        const std::string column = protocol == 6 ? "tcp.checksum.status" : "udp.checksum.status";
        const std::string& status = fields.Get(i, column);
        if (fragment || (protocol != 6 && protocol != 17) || (status != "0" && status != "1")) {
            continue;
        }
        const uint32_t segment = U16(f, ip + 2) - hl;
        const uint8_t pseudo[4] = {0, protocol, static_cast<uint8_t>(segment >> 8),
                                   static_cast<uint8_t>(segment)};
        const uint8_t* s = &f[ip + hl];
        const uint32_t cut1 = segment >= 7 ? 3 : 0, cut2 = segment >= 7 ? segment - 3 : 0;
        const vec_t pieces[] = {
            {&f[ip + 12], 8}, {pseudo, 4}, {s, cut1}, {s + cut1, cut2 - cut1}, {s + cut2, segment - cut2}};
        EXPECT_EQ(VaeUtil::CalcCheckSum(pieces, 5) == 0 ? "1" : "0", status) << capture << " frame " << i + 1;
        ++checkedTransport;
    }
    return checkedTransport;
}

TEST(VaeUtilCapture, ChecksumsMatchTshark) {
    unsigned checked = 0;
    for (const char* capture : {"arp-vlan.pcap", "dns.pcap", "http.pcap", "icmp-frag.pcap", "mixed.pcap",
                                "pop3.pcap", "smtp.pcap", "ssdp.pcap"}) {
        checked += CheckChecksums(capture);
    }
    EXPECT_GT(checked, 500u);
}

// Every question name as tshark reads it; every answer that starts with a pointer occupies 2 bytes
// and names the question again.
TEST(VaeUtilCapture, DnsNames) {
    const std::string base = capturetest::CapturePath("dns.pcap");
    const std::vector<Bytes> frames = ReadFrames(base);
    const ReferenceTable fields(base + ".fields.tsv");
    ASSERT_EQ(frames.size(), fields.Rows());
    unsigned names = 0, pointers = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string& expected = fields.Get(i, "dns.qry.name");
        const size_t ip = IpOffset(frames[i]);
        if (expected.empty() || ip == 0) {
            continue;
        }
        const size_t dns = ip + (frames[i][ip] & 0x0F) * 4u + 8;
        const uint8_t* message = &frames[i][dns];
        const auto length = static_cast<uint32_t>(frames[i].size() - dns);
        std::string name;
        const int occupied = VaeUtil::GetDomainName(message, length, 12, name);
        EXPECT_EQ(name, expected) << "frame " << i + 1;
        EXPECT_EQ(occupied, static_cast<int>(expected.size()) + 2) << "frame " << i + 1;
        ++names;
        const uint32_t answer = 12 + static_cast<uint32_t>(occupied) + 4;
        if (U16(frames[i], dns + 6) > 0 && answer < length && (message[answer] & 0xC0) == 0xC0) {
            std::string answerName;
            EXPECT_EQ(VaeUtil::GetDomainName(message, length, answer, answerName), 2) << "frame " << i + 1;
            EXPECT_EQ(answerName, expected) << "frame " << i + 1;
            ++pointers;
        }
    }
    EXPECT_EQ(names, 30u);
    EXPECT_GT(pointers, 5u);
}

}  // namespace
