// Every shared capture replayed through a real engine with every physical processor
// on, compared with the reference answers beside it: capinfos for the totals,
// tshark's per-frame fields for size bands, broadcast, multicast, ARP and VLANs,
// and its Ethernet endpoints and conversations for the MAC hosts and matrix. Our
// byte counts hold 4 check-sequence bytes per frame more than tshark's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "StatsTestSupport.h"
#include "probecore/stats/HostListLocal.h"
#include "probecore/stats/MatrixListLocal.h"
#include "probecore/stats/PhysicalArp.h"
#include "probecore/stats/VlanListLocal.h"

using namespace capturetest;
using namespace statstest;

namespace {

constexpr uint64_t kFcs = 4;

// The number after "label" in a capinfos report ("Data size:           2456 bytes").
uint64_t CapinfosValue(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << label;
        return 0;
    }
    return std::stoull(text.substr(at + label.size()));
}

// Requests without reply (at Finish, and after every request has waited 30 s) and
// replies without request, worked out by hand from the ARP frames of each capture.
struct ArpAnswer {
    const char* capture;
    double unanswered;
    double unsolicited;
};
// arp-vlan.pcap: a gratuitous request repeated (1) and a request to a missing
// host repeated (1), both still waiting at the end (2); two gratuitous replies.
constexpr ArpAnswer kArpAnswers[] = {
    {"arp-vlan.pcap", 4, 2}, {"dns.pcap", 0, 0},  {"dns.enc", 0, 0},   {"http.pcap", 0, 0},
    {"http.enc", 0, 0},      {"http-nsec.pcap", 0, 0}, {"icmp-frag.pcap", 0, 0}, {"mixed.pcap", 0, 0},
    {"pop3.pcap", 0, 0},     {"smtp.pcap", 0, 0}, {"ssdp.pcap", 0, 0},
};

struct VlanCounts {
    uint64_t packets = 0, bytes = 0, broadcast = 0, multicast = 0;
};

void CompareWithReference(const ArpAnswer& answer) {
    const std::string name = answer.capture;
    const ReferenceTable fields(CapturePath(name + ".fields.tsv"));
    const std::string capinfos = ReadText(CapturePath(name + ".capinfos.txt"));
    const std::string stats = ReadText(CapturePath(name + ".stats.txt"));
    auto engine = PhysicalEngine();
    const uint64_t last = Replay(name, *engine);
    PhysicalProcessor& physical = engine->GetPhysical();

    // Totals.
    const uint64_t packets = CapinfosValue(capinfos, "Number of packets:");
    PhysicalSummary summary;
    physical.GetSummary(summary);
    EXPECT_EQ(summary.totalPackets, packets);
    EXPECT_EQ(summary.totalBytes, CapinfosValue(capinfos, "Data size:") + kFcs * packets);
    EXPECT_EQ(summary.lastFrameTime, last);

    // Per frame: size bands, broadcast, multicast, ARP, VLANs in order of appearance.
    uint64_t bands[7] = {};
    uint64_t broadcast = 0, multicast = 0, requests = 0, replies = 0, arpBytes = 0;
    std::vector<std::string> vlanOrder;
    std::map<std::string, VlanCounts> vlans;
    for (size_t i = 0; i < fields.Rows(); ++i) {
        const uint64_t length = std::stoull(fields.Get(i, "frame.len")) + kFcs;
        const uint64_t limits[] = {64, 127, 255, 511, 1023, 1517};
        ++bands[std::lower_bound(std::begin(limits), std::end(limits), length) - std::begin(limits)];
        const std::string dst = fields.Get(i, "eth.dst");
        const bool isBroadcast = dst == "ff:ff:ff:ff:ff:ff";
        const bool isMulticast = dst.rfind("01:00:5e", 0) == 0;
        broadcast += isBroadcast;
        multicast += isMulticast;
        const std::string opcode = fields.Get(i, "arp.opcode");
        requests += opcode == "1";
        replies += opcode == "2";
        arpBytes += opcode.empty() ? 0 : length;
        const std::string vlan = fields.First(i, "vlan.id");
        if (!vlan.empty()) {
            if (!vlans.count(vlan)) {
                vlanOrder.push_back(vlan);
            }
            VlanCounts& counts = vlans[vlan];
            ++counts.packets;
            counts.bytes += length;
            counts.broadcast += isBroadcast;
            counts.multicast += isMulticast;
        }
    }
    for (int band = 0; band < 7; ++band) {
        EXPECT_EQ(summary.sizeBands[band], bands[band]) << "band " << band;
    }
    EXPECT_EQ(summary.broadcastPackets, broadcast);
    EXPECT_EQ(summary.multicastPackets, multicast);
    EXPECT_EQ(summary.totalErrors, 0u);

    const auto arp = [&](uint32_t counter) { return engine->GetStatistic(MakeStatisticId(kModulePhyArp, counter)); };
    EXPECT_EQ(arp(PhysicalArp::kTotalPackets), double(requests + replies));
    EXPECT_EQ(arp(PhysicalArp::kTotalBytes), double(arpBytes));
    EXPECT_EQ(arp(PhysicalArp::kRequestPackets), double(requests));
    EXPECT_EQ(arp(PhysicalArp::kReplyPackets), double(replies));
    EXPECT_EQ(arp(PhysicalArp::kRepliesWithoutRequest), answer.unsolicited);

    // arp-vlan.pcap: VLANs 100 and 200 tagged, VLAN 1 untagged.
    EXPECT_EQ(vlanOrder.size(), name == "arp-vlan.pcap" ? 2u : name == "mixed.pcap" ? 1u : 0u);
    const VlanListLocal vlanView(physical.GetVlanList());
    ASSERT_EQ(vlanView.GetCount(), vlanOrder.size());
    for (uint32_t v = 0; v < vlanView.GetCount(); ++v) {
        const VLAN_ENTRY* entry = vlanView.GetItem(v);
        const VlanCounts& counts = vlans[vlanOrder[v]];
        EXPECT_EQ(std::to_string(entry->vlanId), vlanOrder[v]);
        EXPECT_EQ(entry->packets, counts.packets) << "VLAN " << vlanOrder[v];
        EXPECT_EQ(entry->bytes, counts.bytes) << "VLAN " << vlanOrder[v];
        EXPECT_EQ(entry->broadcastPackets, counts.broadcast) << "VLAN " << vlanOrder[v];
        EXPECT_EQ(entry->multicastPackets, counts.multicast) << "VLAN " << vlanOrder[v];
    }

    // MAC hosts and conversations.
    CompareWithTables<PHY_MATRIX_TRAIT>(stats, "Ethernet", PhyHostListLocal(physical.GetPhyHostList()),
                                        PhyMatrixListLocal(physical.GetPhyMatrixList()),
                                        [](const std::string& text) { return MacOf(text.c_str()); },
                                        summary.firstFrameTime);

    // Requests still waiting count as unanswered once 30 s have passed, or at Finish.
    auto finished = PhysicalEngine();
    Replay(name, *finished);
    finished->Finish();
    engine->OnTimer(last + 31 * kSecond, 31 * kSecond);
    EXPECT_EQ(arp(PhysicalArp::kRequestsWithoutReply), answer.unanswered) << "after 30 s";
    EXPECT_EQ(finished->GetStatistic(MakeStatisticId(kModulePhyArp, PhysicalArp::kRequestsWithoutReply)),
              answer.unanswered)
        << "at Finish";
}

}  // namespace

TEST(PhysicalCaptureTest, EveryCaptureMatchesTheReferenceAnswers) {
    for (const ArpAnswer& answer : kArpAnswers) {
        SCOPED_TRACE(answer.capture);
        CompareWithReference(answer);
    }
}
