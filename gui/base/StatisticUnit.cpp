/*
 * Looks up a statistic's unit in the registry, by id or by stored name, giving an empty string for
 * a null registry.
 */
#include "gui/base/StatisticUnit.h"

#include "probecore/include/IRegisterMgr.h"

wxString StatisticUnit(IRegisterMgr* registry, StatisticId id) {
    return registry != nullptr ? wxString(registry->GetStatisticUnit(id)) : wxString();
}

wxString StatisticUnit(IRegisterMgr* registry, const PersistentID& statistic) {
    return registry != nullptr ? wxString(registry->GetStatisticUnit(statistic)) : wxString();
}
