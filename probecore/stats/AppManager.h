#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <sparsehash/dense_hash_map>
#include <string>
#include <vector>

#include "basekit/TableAllocator.h"
#include "probecore/config/DefaultApplications.h"
#include "probecore/include/ProbeCoreExport.h"
#include "probecore/stats/AppObjBase.h"
#include "probecore/stats/FlowKey.h"
#include "probecore/stats/FlowKeyTable.h"
#include "probecore/stats/PortMap.h"
#include "probecore/stats/SmellCandidate.h"

class AppFlowBase;
class AppObjPending;
class AppObject;
class ConstructFrame;
class Filter;
class VaEngine;

// The application layer of an engine: finds the flow of each TCP or UDP frame (and
// reassembled datagram) the net/transport layer hands it, or decides which
// application a new flow belongs to (content filters first, then ports, else the
// pending application, which decides later), and passes the frame to the flow.
// Owns the applications; answers the statistics of modules 1000 and above.
//
// Owned by its VaEngine. Configuration (the Add calls, then Initialize) runs on the
// creating thread before any frame; Process, Clear and the flow-table operations
// on the engine's packet thread; GetStatistic, GetAppObject and the applications'
// readers on any thread without a lock.
class PROBECORE_API AppManager {
public:
    // The global module's counters.
    enum Counter : uint32_t {
        kActiveFlows = 0,   // entries in the flow table
        kCurrentFlows = 1,  // flow objects of every application
        kRefusedFlows = 2,  // conversations no application had room for, pending included
        kRefusedPackets = 3,
    };
    static constexpr uint32_t kOthersDefaultFlows = 2000;
    static constexpr uint16_t kFirstCustomCounter = 1008;  // the first user id is 1009

    // flow key -> the flow's position in its application's active list.
    using FlowTable = FlowKeyTable<AppObjBase::FlowPosition>;

    explicit AppManager(VaEngine& engine);
    ~AppManager();
    AppManager(const AppManager&) = delete;
    AppManager& operator=(const AppManager&) = delete;

    // Enables a built-in application with its ports (not for "Others"); appType, or
    // 0 (logged) when it is not in the built-in table.
    uint16_t AddApplication(uint16_t appType, uint32_t maxFlows, uint16_t transMask,
                            const std::string& ports);
    // A user application recognised by its ports; its new id (1009 on).
    uint16_t AddCustomByPort(const std::wstring& name, std::wstring description, uint32_t maxFlows,
                             uint16_t transMask, const std::string& ports);
    // A user application recognised by filter on the first smellCount packets of a
    // flow; takes the filter; its new id.
    uint16_t AddCustomBySmell(const std::wstring& name, std::wstring description, uint32_t maxFlows,
                              std::unique_ptr<Filter> filter, uint16_t smellCount);
    // Completes the layer after the Add calls: registers module 1000 and its
    // counters, makes "Others" when not configured (2000 flows), then the pending
    // application.
    void Initialize();

    // One frame; the result of its flow's Process, false when no flow could be had.
    bool Process(ConstructFrame& frame);
    // Statistics reset: flows and counts go, configuration stays.
    void Clear();
    // Modules 1000 and above; unsupported ids read 0.0 (logged once per process).
    double GetStatistic(uint32_t id) const;

    // The application of appId; null for none and for the pending application.
    AppObject* GetAppObject(uint16_t appId) const;
    AppObjBase* GetApplication(uint16_t appId) const;
    // What the port map gives for a flow's server port, then its client port.
    AppObjBase* FindAppByFlowPorts(const AppFlowBase& flow) const;
    // Flow objects of every application, "Others" and pending included.
    uint32_t GetTotalFlowCount() const;

    // The built-in application table.
    static const std::vector<DefaultApplication>& GetDefaultApplications();

    // The flow table, for the applications (packet thread only).
    FlowTable& GetFlowTable() { return m_flowTable; }
    // Entries in the flow table (any thread).
    uint32_t GetActiveFlowCount() const { return m_flowTableSize.Get(); }
    // Keeps the size readers see; call after changing the flow table.
    void FlowTableChanged() { m_flowTableSize.Set(static_cast<uint32_t>(m_flowTable.Size())); }
    const std::vector<SmellCandidate>& GetSmellList() const { return m_smellList; }
    AppObjPending* GetPending() const { return m_pending; }
    const PortMap& GetPortMap() const { return m_portMap; }
    VaEngine& GetEngine() const { return m_engine; }

private:
    // Owns app; enters it in the id map unless it is the pending application.
    AppObjBase* Adopt(std::unique_ptr<AppObjBase> app, bool mapped);
    void SetPorts(const std::string& ports, uint16_t appId, uint16_t transMask);
    // A new flow's first frame: the application of its destination port, else of
    // its source port (frame.direction then 0: the source is the server); kNoApp
    // when neither has one.
    uint16_t LookupPorts(ConstructFrame& frame, uint16_t mask) const;
    // A TCP flow first seen on a connection already open: LookupPorts, and where no
    // application knows either port, the lower port's side is the server.
    uint16_t OrientByPorts(ConstructFrame& frame, uint16_t mask) const;
    // Process for a frame whose flow the table does not hold (any more). Out of
    // line, so that the path of a known flow saves no registers for it.
    [[gnu::noinline]] bool ProcessFirst(ConstructFrame& frame);

    VaEngine& m_engine;
    FlowTable m_flowTable;
    Relaxed<uint32_t> m_flowTableSize;
    std::vector<std::unique_ptr<AppObjBase>> m_applications;  // creation order
    google::dense_hash_map<uint16_t, AppObjBase*, std::hash<uint16_t>, std::equal_to<uint16_t>,
                           TableAllocator<std::pair<const uint16_t, AppObjBase*>>>
        m_idMap;
    PortMap m_portMap;
    AppObjPending* m_pending = nullptr;  // in m_applications
    uint16_t m_customId = kFirstCustomCounter;
    std::vector<SmellCandidate> m_smellList;
};
