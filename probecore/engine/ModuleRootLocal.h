#pragma once

#include <memory>

#include "probecore/include/IModuleRoot.h"
#include "probecore/include/ProbeCoreExport.h"

// The module root: creates the trace-file manager, the configuration manager, the
// monitor object and the capture object, in this order; IModuleRoot owns and
// deletes them. GUI thread.
class PROBECORE_API ModuleRootLocal : public IModuleRoot {
public:
    ModuleRootLocal();
    ~ModuleRootLocal() override;

    // Start-up after the configuration is loaded: the name resolvers get this
    // root's configuration, the advanced events the live engine's register manager.
    void ConnectConfiguration();
};
