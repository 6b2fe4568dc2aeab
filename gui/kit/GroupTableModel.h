#pragma once

// The table of a GroupTable: counters side by side, two columns each (column 2k
// the labels of counter k on grey, column 2k + 1 its values, right-aligned), as
// many rows as the longest counter has labels. Owns the counters. GUI thread.

#include <wx/grid.h>

#include <vector>

#include "gui/kit/GroupCounter.h"

class GroupTableModel : public wxGridTableBase {
public:
    GroupTableModel();
    ~GroupTableModel() override;
    GroupTableModel(const GroupTableModel&) = delete;
    GroupTableModel& operator=(const GroupTableModel&) = delete;

    // Takes ownership and shows the counter in two new columns on the right, sized
    // by the counter's widths.
    void AddCounter(GroupCounter* counter);
    // Removes every column and row and deletes the counters.
    void Clear();
    wxString GetCounterTitle(int index) const;
    int GetCounterCount() const { return static_cast<int>(m_counters.size()); }

    int GetNumberRows() override;
    int GetNumberCols() override;
    bool IsEmptyCell(int row, int col) override;
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString& value) override;
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;

private:
    std::vector<GroupCounter*> m_counters;
    int m_rowCount = 0;
    wxGridCellAttr* m_labelAttr;  // reference counted
    wxGridCellAttr* m_valueAttr;
};
