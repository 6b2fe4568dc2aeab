/*
 * Builds the fallback application from AppObjBase alone, passing its id and texts translated at
 * construction.
 */
#include "probecore/stats/AppObjOthers.h"

#include <wx/intl.h>

#include "probecore/include/StatisticId.h"

AppObjOthers::AppObjOthers(VaEngine& engine, uint32_t maxFlows)
    : AppObjBase(engine, maxFlows, kAppOthers, wxGetTranslation(L"Others").ToStdWstring().c_str(),
                 wxGetTranslation(L"Unclassified").ToStdWstring().c_str(), L"others") {}
