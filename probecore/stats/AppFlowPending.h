#pragma once

#include <cstdint>
#include <vector>

#include "probecore/stats/AppFlowBase.h"
#include "probecore/stats/SmellCandidate.h"

class AppObjPending;

// A flow not classified by its first frame. Its later frames are tried against the
// content filters (each a few times) and, once one carries payload, against the
// port map; when either names an application, or the filters are exhausted, the
// pending application hands the flow over.
//
// Owned by the pending application, which re-uses the object. Packet thread only
// (the GUI never sees pending flows).
class PROBECORE_API AppFlowPending : public AppFlowBase {
public:
    AppFlowPending(AppObjPending* pending, const ConstructFrame& frame,
                   const std::vector<SmellCandidate>& smellList);
    ~AppFlowPending() override;

    // A new pending flow of frame in this object.
    void Reinit(const ConstructFrame& frame, const std::vector<SmellCandidate>& smellList);

    // A later frame of the flow: classifies it, or counts it as pending.
    bool Process(ConstructFrame& frame) override;

    bool GetPortsTried() const { return m_portsTried; }
    void SetPortsTried(bool tried) { m_portsTried = tried; }
    // Packet numbers the flow took while pending (kept while the engine marks flows).
    const std::vector<uint32_t>& GetPackets() const { return m_packets; }
    void AddPacket(uint32_t packetIndex) { m_packets.push_back(packetIndex); }
    const std::vector<SmellCandidate>& GetCandidates() const { return m_candidates; }

private:
    std::vector<SmellCandidate> m_candidates;
    AppObjPending* m_pending;  // not owned
    bool m_portsTried = false;
    std::vector<uint32_t> m_packets;
};
