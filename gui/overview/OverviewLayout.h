#pragma once

// The wx-free rules of an overview page's layout. A stored component the page
// cannot show (a kind it cannot make, a construction that failed, or one past the
// limit) is carried through: kept with the column it stood at, and put back at
// that column of its row when the layout is collected for saving.

#include <cstddef>
#include <utility>
#include <vector>

#include "probecore/include/IComponentConfig.h"

// At most this many components are shown on one page.
constexpr size_t kMaxOverviewComponents = 16;

// A component carried through a row: its column in the stored row and its data.
using CarriedComponent = std::pair<size_t, ComponentData*>;

// The stored row of a page row: shown holds the data of the row's shown components
// left to right, carried the row's carried ones in column order. Each carried one
// goes back at its column (or last when the row is shorter).
std::vector<ComponentData*> MergeCarried(const std::vector<ComponentData*>& shown,
                                         const std::vector<CarriedComponent>& carried);
