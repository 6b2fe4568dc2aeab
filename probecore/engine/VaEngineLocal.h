#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "probecore/engine/VaEngine.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/ProbeCoreExport.h"

class ConstructFrame;
class EventManagerLocal;
class HistoryDataMgrLocal;
class IEventSetting;
class RegisterMgrLocal;

// The analysis engine of one packet source as the program reaches it: the engine
// core with its companions (register manager, statistic history, event manager),
// the list views it hands out and the applications it analyses. The live monitor
// owns one, each trace-file object one; both configure it at once with ApplyConfig.
//
// Threads: built and configured on the thread that creates it, before any packet;
// Process, OnTimer and Finish on the one packet thread of the engine; the IVaEngine
// slots on the GUI thread (Reset of the live engine with its receive thread paused).
// No slot takes a lock of its own; views and managers handed out live as long as
// the facade.
class PROBECORE_API VaEngineLocal final : public IVaEngine {
public:
    // medium: 0 Ethernet (others are logged by the core and still fed); linkSpeed in
    // 100 bit/s units, 0 -> the default; flags: low byte non-zero for a trace file's
    // engine (the core then keeps a packet flow index). The core is built with a CRC
    // length of 4. eventSetting: what the event manager reads once (log capacity,
    // full behaviour, minimum interval, global actions); null -> the settings'
    // defaults until ApplyConfig hands over the configured ones (UseEventSetting).
    VaEngineLocal(uint32_t medium, uint32_t linkSpeed, uint32_t flags, const IEventSetting* eventSetting = nullptr);
    ~VaEngineLocal() override;
    VaEngineLocal(const VaEngineLocal&) = delete;
    VaEngineLocal& operator=(const VaEngineLocal&) = delete;

    // IVaEngine, GUI thread.
    uint32_t SetLinkSpeed(uint32_t linkSpeed) override;
    bool GetPhysicalSummary(PhysicalSummary& out) override;
    IVlanList* GetVlanList() override;
    IPhyHostList* GetPhyHostList() override;
    IPhyMatrixList* GetPhyMatrixList() override;
    void GetNetSummary(NetSummary& out) override;
    void GetIcmpCounters(uint32_t out[39]) override;
    INetHostList* GetNetHostList() override;
    INetMatrixList* GetNetMatrixList() override;
    AppObject* GetAppObj(uint16_t id) override;
    bool EnableApplication(uint16_t id, uint32_t maxFlows, uint16_t transportMask,
                           const std::string& ports) override;
    bool AddSmellApplication(const std::wstring& name, std::wstring description, uint32_t maxFlows,
                             Filter* smellFilter, uint16_t smellCount) override;
    bool AddPortApplication(const std::wstring& name, std::wstring description, uint32_t maxFlows,
                            uint16_t transportMask, const std::string& ports) override;
    void GetApplicationList(std::vector<ApplicationItem>& out) override;
    void GetFlowPackets(const AppFlow* flow, std::vector<uint32_t>& out, uint32_t maxCount) override;
    IRegisterMgr* GetRegisterMgr() override;
    double GetStatistic(uint32_t id) override;
    void Reset() override;
    bool IsTraceFile() override;
    IHistoryDataMgr* GetHistoryDataMgr() override;
    IEventManager* GetEventManager() override;

    // Packet thread: one frame after ConstructFrame::Construct: the core's layers,
    // then the packet events.
    void Process(ConstructFrame& frame);
    // Process for a source that runs the core's counting on a thread of its own
    // (CountingLane): VaEngine::ProcessApart and the packet events.
    void ProcessApart(ConstructFrame& frame);
    // Packet thread: the one-second tick (now and elapsed in ns of packet time): the
    // processors' timers, the history samples, the statistic events, in this order.
    // last: the final tick of a finished trace, which every history series samples;
    // sampled false: a tick outside the history's seconds (a live source's wait for
    // its first frame), which samples no history.
    void OnTimer(uint64_t now, uint64_t elapsed, bool last = false, bool sampled = true);
    // Packet thread: the end of a trace file's input, in this order: flows still
    // waiting for their application go to it, so that the last tick counts them;
    // the last tick, closing the stretch that ends at end (ns) after elapsed ns,
    // which every history series samples; the processors' end of input
    // (VaEngine::Finish).
    void Finish(uint64_t end, uint64_t elapsed);

    // Configuration side (the creating thread, before packets flow).
    // Rebuilds the event manager from eventSetting when the facade was built
    // without settings; otherwise nothing (the manager reads its settings once).
    void UseEventSetting(const IEventSetting& eventSetting);

    VaEngine& GetCore() { return m_core; }
    HistoryDataMgrLocal& GetHistory() { return *m_history; }
    EventManagerLocal& GetEvents() { return *m_events; }

private:
    VaEngine m_core;
    std::unique_ptr<HistoryDataMgrLocal> m_history;
    std::unique_ptr<EventManagerLocal> m_events;
    std::unique_ptr<RegisterMgrLocal> m_registerMgr;
    // Made on first request, then kept (the views read the layers' tables in place).
    std::unique_ptr<IVlanList> m_vlanView;
    std::unique_ptr<IPhyHostList> m_phyHostView;
    std::unique_ptr<IPhyMatrixList> m_phyMatrixView;
    std::unique_ptr<INetHostList> m_netHostView;
    std::unique_ptr<INetMatrixList> m_netMatrixView;
    std::vector<ApplicationItem> m_applications;
    bool m_defaultEventSetting;  // the event manager was built from the defaults
};
