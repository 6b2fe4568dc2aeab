/*
 * Keeps the columns, draws their titles, and turns mouse input into column resizing and list
 * events sent through the parent. Positions are reckoned in the item area's unscrolled
 * coordinates, so titles stay above their cells when that area scrolls sideways. Changes to the
 * columns end in ColumnsChanged, which makes the item area update its scrollbars and marks it
 * dirty. OnMouse carries a drag from one event to the next in m_isDragging, m_column, m_minX and
 * m_currentX.
 */
#include "treelistheaderwindow.h"

#include "treelistmainwindow.h"

#include <wx/dcbuffer.h>
#include <wx/dcscreen.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <cstdlib>

namespace treelist {

const wxTreeListColumnInfo wxInvalidTreeListColumnInfo;

wxIMPLEMENT_DYNAMIC_CLASS(wxTreeListHeaderWindow, wxWindow);

namespace {
bool ValidColumn(int column, int count) { return column >= 0 && column < count; }
}  // namespace

wxTreeListHeaderWindow::wxTreeListHeaderWindow() { Init(); }

wxTreeListHeaderWindow::wxTreeListHeaderWindow(wxWindow* parent, wxWindowID id, wxTreeListMainWindow* owner,
                                               const wxPoint& pos, const wxSize& size, long style,
                                               const wxString& name) {
    Init();
    // The buffered paint DC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, style, name);
    m_owner = owner;
    m_resizeCursor = std::make_unique<wxCursor>(wxCURSOR_SIZEWE);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // Handlers are bound after m_owner is set, because painting and mouse handling use it without
    // a check.
    Bind(wxEVT_PAINT, &wxTreeListHeaderWindow::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    BindMouseEvents(this, &wxTreeListHeaderWindow::OnMouse);
    Bind(wxEVT_SET_FOCUS, &wxTreeListHeaderWindow::OnSetFocus, this);
}

void wxTreeListHeaderWindow::Init() {
    m_currentCursor = nullptr;
    m_isDragging = false;
    m_total_col_width = 0;
    m_hotTrackCol = -1;
}

const wxTreeListColumnInfo& wxTreeListHeaderWindow::GetColumn(int column) const {
    wxCHECK_MSG(ValidColumn(column, GetColumnCount()), wxInvalidTreeListColumnInfo, "Invalid column");
    return *m_columns[column];
}

int wxTreeListHeaderWindow::GetColumnWidth(int column) const {
    wxCHECK_MSG(ValidColumn(column, GetColumnCount()), -1, "Invalid column");
    return m_columns[column]->GetWidth();
}

int wxTreeListHeaderWindow::GetColumnAlignment(int column) const {
    wxCHECK_MSG(ValidColumn(column, GetColumnCount()), 0, "Invalid column");
    return m_columns[column]->GetAlignment();
}

bool wxTreeListHeaderWindow::IsColumnEditable(int column) const {
    wxCHECK_MSG(ValidColumn(column, GetColumnCount()), false, "Invalid column");
    return m_columns[column]->IsEditable();
}

bool wxTreeListHeaderWindow::IsColumnShown(int column) const {
    wxCHECK_MSG(ValidColumn(column, GetColumnCount()), true, "Invalid column");
    return m_columns[column]->IsShown();
}

// Call this after m_columns and m_total_col_width are both updated, so the item area does not work
// from half a change. Without an owner there is nothing to tell.
void wxTreeListHeaderWindow::ColumnsChanged() {
    if (!m_owner) return;
    m_owner->UpdateScrollbars();
    m_owner->SetDirty();
}

void wxTreeListHeaderWindow::AddColumn(const wxTreeListColumnInfo& column) {
    // Each column sits behind its own pointer, so a reference handed out by GetColumn stays valid
    // when the vector grows.
    m_columns.push_back(std::make_unique<wxTreeListColumnInfo>(column));
    m_total_col_width += column.GetWidth();
    ColumnsChanged();
}

void wxTreeListHeaderWindow::InsertColumn(int before, const wxTreeListColumnInfo& column) {
    // An index equal to the column count is refused too; AddColumn is the way to append.
    wxCHECK_RET(before >= 0 && before < GetColumnCount(), "Invalid column");
    m_columns.insert(m_columns.begin() + before, std::make_unique<wxTreeListColumnInfo>(column));
    m_total_col_width += column.GetWidth();
    ColumnsChanged();
}

void wxTreeListHeaderWindow::SetColumnWidth(int column, int width) {
    wxCHECK_RET(ValidColumn(column, GetColumnCount()), "Invalid column");
    // The total is corrected by the difference: with a total of 300, a column going from 100 to
    // 130 gives 200, then 330.
    m_total_col_width -= m_columns[column]->GetWidth();
    m_columns[column]->SetWidth(width);
    m_total_col_width += width;
    ColumnsChanged();
}

// Takes an unscrolled x and skips hidden columns. With widths 100, 50 (hidden) and 80, the right
// edges are 100 and 180: x = 120 gives column 2, x = 100 also gives column 2, and x = 180 gives
// -1.
int wxTreeListHeaderWindow::ColumnAt(int x) const {
    int right = 0;
    for (int i = 0; i < GetColumnCount(); ++i) {
        if (!m_columns[i]->IsShown()) continue;
        right += m_columns[i]->GetWidth();
        if (x < right) return i;
    }
    return -1;
}

void wxTreeListHeaderWindow::RefreshColumnLabel(int column) {
    // The -1 that ColumnAt gives beyond the last column arrives here from OnMouse and is passed
    // over.
    if (column < 0 || column >= GetColumnCount()) return;
    int x = 0;
    for (int i = 0; i < column; ++i)
        if (m_columns[i]->IsShown()) x += m_columns[i]->GetWidth();
    int y = 0;
    // The sum of widths is an unscrolled position, while RefreshRect wants a window position.
    m_owner->CalcScrolledPosition(x, 0, &x, &y);
    RefreshRect(wxRect(x, 0, m_columns[column]->GetWidth(), GetSize().GetHeight()));
}

void wxTreeListHeaderWindow::AlignToScroll(wxDC& dc) {
    int xpix, ypix, x, y;
    m_owner->GetScrollPixelsPerUnit(&xpix, &ypix);
    m_owner->GetViewStart(&x, &y);
    // Moves the origin left by the scrolled distance: a view start of 3 units of 10 pixels gives
    // -30, so a column at 100 is drawn at 70.
    dc.SetDeviceOrigin(-x * xpix, 0);
}

void wxTreeListHeaderWindow::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    AlignToScroll(dc);
    int w, h, y;
    GetClientSize(&w, &h);
    // Turns w into the unscrolled right edge, to match x below: a client width of 400 scrolled by
    // 30 gives 430. If the columns end at 350, the filler button after the loop is 80 wide.
    m_owner->CalcUnscrolledPosition(w, 0, &w, &y);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    wxImageList* images = m_owner->GetImageList();
    int x = 0;
    for (int i = 0; i < GetColumnCount(); ++i) {
        if (x >= w) return;  // no filler once the columns fill the width
        const wxTreeListColumnInfo& column = *m_columns[i];
        if (!column.IsShown()) continue;
        wxHeaderButtonParams params;
        params.m_labelColour = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
        params.m_labelFont = GetFont();
        params.m_labelText = column.GetText();
        params.m_labelAlignment = column.GetAlignment();
        if (column.GetImage() != -1 && images) params.m_labelBitmap = images->GetBitmap(column.GetImage());
        wxRendererNative::Get().DrawHeaderButton(this, dc, wxRect(x, 0, column.GetWidth(), h),
                                                 i == m_hotTrackCol ? int(wxCONTROL_CURRENT) : 0,
                                                 wxHDR_SORT_ICON_NONE, &params);
        x += column.GetWidth();
    }
    if (x < w) wxRendererNative::Get().DrawHeaderButton(this, dc, wxRect(x, 0, w - x, h));
}

// Inverts the screen pixels along a line from the header's top to the item area's bottom. A second
// call with the same m_currentX and scroll position restores them, so the line must be erased
// before m_currentX changes. AlignToScroll makes up for m_currentX being unscrolled.
void wxTreeListHeaderWindow::DrawResizeLine() {
    int x1 = m_currentX, y1 = 0;
    ClientToScreen(&x1, &y1);
    int x2 = m_currentX, y2 = 0;
    m_owner->GetClientSize(nullptr, &y2);
    m_owner->ClientToScreen(&x2, &y2);
    wxScreenDC dc;
    dc.SetLogicalFunction(wxINVERT);
    dc.SetPen(wxPen(*wxBLACK, 2, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    AlignToScroll(dc);
    dc.DrawLine(x1, y1, x2, y2);
    dc.SetLogicalFunction(wxCOPY);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

void wxTreeListHeaderWindow::SendColumnEvent(wxEventType type, int x, int y) {
    wxWindow* parent = GetParent();
    wxListEvent event(type, parent->GetId());
    event.SetEventObject(parent);
    // The y is counted from the header's bottom edge: y = 5 in a header 22 high becomes -17. The
    // column is taken from m_column, which OnMouse must have set beforehand.
    event.m_pointDrag = wxPoint(x, y - GetSize().GetHeight());
    event.m_col = m_column;
    parent->GetEventHandler()->ProcessEvent(event);
}

// Works in three stages: hover highlight, a running drag, then the search for the column under the
// pointer. A drag returns before the search, so m_column and m_minX keep the values of the border
// that was grabbed.
void wxTreeListHeaderWindow::OnMouse(wxMouseEvent& event) {
    int x, y;
    m_owner->CalcUnscrolledPosition(event.GetX(), 0, &x, &y);

    if (event.Moving()) {
        const int column = ColumnAt(x);
        if (column != m_hotTrackCol) {
            // Refreshing just marks the area for a later paint, so OnPaint already sees the new
            // m_hotTrackCol.
            RefreshColumnLabel(column);
            if (m_hotTrackCol >= 0) RefreshColumnLabel(m_hotTrackCol);
            m_hotTrackCol = column;
        }
    } else if (event.Leaving() && m_hotTrackCol >= 0) {
        RefreshColumnLabel(m_hotTrackCol);
        m_hotTrackCol = -1;
    }

    if (m_isDragging) {
        SendColumnEvent(wxEVT_LIST_COL_DRAGGING, event.GetX(), event.GetY());
        int limit, unused;
        m_owner->CalcUnscrolledPosition(GetClientSize().GetWidth(), 0, &limit, &unused);
        // A client width of 400 scrolled by 30 puts the limit at 424. The erase tests the old
        // position against it and the redraw tests the new one.
        limit -= 6;
        if (m_currentX < limit) DrawResizeLine();  // erases the old line
        // Where the button goes up counts too: the last motion before it can be
        // merged away or come late.
        m_currentX = std::max(m_minX + 7, x);  // a column stays at least 7 pixels wide
        if (event.ButtonUp()) {
            m_isDragging = false;
            // The capture may already be gone, and releasing one that is not held is an error in
            // wxWidgets.
            if (HasCapture()) ReleaseMouse();
            // With the left edge at 100 and the button released at 250 the width becomes 150. It
            // is set before the end event, so a handler reads the new width.
            SetColumnWidth(m_column, m_currentX - m_minX);
            Refresh();
            SendColumnEvent(wxEVT_LIST_COL_END_DRAG, event.GetX(), event.GetY());
        } else if (m_currentX < limit) {
            DrawResizeLine();
        }
        return;
    }

    // Finds the column under x, its left edge m_minX, and whether x is within 2 pixels of its
    // right edge. With widths 100 and 80, x = 101 still counts as the border of column 0, with
    // m_minX 0, so a drag resizes column 0; x = 150 gives column 1 with m_minX 100.
    m_minX = 0;
    bool hitBorder = false;
    int right = 0;
    for (int j = 0; j < GetColumnCount(); ++j) {
        if (!IsColumnShown(j)) continue;
        right += GetColumnWidth(j);
        m_column = j;
        if (std::abs(x - right) < 3) {
            hitBorder = true;
            break;
        }
        if (x < right) break;
        m_minX = right;
    }

    // A left click is reported on the press and a right click on the release. A left press on a
    // border starts a resize instead.
    if (event.LeftDown() || event.RightUp()) {
        if (hitBorder && event.LeftDown()) {
            m_isDragging = true;
            CaptureMouse();
            m_currentX = x;
            DrawResizeLine();
            SendColumnEvent(wxEVT_LIST_COL_BEGIN_DRAG, event.GetX(), event.GetY());
        } else {
            SendColumnEvent(event.LeftDown() ? wxEVT_LIST_COL_CLICK : wxEVT_LIST_COL_RIGHT_CLICK, event.GetX(),
                            event.GetY());
        }
    } else if (event.LeftDClick() && hitBorder) {
        SetColumnWidth(m_column, m_owner->BestColumnWidth(m_column));
        Refresh();
    } else if (event.Moving()) {
        if (hitBorder) {
            // SetCursor is called just when the pointer enters or leaves a border zone;
            // m_currentCursor remembers which cursor is set and is null until the first change.
            if (m_currentCursor == wxSTANDARD_CURSOR || !m_currentCursor) {
                m_currentCursor = m_resizeCursor.get();
                SetCursor(*m_currentCursor);
            }
        } else if (m_currentCursor && m_currentCursor != wxSTANDARD_CURSOR) {
            m_currentCursor = wxSTANDARD_CURSOR;
            SetCursor(*m_currentCursor);
        }
    }
}

// Keyboard focus belongs to the item area, so the header hands it on.
void wxTreeListHeaderWindow::OnSetFocus(wxFocusEvent&) {
    if (m_owner) m_owner->SetFocus();
}

}  // namespace treelist
