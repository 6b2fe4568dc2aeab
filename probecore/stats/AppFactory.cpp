#include "probecore/stats/AppFactory.h"

#include "probecore/config/DefaultApplications.h"
#include "probecore/stats/AppObjBase.h"
#include "probecore/stats/AppObjDns.h"
#include "probecore/stats/AppObjHttp.h"
#include "probecore/stats/AppObjOthers.h"
#include "probecore/stats/AppObjPop3.h"
#include "probecore/stats/AppObjQq.h"
#include "probecore/stats/AppObjSmtp.h"

namespace {

using Factory = std::unique_ptr<AppObjBase> (*)(VaEngine& engine, uint32_t maxFlows,
                                                const DefaultApplication& row);

template <class App>
std::unique_ptr<AppObjBase> Make(VaEngine& engine, uint32_t maxFlows, const DefaultApplication& /*row*/) {
    return std::make_unique<App>(engine, maxFlows);
}

// The application object of each built-in row; a new application class is one line.
struct FactoryRow {
    uint16_t appType;
    Factory create;
};
constexpr FactoryRow kFactories[] = {
    {APP_HTTP, &Make<AppObjHttp>}, {APP_QQ, &Make<AppObjQQ>},     {APP_DNS, &Make<AppObjDns>},
    {APP_POP3, &Make<AppObjPop3>}, {APP_SMTP, &Make<AppObjSmtp>}, {APP_OTHERS, &Make<AppObjOthers>},
};

}  // namespace

std::unique_ptr<AppObjBase> CreateBuiltInApplication(uint16_t appType, VaEngine& engine, uint32_t maxFlows) {
    for (const DefaultApplication& row : DefaultApplications::GetAll()) {
        if (row.appType != appType) {
            continue;
        }
        for (const FactoryRow& factory : kFactories) {
            if (factory.appType == appType) {
                return factory.create(engine, maxFlows, row);
            }
        }
    }
    return nullptr;
}
