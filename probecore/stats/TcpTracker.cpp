#include "probecore/stats/TcpTracker.h"

#include "probecore/engine/ConstructFrame.h"
#include "probecore/stats/AppFlowBase.h"

namespace {

constexpr uint8_t kTcpTrackerFin = 0x01;
constexpr uint8_t kTcpTrackerSyn = 0x02;
constexpr uint8_t kTcpTrackerRst = 0x04;

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void KeepMin(Relaxed<uint32_t>& stored, uint32_t window) {
    if (stored.Get() == TcpTracker::kNoWindow || window < stored.Get()) {
        stored.Set(window);
    }
}

void KeepMax(Relaxed<uint32_t>& stored, uint32_t window) {
    if (stored.Get() == TcpTracker::kNoWindow || window > stored.Get()) {
        stored.Set(window);
    }
}

}  // namespace

TcpTracker::TcpTracker() {
    m_setupTime.Set(kNoSetupTime);
    m_minWindowToServer.Set(kNoWindow);
    m_minWindowToClient.Set(kNoWindow);
    m_maxWindowToServer.Set(kNoWindow);
    m_maxWindowToClient.Set(kNoWindow);
}

void TcpTracker::Start(AppFlowBase* flow, const ConstructFrame& frame) {
    m_flow = flow;
    m_setupTime.Set(kNoSetupTime);
    m_minWindowToServer.Set(kNoWindow);
    m_minWindowToClient.Set(kNoWindow);
    m_maxWindowToServer.Set(kNoWindow);
    m_maxWindowToClient.Set(kNoWindow);
    m_synTime = 0;
    m_holesToServer.Reset();
    m_holesToClient.Reset();
    if ((frame.tcpFlags & kTcpTrackerSyn) != 0) {
        m_synTime = frame.timestamp;
        m_state = TCP_CONNECTING;
    } else if ((frame.tcpFlags & (kTcpTrackerFin | kTcpTrackerRst)) != 0) {
        m_state = TCP_CLOSED;
    } else {
        m_state = TCP_ESTABLISHED;
    }
}

void TcpTracker::TakeOver(TcpTracker& other, AppFlowBase* flow) {
    m_flow = flow;
    m_setupTime.Set(other.m_setupTime.Get());
    m_minWindowToServer.Set(other.m_minWindowToServer.Get());
    m_minWindowToClient.Set(other.m_minWindowToClient.Get());
    m_maxWindowToServer.Set(other.m_maxWindowToServer.Get());
    m_maxWindowToClient.Set(other.m_maxWindowToClient.Get());
    m_synTime = other.m_synTime;
    m_holesToServer.Swap(other.m_holesToServer);
    m_holesToClient.Swap(other.m_holesToClient);
    m_state = other.m_state;
}

void TcpTracker::UpdateState(const ConstructFrame& frame) {
    switch (m_state) {
        case TCP_CONNECTING:
            if ((frame.tcpFlags & kTcpTrackerSyn) != 0) {
                break;  // the SYN-ACK (or a repeated SYN) keeps connecting
            }
            // The first segment without SYN ends the set-up, also a RST,ACK that
            // refuses it: its answer time is the connection's set-up time.
            m_state = TCP_ESTABLISHED;
            // A frame stamped before its SYN (clock steps) gives 0, not a huge time.
            m_setupTime.Set(frame.timestamp > m_synTime ? frame.timestamp - m_synTime : 0);
            m_flow->OnConnectionSetup(frame, m_setupTime.Get());
            if ((frame.tcpFlags & (kTcpTrackerFin | kTcpTrackerRst)) != 0) {
                m_state = TCP_CLOSED;  // and its RST or FIN then closes it
            }
            break;
        case TCP_ESTABLISHED:
            if ((frame.tcpFlags & (kTcpTrackerFin | kTcpTrackerRst)) != 0) {
                m_state = TCP_CLOSED;
            }
            break;
        default:
            break;  // closed stays closed; a SYN starts a new flow in the manager
    }
}

bool TcpTracker::Process(const ConstructFrame& frame, bool toServer) {
    // An established connection stays so without FIN or RST: no call for nearly
    // every segment.
    if (m_state != TCP_ESTABLISHED || (frame.tcpFlags & (kTcpTrackerFin | kTcpTrackerRst)) != 0) {
        UpdateState(frame);
    }
    // The caller has checked that the whole TCP header was captured.
    const uint8_t* header = frame.data + frame.l4Offset;
    const uint32_t seq = ReadU32(header + 4);
    const uint32_t window = uint32_t(header[14]) << 8 | header[15];
    uint32_t length = 0;
    if ((frame.tcpFlags & (kTcpTrackerFin | kTcpTrackerSyn)) != 0) {
        length = 1;
    } else if (frame.l4PayloadLength > 0) {
        length = uint32_t(frame.l4PayloadLength);
    }
    if (toServer) {
        KeepMin(m_minWindowToServer, window);
        KeepMax(m_maxWindowToServer, window);
    } else {
        KeepMin(m_minWindowToClient, window);
        KeepMax(m_maxWindowToClient, window);
    }
    if (length == 0) {
        return true;
    }
    SeqHoleList& holes = toServer ? m_holesToServer : m_holesToClient;
    if (holes.Update(seq, seq + length) == SeqHoleList::SEQ_SEEN) {
        m_flow->OnRetry(frame);
    }
    return true;
}
