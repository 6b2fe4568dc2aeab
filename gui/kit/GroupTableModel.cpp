/*
 * Answers the grid's questions about size, text and look straight from the counters, keeping only
 * the row count beside them. AddCounter and Clear change that state first and then tell the
 * attached grid through table messages. With no grid attached, just the state changes and no
 * column widths are set.
 */
#include "gui/kit/GroupTableModel.h"

GroupTableModel::GroupTableModel() : m_labelAttr(new wxGridCellAttr()), m_valueAttr(new wxGridCellAttr()) {
    m_labelAttr->SetBackgroundColour(wxColour(232, 232, 232));
    m_labelAttr->SetAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    m_valueAttr->SetAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
}

GroupTableModel::~GroupTableModel() {
    for (GroupCounter* counter : m_counters) {
        delete counter;
    }
    // Attributes are reference counted, so the table gives up its reference instead of deleting
    // them.
    m_labelAttr->DecRef();
    m_valueAttr->DecRef();
}

void GroupTableModel::AddCounter(GroupCounter* counter) {
    m_counters.push_back(counter);
    const int labels = counter->GetLabelCount();
    // Labels are counted here alone, so a counter needs all of them before it is added. With 3
    // rows shown, a counter of 5 labels appends 2.
    if (labels > m_rowCount) {
        const int added = labels - m_rowCount;
        m_rowCount = labels;
        if (wxGrid* grid = GetView()) {
            wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, added);
            grid->ProcessTableMessage(message);
        }
    }
    if (wxGrid* grid = GetView()) {
        wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_COLS_APPENDED, 2);
        grid->ProcessTableMessage(message);
        const int label = GetNumberCols() - 2;
        grid->SetColSize(label, counter->GetFirstWidth());
        grid->SetColSize(label + 1, counter->GetSecondWidth());
    }
}

void GroupTableModel::Clear() {
    // Taken before the counters go, as the messages need the old sizes.
    const int columns = GetNumberCols();
    const int rows = m_rowCount;
    for (GroupCounter* counter : m_counters) {
        delete counter;
    }
    m_counters.clear();
    m_rowCount = 0;
    // The grid asks the table for its size while it handles the messages: the
    // counters are gone by then.
    if (wxGrid* grid = GetView()) {
        if (columns > 0) {
            wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_COLS_DELETED, 0, columns);
            grid->ProcessTableMessage(message);
        }
        if (rows > 0) {
            wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, 0, rows);
            grid->ProcessTableMessage(message);
        }
    }
}

wxString GroupTableModel::GetCounterTitle(int index) const {
    return m_counters[index]->GetTitle();
}

int GroupTableModel::GetNumberRows() {
    return m_rowCount;
}

int GroupTableModel::GetNumberCols() {
    return static_cast<int>(m_counters.size()) * 2;
}

bool GroupTableModel::IsEmptyCell(int row, int col) {
    // wxGrid lets long text run over empty neighbours; calling no cell empty keeps it in its
    // column.
    return false;
}

wxString GroupTableModel::GetValue(int row, int col) {
    const size_t index = static_cast<size_t>(col / 2);
    if (col < 0 || index >= m_counters.size()) {
        return wxString();
    }
    GroupCounter* counter = m_counters[index];
    // Below a shorter counter's last label both its columns stay blank.
    if (row < 0 || row >= counter->GetLabelCount()) {
        return wxString();
    }
    // Column 5 is counter 2's value column: 5 / 2 = 2, remainder 1.
    return col % 2 == 0 ? counter->GetLabel(row) : counter->GetValue(row);
}

void GroupTableModel::SetValue(int row, int col, const wxString& value) {}

wxGridCellAttr* GroupTableModel::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) {
    // The caller releases what it gets, so it is handed a copy.
    return (col % 2 == 0 ? m_labelAttr : m_valueAttr)->Clone();
}
