#pragma once

#include "probecore/include/ProbeCoreExport.h"

class IConfigManager;
class VaEngineLocal;

// Configures a new engine once from the stored configuration, right after its packet
// source built it and before the first packet, on that thread. config: the
// configuration manager the source reads (the module root passes its own); its
// components are read, never changed. Later edits reach only engines built afterwards.
// A component the manager does not hold is passed over.

// The three steps below, in this order, after handing the event settings to the engine.
PROBECORE_API void ApplyConfig(VaEngineLocal& engine, IConfigManager& config);
// Module options into the layers, the built-in and user applications ("Others"
// last, whatever its enable flag), then the layers' Initialize (which registers
// their modules, statistics and events).
PROBECORE_API void ApplyModuleConfig(VaEngineLocal& engine, IConfigManager& config);
// One history series per statistic of each enabled graph that the engine
// registers; a shared (statistic, interval, duration) gets one series.
PROBECORE_API void ApplyGraphConfig(VaEngineLocal& engine, IConfigManager& config);
// The enabled packet and statistic events, then the advanced setting of every
// registered event, into the engine's event manager.
PROBECORE_API void ApplyEventConfig(VaEngineLocal& engine, IConfigManager& config);
