#include "gui/kit/DataViewListModelEx.h"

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
        m_turningOrder = true;
        column->SetSortOrder(false);
        m_turningOrder = false;
    }
    m_sortColumn = modelColumn;
    m_sortDescending = !column->IsSortOrderAscending();
    if (Sort(m_sortColumn, m_sortDescending)) {
        // The rows are read by position when drawn: a repaint shows the new order.
        m_owner->Refresh();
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
