#include "gui/base/StatisticUnit.h"

#include "probecore/include/AppObject.h"

namespace {

constexpr uint32_t kFirstPhysicalUtilization = 4;  // current, then maximum and average
constexpr uint32_t kLastPhysicalUtilization = 6;

bool IsApplicationUtilization(uint32_t counter) {
    return counter >= AppObject::APP_CURRENT_UTILIZATION && counter <= AppObject::APP_AVERAGE_UTILIZATION;
}

wxString PercentIf(bool utilization) {
    return utilization ? wxString("%") : wxString();
}

}  // namespace

wxString StatisticUnit(StatisticId id) {
    const uint32_t module = ModuleOf(id);
    const uint32_t counter = CounterOf(id);
    const bool physical =
        module == kModulePhyGeneral && counter >= kFirstPhysicalUtilization && counter <= kLastPhysicalUtilization;
    // The applications' modules follow the layer's global one, whose counters are flow counts.
    return PercentIf(physical || (module > kModuleAppGlobal && IsApplicationUtilization(counter)));
}

wxString StatisticUnit(const PersistentID& statistic) {
    const bool physical = statistic.mod == L"phy.general" && statistic.id >= kFirstPhysicalUtilization &&
                          statistic.id <= kLastPhysicalUtilization;
    // Every application's module key starts so; the layer's global module has no
    // counter in the utilisation range.
    const bool application = statistic.mod.starts_with(L"app.") && IsApplicationUtilization(statistic.id);
    return PercentIf(physical || application);
}
