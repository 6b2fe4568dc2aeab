#pragma once

// The base of every report-style virtual list: subclasses give the rows
// (OnGetItemText, SetItemCount) and, where they want them, a sort and check-box
// states; the base adds sorting by a header click with an arrow in the header,
// drawn check boxes toggled by a click, a column that stretches to fill the width,
// the whole text of a cell cut by its width or the list's edge as the tooltip
// over it, the header kept over the rows through every sideways scroll, copying rows
// (Ctrl+C: the selected rows; the context menu's Copy: the clicked row), the
// context menu with Copy and the two exports, CSV export and double-click
// notification. GUI thread only.

#include <wx/listctrl.h>
#include <wx/menu.h>

#include <set>
#include <vector>

#include "gui/kit/ListExport.h"
#include "gui/kit/ShownValues.h"

// Sent through the control's event handler as wxListEvents with the control's id:
// a row double-clicked on its icon or label (item = the row); an enabled check
// box clicked while unchecked (CHECK) or checked (UNCHECK), item = the row,
// column = the column. The base never changes a check state: the owner does.
wxDECLARE_EVENT(wxEVT_LISTEX_ITEM_DCLICK, wxListEvent);
wxDECLARE_EVENT(wxEVT_LISTEX_ITEM_CHECK, wxListEvent);
wxDECLARE_EVENT(wxEVT_LISTEX_ITEM_UNCHECK, wxListEvent);

// Keeps the header of a report-view list over its rows: after every sideways
// scroll (wheel, scroll bar, keys, a program's scroll) the header's column edges
// are drawn where the rows' are. Once per list, after it was created; nothing for
// a list without a header. The list's own windows hold the bindings.
void KeepHeaderOverRows(wxListCtrl* list);
// Shows the whole text of a cell its column or the list's edge cuts as the tooltip
// over it (contributes/celltips.h), in a report-view list that is not a ListCtrlEx
// (which does this itself). Once per list, after it was created.
void ShowCutCellsAsTooltips(wxListCtrl* list);
// The width a report-view list's cell needs to show text whole.
int ListCellTextWidth(const wxListCtrl* list, const wxString& text);

// Check state bits of GetCheckState.
enum ListCheckState {
    CHECK_STATE_CHECKED = 1,
    CHECK_STATE_ENABLED = 2,
};

class ListCtrlEx : public wxListCtrl, public ShownValues {
public:
    // style: wxLC_REPORT | wxLC_VIRTUAL, with or without rules.
    ListCtrlEx(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxLC_REPORT | wxLC_VIRTUAL);
    ~ListCtrlEx() override;

    // For which == wxIMAGE_LIST_SMALL appends the six built-in images (the two sort
    // arrows and the four check boxes) and remembers where they are; in every case
    // hands the list to the control, which owns it from now on. A subclass with
    // images of its own adds them first.
    void AddStateImages(wxImageList* list, int which);

    // Paints the rows on screen again (the generic list reads their texts when it
    // paints them).
    void ShownValuesChanged() override;

    // The generic list draws nothing in its rows window while the rows' positions
    // wait to be worked out again (after the row count or a column's width
    // changed), and works them out only when the program is idle; the toolkit
    // paints a changed window at its next frame, which can come first: a frame
    // with the header and no rows. These lay the rows out at once instead, so
    // every frame shows the rows.
    void SetItemCount(long count);
    bool SetColumnWidth(int column, int width) override;
    void ResizeColumn(int column, int width);

    // Selects and focuses the item and scrolls it into view.
    void SelectItem(long item);
    // The same after clearing every other selection. Costs the same however many
    // rows the list has when the one row selected is the one SelectOnly selected
    // last (a live list's auto scroll); otherwise it walks the rows.
    void SelectOnly(long item);
    // The width a column needs to show text whole in its cells (the text in the
    // list's font and the cell's margins), and to show title whole in its header.
    int CellTextWidth(const wxString& text) const;
    int TitleTextWidth(const wxString& title) const;
    // image -1 removes the header image.
    void SetColumnImage(int column, int image);
    // Sorts by the column in the current order (-1: just repaints). When the
    // subclass sorts, the column becomes the sort column and shows the arrow of the
    // order. Where the rows name their records (RowRecord) the selection moves
    // with them, each row whose selection changes announcing it as a user's
    // would; otherwise a selected row is announced again (wxEVT_LIST_ITEM_SELECTED)
    // since it now shows another record.
    void SortByColumn(int column);
    // Takes ownership; shown on every right-click of a row instead of a menu built
    // per click. The standard items are added to it.
    void SetContextMenu(wxMenu* menu);
    // Inserts Copy, a separator, Export Selected and Export All at the top of the
    // menu, as the menu flags say.
    void AddStandardMenuItems(wxMenu* menu);
    // The export dialogue: all rows or the selected ones.
    void ExportCsv(bool all);
    bool IsCheckColumn(int column) const;

    int GetSortColumn() const { return m_sortColumn; }
    // The column that takes the width the others leave (-1: none) and the width it
    // keeps at the least.
    int GetStretchColumn() const { return m_stretchColumn; }
    int GetStretchMinimum() const { return m_stretchMinimum; }
    bool IsSortDescending() const { return m_sortDescending; }
    // The copy text of the rows (cells from the first data column, TAB between
    // cells, "\n" between rows, none at the end).
    wxString GetRowsText(const std::vector<long>& rows) const;
    // The selected rows in index order.
    std::vector<long> GetSelectedRows() const;

    // The generic list gives its rows as many whole scroll units as its columns'
    // width holds, rounded down, which left the last pixels of the last column
    // out of reach: the rows get enough units to hold every column whole.
    void SetScrollbars(int pixelsPerUnitX, int pixelsPerUnitY, int noUnitsX, int noUnitsY, int xPos = 0,
                       int yPos = 0, bool noRefresh = false) override;
    // Every scroll bar adjustment gives the control's drawing area the rows' whole
    // size as its size request, and the toolkit draws a widget whose request
    // changed again whole, the header too: at every row count change of a live
    // list. The header is drawn when it changes (a column's width or title, a
    // sideways scroll, a new size), not for the rows.
    void AdjustScrollbars() override;

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemColumnImage(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

    // Fills a menu built for one right-click; the base adds the standard items.
    virtual void BuildContextMenu(wxListEvent& rightClick, wxMenu* menu);
    // Reorders the rows; true when it sorted. The base does not sort.
    virtual bool SortItems(int column, bool descending);
    // The record a row shows, by identity (its address), so that a sort moves the
    // selection with its records; null when rows have no such identity (the
    // selection then stays on its row numbers). The base: null.
    virtual const void* RowRecord(long row) const;
    // CHECK_STATE_* bits; the base: unchecked, enabled.
    virtual int GetCheckState(long item, int column) const;
    // The text Copy puts on the clipboard for rows; the base: GetRowsText. A list
    // whose rows are fetched on demand fetches what it lacks here. Empty: nothing
    // is put on the clipboard.
    virtual wxString CopyTextOf(const std::vector<long>& rows);

    int m_imageSortDescending = -1;
    int m_imageSortAscending = -1;
    int m_imageUnchecked = -1;
    int m_imageChecked = -1;
    int m_imageUncheckedDisabled = -1;
    int m_imageCheckedDisabled = -1;
    // Columns before it are neither copied nor exported and keep their width.
    int m_firstDataColumn = 0;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    std::set<int> m_checkColumns;
    // The column that takes the width the others leave, never less than
    // m_stretchMinimum (the list then scrolls sideways); a width the user drags
    // it to becomes its minimum.
    int m_stretchColumn = -1;
    int m_stretchMinimum = 20;
    int m_menuFlags = LIST_MENU_COPY | LIST_MENU_EXPORT_ALL | LIST_MENU_EXPORT_SELECTED;
    wxMenu* m_contextMenu = nullptr;

private:
    // The generic list's child window that shows the rows and gets their mouse
    // events.
    wxWindow* RowsWindow() const;
    wxWindow* HeaderWindow() const;
    // Works out the rows' positions now where they wait for it.
    void LayOutRows();
    // Where the check box of a cell is drawn, in the control's coordinates.
    wxRect CheckImageRect(long item, int column) const;
    std::vector<wxString> RowCells(long item) const;
    std::vector<wxString> HeaderCells() const;
    // Selects the rows that show records, and only them.
    void MoveSelectionToRecords(const std::vector<const void*>& records);

    void OnColumnClick(wxListEvent& event);
    void OnColumnBeginDrag(wxListEvent& event);
    void OnColumnEndDrag(wxListEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDoubleClick(wxMouseEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnExportAll(wxCommandEvent& event);
    void OnExportSelected(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnItemRightClick(wxListEvent& event);

    // The row a context menu was opened on while it is shown, else -1.
    long m_contextRow = -1;
    // Whether the rows window has painted once (the list is on screen and made).
    bool m_rowsPainted = false;
    long m_selectedOnly = -1;  // the row SelectOnly selected last

    wxDECLARE_EVENT_TABLE();
};
