#pragma once

// A veth pair made for one test: the near end in this namespace, its peer in a
// network namespace of its own, both up. Frames sent with Send leave through the
// near end, which a monitor can watch; nothing reaches any other network. Needs
// root: Ok() is false (with Why()) where the pair cannot be made. Removed with
// the object.

#include <string>
#include <vector>

class VethPair {
public:
    VethPair();
    ~VethPair();
    VethPair(const VethPair&) = delete;
    VethPair& operator=(const VethPair&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& Why() const { return m_why; }
    // The near end's device name.
    const std::string& Name() const { return m_near; }
    // Sends count broadcast frames of size bytes (at least 60) out of the near end;
    // the number sent.
    int Send(int count, int size);
    // Sends count broadcast IPv4 frames of size bytes (at least 60) whose header
    // checksum is wrong: each raises the engine's "IP invalid checksum" event, and
    // the peer's stack drops them unanswered. The number sent.
    int SendBadIpChecksums(int count, int size);

private:
    int SendFrame(const std::vector<unsigned char>& frame, int count);

    std::string m_near;
    std::string m_far;
    std::string m_namespace;
    bool m_ok = false;
    std::string m_why;
};
