/*
 * Turns the chosen base into an offset, adds the start and searches the captured bytes that the
 * window leaves. A frame without the header that the base needs, or too short to reach the start,
 * is turned down before the searcher runs.
 */
#include "probecore/engine/RulePattern.h"

#include <algorithm>

#include "probecore/engine/ConstructFrame.h"

namespace {
constexpr uint16_t kEtherTypeIpv6 = 0x86DD;
}  // namespace

bool RulePattern::DoMatch(const ConstructFrame& frame) const {
    uint64_t base = 0;
    switch (m_from) {
        case FROM_FRAME:
            break;
        case FROM_NETWORK:
            // IPv4 with its header, or IPv6 (whose header the frame parse leaves alone).
            if (!IsIpv4Frame(frame) && !(frame.status == 0 && frame.etherType == kEtherTypeIpv6)) {
                return false;
            }
            base = frame.l3Offset;
            break;
        case FROM_TRANSPORT:
            if (!IsTransportFrame(frame)) {
                return false;
            }
            base = frame.l4Offset;
            break;
        case FROM_APPLICATION:
            if (!IsTransportFrame(frame)) {
                return false;
            }
            base = static_cast<uint32_t>(frame.payloadOffset);
            break;
        default:
            return false;
    }
    // 64 bits: a start near 2^32 must not wrap back into the frame.
    const uint64_t position = base + m_start;
    if (position >= frame.capturedLength) {
        return false;
    }
    // With 100 bytes captured, base 34, start 10 and end 30, position is 44, 56 bytes are left and
    // the window is cut to 20. An end not above start leaves all 56.
    uint64_t window = frame.capturedLength - position;
    if (m_end > m_start) {
        window = std::min<uint64_t>(window, m_end - m_start);
    }
    return m_searcher.Find(frame.data + position, static_cast<int32_t>(window)) != nullptr;
}
