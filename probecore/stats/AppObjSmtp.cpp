/*
 * Sets up AppObjBase with the SMTP id and a description translated at construction.
 */
#include "probecore/stats/AppObjSmtp.h"

#include <wx/intl.h>

#include "probecore/include/StatisticId.h"

AppObjSmtp::AppObjSmtp(VaEngine& engine, uint32_t maxFlows)
    : AppObjBase(engine, maxFlows, kAppSmtp, L"SMTP",
                 wxGetTranslation(L"Outgoing Mail").ToStdWstring().c_str(), nullptr) {}
