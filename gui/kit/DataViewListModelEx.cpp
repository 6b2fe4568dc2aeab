/*
 * Keeps a grid's sort order and selection together while rows are addressed only by position. A
 * header click reaches Resort, which settles column and order, notes the selected records, has the
 * subclass's Sort reorder the rows, then reselects those records and has the view reread its rows.
 * ApplySort repeats the remembered sort without the selection or view steps, so a caller that
 * refills wraps it in SelectedRecords and SelectRecords.
 */
#include "gui/kit/DataViewListModelEx.h"

#include <unordered_set>

#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/ListExport.h"

DataViewListModelEx::DataViewListModelEx(DataViewCtrlEx* owner)
    : wxDataViewVirtualListModel(0), m_owner(owner) {}

DataViewListModelEx::~DataViewListModelEx() {
    delete m_contextMenu;
}

wxString DataViewListModelEx::GetColumnType(unsigned int column) const {
    return "string";
}

void DataViewListModelEx::Resort() {
    wxDataViewColumn* column = m_owner ? m_owner->GetSortingColumn() : nullptr;
    if (column == nullptr || m_turningOrder) {
        return;
    }
    const int modelColumn = static_cast<int>(column->GetModelColumn());
    // The native header sorts a newly clicked column smallest first and toggles
    // it on later clicks; lists sort largest first on the first click, so a new
    // sort column is turned round before it is sorted.
    if (modelColumn != m_sortColumn && column->IsSortOrderAscending()) {
        // The flag makes a Resort set off by SetSortOrder return at once. First click on column 2:
        // ascending is turned, giving Sort(2, true); the next click arrives ascending on the
        // remembered column and gives Sort(2, false).
        m_turningOrder = true;
        column->SetSortOrder(false);
        m_turningOrder = false;
    }
    m_sortColumn = modelColumn;
    m_sortDescending = !column->IsSortOrderAscending();
    // Taken before Sort, since afterwards the same row numbers stand for other records.
    const std::vector<const void*> selected = SelectedRecords();
    if (Sort(m_sortColumn, m_sortDescending)) {
        SelectRecords(selected);
        // The rows are read by position: every shown row holds another record now.
        m_owner->ShownValuesChanged();
    }
}

bool DataViewListModelEx::SetValueByRow(const wxVariant& value, unsigned int row, unsigned int column) {
    return false;
}

void DataViewListModelEx::ApplySort() {
    if (m_sortColumn >= 0) {
        Sort(m_sortColumn, m_sortDescending);
    }
}

std::vector<const void*> DataViewListModelEx::SelectedRecords() const {
    std::vector<const void*> records;
    if (m_owner == nullptr) {
        return records;
    }
    for (const unsigned row : m_owner->GetSelectedRows()) {
        // Rows past the count and rows without a record are left out; an empty result makes
        // SelectRecords leave the selection alone.
        if (const void* record = row < GetCount() ? RowRecord(row) : nullptr) {
            records.push_back(record);
        }
    }
    return records;
}

void DataViewListModelEx::SelectRecords(const std::vector<const void*>& records) {
    if (m_owner == nullptr || records.empty()) {
        return;
    }
    const std::unordered_set<const void*> wanted(records.begin(), records.end());
    wxDataViewItemArray items;
    const unsigned count = GetCount();
    // Ends early once every distinct record has its row, which relies on no record being shown by
    // two rows.
    for (unsigned row = 0; row < count && items.size() < wanted.size(); ++row) {
        if (wanted.count(RowRecord(row)) != 0) {
            items.push_back(GetItem(row));
        }
    }
    m_owner->SetSelections(items);
}

const void* DataViewListModelEx::RowRecord(unsigned row) const {
    return nullptr;
}

void DataViewListModelEx::SetContextMenu(wxMenu* menu) {
    delete m_contextMenu;
    m_contextMenu = menu;
    if (menu) {
        AddStandardMenuItems(menu);
    }
}

void DataViewListModelEx::AddStandardMenuItems(wxMenu* menu) {
    InsertStandardMenuItems(menu, m_menuFlags);
}

bool DataViewListModelEx::Sort(int modelColumn, bool descending) {
    return false;
}

void DataViewListModelEx::BuildContextMenu(int row, wxMenu* menu) {
    AddStandardMenuItems(menu);
}
