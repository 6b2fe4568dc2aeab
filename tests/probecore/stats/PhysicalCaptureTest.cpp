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

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number after "label" in a capinfos report ("Data size:           2456 bytes").
uint64_t CapinfosValue(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << label;
        return 0;
    }
    return std::stoull(text.substr(at + label.size()));
}

// The rows of one table of a tshark statistics report, split at blanks.
std::vector<std::vector<std::string>> StatsRows(const std::string& text, const std::string& title) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text.substr(text.find(title + "\n")));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && line.rfind("====", 0) != 0) {
        if (line.empty() || line[0] == ' ' || line[0] == '|' || line.rfind("Filter:", 0) == 0) {
            continue;
        }
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string word; words >> word;) {
            row.push_back(word);
        }
        rows.push_back(row);
    }
    return rows;
}

// tshark's "4441 bytes" exactly, "65 kB" as whole kilobytes.
void ExpectBytes(uint64_t ours, const std::string& number, const std::string& unit, const std::string& where) {
    if (unit == "bytes") {
        EXPECT_EQ(ours, std::stoull(number)) << where;
    } else {
        ASSERT_EQ(unit, "kB") << where;
        EXPECT_EQ(ours / 1000, std::stoull(number)) << where;
    }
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

    // MAC hosts: address, packets, bytes, Tx packets, Tx bytes, Rx packets, Rx bytes.
    const PhyHostListLocal hosts(physical.GetPhyHostList());
    const auto endpoints = StatsRows(stats, "Ethernet Endpoints");
    EXPECT_FALSE(endpoints.empty());
    EXPECT_EQ(hosts.GetCount(), endpoints.size());
    for (const auto& row : endpoints) {
        ASSERT_EQ(row.size(), 7u);
        const PHY_HOST* host = nullptr;
        for (uint32_t h = 0; h < hosts.GetCount(); ++h) {
            host = hosts.GetItem(h)->address.Load() == MacOf(row[0].c_str()) ? hosts.GetItem(h) : host;
        }
        ASSERT_NE(host, nullptr) << row[0];
        EXPECT_EQ(host->packetsOut, std::stoull(row[3])) << row[0];
        EXPECT_EQ(host->bytesOut, std::stoull(row[4]) + kFcs * host->packetsOut) << row[0];
        EXPECT_EQ(host->packetsIn, std::stoull(row[5])) << row[0];
        EXPECT_EQ(host->bytesIn, std::stoull(row[6]) + kFcs * host->packetsIn) << row[0];
    }

    // MAC conversations: A <-> B, frames and bytes B to A ("<-"), A to B ("->"),
    // total, relative start, duration. tshark's A need not be ours.
    const PhyMatrixListLocal matrix(physical.GetPhyMatrixList());
    const auto conversations = StatsRows(stats, "Ethernet Conversations");
    EXPECT_FALSE(conversations.empty());
    EXPECT_EQ(matrix.GetCount(), conversations.size());
    const uint64_t first = summary.firstFrameTime;
    for (const auto& row : conversations) {
        ASSERT_EQ(row.size(), 14u);
        const std::string where = row[0] + " <-> " + row[2];
        std::vector<const PHY_MATRIX*> found;
        matrix.GetHostItems(MacOf(row[0].c_str()), found);
        const Address other = MacOf(row[2].c_str());
        std::erase_if(found, [&](const PHY_MATRIX* pair) { return pair->a.Load() != other && pair->b.Load() != other; });
        ASSERT_EQ(found.size(), 1u) << where;
        const PHY_MATRIX* pair = found[0];
        const bool sameA = pair->a.Load() == MacOf(row[0].c_str());
        const uint64_t toA = sameA ? pair->packetsBtoA : pair->packetsAtoB;
        const uint64_t toB = sameA ? pair->packetsAtoB : pair->packetsBtoA;
        EXPECT_EQ(toA, std::stoull(row[3])) << where;
        EXPECT_EQ(toB, std::stoull(row[6])) << where;
        ExpectBytes((sameA ? pair->bytesBtoA : pair->bytesAtoB) - kFcs * toA, row[4], row[5], where);
        ExpectBytes((sameA ? pair->bytesAtoB : pair->bytesBtoA) - kFcs * toB, row[7], row[8], where);
        const int64_t start = int64_t(pair->firstSeen - first) - int64_t(EpochNs(row[12]));
        EXPECT_LE(std::abs(start), 1000) << where << ": first seen";
    }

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
