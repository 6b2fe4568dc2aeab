#pragma once

#include <cstdint>
#include <string>

#include "probecore/include/AdapterInfo.h"
#include "probecore/include/ProbeCoreExport.h"

class ConstructFrame;
class PcapLibrary;
struct pcap;

// One open capture adapter: the libpcap handle the receive thread reads.
// Owner: the receive thread object; Open and Close on the GUI thread while the
// thread is not reading, Next and GetDrops on the receive thread (GetDrops also on
// the GUI thread while the receive thread is parked), Wake from any thread.
class PROBECORE_API PacketFeed {
public:
    static constexpr int kSnapLength = 65535;
    static constexpr int kTimeoutMs = 250;             // longest wait of one Next
    static constexpr int kKernelBuffer = 8 * 1024 * 1024;

    PacketFeed();
    ~PacketFeed();
    PacketFeed(const PacketFeed&) = delete;
    PacketFeed& operator=(const PacketFeed&) = delete;

    // Opens adapter.name; false, logged, when libpcap is missing, the device does not
    // open (no permission: root or CAP_NET_RAW is needed) or is not Ethernet.
    bool Open(const AdapterInfo& adapter, const bool& promiscuous);
    // 1 a packet (frame's source fields filled, data valid until the next call),
    // 0 none within kTimeoutMs or a Wake, negative a read error (the device went away).
    int Next(ConstructFrame& frame);
    // Ends the wait of a Next under way (or of the next one) at once: the reader
    // is asked to pause or stop and answers without waiting out the timeout.
    void Wake();
    void Close();
    // Takes over other's open adapter (other is left closed); this one's is closed first.
    void TakeFrom(PacketFeed& other);
    bool IsOpen() const { return m_handle != nullptr; }
    // Why the last Open failed, for the user (names the adapter; says when the
    // process lacks the right to capture); empty after one that worked.
    const std::string& GetError() const { return m_error; }
    // Packets the kernel dropped since Open (libpcap's ps_drop, plus ps_ifdrop). Both
    // are 32-bit in libpcap and wrap; the count here is 64-bit and goes on across a
    // wrap, so it goes back (to 0) only when the adapter is opened anew.
    uint64_t GetDrops();

private:
    // A 32-bit count that only grows, read now and then: the growth since the last
    // reading, modulo 2^32, is added to a 64-bit total.
    struct WidenedCount {
        uint64_t Add(uint32_t reading) {
            total += static_cast<uint32_t>(reading - last);
            last = reading;
            return total;
        }
        uint32_t last = 0;
        uint64_t total = 0;
    };

    PcapLibrary* m_library = nullptr;
    pcap* m_handle = nullptr;
    int m_fd = -1;  // libpcap's selectable descriptor
    int m_wake = -1;  // an eventfd Wake writes to; this object's, not the handle's
    // libpcap's drop counts of the open handle, which start at 0 when it opens.
    WidenedCount m_drops;
    WidenedCount m_interfaceDrops;
    std::string m_error;
};
