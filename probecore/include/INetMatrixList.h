#pragma once

#include "probecore/include/IMatrixList.h"

// The engine's IPv4 conversations (IVaEngine::GetNetMatrixList).
class INetMatrixList : public IMatrixList<NET_MATRIX> {};
