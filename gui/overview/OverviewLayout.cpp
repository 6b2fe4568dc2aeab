/*
 * Puts carried components back among a row's shown ones, copying pointers only, so ownership does
 * not change.
 */
#include "gui/overview/OverviewLayout.h"

#include <algorithm>

std::vector<ComponentData*> MergeCarried(const std::vector<ComponentData*>& shown,
                                         const std::vector<CarriedComponent>& carried) {
    std::vector<ComponentData*> row = shown;
    // Column order matters because each insertion shifts what follows: shown A, C with B carried
    // at 1 and D at 7 gives A, B, C, D.
    for (const auto& [column, data] : carried) {
        row.insert(row.begin() + static_cast<std::ptrdiff_t>(std::min(column, row.size())), data);
    }
    return row;
}
