#pragma once

#include <cstdint>
#include <memory>

class AppObjBase;
class VaEngine;

// The application object of a built-in application (a row of the built-in
// application table) with that flow limit; null for an id that is no row.
std::unique_ptr<AppObjBase> CreateBuiltInApplication(uint16_t appType, VaEngine& engine, uint32_t maxFlows);
