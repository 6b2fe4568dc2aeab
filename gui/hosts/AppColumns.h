#pragma once

// The columns of the application views' grids (overview, flow list).

#include <wx/defs.h>

#include <cstddef>
#include <vector>

class DataViewCtrlEx;

struct AppColumn {
    const char* title;  // untranslated
    int width;
    wxAlignment alignment;
};

// Appends the columns to view, model column i showing columns[i], each resizable,
// sortable and reorderable; the column of index progress (-1: none) as a
// percentage bar at least 100 pixels wide, the others as text cut at their end
// when too long for their cell.
void AddAppColumns(DataViewCtrlEx* view, const AppColumn* columns, size_t count, int progress = -1);

class GroupCounter;
class GroupTable;

// Adds the counters to grid (which owns them from now on). A column is at least
// the counter's width and wide enough for the texts it shows now: the toolkit's
// font here is wider than the one the widths were chosen for.
void AddCounters(GroupTable* grid, const std::vector<GroupCounter*>& counters);
