#pragma once

// The control of the sortable grids: a wxDataViewCtrl over a DataViewListModelEx
// with column adders, a percentage-bar column, copying rows (Ctrl+C: the selected
// rows; the context menu's Copy: the clicked row), the context menu with Copy and
// the two exports, and CSV export. The model sorts when the user clicks a sortable
// header. GUI thread only.

#include <wx/dataview.h>

#include <utility>
#include <vector>

#include "gui/kit/ShownValues.h"

class DataViewListModelEx;

class DataViewCtrlEx : public wxDataViewCtrl, public ShownValues {
public:
    DataViewCtrlEx(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0,
                   const wxValidator& validator = wxDefaultValidator);

    // Only DataViewListModelEx models are to be associated: the menu, copy and
    // export use the model as one.
    bool AssociateModel(wxDataViewModel* model) override;
    DataViewListModelEx* GetListModel() const { return m_model; }

    // Tells the native view, row by row, that the rows on screen changed (a repaint
    // alone does not make it read them again); rows off screen, and a view that is
    // not on screen, are read when shown.
    void ShownValuesChanged() override;
    // The model rows the view shows at least partly: [first, first + count).
    // count is 0 without rows; a bounded guess from the top when the view cannot
    // say (not laid out yet).
    std::pair<unsigned, unsigned> ShownRows() const;

    // The first selected item, the null item when none is.
    wxDataViewItem GetSelection() const;
    bool HasSelection() const;

    // Column adders; each appends one column showing the model column. A width is
    // a minimum: a column starts no narrower than its title needs (with the sort
    // arrow of a sortable column; the user may still narrow it), and the width the
    // control has beyond its columns goes to the first column rather than the last. A text too long for
    // its cell is cut in the middle.
    bool AddTextColumn(int modelColumn, const wxString& title, int align, int width, int flags);
    void AddToggleColumn(int modelColumn, const wxString& title, int align, int width, int flags);
    bool AddIconTextColumn(int modelColumn, const wxString& title, int align, int width, int flags);
    // A percentage bar (0 to 100), centred, at least minWidth wide.
    void AddProgressColumn(int modelColumn, const wxString& title, int width, int minWidth, int flags);

    // The export dialogue: all rows or the selected ones.
    void ExportCsv(bool all);

    // The copy text of the model rows: the values of the model columns 0 to the
    // view's column count - 1, TAB between cells, "\n" between rows, none at the end.
    wxString GetRowsText(const std::vector<unsigned>& rows) const;
    // The model rows of the selected items, in the order the selection gives them.
    std::vector<unsigned> GetSelectedRows() const;

    // The width a column's title needs in this control's header, sort arrow included
    // when sortable.
    int TitleWidth(const wxString& title, bool sortable) const;

private:
    // Gives a column just appended width, or its title's width when that is more.
    wxDataViewColumn* AddAtLeastTitleWide(wxDataViewColumn* column, int width);
    void OnSize(wxSizeEvent& event);
    void GiveSpareWidth();
    std::vector<wxString> RowCells(unsigned row) const;
    std::vector<wxString> HeaderCells() const;

    void OnContextMenu(wxDataViewEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnExportAll(wxCommandEvent& event);
    void OnExportSelected(wxCommandEvent& event);

    DataViewListModelEx* m_model = nullptr;  // owned by the wxDataViewCtrl's reference
    // The row a context menu was opened on while it is shown, else -1.
    int m_contextRow = -1;
    // The first column's width as added, -1 before the first column; it gets the
    // spare width on top of it each time the control is resized.
    int m_firstBaseWidth = -1;
    // Each column's width as it was added, by view column.
    std::vector<int> m_addedWidths;

    wxDECLARE_EVENT_TABLE();
};
