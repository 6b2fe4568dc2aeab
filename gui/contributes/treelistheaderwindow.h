#pragma once

// The title row of the tree list control: owns the column descriptions, paints
// native header buttons with hot tracking, follows the item area's horizontal
// scroll position, and lets the user resize a column by dragging its right border
// (a double click on a border gives the column its best width). Sends the list
// column events to the control. GUI thread.

#include "treelistcolumninfo.h"

#include <wx/cursor.h>
#include <wx/window.h>

#include <memory>
#include <vector>

namespace treelist {

class wxTreeListMainWindow;

class wxTreeListHeaderWindow : public wxWindow {
public:
    wxTreeListHeaderWindow();
    wxTreeListHeaderWindow(wxWindow* parent, wxWindowID id, wxTreeListMainWindow* owner,
                           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                           long style = 0, const wxString& name = "wxtreelistctrlcolumntitles");

    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    int GetWidth() const { return m_total_col_width; }
    const wxTreeListColumnInfo& GetColumn(int column) const;
    int GetColumnWidth(int column) const;
    int GetColumnAlignment(int column) const;
    bool IsColumnEditable(int column) const;
    bool IsColumnShown(int column) const;
    void AddColumn(const wxTreeListColumnInfo& column);
    void InsertColumn(int before, const wxTreeListColumnInfo& column);
    void SetColumnWidth(int column, int width);
    // The first shown column whose right edge lies right of x (unscrolled); -1 past all.
    int ColumnAt(int x) const;
    void RefreshColumnLabel(int column);
    int GetHotTrackColumn() const { return m_hotTrackCol; }
    bool IsDragging() const { return m_isDragging; }

private:
    void Init();
    void AlignToScroll(wxDC& dc);
    void DrawResizeLine();
    void SendColumnEvent(wxEventType type, int x, int y);
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void ColumnsChanged();

    wxTreeListMainWindow* m_owner = nullptr;
    const wxCursor* m_currentCursor = nullptr;
    std::unique_ptr<wxCursor> m_resizeCursor;
    bool m_isDragging = false;
    int m_column = -1;
    int m_currentX = 0;
    int m_minX = 0;
    std::vector<std::unique_ptr<wxTreeListColumnInfo>> m_columns;
    int m_total_col_width = 0;
    int m_hotTrackCol = -1;

    wxDECLARE_DYNAMIC_CLASS(wxTreeListHeaderWindow);
};

}  // namespace treelist
