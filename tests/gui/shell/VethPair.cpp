/*
 * Builds a veth pair with the ip command and writes hand-made Ethernet frames out of its near end.
 * The constructor derives the device and namespace names from the process id, runs the setup and
 * leaves the outcome in m_ok and m_why; the destructor removes things by the same names. Both
 * public senders start from BroadcastFrame and end in SendFrame, which looks the near end up by
 * name, so setup must have succeeded first.
 */
#include "tests/gui/shell/VethPair.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

VethPair::VethPair() {
    // At most five digits, so the device names stay within Linux's 15 characters: process 1234567
    // gives 34567 and "tvs34567".
    const std::string id = std::to_string(getpid() % 100000);
    m_near = "tvs" + id;
    m_far = "tvp" + id;
    m_namespace = "tarvine-shell-" + id;
    if (geteuid() != 0) {
        m_why = "not root: no veth pair can be made";
        return;
    }
    // The chain stops at the first failing step. The far end is moved before it gets its address,
    // and from then on is reached only through its namespace.
    m_ok = Run("ip netns add " + m_namespace) &&
           Run("ip link add " + m_near + " type veth peer name " + m_far) &&
           Run("ip link set " + m_far + " netns " + m_namespace) && Run("ip addr add 10.231.0.1/24 dev " + m_near) &&
           // No IPv6 on either end: the kernel's own neighbour discovery and
           // multicast reports would add frames nobody sent at any moment.
           (Run("echo 1 > /proc/sys/net/ipv6/conf/" + m_near + "/disable_ipv6") || true) &&
           (Run("ip netns exec " + m_namespace + " sh -c 'echo 1 > /proc/sys/net/ipv6/conf/" + m_far +
                "/disable_ipv6'") || true) &&
           Run("ip link set " + m_near + " up") &&
           Run("ip -n " + m_namespace + " addr add 10.231.0.2/24 dev " + m_far) &&
           Run("ip -n " + m_namespace + " link set " + m_far + " up");
    if (!m_ok) {
        m_why = "ip could not make the veth pair " + m_near + " in namespace " + m_namespace;
    }
}

// Runs whatever m_ok says, so the remains of a half-finished setup go too; failures are ignored.
VethPair::~VethPair() {
    Run("ip link del " + m_near);
    Run("ip netns del " + m_namespace);
}

namespace {

// A broadcast frame of size bytes (at least 60) from a locally administered address.
std::vector<unsigned char> BroadcastFrame(int size, uint16_t etherType) {
    // Smaller sizes are raised to 60, the least Ethernet frame without its check sequence.
    std::vector<unsigned char> frame(static_cast<size_t>(size < 60 ? 60 : size), 0);
    std::memset(frame.data(), 0xff, 6);
    const unsigned char source[6] = {0x02, 0x00, 0x00, 0x31, 0x0b, 0x01};
    std::memcpy(frame.data() + 6, source, 6);
    frame[12] = static_cast<unsigned char>(etherType >> 8);
    frame[13] = static_cast<unsigned char>(etherType);
    return frame;
}

}  // namespace

int VethPair::Send(int count, int size) {
    // A local experimental EtherType: no stack answers it.
    return SendFrame(BroadcastFrame(size, 0x88b5), count);
}

int VethPair::SendBadIpChecksums(int count, int size) {
    std::vector<unsigned char> frame = BroadcastFrame(size, 0x0800);
    unsigned char* ip = frame.data() + 14;
    // The IP total length leaves out the 14-byte Ethernet header: a 300-byte frame gives 286,
    // stored as 0x01, 0x1e.
    const size_t ipLength = frame.size() - 14;
    ip[0] = 0x45;
    ip[2] = static_cast<unsigned char>(ipLength >> 8);
    ip[3] = static_cast<unsigned char>(ipLength);
    ip[8] = 64;
    ip[9] = 253;  // experimental protocol: no transport header to check
    const unsigned char from[4] = {10, 231, 0, 1};
    const unsigned char to[4] = {10, 231, 0, 255};
    std::memcpy(ip + 12, from, 4);
    std::memcpy(ip + 16, to, 4);
    // Checksum field 0: the header's sum does not hold.
    return SendFrame(frame, count);
}

int VethPair::SendFrame(const std::vector<unsigned char>& frame, int count) {
    const int fd = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
    if (fd < 0) {
        return 0;
    }
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_ifindex = static_cast<int>(if_nametoindex(m_near.c_str()));
    to.sll_halen = ETH_ALEN;
    std::memset(to.sll_addr, 0xff, ETH_ALEN);
    int sent = 0;
    for (int i = 0; i < count; ++i) {
        // A failed or short send is not counted and does not stop the loop.
        if (sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
            static_cast<ssize_t>(frame.size())) {
            ++sent;
        }
    }
    close(fd);
    return sent;
}
