/*
 * Tries each later frame of an undecided flow against its own copy of the filter counts, then
 * against the port map, and settles for the fallback application once both are spent. The
 * remaining counts and m_portsTried carry that progress from frame to frame. When an application
 * is found, the flow is handed over through m_pending and Process returns at once; otherwise the
 * base class takes the frame.
 */
#include "probecore/stats/AppFlowPending.h"

#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/stats/AppObjCustom.h"
#include "probecore/stats/AppObjPending.h"

AppFlowPending::AppFlowPending(AppObjPending* pending, const ConstructFrame& frame,
                               const std::vector<SmellCandidate>& smellList)
    : AppFlowBase(pending), m_candidates(smellList), m_pending(pending) {
    Init(frame);
}

AppFlowPending::~AppFlowPending() = default;

void AppFlowPending::Reinit(const ConstructFrame& frame, const std::vector<SmellCandidate>& smellList) {
    DropTracker();
    ResetAppData();
    Init(frame);
    // assign and clear keep the vectors' room: a re-used flow allocates nothing.
    m_candidates.assign(smellList.begin(), smellList.end());
    m_packets.clear();
    m_portsTried = false;
}

bool AppFlowPending::Process(ConstructFrame& frame) {
    bool exhausted = true;
    for (SmellCandidate& candidate : m_candidates) {
        // A count of 1 is spent, because AppManager::ProcessFirst has already tried the first
        // frame. A count of 3 gives two tries here: 3 becomes 2 and the filter stays open, then 2
        // becomes 1.
        if (candidate.count <= 1) {
            continue;
        }
        if (candidate.app->MatchFlow(frame)) {
            m_pending->Reclassify(*this, candidate.app, frame);
            return true;
        }
        --candidate.count;
        if (candidate.count > 1) {
            exhausted = false;
        }
    }
    if (!m_portsTried) {
        // Ports are looked up once a frame carries payload, or at once when no
        // content filter is left to wait for.
        const bool wait = frame.l4PayloadLength < 1 && !exhausted;
        if (!wait) {
            if (m_pending->TryClassify(*this, frame)) {
                return true;
            }
            m_portsTried = true;
        }
    }
    if (m_portsTried && exhausted) {
        m_pending->Reclassify(*this, m_pending->GetFallback(), frame);
        return true;
    }
    if (GetEngine().HasFlowIndex()) {
        m_packets.push_back(frame.packetIndex);
    }
    return AppFlowBase::Process(frame);
}
