#pragma once

#include <cstdint>

#include "probecore/stats/AppObjBase.h"

class AppFlowPending;

// The pending application (1007): holds the flows whose first frame named no
// application (no payload, such as a TCP SYN, or no filter or port matched) until
// a later frame does, they idle for 60 s, or the input ends; then hands each one
// over to its application, counts and packet marks included, falling back to
// "Others". Counts nothing itself and registers no module.
//
// Made by AppManager::Initialize after "Others". Packet thread only, except
// GetFlowCount (any thread).
class PROBECORE_API AppObjPending : public AppObjBase {
public:
    static constexpr uint32_t kMaxPendingFlows = 500'000;
    static constexpr uint64_t kPendingTime = 60'000'000'000ULL;  // idle pending flows resolve

    explicit AppObjPending(VaEngine& engine);
    ~AppObjPending() override;

    // Flows in its active list.
    uint32_t GetFlowCount() const override;
    // Resolves the flow at position as aged (a SYN on a pending flow).
    void RemoveFlow(FlowPosition position) override;

    // PacketProcessor.
    bool Process(ConstructFrame& frame) override;
    void OnTimer(uint64_t now, uint64_t elapsed) override;
    void Finish() override;
    void Clear() override;

    // A new flow under key whose first frame named no application; false when the
    // pending table is full and no flow may be taken over.
    bool Classify(const FlowKey& key, ConstructFrame& frame);
    // Ends the pending flow at position and hands it to the application its ports
    // give (unless they were tried), else "Others"; aged: it leaves use.
    void Resolve(FlowPosition position, bool aged);
    // Hands flow to app (which continues it and processes frame when given), and
    // re-marks its earlier packets.
    void Transfer(AppFlowPending& flow, AppObjBase* app, ConstructFrame* frame);
    // Takes flow out of the pending table and transfers it to app with frame.
    void Reclassify(AppFlowPending& flow, AppObjBase* app, ConstructFrame& frame);
    // Reclassifies flow by its ports; false when they name no application.
    bool TryClassify(AppFlowPending& flow, ConstructFrame& frame);

    AppObjBase* GetFallback() const { return m_fallback; }

private:
    // Deletes every flow object of its lists, which own them.
    void DeleteListedFlows();

    AppObjBase* m_fallback;  // "Others"
};
