#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/StatisticId.h"

class AppManager;
class ConstructFrame;
class EngineRegistry;
class NetProcessor;
class PacketFlowIndex;
class PacketProcessor;
class PhysicalProcessor;

// The analysis pipeline of one packet source (the live monitor, each open trace
// file): owns the registry and the three layers, hands every parsed frame to them
// in order, runs the processors' one-second timers, answers statistics by id and
// raises the events processors detect.
//
// Threads: built and configured (Initialize, registrations, SetEventHook) on the
// creating thread before any packet; Process, OnTimer, Finish and Clear on the one
// packet thread of the engine (Clear of the live engine while its receive thread is
// paused); GetStatistic from any thread, no lock (counters may be mid-update).
class PROBECORE_API VaEngine {
public:
    static constexpr uint32_t kDefaultLinkSpeed = 1000000;  // 100 Mbit/s in 100 bit/s units
    static constexpr uint32_t kCrcLength = 4;               // every engine is built with it

    // Raised events go here: (context, event, frame that raised it or null).
    using EventHook = void (*)(void* context, const EventInfo* event, const ConstructFrame* frame);

    // medium: 0 Ethernet, the only one analysed (others are logged and still fed);
    // linkSpeed in 100 bit/s units, 0 -> kDefaultLinkSpeed; flags: low byte
    // non-zero for a trace file's engine; crcLength: FCS bytes missing from each
    // stored frame.
    VaEngine(uint32_t medium, uint32_t linkSpeed, uint32_t flags, uint32_t crcLength);
    ~VaEngine();
    VaEngine(const VaEngine&) = delete;
    VaEngine& operator=(const VaEngine&) = delete;

    // Initialises the three layers (after their options are set).
    void Initialize();

    // One frame after ConstructFrame::Construct: clears its flow mark, then the
    // physical layer, then, when that passes it, the net/transport layer (which
    // hands IPv4 on to the application layer); last, a trace file's engine records
    // the frame's flow mark under its packetIndex, whatever the layers did.
    void Process(ConstructFrame& frame);
    // Process without what ProcessCounting does, which the source runs on another
    // thread over the same frames (CountingLane): the physical layer passes a frame
    // on exactly when its status is 0, and the IP host and conversation tables
    // depend on nothing else.
    void ProcessApart(ConstructFrame& frame);
    // The rest of Process: the physical layer, then the IP host and conversation
    // tables for a frame it passes. Pure counting: no event, the frame unchanged.
    void ProcessCounting(ConstructFrame& frame);
    // The one-second tick: OnTimer of every processor in the timer list, in order.
    // now and elapsed in ns of frame time.
    void OnTimer(uint64_t now, uint64_t elapsed);
    // End of a trace file's input, in this order: flows still waiting for their
    // application go to it (the pending application's Finish); lastTick (null:
    // none) runs the source's last tick, which then counts them; Finish of every
    // other processor in the timer list, in order. Each Finish runs once.
    using LastTick = void (*)(void* context);
    void Finish(LastTick lastTick = nullptr, void* context = nullptr);
    // Engine reset: clears the physical, net/transport and application layers.
    void Clear();

    // By module id (id >> 16): below 500 the physical layer, 500-999 the
    // net/transport layer, 1000 and above the application layer.
    double GetStatistic(StatisticId id) const;

    // 0 -> kDefaultLinkSpeed; stored here and in the physical layer; returns it.
    uint32_t SetLinkSpeed(uint32_t linkSpeed);
    // Utilisation of packets/bytes over elapsed ns on this engine's link, in
    // hundredths of a percent (0-10000).
    uint32_t CalcUtilization(uint64_t packets, uint64_t bytes, uint64_t elapsed) const;
    // The same, unrounded (CalcUtilizationFine).
    double CalcUtilizationFine(uint64_t packets, uint64_t bytes, uint64_t elapsed) const;

    // Events: the hook is called when set and the event is enabled (and, for
    // RaiseEventOverThreshold, value >= its threshold).
    void SetEventHook(EventHook hook, void* context);
    void RaiseEvent(EventInfo* event, const ConstructFrame* frame);
    void RaiseEventOverThreshold(EventInfo* event, const ConstructFrame* frame, uint32_t value);

    // Processors that want the tick and Finish put themselves here while they are
    // initialised; called in insertion order. Not owned.
    void AddTimer(PacketProcessor* processor);
    const std::vector<PacketProcessor*>& GetTimerList() const { return m_timers; }

    // Application flows: the serial of the next flow (counts up from 0 over the
    // engine's life; Clear does not restart it). Packet thread only.
    uint32_t NextFlowSerial() { return m_flowSerial++; }
    // Whether frames are marked with their flow for a packet flow index (engines
    // of trace files).
    bool HasFlowIndex() const { return IsTraceFile(); }
    // Marks packet packetIndex as taken by flow serial of application appId after
    // the fact (a pending flow handed to its application). Packet thread only.
    void MarkFlowPacket(uint32_t packetIndex, uint32_t serial, uint16_t appId);

    EngineRegistry& GetRegistry() { return *m_registry; }
    const EngineRegistry& GetRegistry() const { return *m_registry; }
    PhysicalProcessor& GetPhysical() { return *m_physical; }
    NetProcessor& GetNet() { return *m_net; }
    AppManager& GetApp() { return *m_app; }
    // Which flow took each packet: a trace file's engine only, else null.
    PacketFlowIndex* GetFlowIndex() { return m_flowIndex.get(); }

    uint32_t GetMedium() const { return m_medium; }
    uint32_t GetLinkSpeed() const { return m_linkSpeed; }
    uint32_t GetCrcLength() const { return m_crcLength; }
    uint32_t GetFlags() const { return m_flags; }
    bool IsTraceFile() const { return (m_flags & 0xFF) != 0; }

private:
    template <bool kWhole>
    void ProcessLayers(ConstructFrame& frame);

    uint32_t m_medium;
    uint32_t m_linkSpeed;
    uint32_t m_crcLength;
    uint32_t m_flags;
    std::unique_ptr<EngineRegistry> m_registry;
    std::unique_ptr<PhysicalProcessor> m_physical;
    std::unique_ptr<NetProcessor> m_net;
    std::unique_ptr<AppManager> m_app;
    std::unique_ptr<PacketFlowIndex> m_flowIndex;
    std::vector<PacketProcessor*> m_timers;
    uint32_t m_flowSerial = 0;
    EventHook m_hook = nullptr;
    void* m_hookContext = nullptr;
};
