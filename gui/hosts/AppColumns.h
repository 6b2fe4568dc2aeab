#pragma once

// The columns of the application views' grids (overview, flow list).

#include <wx/defs.h>

#include <cstddef>

class DataViewCtrlEx;

struct AppColumn {
    const char* title;  // untranslated
    int width;
    wxAlignment alignment;
};

// Appends the columns to view, model column i showing columns[i], each resizable,
// sortable and reorderable; the column of index progress (-1: none) as a
// percentage bar at least 100 pixels wide, the others as text.
void AddAppColumns(DataViewCtrlEx* view, const AppColumn* columns, size_t count, int progress = -1);
