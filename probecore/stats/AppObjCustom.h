#pragma once

#include <cstdint>
#include <memory>

#include "probecore/stats/AppObjBase.h"

class Filter;

// A user-defined application, recognised by its ports (through the application
// manager's port map; no filter) or by a content filter that examines the first
// packets of each new flow. Its module key is "app." + its name.
class PROBECORE_API AppObjCustom : public AppObjBase {
public:
    AppObjCustom(VaEngine& engine, uint32_t maxFlows, uint16_t id, const wchar_t* name,
                 const wchar_t* description, std::unique_ptr<Filter> filter);
    ~AppObjCustom() override;

    // The filter's verdict; false without a filter.
    bool MatchFlow(const ConstructFrame& frame) override;

private:
    std::unique_ptr<Filter> m_filter;
};
