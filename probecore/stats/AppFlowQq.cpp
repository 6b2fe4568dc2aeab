/*
 * Reads big-endian fields at fixed offsets from packets sent to the server port and keeps them in
 * relaxed values that other threads may read. The base class takes the frame first, then a chain
 * of checks decides whether the payload is read at all. What was read goes to the owning AppObjQQ
 * as an account and is shown through the description and the integer attributes.
 */
#include "probecore/stats/AppFlowQq.h"

#include <cstdio>

#include "probecore/engine/ConstructFrame.h"
#include "probecore/stats/AppObjQq.h"

namespace {

// The last field read ends at offset 10, so 12 bytes leave offset 11 for the end marker and keep
// all reads below inside the payload.
constexpr int32_t kMinimumLength = 12;
constexpr uint8_t kStartMarker = 0x02;
constexpr uint8_t kEndMarker = 0x03;
// Packets of this version are not read further.
constexpr uint16_t kUnreadVersion = 0x0200;

uint16_t AppFlowQqBe16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t Be32(const uint8_t* p) {
    // The casts come before the shifts: a first byte of 0x80 or more would otherwise be shifted
    // into the sign bit of an int.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

AppFlowQQ::AppFlowQQ(AppObjQQ* qq) : AppFlowBase(qq), m_qq(qq) {}

void AppFlowQQ::ResetAppData() {
    m_number.Set(0);
    m_lastCommand.Set(0);
    m_clientVersion.Set(0);
}

bool AppFlowQQ::Process(ConstructFrame& frame) {
    AppFlowBase::Process(frame);
    if (frame.reassemblyState != ConstructFrame::REASM_NONE &&
        frame.reassemblyState != ConstructFrame::REASM_DATAGRAM) {
        return false;
    }
    const int32_t length = frame.l4PayloadLength;
    // Only client packets are read; the port is the protocol's whatever the configuration says.
    if (frame.dstPort != kServerPort || length < kMinimumLength) {
        return true;
    }
    const uint8_t* packet = frame.data + frame.payloadOffset;
    if (packet[0] != kStartMarker || packet[length - 1] != kEndMarker) {
        return false;
    }
    const uint16_t version = AppFlowQqBe16(packet + 1);
    if (version == kUnreadVersion) {
        return true;
    }
    m_lastCommand.Set(AppFlowQqBe16(packet + 3));
    // Number and version are taken together and then kept, while the command follows each packet
    // read. A number of 0 counts as not seen, so the next packet is tried again.
    if (m_number.Get() == 0) {
        m_number.Set(Be32(packet + 7));
        m_clientVersion.Set(version);
    }
    m_qq->AddAccount(m_number.Get(), GetClientIp(), m_clientVersion.Get(), frame.timestamp);
    return true;
}

std::string AppFlowQQ::GetDescription() const {
    const uint32_t number = m_number.Get();
    const uint16_t command = m_lastCommand.Get();
    char text[64];
    // Without a number the format has no conversion, and snprintf ignores the spare argument.
    std::snprintf(text, sizeof text, number != 0 ? "QQ Number: %u" : "QQ Number: N/A", number);
    std::string description = text;
    std::snprintf(text, sizeof text, command != 0 ? ", Last command: 0x%x" : ", Last command: N/A", command);
    return description + text;
}

uint32_t AppFlowQQ::GetExtIntAttr(uint32_t index) const {
    switch (index) {
        case kIntNumber: return m_number.Get();
        case kIntClientVersion: return m_clientVersion.Get();
        case kIntLastCommand: return m_lastCommand.Get();
        default: return 0;
    }
}
