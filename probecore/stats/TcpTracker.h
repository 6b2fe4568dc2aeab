#pragma once

#include <cstdint>

#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/SharedValues.h"
#include "probecore/stats/SeqHoleList.h"

class AppFlowBase;
class ConstructFrame;

// Follows the TCP connection of one flow: its state, the set-up time from the SYN
// to the first segment without SYN, the smallest and largest window each side
// advertised, and retransmitted data in each direction. Reports the set-up time
// and each retransmission to its flow.
//
// Held inside its flow and started again when the flow object is re-used, so a
// new TCP flow allocates nothing once the hole vectors have their room. Packet
// thread writes; the GUI reads the windows and the set-up time without a lock.
class PROBECORE_API TcpTracker {
public:
    enum State : uint32_t {
        TCP_CONNECTING = 0,  // a SYN was seen, no segment without SYN yet
        TCP_ESTABLISHED = 1,
        TCP_CLOSED = 2,  // FIN or RST seen
        TCP_NONE = 3,    // what a flow without a tracker reports
    };
    static constexpr uint32_t kNoWindow = 0xFFFFFFFF;
    static constexpr uint64_t kNoSetupTime = ~uint64_t(0);

    TcpTracker();
    TcpTracker(const TcpTracker&) = delete;
    TcpTracker& operator=(const TcpTracker&) = delete;

    // Starts tracking for flow from its first (TCP) frame.
    void Start(AppFlowBase* flow, const ConstructFrame& frame);
    // The flow that now owns the tracker (a flow that took it over).
    void SetFlow(AppFlowBase* flow) { m_flow = flow; }
    // Moves everything of other here; other keeps this one's hole room.
    void TakeOver(TcpTracker& other, AppFlowBase* flow);

    // One TCP frame of the flow that is not a later fragment; toServer: sent client
    // to server. Returns true.
    bool Process(const ConstructFrame& frame, bool toServer);
    void UpdateState(const ConstructFrame& frame);

    uint32_t GetState() const { return m_state; }
    uint64_t GetSetupTime() const { return m_setupTime; }
    uint32_t GetMinWindowToServer() const { return m_minWindowToServer; }
    uint32_t GetMaxWindowToServer() const { return m_maxWindowToServer; }
    uint32_t GetMinWindowToClient() const { return m_minWindowToClient; }
    uint32_t GetMaxWindowToClient() const { return m_maxWindowToClient; }
    const SeqHoleList& GetHolesToServer() const { return m_holesToServer; }
    const SeqHoleList& GetHolesToClient() const { return m_holesToClient; }

private:
    // Read by the GUI.
    Relaxed<uint64_t> m_setupTime;
    Relaxed<uint32_t> m_minWindowToServer;
    Relaxed<uint32_t> m_minWindowToClient;
    Relaxed<uint32_t> m_maxWindowToServer;
    Relaxed<uint32_t> m_maxWindowToClient;
    uint64_t m_synTime = 0;
    AppFlowBase* m_flow = nullptr;  // not owned
    SeqHoleList m_holesToServer;
    SeqHoleList m_holesToClient;
    uint32_t m_state = TCP_ESTABLISHED;
};
