#pragma once

// The unit a statistic's values are in, as charts and statistic events write it
// after a number: "%" for a utilisation (the physical layer's current, maximum and
// average, and each application's), empty for counts and for values without one.
// Pure.

#include <wx/string.h>

#include "probecore/include/PersistentID.h"
#include "probecore/include/StatisticId.h"

// By the id of a running engine.
wxString StatisticUnit(StatisticId id);
// By the stored name, which needs no engine.
wxString StatisticUnit(const PersistentID& statistic);
