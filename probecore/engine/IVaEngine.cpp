#include "probecore/include/IVaEngine.h"

#include "probecore/config/NameResolver.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/StatisticId.h"

IVaEngine::~IVaEngine() {
    delete m_nameResolver;
}

NameResolver* IVaEngine::GetNameResolver() {
    if (m_nameResolver == nullptr) {
        // The DNS application keeps the names its answers gave; with DNS switched
        // off the resolver has no DNS step.
        m_nameResolver = new NameResolver(dynamic_cast<IDnsNameSource*>(GetAppObj(kAppDns)));
    }
    return m_nameResolver;
}
