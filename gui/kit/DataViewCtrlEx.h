#pragma once

// The control of the sortable grids: a wxDataViewCtrl over a DataViewListModelEx
// with column adders, a percentage-bar column, copying rows (Ctrl+C: the selected
// rows; the context menu's Copy: the clicked row), the context menu with Copy and
// the two exports, CSV export, the whole text of a cell its column or the view's
// edge cuts as the tooltip over it (contributes/celltips.h), and scroll bars that
// are drawn whenever the rows or columns reach past the control. The model sorts when the user clicks a sortable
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

    // Column adders; each appends one column showing the model column. A column
    // starts at the width given, no narrower than its title needs (with the sort
    // arrow of a sortable column). Each time the control is shown or resized the
    // columns are fitted to it (FitColumns). A text too long for its cell is cut at
    // its end.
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

    // Fits the columns to the control's width, on screen only (widths are known
    // there); called when the control is shown or resized, and by an owner whose
    // rows changed their texts' widths; not while the user drags a column border:
    // - a column the user dragged keeps the width the user gave it;
    // - the others start from the width they were added with; when they do not all
    //   fit, a column wider than its title and the shown cells need gives up what it
    //   does not need, the one with most to spare first; when they still do not
    //   fit because the user dragged a column wider, or the stretch column may
    //   give way (LetColumnGiveWay), the stretch column gives way
    //   down to its title's width (else the view scrolls);
    // - the width left over goes first to columns whose shown cells are cut (up to
    //   what their texts need), then to the stretch column.
    void FitColumns();
    // The view column that takes the width left over; by default the first one with
    // a title that is not a check box column. -1 restores the default.
    void SetStretchColumn(int viewColumn) { m_stretchColumn = viewColumn; }
    int GetStretchColumn() const;
    // Gives a view column a new width to fit from, as if it had been added with it
    // (an owner widening a column to a text it knows).
    void SetColumnWidth(unsigned viewColumn, int width);
    // Lets the view column, as the stretch column, cut its texts down to its title
    // rather than have the view scroll its last columns out of sight (a
    // description whose whole text is its tooltip).
    void LetColumnGiveWay(unsigned viewColumn);
    bool ColumnGivesWay(unsigned viewColumn) const {
        return viewColumn < m_columns.size() && m_columns[viewColumn].givesWay;
    }
    // The width the user dragged the view column to in the header, -1 when the user
    // did not.
    int GetUserWidth(unsigned viewColumn) const;

    // The width a cell of view's list model needs to show its text whole: the text
    // (bold where the model's attributes say so), an icon-text cell's icon, and the
    // renderer's padding. 0 for an empty cell, a column without text (check boxes,
    // bars) or a model that is not a list.
    static int CellWidth(const wxDataViewCtrl& view, unsigned row, const wxDataViewColumn& column);

private:
    // Gives a column just appended width, or its title's width when that is more.
    wxDataViewColumn* AddAtLeastTitleWide(wxDataViewColumn* column, int width);
    void OnSize(wxSizeEvent& event);
    // The whole text of the cell at point (client coordinates) when less of it is
    // on screen than it takes; empty otherwise.
    wxString CutTextAt(const wxPoint& point);
    // A drag of a column border in the header starts (dragging) or ends.
    void OnColumnDrag(bool dragging);
    // The width a column's shown cells need for their texts, 0 for a column
    // without text (check boxes, bars).
    int CellsWidth(wxDataViewColumn* column) const;
    std::vector<wxString> RowCells(unsigned row) const;
    std::vector<wxString> HeaderCells() const;

    void OnContextMenu(wxDataViewEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnExportAll(wxCommandEvent& event);
    void OnExportSelected(wxCommandEvent& event);

    DataViewListModelEx* m_model = nullptr;  // owned by the wxDataViewCtrl's reference
    // The row a context menu was opened on while it is shown, else -1.
    int m_contextRow = -1;
    // What the fit knows of one view column (widths in pixels).
    struct ColumnState {
        int added = 0;         // the width it was added with, or an owner gave it
        int user = -1;         // the width the user dragged it to, -1 none
        bool givesWay = false;  // LetColumnGiveWay
        int atDragStart = -1;  // its width when the header drag under way started
        int fitted = -1;       // the width the last FitColumns with rows gave it, -1 none
    };
    std::vector<ColumnState> m_columns;  // by view column
    // The button is down in the header (between the toolkit's press and its end).
    bool m_pressed = false;
    // A header drag is under way, or its last width not taken yet: the toolkit is
    // giving the dragged column its widths, and no fit may undo them.
    bool m_dragging = false;
    int m_stretchColumn = -1;

    wxDECLARE_EVENT_TABLE();
};
