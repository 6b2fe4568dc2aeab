#include "gui/hosts/AppColumns.h"

#include <wx/intl.h>

#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/GroupTable.h"

void AddAppColumns(DataViewCtrlEx* view, const AppColumn* columns, size_t count, int progress) {
    constexpr int kFlags = wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE | wxDATAVIEW_COL_REORDERABLE;
    for (size_t i = 0; i < count; ++i) {
        const wxString title = wxGetTranslation(columns[i].title);
        if (int(i) == progress) {
            view->AddProgressColumn(int(i), title, columns[i].width, 100, kFlags);
        } else {
            view->AddTextColumn(int(i), title, columns[i].alignment, columns[i].width, kFlags);
            // A description ("10.99.1.20/36504 <-> 239.255.255.250/1900") is cut
            // at its end rather than the view scroll its counters out of sight.
            view->LetColumnGiveWay(view->GetColumnCount() - 1);
        }
    }
}

void AddCounters(GroupTable* grid, const std::vector<GroupCounter*>& counters) {
    GroupTableModel* model = grid->GetModel();
    const int first = model->GetNumberCols();
    for (GroupCounter* counter : counters) {
        model->AddCounter(counter);
    }
    // One batch: sized one by one, each column asks to redraw from its own left
    // edge to the grid's right one, a negative width while the grid is still
    // narrower than the columns before it.
    grid->BeginBatch();
    for (int column = first; column < model->GetNumberCols(); ++column) {
        const int width = grid->GetColSize(column);
        grid->AutoSizeColumn(column, false);
        if (grid->GetColSize(column) < width) {
            grid->SetColSize(column, width);
        }
    }
    grid->EndBatch();
    grid->ForceRefresh();
}
