#pragma once

#include "probecore/include/IHostList.h"

// The engine's MAC hosts (IVaEngine::GetPhyHostList).
class IPhyHostList : public IHostList<PHY_HOST> {};
