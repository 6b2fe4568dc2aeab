#pragma once

#include "probecore/include/IHostList.h"

// The engine's IPv4 hosts (IVaEngine::GetNetHostList).
class INetHostList : public IHostList<NET_HOST> {};
