#pragma once

// The unit a statistic's values are in, as charts and statistic events write it
// after a number: the unit its processor registered with it ("%" for a
// utilisation), empty for counts, for values without one, and without an engine
// (registry null) to ask. GUI thread.

#include <wx/string.h>

#include "probecore/include/PersistentID.h"
#include "probecore/include/StatisticId.h"

class IRegisterMgr;

// By the id of registry's engine.
wxString StatisticUnit(IRegisterMgr* registry, StatisticId id);
// By the stored name.
wxString StatisticUnit(IRegisterMgr* registry, const PersistentID& statistic);
