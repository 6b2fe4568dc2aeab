#pragma once

#include "probecore/include/IMatrixList.h"

// The engine's MAC conversations (IVaEngine::GetPhyMatrixList).
class IPhyMatrixList : public IMatrixList<PHY_MATRIX> {};
