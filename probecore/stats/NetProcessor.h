#pragma once

#include <cstdint>

#include "probecore/include/ProbeCoreExport.h"

class AppManager;
class ConstructFrame;
class VaEngine;

// The net/transport layer of an engine (IPv4, TCP, UDP, ICMP counters, IP hosts
// and conversations, fragment reassembly); hands IPv4 frames on to the
// application layer. Owned by its VaEngine; every method runs on the engine's
// packet thread except GetStatistic (any thread).
class PROBECORE_API NetProcessor {
public:
    explicit NetProcessor(VaEngine& engine);
    ~NetProcessor();
    NetProcessor(const NetProcessor&) = delete;
    NetProcessor& operator=(const NetProcessor&) = delete;

    // Registers the layer's statistics and creates its enabled tables, once.
    void Initialize();
    // One frame that the physical layer passed; IPv4 frames go on to the
    // application layer. The result is the layer's own.
    bool Process(ConstructFrame& frame);
    // Statistics of modules 500-999, by counter; unknown counters read 0.0.
    double GetStatistic(uint32_t id) const;
    void Clear();

private:
    VaEngine& m_engine;
};
