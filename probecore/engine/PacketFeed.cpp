/*
 * Opens an Ethernet adapter through the run-time bound libpcap and hands out its packets one at a
 * time. Open configures a local handle and stores it in the members only once every step has
 * worked, so a failure leaves the feed closed with m_error set. Next needs an open feed: it reads
 * without blocking and polls only when nothing is buffered, on the capture descriptor together
 * with the eventfd that Wake writes to.
 */
#include "probecore/engine/PacketFeed.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "basekit/VaeLogger.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/PcapLibrary.h"

namespace {

std::string Quoted(const AdapterInfo& adapter) {
    return "\"" + adapter.name + "\"";
}

}  // namespace

bool PacketFeed::Open(const AdapterInfo& adapter, const bool& promiscuous) {
    Close();
    m_error.clear();
    PcapLibrary* pcap = PcapLibrary::Get();
    if (pcap == nullptr) {
        m_error =
            "The capture library (libpcap) could not be loaded; monitoring and capture are unavailable.";
        return false;
    }
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_t* handle = pcap->create(adapter.name.c_str(), error);
    if (handle == nullptr) {
        VaeLogger::AddLineV("Unable to open the adapter (%s). err = %s", adapter.name.c_str(), error);
        m_error = "Cannot open the adapter " + Quoted(adapter) + ": " + error;
        return false;
    }
    // libpcap takes these settings only between create and activate.
    pcap->set_snaplen(handle, kSnapLength);
    pcap->set_promisc(handle, promiscuous ? 1 : 0);
    pcap->set_timeout(handle, kTimeoutMs);
    pcap->set_buffer_size(handle, kKernelBuffer);
    const int activated = pcap->activate(handle);
    // Positive results are warnings and leave a usable handle, so only negative ones end the open.
    if (activated < 0) {
        const bool denied = activated == PCAP_ERROR_PERM_DENIED;
        const char* hint = denied ? " (capture needs root or CAP_NET_RAW)" : "";
        // Copied, because geterr points into the handle that is closed below.
        const std::string reason = pcap->geterr(handle);
        VaeLogger::AddLineV("Unable to open the adapter (%s). err = %s%s", adapter.name.c_str(),
                            reason.c_str(), hint);
        m_error = "Cannot open the adapter " + Quoted(adapter) + ": " +
                  (denied ? "capture needs root or CAP_NET_RAW (" + reason + ")" : reason);
        pcap->close(handle);
        return false;
    }
    if (pcap->datalink(handle) != DLT_EN10MB) {
        const int linkType = pcap->datalink(handle);
        VaeLogger::AddLineV("Unable to open the adapter (%s). err = not an Ethernet device (link type %d)",
                            adapter.name.c_str(), linkType);
        m_error = "Cannot open the adapter " + Quoted(adapter) +
                  ": it is not an Ethernet device (link type " + std::to_string(linkType) + ")";
        pcap->close(handle);
        return false;
    }
    // Non-blocking reads with poll below: the wait is bounded by kTimeoutMs whatever
    // the kernel's ring does with the read timeout.
    const int fd = pcap->get_selectable_fd(handle);
    if (fd < 0 || pcap->setnonblock(handle, 1, error) < 0) {
        VaeLogger::AddLineV("Unable to open the adapter (%s). err = no pollable descriptor %s",
                            adapter.name.c_str(), error);
        m_error = "Cannot open the adapter " + Quoted(adapter) + ": it cannot be read without blocking";
        pcap->close(handle);
        return false;
    }
    m_library = pcap;
    m_handle = handle;
    m_fd = fd;
    // A new handle counts from 0 again. With an old reading of 10 kept, a first reading of 3 would
    // pass for a wrap and add 4294967289.
    m_drops = {};
    m_interfaceDrops = {};
    return true;
}

int PacketFeed::Next(ConstructFrame& frame) {
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    // Tried before polling, since libpcap may already hold packets that the descriptor no longer
    // signals.
    int r = m_library->next_ex(m_handle, &header, &data);
    if (r == 0) {
        pollfd wait[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        // Without an eventfd only the first entry is polled, and wait[1].revents keeps its initial
        // 0.
        const int ready = poll(wait, m_wake >= 0 ? 2 : 1, kTimeoutMs);
        if (ready > 0 && (wait[1].revents & POLLIN) != 0) {
            uint64_t woken = 0;
            // Reading resets the eventfd's counter, so several Wakes end one wait; left unread, it
            // would cut short every later poll.
            [[maybe_unused]] const ssize_t read = ::read(m_wake, &woken, sizeof woken);
            return 0;  // asked to look at its state: the caller comes back
        }
        if (ready <= 0) {
            return 0;  // the timeout, or a signal: the caller comes back
        }
        r = m_library->next_ex(m_handle, &header, &data);
    }
    // The second read may find nothing either; frame is then left untouched.
    if (r < 1) {
        return r;
    }
    frame.data = data;
    frame.status = 0;
    frame.capturedLength = header->caplen;
    frame.wireLength = header->len;
    frame.packetIndex = 0;
    frame.phyErrors = 0;
    // Signed seconds: a clock before 1970 gives a time the tick ignores, not a huge one.
    const int64_t ns = (int64_t(header->ts.tv_sec) * 1000000 + header->ts.tv_usec) * 1000;
    frame.timestamp = static_cast<uint64_t>(ns);
    return r;
}

void PacketFeed::TakeFrom(PacketFeed& other) {
    if (&other == this) {
        return;
    }
    Close();
    m_library = other.m_library;
    m_handle = other.m_handle;
    // m_wake is not taken over: each object keeps its own, so a Wake on this one still reaches its
    // reader.
    m_fd = other.m_fd;
    m_drops = other.m_drops;
    m_interfaceDrops = other.m_interfaceDrops;
    m_error.clear();
    // Ownership has moved; a handle left here would be closed a second time by other's destructor.
    other.m_handle = nullptr;
    other.m_fd = -1;
}

// Non-blocking, so that neither Wake nor the read in Next can stall. If eventfd fails, m_wake is
// -1 and Next relies on its timeout alone.
PacketFeed::PacketFeed() : m_wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

PacketFeed::~PacketFeed() {
    Close();
    if (m_wake >= 0) {
        close(m_wake);
    }
}

void PacketFeed::Wake() {
    if (m_wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
    }
}

void PacketFeed::Close() {
    if (m_handle != nullptr) {
        m_library->close(m_handle);
        m_handle = nullptr;
        m_fd = -1;
    }
}

uint64_t PacketFeed::GetDrops() {
    if (m_handle == nullptr) {
        return 0;
    }
    pcap_stat stats = {};
    if (m_library->stats(m_handle, &stats) != 0) {
        return m_drops.total + m_interfaceDrops.total;  // the last count, not a restart
    }
    // Add copes with a wrap: from 4294967290 to 5 the difference modulo 2^32 is 11.
    return m_drops.Add(stats.ps_drop) + m_interfaceDrops.Add(stats.ps_ifdrop);
}
