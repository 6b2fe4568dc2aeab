#pragma once

// The base of the virtual list models behind DataViewCtrlEx grids. Subclasses give
// the column count, the values (GetValueByRow: a bool for a toggle column, a
// double for a progress column, a wxDataViewIconText for an icon column, text
// otherwise) and, where they want them, a sort and context-menu items. Nothing is
// editable. The model belongs to its control (reference counted). GUI thread only.

#include <wx/dataview.h>
#include <wx/menu.h>

#include <vector>

class DataViewCtrlEx;

class DataViewListModelEx : public wxDataViewVirtualListModel {
public:
    // owner: the control whose header drives the sort; not owned. Starts with 0 rows.
    explicit DataViewListModelEx(DataViewCtrlEx* owner);
    ~DataViewListModelEx() override;

    // Every column answers "string", whatever its renderer.
    wxString GetColumnType(unsigned int column) const override;
    // Called when the user clicks a sortable header: takes the control's sorting
    // column and order and sorts; a newly clicked column sorts largest first, each
    // further click on it inverts the order. The selection stays on its records
    // (RowRecord) and the view is told that its shown rows changed.
    void Resort() override;
    bool SetValueByRow(const wxVariant& value, unsigned int row, unsigned int column) override;

    // Sorts again by the remembered column and order; models call it after a refill.
    void ApplySort();
    // The records of the selected rows (RowRecord), and selecting the rows that
    // show them now: around anything that reorders rows, so the selection stays
    // on its records. Records no longer shown are left unselected.
    std::vector<const void*> SelectedRecords() const;
    void SelectRecords(const std::vector<const void*>& records);
    // Takes ownership; shown on every right-click instead of a menu built per click.
    // The standard items are added to it.
    void SetContextMenu(wxMenu* menu);
    wxMenu* GetContextMenu() const { return m_contextMenu; }
    // Copy, a separator, Export Selected and Export All at the top of the menu, as
    // the menu flags say.
    void AddStandardMenuItems(wxMenu* menu);

    int GetSortColumn() const { return m_sortColumn; }
    bool IsSortDescending() const { return m_sortDescending; }
    int GetMenuFlags() const { return m_menuFlags; }

    // Reorders the rows; true when it sorted. The base does not sort.
    virtual bool Sort(int modelColumn, bool descending);
    // The record a row shows, by identity (its address), so that a sort moves the
    // selection with its records; null when rows have no such identity (the
    // selection then stays on its row numbers). The base: null.
    virtual const void* RowRecord(unsigned row) const;
    // Fills a menu built for one right-click; row -1 when the click was on no row.
    // The base adds the standard items.
    virtual void BuildContextMenu(int row, wxMenu* menu);

protected:
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    DataViewCtrlEx* m_owner;
    int m_menuFlags = 7;  // ListMenuFlag bits
    wxMenu* m_contextMenu = nullptr;

private:
    bool m_turningOrder = false;  // while Resort turns a new sort column round
};
