// Every shared capture parsed into frame records and compared with tshark's
// per-frame answers (fragments each decoded on their own where the capture holds
// them).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../../CaptureReference.h"
#include "basekit/DataBuffer.h"
#include "dissect/TraceFileFactory.h"
#include "probecore/engine/ConstructFrame.h"

using namespace capturetest;

namespace {

// Pads to four digits because the comparison is on text: 0x806 has to come out as "0x0806" to
// equal the reference column.
std::string Hex16(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

// An ASSERT here returns from this function only, so a capture that fails early doesn't stop the
// caller from going on to the next one.
void CompareWithReference(const std::string& name) {
    // Construct looks at one packet at a time, so a table made without reassembly is preferred
    // where it exists. The ordinary table is the fallback.
    const std::string nodefrag = capturetest::OptionalCapturePath(name + ".fields-nodefrag.tsv");
    const ReferenceTable ref(std::filesystem::exists(nodefrag) ? nodefrag : CapturePath(name + ".fields.tsv"));
    DiskTraceFile* raw = nullptr;
    ASSERT_EQ(TraceFileFactory::CreateTraceFile(CapturePath(name).c_str(), raw), RESULT_OK);
    const std::unique_ptr<DiskTraceFile> file(raw);
    ASSERT_EQ(file->BuildIndex(nullptr, nullptr), RESULT_OK);
    // Row i of the table is taken as packet i of the file, so unequal counts would make the
    // comparisons below meaningless.
    ASSERT_EQ(file->GetPacketCount(), ref.Rows());

    DataBuffer buffer;
    // One record serves the whole capture, so a field left over from the previous packet shows up
    // as a mismatch.
    ConstructFrame frame;
    size_t ipv4 = 0;
    size_t ports = 0;
    for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
        FrameData record;
        ASSERT_EQ(file->GetPacket(i, &buffer, &record), RESULT_OK);
        frame.SetPacket(record, i);
        const std::string where = name + " frame " + std::to_string(i + 1);
        ASSERT_TRUE(frame.Construct(4)) << where;

        // The 4 handed to Construct is added to the wire length as the checksum: a 60-byte frame
        // is recorded as 64.
        EXPECT_EQ(frame.frameLength, std::stoul(ref.Get(i, "frame.len")) + 4) << where;
        EXPECT_EQ(frame.srcMac.ToString(), ref.Get(i, "eth.src")) << where;
        EXPECT_EQ(frame.dstMac.ToString(), ref.Get(i, "eth.dst")) << where;
        const std::string vlan = ref.First(i, "vlan.id");
        EXPECT_EQ(frame.vlanId, vlan.empty() ? ConstructFrame::kNoVlan : std::stoul(vlan)) << where;
        // In a tagged frame the record holds the type behind the tag, while eth.type names the tag
        // itself, so only untagged frames compare.
        if (vlan.empty()) {
            EXPECT_EQ(Hex16(frame.etherType), ref.Get(i, "eth.type")) << where;
        }

        const std::string ipSrc = ref.First(i, "ip.src");
        EXPECT_EQ(frame.IsIpv4(), !ipSrc.empty()) << where;
        if (!frame.IsIpv4()) {
            continue;
        }
        ++ipv4;
        EXPECT_EQ(frame.srcIp.ToString(), ipSrc) << where;
        EXPECT_EQ(frame.dstIp.ToString(), ref.First(i, "ip.dst")) << where;
        EXPECT_EQ(std::to_string(frame.ipProtocol), ref.First(i, "ip.proto")) << where;
        // ip.len counts the header and the record's payload length doesn't. With offsets 14 and
        // 34, a payload of 8 gives 28.
        const uint32_t headerLength = frame.l4Offset - frame.l3Offset;
        EXPECT_EQ(std::to_string(frame.ipPayloadLength + headerLength), ref.First(i, "ip.len")) << where;
        EXPECT_EQ(std::to_string(frame.MoreFragments()), ref.First(i, "ip.flags.mf")) << where;
        EXPECT_EQ(std::to_string(frame.FragmentOffset()), ref.First(i, "ip.frag_offset")) << where;

        // Ports of this packet's own TCP or UDP header; those tshark lists for an
        // ICMP error are the quoted packet's.
        const bool tcp = frame.ipProtocol == 6;
        const bool udp = frame.ipProtocol == 17;
        const std::string prefix = tcp ? "tcp." : "udp.";
        // A later fragment starts with payload bytes where the ports would be, so there is nothing
        // to compare.
        if ((!tcp && !udp) || frame.FragmentOffset() != 0) {
            continue;
        }
        ++ports;
        ASSERT_FALSE(frame.l4HeaderBad) << where;
        EXPECT_EQ(std::to_string(frame.srcPort), ref.First(i, prefix + "srcport")) << where;
        EXPECT_EQ(std::to_string(frame.dstPort), ref.First(i, prefix + "dstport")) << where;
        if (tcp) {
            EXPECT_EQ(std::to_string(frame.l4PayloadLength), ref.First(i, "tcp.len")) << where;
            // The record keeps the low eight flag bits, so the higher ones in the reference value
            // are masked off.
            EXPECT_EQ(frame.tcpFlags, std::stoul(ref.First(i, "tcp.flags"), nullptr, 16) & 0xFF) << where;
        } else if (!frame.MoreFragments()) {
            // A first fragment carries the whole datagram's length in its UDP header but only part
            // of the data, hence the test for more fragments.
            EXPECT_EQ(std::to_string(frame.l4PayloadLength + 8), ref.First(i, "udp.length")) << where;
        }
        // The upper half of TCP byte 12 is the header length in 32-bit words: 0x50 / 16 * 4 is 20,
        // which puts the payload at 54 when the header starts at 34.
        EXPECT_EQ(frame.payloadOffset, int32_t(frame.l4Offset + (udp ? 8 : frame.data[frame.l4Offset + 12] / 16 * 4)))
            << where;
    }
    // Without these two checks a capture whose packets were all skipped would pass with nothing
    // compared.
    EXPECT_GT(ipv4, 0u) << name;
    EXPECT_GT(ports, 0u) << name;
}

}  // namespace

TEST(ConstructFrameCaptureTest, EveryCaptureMatchesTheReferenceFields) {
    for (const char* name : {"arp-vlan.pcap", "dns.pcap", "dns.enc", "http.pcap", "http.enc", "http-nsec.pcap",
                             "icmp-frag.pcap", "mixed.pcap", "pop3.pcap", "smtp.pcap", "ssdp.pcap"}) {
        SCOPED_TRACE(name);
        CompareWithReference(name);
    }
}
