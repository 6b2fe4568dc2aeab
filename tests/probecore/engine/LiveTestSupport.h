#pragma once

// Live capture on a veth pair of the test's own: the test process moves into a
// network namespace of its own (ActionTestSupport's), makes the pair there, opens
// one end through our libpcap layer and sends prebuilt frames from the other end
// through an AF_PACKET socket. Nothing leaves the namespace; the pair is deleted
// by the destructor, and the namespace goes with the process whatever happens.

#include <gtest/gtest.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "IpCommand.h"
#include "basekit/VaeUtil.h"
#include "tests/CaptureReference.h"
#include "dissect/DiskTraceFile.h"
#include "dissect/TraceFileFactory.h"
#include "probecore/engine/PcapLibrary.h"
#include "probecore/include/AdapterInfo.h"

namespace livetest {

using actiontest::WaitUntil;
using Bytes = std::vector<uint8_t>;

// Why live capture cannot be tested here, or "" when it can. The first call as
// root moves the process into its private network, with IPv6 off so the kernel
// sends nothing of its own on new devices.
inline std::string LiveUnavailable() {
    if (geteuid() != 0) {
        return "live capture needs root (a network namespace with a veth pair); skipped";
    }
    if (!actiontest::EnterPrivateNetwork()) {
        return "no private network namespace";
    }
    WriteProc("/proc/sys/net/ipv6/conf/all/disable_ipv6", "1");
    WriteProc("/proc/sys/net/ipv6/conf/default/disable_ipv6", "1");
    return "";
}

// A veth pair in the private network, both ends up, MTU 9000 (the capture replays
// hold frames above 1514 bytes). Capture on Capture(); Send writes into Peer().
class VethPair {
public:
    static constexpr const char* kMacCapture = "02:00:5e:10:00:0a";
    static constexpr const char* kMacPeer = "02:00:5e:10:00:0b";

    VethPair() {
        static int serial = 0;
        const std::string id = std::to_string(getpid() % 10000) + "x" + std::to_string(++serial);
        m_capture = "tvc" + id;
        m_peer = "tvp" + id;
        m_made = Ip({"link", "add", m_capture, "address", kMacCapture, "mtu", "9000", "type", "veth", "peer", "name",
                     m_peer, "address", kMacPeer, "mtu", "9000"}) &&
                 Ip({"link", "set", m_capture, "up"}) && Ip({"link", "set", m_peer, "up"});
        if (m_made) {
            m_socket = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
            sockaddr_ll address{};
            address.sll_family = AF_PACKET;
            address.sll_ifindex = static_cast<int>(if_nametoindex(m_peer.c_str()));
            address.sll_protocol = 0;
            if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                m_made = false;
            }
        }
    }
    ~VethPair() {
        if (m_socket >= 0) {
            close(m_socket);
        }
        Ip({"link", "del", m_capture});  // takes the peer with it
    }
    VethPair(const VethPair&) = delete;
    VethPair& operator=(const VethPair&) = delete;

    bool Made() const { return m_made; }
    const std::string& Capture() const { return m_capture; }
    const std::string& Peer() const { return m_peer; }
    AdapterInfo Adapter() const {
        AdapterInfo adapter;
        adapter.name = m_capture;
        adapter.description = m_capture;
        return adapter;
    }

    // One frame out of the peer: it arrives on the capture end.
    bool Send(const Bytes& frame) const { return send(m_socket, frame.data(), frame.size(), 0) == ssize_t(frame.size()); }
    // Every frame of a reference capture, in order (the bytes sent are returned).
    std::vector<Bytes> Replay(const std::string& capture, size_t limit = SIZE_MAX) const {
        std::vector<Bytes> sent;
        for (Bytes& frame : ReadCapture(capture)) {
            if (sent.size() == limit) {
                break;
            }
            EXPECT_TRUE(Send(frame)) << capture << " frame " << sent.size() + 1;
            sent.push_back(std::move(frame));
        }
        return sent;
    }

    static std::vector<Bytes> ReadCapture(const std::string& path) {
        std::vector<Bytes> frames;
        DiskTraceFile* raw = nullptr;
        const std::string full = path.find('/') == std::string::npos ? capturetest::CapturePath(path) : path;
        EXPECT_EQ(TraceFileFactory::CreateTraceFile(full.c_str(), raw), RESULT_OK) << full;
        const std::unique_ptr<DiskTraceFile> file(raw);
        if (file == nullptr || file->BuildIndex(nullptr, nullptr) != RESULT_OK) {
            ADD_FAILURE() << "cannot index " << full;
            return frames;
        }
        DataBuffer buffer;
        for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
            FrameData record;
            EXPECT_EQ(file->GetPacket(i, &buffer, &record), RESULT_OK) << full << " packet " << i;
            frames.emplace_back(record.data, record.data + record.capturedLength);
        }
        return frames;
    }

private:
    std::string m_capture;
    std::string m_peer;
    bool m_made = false;
    int m_socket = -1;
};

// A UDP/IPv4 frame from the peer with correct IP and UDP checksums, its payload
// numbered (so order and loss show) and padded to size bytes in all.
inline Bytes NumberedFrame(uint32_t number, size_t size = 128) {
    Bytes frame = {0x02, 0x00, 0x5e, 0x10, 0x00, 0x0a, 0x02, 0x00, 0x5e, 0x10, 0x00, 0x0b, 0x08, 0x00};
    const size_t udpLength = size - 14 - 20;
    const size_t ipLength = size - 14;
    const uint8_t ip[20] = {0x45, 0, uint8_t(ipLength >> 8), uint8_t(ipLength), 0, 1, 0, 0, 64, 17, 0, 0,
                            10, 77, 0, 2, 10, 77, 0, 1};
    frame.insert(frame.end(), ip, ip + 20);
    const uint16_t ipSum = VaeUtil::CalcCheckSum(frame.data() + 14, 20);
    frame[24] = uint8_t(ipSum >> 8);
    frame[25] = uint8_t(ipSum);
    const uint8_t udp[8] = {0x9c, 0x40, 0x9c, 0x41, uint8_t(udpLength >> 8), uint8_t(udpLength), 0, 0};
    frame.insert(frame.end(), udp, udp + 8);
    for (size_t i = 0; i < udpLength - 8; ++i) {
        frame.push_back(i < 4 ? uint8_t(number >> (24 - 8 * i)) : uint8_t(i));
    }
    // Over the pseudo header (addresses, zero, protocol, UDP length) and the datagram.
    const uint8_t pseudo[4] = {0, 17, uint8_t(udpLength >> 8), uint8_t(udpLength)};
    const vec_t pieces[] = {{frame.data() + 26, 8}, {pseudo, 4}, {frame.data() + 34, uint32_t(udpLength)}};
    uint16_t udpSum = VaeUtil::CalcCheckSum(pieces, 3);
    if (udpSum == 0) {
        udpSum = 0xFFFF;
    }
    frame[40] = uint8_t(udpSum >> 8);
    frame[41] = uint8_t(udpSum);
    return frame;
}

// The kernel's drop counts as libpcap reports them, set by the test: while one
// exists, every feed's drop reading gets ps_drop and ps_ifdrop from Set (a wrap of
// 2^32 packets cannot be dropped on a test line), or a failed read after Fail. The
// handle stays libpcap's own. Make it before the feeds and monitors that read it,
// so that it outlives their threads.
class DropCountsStandIn {
public:
    DropCountsStandIn() : m_library(PcapLibrary::Get()) {
        if (m_library != nullptr) {
            m_real = m_library->stats;
            m_library->stats = &Stats;
        }
    }
    ~DropCountsStandIn() {
        if (m_library != nullptr) {
            m_library->stats = m_real;
        }
    }
    DropCountsStandIn(const DropCountsStandIn&) = delete;
    DropCountsStandIn& operator=(const DropCountsStandIn&) = delete;
    bool Installed() const { return m_library != nullptr; }

    static void Set(uint32_t drop, uint32_t interfaceDrop) {
        Drop().store(drop);
        InterfaceDrop().store(interfaceDrop);
        Failing().store(false);
    }
    static void Fail() { Failing().store(true); }

private:
    // The receive thread reads them while the test sets them.
    static std::atomic<uint32_t>& Drop() {
        static std::atomic<uint32_t> value{0};
        return value;
    }
    static std::atomic<uint32_t>& InterfaceDrop() {
        static std::atomic<uint32_t> value{0};
        return value;
    }
    static std::atomic<bool>& Failing() {
        static std::atomic<bool> value{false};
        return value;
    }
    static int Stats(pcap_t*, pcap_stat* out) {
        if (Failing().load()) {
            return -1;
        }
        *out = {};
        out->ps_drop = Drop().load();
        out->ps_ifdrop = InterfaceDrop().load();
        return 0;
    }

    PcapLibrary* m_library;
    int (*m_real)(pcap_t*, pcap_stat*) = nullptr;
};

}  // namespace livetest

// Skips the test, with the reason, where live capture cannot run.
#define SKIP_UNLESS_LIVE()                                   \
    do {                                                     \
        const std::string why = livetest::LiveUnavailable(); \
        if (!why.empty()) {                                  \
            GTEST_SKIP() << why;                             \
        }                                                    \
    } while (0)
