#pragma once

// The engine's view of a compiled filter: the exported class with its rules.
#include "probecore/engine/Rule.h"
#include "probecore/include/Filter.h"
