/*
 * Sets up AppObjBase with the POP3 id and a description translated at construction.
 */
#include "probecore/stats/AppObjPop3.h"

#include <wx/intl.h>

#include "probecore/include/StatisticId.h"

AppObjPop3::AppObjPop3(VaEngine& engine, uint32_t maxFlows)
    : AppObjBase(engine, maxFlows, kAppPop3, L"POP3",
                 wxGetTranslation(L"Incoming Mail").ToStdWstring().c_str(), nullptr) {}
