#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <memory_resource>
#include <new>
#include <string>

#include "probecore/include/AppObject.h"
#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/SharedValues.h"
#include "probecore/stats/FlowKey.h"
#include "probecore/stats/PacketProcessor.h"
#include "probecore/stats/TableTimes.h"

class AppFlowBase;
class ConstructFrame;
class VaEngine;
struct EventInfo;

// The common application: owns the flows classified into it, counts their packets,
// bytes and retries, ages idle flows (300 s) and re-uses flow objects once its flow
// limit is reached (taking over a flow idle for 20 s when none is free).
// Applications with a protocol of their own derive from it (CreateFlow,
// GetExtStatistic, their tables and timer work).
//
// Built while the engine is configured; it joins the engine's timer list, so it
// gets OnTimer and Finish. Owned by the application manager. Process, OnTimer
// and the flow operations run on the engine's packet thread; Clear on the GUI
// thread with the packet thread parked; the AppObject methods on the GUI thread
// without a lock (the flow array never moves and flow objects are destroyed only
// by Clear and the destructor).
class PROBECORE_API AppObjBase : public AppObject, public PacketProcessor {
public:
    // The flows in use, least recently used first; the application manager's flow
    // table keeps each one's position.
    // Their nodes come from room reserved for the flow limit (a flow has one node
    // for life and moves between the lists by splice), so no packet allocates one.
    using FlowList = std::pmr::list<AppFlowBase*>;
    using FlowPosition = FlowList::iterator;

    static constexpr uint64_t kAgingTime = 300'000'000'000ULL;    // idle flows leave use
    static constexpr uint64_t kTakeOverTime = 20'000'000'000ULL;  // a full table may take one
    // Largest flow limit taken from the configuration; larger ones are cut, logged.
    static constexpr uint32_t kMaxFlowLimit = 1'000'000;

    // key: the module key's text after "app."; null: the name. Registers the module
    // and counters (not for the pending application, 1007) and reserves room for
    // maxFlows flows of flowSize bytes, the size of the class CreateFlow makes (0: an
    // AppFlowBase).
    AppObjBase(VaEngine& engine, uint32_t maxFlows, uint16_t appId, const wchar_t* name,
               const wchar_t* description, const wchar_t* key, size_t flowSize = 0);
    ~AppObjBase() override;
    AppObjBase(const AppObjBase&) = delete;
    AppObjBase& operator=(const AppObjBase&) = delete;

    // AppObject. GetStatistic serves PacketProcessor too (by id & 0xFFFF).
    double GetStatistic(uint32_t counter) const override;
    AppFlow* GetFlow(uint32_t index) const override;
    uint32_t GetResetGeneration() const override { return m_generation; }
    uint16_t GetAppId() const override { return m_appId; }
    std::wstring GetName() const override { return m_name; }
    std::wstring GetDescription() const override { return m_description; }

    // Whether a new flow's frame belongs here by content; false unless overridden.
    virtual bool MatchFlow(const ConstructFrame& frame);
    // Flow objects this application holds.
    virtual uint32_t GetFlowCount() const;
    // Takes the flow at position out of use: out of the active list and the flow
    // table, into the recycled list; it keeps its counts.
    virtual void RemoveFlow(FlowPosition position);
    // A new flow object of this application's kind, made by NewFlow.
    virtual AppFlowBase* CreateFlow();
    // Counters from 16 on; 0.0 unless overridden.
    virtual double GetExtStatistic(uint32_t counter) const;

    // PacketProcessor. Process counts one frame of one of its flows (called by the
    // flow, not by the engine).
    bool Process(ConstructFrame& frame) override;
    void OnTimer(uint64_t now, uint64_t elapsed) override;
    void Clear() override;

    bool RegisterCounter(uint32_t counter, const wchar_t* name, uint32_t type);
    EventInfo* RegisterEvent(uint32_t event, const wchar_t* name, uint32_t severity);

    // A new flow under key for frame, which it then processes; false when the table
    // is full and no flow may be taken over (the frame is not counted).
    bool ProcessNewFlow(const FlowKey& key, ConstructFrame& frame);
    // A flow initialised from frame and entered in the flow table under key; null
    // when the table is full and no flow may be taken over.
    AppFlowBase* AcquireFlow(const FlowKey& key, ConstructFrame& frame);
    // A flow of this application that continues a pending flow (copied from it,
    // its counts added here), then processes frame when given; null when none can
    // be had. An inactive from becomes a finished flow outside the flow table.
    AppFlowBase* AdoptFlow(AppFlowBase& from, ConstructFrame* frame);

    // Makes the flow at position the most recently used (a list splice).
    void Touch(FlowPosition position);

    // A retransmission of one of its flows.
    void CountRetry() { m_retries.Add(1); }
    // A conversation under key got no flow here (the table is full and no flow is
    // idle long enough): packets of it are counted as refused, the conversation
    // once while it is remembered (kRefusedKeys of them). The first refusal is
    // logged. Packet thread.
    void Refuse(const FlowKey& key, uint64_t packets);
    uint64_t GetRefusedFlows() const { return m_refusedFlows.Get(); }
    uint64_t GetRefusedPackets() const { return m_refusedPackets.Get(); }
    static constexpr uint32_t kRefusedKeys = 4096;

    VaEngine& GetEngine() const { return m_engine; }
    // The flows in use, least recently used first (packet thread only).
    const FlowList& GetActiveFlows() const { return m_active; }
    const std::wstring& GetModuleKey() const { return m_moduleKey; }
    uint32_t GetMaxFlows() const { return m_maxFlows; }
    uint32_t GetActiveCount() const { return m_activeCount.Get(); }
    uint32_t GetRecycledCount() const { return m_recycledCount.Get(); }
    uint64_t GetPackets() const { return m_packets.Get(); }
    uint64_t GetBytes() const { return m_bytes.Get(); }

protected:
    // The lists, for the pending application (packet thread only).
    FlowList& ActiveList() { return m_active; }
    FlowList& RecycledList() { return m_recycled; }
    // Moves the flow at position from the active list to the back of the recycled
    // list (a splice, no allocation).
    void MoveToRecycled(FlowPosition position);
    // Moves position of list from to the back of the active list.
    void MoveToActiveBack(FlowList& from, FlowPosition position);
    // Appends a flow object to the active list.
    FlowPosition PushActive(AppFlowBase* flow);
    // Keeps the active count readers see; call after changing the active list.
    void ActiveChanged() { m_activeCount.Set(static_cast<uint32_t>(m_active.size())); }
    // Idle times at the tick, across a clock that stepped back.
    TickAges& Ages() { return m_ages; }

    // A new flow object of class Flow (made with owner, this application) in the
    // next slot of the flow storage; Own it next. Packet thread.
    template <class Flow, class Owner>
    Flow* NewFlow(Owner* owner) {
        static_assert(alignof(Flow) <= alignof(std::max_align_t));
        return new (NextFlowSlot(sizeof(Flow))) Flow(owner);
    }

private:
    // The storage of the flow that Own takes next; size: its class's (at most the
    // flow size the application was made with).
    void* NextFlowSlot(size_t size);
    // Appends to the flow array, which owns it.
    void Own(AppFlowBase* flow);
    // Destroys every flow object of the flow array (their storage stays).
    void DeleteOwnedFlows();
    // A flow for key: a new one while the array has room, else a recycled one, else
    // the least recently used one idle for 20 s before time (counted as recycled).
    // It is at the back of the active list and in the flow table, reset but not yet
    // initialised; null when none.
    AppFlowBase* TakeFlow(const FlowKey& key, uint64_t time);
    // A re-used flow object loses its tracker and protocol data.
    static void Reset(AppFlowBase& flow);

    VaEngine& m_engine;
    std::wstring m_moduleKey;
    std::wstring m_name;
    std::wstring m_description;
    uint16_t m_appId;
    uint32_t m_maxFlows;
    // Room for the flow objects (maxFlows x m_flowStride) and the list nodes, taken
    // whole when the application is made: untouched pages cost no memory, so the
    // room follows the flows in use while no packet allocates.
    size_t m_flowStride;  // flow size rounded up to the strictest alignment
    std::unique_ptr<std::byte[]> m_flowStorage;
    std::unique_ptr<std::byte[]> m_nodeStorage;
    std::pmr::monotonic_buffer_resource m_nodes;
    FlowList m_active;
    FlowList m_recycled;
    // Every flow object made here, in creation order; owns them. Sized to maxFlows
    // once, so readers index it while the packet thread appends.
    std::unique_ptr<std::atomic<AppFlowBase*>[]> m_flows;
    std::atomic<uint32_t> m_flowCount{0};  // stored after the flow it counts
    uint32_t m_generation = 0;  // moves at each Clear; GUI thread only, as Clear
    Relaxed<uint32_t> m_activeCount;
    Relaxed<uint64_t> m_packets;
    Relaxed<uint64_t> m_bytes;
    Relaxed<uint64_t> m_retries;
    Relaxed<uint32_t> m_recycledCount;
    Relaxed<uint32_t> m_currentUtilization;  // hundredths of a percent
    Relaxed<uint32_t> m_maxUtilization;
    std::atomic<double> m_currentBandwidth{0.0};  // Kbit/s
    std::atomic<double> m_maxBandwidth{0.0};
    Relaxed<uint64_t> m_firstTime;
    Relaxed<uint64_t> m_lastTime;
    uint64_t m_lastBytes = 0;
    uint64_t m_lastPackets = 0;
    // The averages, over the ticks the maximums are measured over: from the
    // first tick that counted this application's traffic to the last, in ns.
    // Each is computed by the tick from its own totals and stored as one value
    // (release, read with acquire), after the tick's maximum.
    uint64_t m_tickedSinceFirst = 0;  // packet thread only
    std::atomic<uint32_t> m_averageUtilization{0};  // hundredths of a percent
    std::atomic<double> m_averageBandwidth{0.0};    // Kbit/s
    TickAges m_ages;
    Relaxed<uint64_t> m_refusedFlows;
    Relaxed<uint64_t> m_refusedPackets;
    // Hashes of the conversations refused lately (0: free); made at the first refusal.
    std::unique_ptr<uint64_t[]> m_refusedKeys;
    bool m_refusalLogged = false;
};

// bytes over elapsed ns in Kbit/s (1 Kbit = 1024 bits); 0.0 when elapsed is 0.
PROBECORE_API double CalcKbps(uint64_t bytes, uint64_t elapsed);
