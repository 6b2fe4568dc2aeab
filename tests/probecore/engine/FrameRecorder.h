#pragma once

// Every frame that crosses a device, recorded beside the program under test
// through a packet socket of its own: the frame's bytes and the capture time the
// kernel gives it (the one a capture of the device reads, kept to the
// microsecond). The record can be written as a trace file, so the very frames a
// live monitor counted can be opened again. Starts recording at construction,
// on a thread of its own.

#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace livetest {

class FrameRecorder {
public:
    struct Frame {
        uint64_t time = 0;  // ns since 1970, whole microseconds
        std::vector<uint8_t> bytes;
    };

    explicit FrameRecorder(const std::string& device) : m_fd(socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL))) {
        sockaddr_ll at{};
        at.sll_family = AF_PACKET;
        at.sll_protocol = htons(ETH_P_ALL);
        at.sll_ifindex = int(if_nametoindex(device.c_str()));
        const int on = 1;
        const int buffer = 8 << 20;
        m_ok = m_fd >= 0 && at.sll_ifindex != 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
               setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0 &&
               setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) == 0;
        m_thread = std::thread([this] { Run(); });
    }
    ~FrameRecorder() {
        m_stop = true;
        m_thread.join();
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;

    bool Ok() const { return m_ok; }
    std::vector<Frame> Frames() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_frames;
    }
    std::vector<uint64_t> Times() {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<uint64_t> times;
        for (const Frame& frame : m_frames) {
            times.push_back(frame.time);
        }
        return times;
    }
    // The frames recorded so far as a libpcap file (microsecond times, Ethernet):
    // those stamped within [from, to) (ns since 1970), every one by default.
    bool WriteTrace(const std::string& path, uint64_t from = 0, uint64_t to = UINT64_MAX) {
        std::vector<Frame> frames = Frames();
        std::erase_if(frames, [&](const Frame& frame) { return frame.time < from || frame.time >= to; });
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            return false;
        }
        const uint32_t head[6] = {0xa1b2c3d4, 0x00040002, 0, 0, 65535, 1};
        bool ok = std::fwrite(head, sizeof head, 1, file) == 1;
        for (const Frame& frame : frames) {
            const uint32_t record[4] = {uint32_t(frame.time / 1000000000), uint32_t(frame.time % 1000000000 / 1000),
                                        uint32_t(frame.bytes.size()), uint32_t(frame.bytes.size())};
            ok = ok && std::fwrite(record, sizeof record, 1, file) == 1 &&
                 std::fwrite(frame.bytes.data(), frame.bytes.size(), 1, file) == 1;
        }
        return std::fclose(file) == 0 && ok;
    }

private:
    void Run() {
        while (m_ok && !m_stop) {
            pollfd wait = {m_fd, POLLIN, 0};
            if (poll(&wait, 1, 20) <= 0) {
                continue;
            }
            uint8_t bytes[9216];
            alignas(cmsghdr) unsigned char control[256];
            iovec io = {bytes, sizeof bytes};
            msghdr message{};
            message.msg_iov = &io;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t length = recvmsg(m_fd, &message, 0);
            if (length <= 0) {
                continue;
            }
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec at{};
                    std::memcpy(&at, CMSG_DATA(c), sizeof at);
                    const uint64_t ns = uint64_t(at.tv_sec) * 1000000000u + uint64_t(at.tv_nsec);
                    std::lock_guard<std::mutex> lock(m_lock);
                    m_frames.push_back(Frame{ns - ns % 1000, std::vector<uint8_t>(bytes, bytes + length)});
                }
            }
        }
    }

    int m_fd;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<Frame> m_frames;
};

// The frames of times within [from, to) ns.
inline int FramesWithin(const std::vector<uint64_t>& times, uint64_t from, uint64_t to) {
    int n = 0;
    for (uint64_t t : times) {
        n += t >= from && t < to ? 1 : 0;
    }
    return n;
}

}  // namespace livetest
