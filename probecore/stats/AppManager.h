#pragma once

#include <cstdint>

#include "probecore/include/ProbeCoreExport.h"

class ConstructFrame;
class VaEngine;

// The application layer of an engine: finds or creates each packet's flow and
// application and writes its flow serial, application id and direction into the
// frame record. Owned by its VaEngine; every method runs on the engine's packet
// thread except GetStatistic (any thread).
class PROBECORE_API AppManager {
public:
    explicit AppManager(VaEngine& engine);
    ~AppManager();
    AppManager(const AppManager&) = delete;
    AppManager& operator=(const AppManager&) = delete;

    // Registers the layer's modules and creates its applications, once.
    void Initialize();
    // One IPv4 frame from the net/transport layer.
    bool Process(ConstructFrame& frame);
    // Statistics of modules 1000 and above; unknown ids read 0.0.
    double GetStatistic(uint32_t id) const;
    void Clear();

private:
    VaEngine& m_engine;
};
