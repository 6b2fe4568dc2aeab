/*
 * Lets an owned content filter decide whether a new flow's frame belongs to this application.
 */
#include "probecore/stats/AppObjCustom.h"

#include "probecore/engine/Filter.h"

AppObjCustom::AppObjCustom(VaEngine& engine, uint32_t maxFlows, uint16_t id, const wchar_t* name,
                           const wchar_t* description, std::unique_ptr<Filter> filter)
    : AppObjBase(engine, maxFlows, id, name, description, nullptr), m_filter(std::move(filter)) {}

// Defined here, where Filter is complete, because destroying the unique_ptr member needs the full
// type.
AppObjCustom::~AppObjCustom() = default;

bool AppObjCustom::MatchFlow(const ConstructFrame& frame) {
    return m_filter != nullptr && m_filter->Match(frame);
}
