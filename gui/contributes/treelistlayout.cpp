// The item area's layout, painting, scrolling, visibility and hit testing.

#include "treelistctrl.h"
#include "treelistheaderwindow.h"
#include "treelistmainwindow.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace treelist {

namespace {

// Row heights grow by 10 % from 30 pixels, by 2 below.
int PadHeight(int h) { return h >= 30 ? h + h / 10 : h + 2; }

// Rows are tested for exposure this wide, whatever the window's width.
constexpr int kRowTestWidth = 10000;

}  // namespace

int wxTreeListMainWindow::RowHeight(wxTreeListItem* item) const {
    // Without variable heights, all rows share m_lineHeight, which MeasureItem raises to the
    // tallest item measured.
    return HasFlag(wxTR_HAS_VARIABLE_ROW_HEIGHT) ? item->GetHeight() : m_lineHeight;
}

int wxTreeListMainWindow::MainColumnStart() const {
    // Hidden columns take no room, so they add nothing to the left edge of the main column.
    int x = 0;
    for (int i = 0; i < m_mainColumn && i < GetColumnCount(); ++i)
        if (m_header->IsColumnShown(i)) x += m_header->GetColumnWidth(i);
    return x;
}

void wxTreeListMainWindow::RecalcLineHeight() {
    wxClientDC dc(this);
    dc.SetFont(m_normalFont);
    // Sets the height anew from the normal font, which can also lower it, while MeasureItem only
    // raises it. A character height of 16 with a spacing of 4 gives 20, padded to 22; a sum of 30
    // would give 33.
    m_lineHeight = PadHeight(dc.GetCharHeight() + m_linespacing);
}

void wxTreeListMainWindow::MeasureItem(wxTreeListItem* item, wxDC& dc) {
    dc.SetFont(ItemFont(item));
    wxString text = item->GetText(m_mainColumn);
    // A space stands in for an empty text, so the row still gets the height of its font.
    if (text.empty()) text = " ";
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(text, &w, &h);
    // The dc is shared by the whole layout pass, so the item's font must not stay set.
    dc.SetFont(m_normalFont);
    // The taller of text and image counts: 14 and 16 give 16, padded to 18.
    h = PadHeight(std::max(h, m_imgHeight));
    item->SetHeight(h);
    if (h > m_lineHeight) m_lineHeight = h;
    item->SetWidth(m_imgWidth + w + 2);
}

void wxTreeListMainWindow::LayoutLevel(wxTreeListItem* item, wxDC& dc, int level, int& y, int xStart) {
    // Places the item and its open descendants, moving y down by one row for each. PaintSubtree
    // works out x by the same formula, and the two have to stay alike, or hit tests before and
    // after a paint would differ.
    int x = xStart + 2;
    if (HasFlag(wxTR_LINES_AT_ROOT)) x += 5;
    x += HasButtons() ? m_btnWidth - m_btnWidth2 : static_cast<int>(m_indent - m_indent / 2);
    if (!(HasFlag(wxTR_HIDE_ROOT) && level == 0)) {
        MeasureItem(item, dc);
        // With buttons 9 wide and an indent of 16, the base is 2 + 9 - 4 = 7, so level 2 lies at
        // 39. Under a hidden root its children count as the first level and lie at 7.
        item->SetX(x + static_cast<int>(m_indent) * (HasFlag(wxTR_HIDE_ROOT) ? level - 1 : level));
        item->SetY(y);
        y += RowHeight(item);
        // Rows below a collapsed item keep whatever coordinates they had. Code that uses an item's
        // position has to check first that its ancestors are open.
        if (!item->IsExpanded()) return;
    }
    for (wxTreeListItem* child : item->GetChildren()) LayoutLevel(child, dc, level + 1, y, xStart);
}

void wxTreeListMainWindow::LayoutItems() {
    // Leaves m_dirty alone. Callers that need coordinates at once run this early, and OnIdle still
    // repaints and adjusts the scrollbars.
    if (!m_rootItem) return;
    wxClientDC dc(this);
    PrepareDC(dc);
    dc.SetFont(m_normalFont);
    dc.SetPen(m_dottedPen);
    int y = 2;
    LayoutLevel(m_rootItem, dc, 0, y, MainColumnStart());
}

void wxTreeListMainWindow::OnIdle(wxIdleEvent&) {
    // Any number of changes between two idle events costs one layout. The scrollbars come after it
    // because their range is taken from the new row positions.
    if (!m_dirty) return;
    m_dirty = false;
    LayoutItems();
    Refresh();
    UpdateScrollbars();
}

// ---- painting ----

void wxTreeListMainWindow::OnPaint(wxPaintEvent&) {
    // The paint dc is created before the early return below, since a paint event has to be
    // answered with one even if there is nothing to draw.
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    PrepareDC(dc);
    if (!m_rootItem || GetColumnCount() <= 0) return;

    if (HasButtons()) {
        // A button of 9 has halves of 4, and the indent becomes 16, as 9 + 5 = 14 is less.
        m_btnWidth = m_btnHeight = 9;
        m_btnWidth2 = m_btnWidth / 2;
        m_btnHeight2 = m_btnHeight / 2;
        m_indent = std::max<unsigned>(16, m_btnWidth + 5);
    }
    dc.SetFont(m_normalFont);
    dc.SetPen(m_dottedPen);
    int y = 0;
    PaintSubtree(m_rootItem, dc, 0, y, MainColumnStart());
}

void wxTreeListMainWindow::PaintSubtree(wxTreeListItem* item, wxDC& dc, int level, int& y, int xStart) {
    // A hidden root has no row, so its children are painted as level 1, whether it counts as
    // expanded or not.
    if (HasFlag(wxTR_HIDE_ROOT) && level == 0) {
        for (wxTreeListItem* child : item->GetChildren()) PaintSubtree(child, dc, 1, y, xStart);
        return;
    }
    int x = xStart + 2;
    if (HasFlag(wxTR_LINES_AT_ROOT)) x += 5;
    x += HasButtons() ? m_btnWidth - m_btnWidth2 : static_cast<int>(m_indent - m_indent / 2);
    x += static_cast<int>(m_indent) * (HasFlag(wxTR_HIDE_ROOT) ? level - 1 : level);
    // Each displayed item is visited and gets its position here, even outside the exposed area,
    // because the rows below depend on y. Only the drawing is limited to exposed rows.
    item->SetX(x);
    const int top = y;
    item->SetY(top);
    const int h = RowHeight(item);
    const int middle = top + h / 2;
    y = top + h;
    const int mainWidth = m_header->GetColumnWidth(m_mainColumn);
    const int total = m_header->GetWidth();

    // The exposure test works in window coordinates, so the unscrolled top is converted first.
    if (IsExposed(0, CalcScrolledPosition(wxPoint(0, top)).y, kRowTestWidth, h)) {
        if (HasFlag(wxTR_ROW_LINES)) {
            dc.SetPen(GetBackgroundColour() == *wxWHITE ? wxPen(wxColour(227, 238, 255, 255)) : *wxWHITE_PEN);
            dc.DrawLine(0, top, total, top);
            dc.DrawLine(0, top + h, total, top + h);
        }
        // The row goes first, as its background may fill the full width and would cover the lines
        // and the button.
        PaintRow(item, dc);

        dc.SetBrush(*wxWHITE_BRUSH);
        dc.SetPen(m_dottedPen);
        // Keeps the lines and buttons of deeply nested rows from running into the next column. The
        // height is merely large enough not to cut anything.
        dc.SetClippingRegion(xStart, top, mainWidth, kRowTestWidth);
        if (!HasFlag(wxTR_NO_LINES)) {
            const int left = std::max(x - static_cast<int>(m_indent), xStart + 2);
            if (HasButtons()) {
                if (item->CanExpand()) {
                    // The line leaves a gap for the button. With x = 39 and an indent of 16, it
                    // runs from 23 to 35 and from 44 to 49. An item that can't expand gets one
                    // line from 23 to 49.
                    dc.DrawLine(left, middle, x - m_btnWidth2, middle);
                    dc.DrawLine(x + m_btnWidth - m_btnWidth2, middle, x + m_btnWidth - m_btnWidth2 + 5, middle);
                } else {
                    dc.DrawLine(left, middle, x + m_btnWidth - m_btnWidth2 + 5, middle);
                }
            } else {
                dc.DrawLine(left, middle, x - static_cast<int>(m_indent / 2), middle);
            }
        }
        if (item->CanExpand() && HasButtons()) {
            if (HasFlag(wxTR_TWIST_BUTTONS)) {
                dc.SetPen(*wxBLACK_PEN);
                dc.SetBrush(m_hilightBrush);
                wxPoint corners[3];
                // A closed item gets a triangle pointing right, an open one a triangle pointing
                // down.
                if (!item->IsExpanded()) {
                    corners[0] = wxPoint(x - m_btnWidth / 3, middle - m_btnHeight2 - 1);
                    corners[1] = wxPoint(x - m_btnWidth / 3, middle + m_btnHeight2 + 1);
                    corners[2] = wxPoint(x - m_btnWidth / 3 + m_btnWidth2 + 1, middle);
                } else {
                    corners[0] = wxPoint(x - m_btnWidth2 - 1, middle - m_btnHeight / 3);
                    corners[1] = wxPoint(x + m_btnWidth2 + 1, middle - m_btnHeight / 3);
                    corners[2] = wxPoint(x, middle - m_btnHeight / 3 + m_btnHeight2 + 1);
                }
                dc.DrawPolygon(3, corners, 0, 0, wxODDEVEN_RULE);
            } else {
                wxRendererNative::GetDefault().DrawTreeItemButton(
                    this, dc, wxRect(x - m_btnWidth2, middle - m_btnHeight2, m_btnWidth, m_btnHeight),
                    item->IsExpanded() ? int(wxCONTROL_EXPANDED) : 0);
            }
        }
        // Clipping regions intersect in wxWidgets, so one left in place would also cut the cells
        // of the next row.
        dc.DestroyClippingRegion();
    }
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(m_dottedPen);
    dc.SetTextForeground(*wxBLACK);
    if (!item->IsExpanded()) return;

    // The vertical line begins below the icon when images are used, and at the bottom of the row
    // otherwise.
    int lineStart = m_imgWidth > 0 ? middle + m_imgHeight2 : middle + h / 2;
    for (wxTreeListItem* child : item->GetChildren()) {
        // Taken before the recursion, which moves y past the child's whole subtree.
        const int childMiddle = y + h / 2;
        PaintSubtree(child, dc, level + 1, y, xStart);
        if (!HasFlag(wxTR_NO_LINES)) {
            dc.SetClippingRegion(xStart, top, mainWidth, kRowTestWidth);
            dc.SetPen(m_dottedPen);
            // Drawn after the child, whose background would cover it. Each piece starts where the
            // last one ended. With rows of 20, a parent at 0 without images and two childless
            // children, the pieces run from 20 to 30 and from 30 to 50.
            dc.DrawLine(x, lineStart, x, childMiddle);
            dc.DestroyClippingRegion();
        }
        lineStart = childMiddle;
    }
}

void wxTreeListMainWindow::PaintRow(wxTreeListItem* item, wxDC& dc) {
    dc.SetFont(ItemFont(item));
    const wxItemAttr* attr = item->GetAttributes();
    const wxColour itemText = attr && attr->HasTextColour() ? attr->GetTextColour() : GetForegroundColour();
    const wxColour hilightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    const int total = m_header->GetWidth();
    const int y = item->GetY();
    const int h = RowHeight(item);
    const int rowOff = HasFlag(wxTR_ROW_LINES) ? 1 : 0;
    const int colOff = HasFlag(wxTR_COLUMN_LINES) ? 1 : 0;
    dc.SetClippingRegion(0, y, total, h);

    wxString mainText = item->GetText(m_mainColumn);
    wxCoord measured = 0, textH = 0;
    dc.GetTextExtent(mainText.empty() ? wxString(" ") : mainText, &measured, &textH);

    wxBrush brush(attr && attr->HasBackgroundColour() ? attr->GetBackgroundColour() : GetBackgroundColour());
    wxPen pen = *wxTRANSPARENT_PEN;
    wxColour textColour = itemText;
    // A selected row gets the highlight, in weaker colours without focus or during a drag. A
    // current row that isn't selected gets just a border, and only with focus.
    auto rowColouring = [&] {
        if (item->IsSelected()) {
            const bool focused = m_hasFocus && !m_isDragging;
            brush = focused ? m_hilightBrush : m_hilightUnfocusedBrush;
            pen = focused ? *wxBLACK_PEN : *wxTRANSPARENT_PEN;
            textColour = hilightText;
        } else if (item == m_curItem) {
            pen = m_hasFocus ? *wxBLACK_PEN : *wxTRANSPARENT_PEN;
        } else {
            textColour = itemText;
        }
    };
    if (HasFlag(wxTR_FULL_ROW_HIGHLIGHT)) {
        rowColouring();
        dc.SetBrush(brush);
        dc.SetPen(pen);
        dc.DrawRectangle(0, y + rowOff, total, h - rowOff);
    }
    // Centres the text vertically: a row of 22 and a text of 16 give 3 pixels above. A text taller
    // than the row starts at its top.
    const int textOffset = h > textH ? (h - textH) / 2 : 0;

    int cellLeft = 0;
    for (int column = 0; column < GetColumnCount(); ++column) {
        if (!m_header->IsColumnShown(column)) continue;
        const int width = m_header->GetColumnWidth(column);
        // The old region has to go first, because a new one would only be intersected with it and
        // each later cell would come out empty.
        dc.DestroyClippingRegion();
        dc.SetClippingRegion(cellLeft, y, width, h);
        int x;
        if (column == m_mainColumn) {
            x = item->GetX() + 2;
            // Moves the text past the button: an item at 39 with a button of 9 has its text at 39
            // + 2 + 5 + 5 = 51. Without buttons it moves left by half the indent.
            x += HasButtons() ? m_btnWidth - m_btnWidth2 + 5 : -static_cast<int>(m_indent / 2);
        } else {
            x = cellLeft + 2;
        }
        const wxString text = item->GetText(column);
        const int alignment = m_header->GetColumnAlignment(column);
        if (alignment == wxALIGN_RIGHT || alignment == wxALIGN_CENTRE) {
            wxCoord th = 0;
            dc.GetTextExtent(text, &measured, &th);
            // Two pixels kept at each side, as the left-aligned text has them.
            const int room = width - measured - colOff - 4;
            // For a width of 100, a text of 40 and no column lines, room is 56: right alignment
            // adds 56 and centring 28 to the 2 already there. A text that is too wide isn't
            // shifted, so its beginning stays in view.
            x += alignment == wxALIGN_RIGHT ? std::max(0, room) : std::max(0, room / 2);
        }
        const int textX = x;
        // Hit testing, the editor and CutCellText take the text position from here, so it is the
        // one of the last paint.
        if (column == m_mainColumn) item->SetTextX(textX);
        if (!HasFlag(wxTR_FULL_ROW_HIGHLIGHT)) {
            if (column == m_mainColumn) {
                rowColouring();
                dc.SetBrush(brush);
                dc.SetPen(pen);
                // Without full-row highlighting, only the area behind the main column's text is
                // coloured. The other cells go back to the item's own text colour, since the
                // highlight colour is meant for the highlight background.
                dc.DrawRectangle(textX, y + rowOff, measured, h - rowOff);
            } else {
                textColour = itemText;
            }
        }
        if (HasFlag(wxTR_COLUMN_LINES)) {
            dc.SetPen(GetBackgroundColour() == *wxWHITE ? wxPen(wxColour(227, 238, 255, 255)) : *wxWHITE_PEN);
            // The line takes the last pixel of the cell, which colOff keeps free of text.
            dc.DrawLine(cellLeft + width - 1, y, cellLeft + width - 1, y + h);
        }
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(textColour);
        // A text its column cuts ends in an ellipsis, as every list's does.
        const int room = cellLeft + width - colOff - 2 - textX;
        const bool cut = room > 0 && dc.GetTextExtent(text).x > room;
        dc.DrawText(cut ? wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, room) : text, textX, y + textOffset);
        cellLeft += width;
    }
    dc.DestroyClippingRegion();
    dc.SetFont(m_normalFont);
}

// ---- scrolling ----

int wxTreeListMainWindow::TreeBottom(wxTreeListItem* item) const {
    // The lowest edge of the displayed rows below the item. Collapsed branches are left out, as
    // their coordinates may be old.
    int bottom = item->GetY() + RowHeight(item);
    if (item->IsExpanded() || (item == m_rootItem && HasFlag(wxTR_HIDE_ROOT)))
        for (wxTreeListItem* child : item->GetChildren()) bottom = std::max(bottom, TreeBottom(child));
    return bottom;
}

void wxTreeListMainWindow::UpdateScrollbars() {
    if (!m_rootItem) {
        // Without items, all zeros take the scrollbars away.
        SetScrollbars(0, 0, 0, 0, 0, 0);
        return;
    }
    int xUnit, yUnit;
    GetScrollPixelsPerUnit(&xUnit, &yUnit);
    // No scroll unit is set before the first call, so a character's width and the line height are
    // used.
    if (xUnit == 0) xUnit = GetCharWidth();
    if (yUnit == 0) yUnit = m_lineHeight;
    // The additional unit makes up for the division below, which rounds down: a bottom of 200 with
    // units of 20 gives 222 / 20 = 11 units, so the last row can be reached.
    const int h = TreeBottom(m_rootItem) + yUnit + 2;
    const int w = m_header->GetWidth() + 2;
    int xPos, yPos;
    GetViewStart(&xPos, &yPos);
    // Once all columns fit, a horizontal offset left from before would hide the first ones.
    if (w < GetClientSize().GetWidth()) xPos = 0;
    SetScrollbars(xUnit, yUnit, w / xUnit, h / yUnit, xPos, yPos, true);
}

void wxTreeListMainWindow::ScrollTo(const wxTreeItemId& itemId) {
    wxTreeListItem* item = Item(itemId);
    if (!item) return;
    // The item may have been added or uncovered since the last layout, and its y would then be
    // wrong.
    if (m_dirty) LayoutItems();
    int xUnit, yUnit, xPos, yPos;
    GetScrollPixelsPerUnit(&xUnit, &yUnit);
    GetViewStart(&xPos, &yPos);
    const int top = item->GetY();
    const int viewTop = yPos * yUnit;
    const int h = TreeBottom(m_rootItem) + yUnit + 2;
    const int w = m_header->GetWidth();
    const int clientH = GetClientSize().GetHeight();
    const int rowH = RowHeight(item);
    int newPos;
    // A row above the view goes to its top, one below moves the view just far enough, and one
    // already shown changes nothing. For a row at 400 with height 20, units of 20 and a window of
    // 200, the position is 242 / 20 = 12, which shows 240 to 440. A unit of 0 is kept out of the
    // divisions.
    if (top < viewTop + 3)
        newPos = yUnit ? top / yUnit : 0;
    else if (top + rowH > viewTop + clientH)
        newPos = yUnit ? (top + rowH + yUnit + 2 - clientH) / yUnit : 0;
    else
        return;
    SetScrollbars(xUnit, yUnit, xUnit ? w / xUnit : 0, yUnit ? h / yUnit : 0, xPos, newPos);
}

void wxTreeListMainWindow::EnsureVisible(const wxTreeItemId& itemId) {
    wxTreeListItem* item = Item(itemId);
    if (!item) return;
    // All ancestors are opened before scrolling, because layout gives positions only to rows below
    // open parents.
    for (wxTreeListItem* p = item->GetItemParent(); p; p = p->GetItemParent()) Expand(wxTreeItemId(p));
    ScrollTo(itemId);
    RefreshRow(item);
}

void wxTreeListMainWindow::OnScroll(wxScrollWinEvent& event) {
    // The view has to move first, as the header aligns itself to the new position. Update paints
    // it at once, so the titles don't lag behind the columns.
    HandleOnScroll(event);
    if (event.GetOrientation() == wxHORIZONTAL && m_header) {
        m_header->Refresh();
        m_header->Update();
    }
}

void wxTreeListMainWindow::ScrollWindow(int dx, int dy, const wxRect* rect) {
    wxScrolledWindow::ScrollWindow(dx, dy, rect);
    // Scrolling that doesn't come from a scroll event passes here, and the header has to follow it
    // as well.
    if (dx != 0 && m_header) m_header->Refresh();
}

void wxTreeListMainWindow::RefreshRow(wxTreeListItem* item) {
    // While a layout is pending, y can't be relied on, and OnIdle will repaint the whole window
    // anyway.
    if (m_dirty || !item) return;
    const int y = CalcScrolledPosition(wxPoint(0, item->GetY())).y;
    RefreshRect(wxRect(0, y, GetVirtualSize().GetWidth(), RowHeight(item)));
}

void wxTreeListMainWindow::RefreshSubtreeSelected(wxTreeListItem* item) {
    if (item->IsSelected()) RefreshRow(item);
    for (wxTreeListItem* child : item->GetChildren()) RefreshSubtreeSelected(child);
}

void wxTreeListMainWindow::RefreshSelectedRows() {
    if (m_rootItem) RefreshSubtreeSelected(m_rootItem);
}

// ---- visibility ----

bool wxTreeListMainWindow::GetBoundingRect(const wxTreeItemId& itemId, wxRect& rect) const {
    wxCHECK_MSG(itemId.IsOk(), false, "invalid item in wxTreeListMainWindow::GetBoundingRect");
    wxTreeListItem* item = Item(itemId);
    int xUnit, yUnit, xPos, yPos;
    GetScrollPixelsPerUnit(&xUnit, &yUnit);
    GetViewStart(&xPos, &yPos);
    // In client coordinates: the scroll position is counted in units, so it is multiplied by their
    // size. The left edge is the centre of the item's button, not its text.
    rect = wxRect(item->GetX() - xPos * xUnit, item->GetY() - yPos * yUnit, item->GetWidth(), RowHeight(item));
    return true;
}

bool wxTreeListMainWindow::IsVisible(const wxTreeItemId& itemId, bool fullRow, bool within) const {
    wxCHECK_MSG(itemId.IsOk(), false, "invalid tree item");
    wxTreeListItem* item = Item(itemId);
    // Without within, open ancestors are enough, and a row scrolled out of the window still
    // counts. With it, the whole row must fit in height: at 190 with height 20 in a window of 200,
    // it doesn't. fullRow leaves out the horizontal test.
    for (wxTreeListItem* p = item->GetItemParent(); p; p = p->GetItemParent()) {
        const bool hiddenRoot = p == m_rootItem && HasFlag(wxTR_HIDE_ROOT);
        if (!hiddenRoot && !p->IsExpanded()) return false;
    }
    if (!within) return true;
    const wxSize client = GetClientSize();
    wxRect rect;
    GetBoundingRect(itemId, rect);
    if (rect.height == 0 || rect.y < 0 || rect.y + rect.height - 1 >= client.y) return false;
    if (!fullRow && (rect.width == 0 || rect.x < 0 || rect.x + rect.width - 1 >= client.x)) return false;
    return true;
}

wxTreeItemId wxTreeListMainWindow::GetFirstVisible(bool fullRow, bool within) const {
    if (!m_rootItem) return wxTreeItemId();
    const wxTreeItemId root(m_rootItem);
    if (!HasFlag(wxTR_HIDE_ROOT) && IsVisible(root, fullRow, within)) return root;
    return GetNextVisible(root, fullRow, within);
}

wxTreeItemId wxTreeListMainWindow::GetNextVisible(const wxTreeItemId& item, bool fullRow, bool within) const {
    wxCHECK_MSG(item.IsOk(), wxTreeItemId(), "invalid tree item");
    // The item passed in is not considered itself, so a caller can step on from each result.
    for (wxTreeListItem* next = NextItem(Item(item), false); next; next = NextItem(next, false))
        if (IsVisible(wxTreeItemId(next), fullRow, within)) return wxTreeItemId(next);
    return wxTreeItemId();
}

wxTreeItemId wxTreeListMainWindow::GetLastVisible(bool fullRow, bool within) const {
    wxCHECK_MSG(m_rootItem, wxTreeItemId(), "invalid tree item");
    // Goes through the whole walk and keeps the latest item that passes. The root is the result
    // when none does, so a valid id alone doesn't prove that the item is in view.
    wxTreeListItem* last = m_rootItem;
    for (wxTreeListItem* next = NextItem(m_rootItem, false); next; next = NextItem(next, false))
        if (IsVisible(wxTreeItemId(next), fullRow, within)) last = next;
    return wxTreeItemId(last);
}

// ---- hit testing and widths ----

wxTreeItemId wxTreeListMainWindow::HitTest(const wxPoint& point, int& flags, int& column) {
    flags = 0;
    column = -1;
    if (!m_rootItem) return wxTreeItemId();
    wxTreeListItem* hit = HitTestLevel(m_rootItem, point, flags, column, 0);
    // Each hit test changes the current column, whoever calls it. Mouse handling relies on this
    // for the column its events carry and the cell a rename opens.
    m_curColumn = column;
    return wxTreeItemId(hit);
}

wxTreeListItem* wxTreeListMainWindow::HitTestLevel(wxTreeListItem* item, const wxPoint& point, int& flags,
                                                   int& column, int level) {
    if (HasFlag(wxTR_HIDE_ROOT) && level == 0) {
        for (wxTreeListItem* child : item->GetChildren())
            if (wxTreeListItem* hit = HitTestLevel(child, point, flags, column, level + 1)) return hit;
        return nullptr;
    }
    // Reset for each item tried, so that nothing from a sibling that was missed remains when the
    // point lies in no column.
    flags = 0;
    column = -1;
    if (point.x > m_header->GetWidth()) return nullptr;
    int left = 0;
    for (int i = 0; i < GetColumnCount(); ++i) {
        if (!m_header->IsColumnShown(i)) continue;
        const int w = m_header->GetColumnWidth(i);
        if (point.x >= left && point.x < left + w) {
            column = i;
            break;
        }
        left += w;
    }
    const int h = RowHeight(item);
    // Both ends count as inside, so a pixel shared by two rows goes to the upper one, which is
    // tried first: with rows of 20 from 0, y = 20 hits the first.
    if (point.y >= item->GetY() && point.y <= item->GetY() + h) {
        const int middle = item->GetY() + item->GetHeight() / 2;
        flags = point.y < middle ? wxTREE_HITTEST_ONITEMUPPERPART : wxTREE_HITTEST_ONITEMLOWERPART;
        const int x = item->GetX();
        int mainRight = 0;
        for (int i = 0; i <= m_mainColumn && i < GetColumnCount(); ++i) mainRight += m_header->GetColumnWidth(i);
        // The first area that matches wins, and its flag is added to the upper or lower part flag.
        // If none matches, the item is still returned with the part flag alone.
        if (item->CanExpand() && HasButtons() && point.x >= x - m_btnWidth2 &&
            point.x <= x - m_btnWidth2 + m_btnWidth && point.y >= middle - m_btnHeight2 &&
            point.y <= middle - m_btnHeight2 + m_btnHeight)
            flags |= wxTREE_HITTEST_ONITEMBUTTON;
        else if (m_imgWidth > 0 && point.x >= item->GetTextX() - m_imgWidth - 2 &&
                 point.x <= item->GetTextX() - 2 && point.y >= middle - m_imgHeight2 &&
                 point.y <= middle - m_imgHeight2 + m_imgHeight)
            flags |= wxTREE_HITTEST_ONITEMICON;
        else if (point.x >= item->GetTextX() && point.x <= item->GetTextX() + item->GetWidth())
            flags |= wxTREE_HITTEST_ONITEMLABEL;
        else if (point.x < x)
            flags |= wxTREE_HITTEST_ONITEMINDENT;
        else if (point.x > item->GetTextX() + item->GetWidth() && point.x <= mainRight)
            flags |= wxTREE_HITTEST_ONITEMRIGHT;
        else if (column >= 0 && column != m_mainColumn)
            flags |= wxTREE_HITTEST_ONITEMCOLUMN;
        return item;
    }
    // The children of a collapsed item may still have old coordinates that would match the point.
    if (!item->IsExpanded()) return nullptr;
    for (wxTreeListItem* child : item->GetChildren())
        if (wxTreeListItem* hit = HitTestLevel(child, point, flags, column, level + 1)) return hit;
    return nullptr;
}

int wxTreeListMainWindow::ItemColumnWidth(int column, wxTreeListItem* item) {
    if (!item) return 0;
    wxClientDC dc(this);
    const wxFont font = ItemFont(item);
    dc.SetFont(font.IsOk() ? font : m_normalFont);
    int w = dc.GetTextExtent(item->GetText(column)).GetWidth() + 8;
    // Only the main column has the indentation, button and image in front of its text. A text of
    // 50 with buttons of 9, an indent of 16 and two displayed ancestors needs 50 + 8 + 2 + 14 + 32
    // = 106.
    if (column == m_mainColumn) {
        w += 2;
        if (HasFlag(wxTR_LINES_AT_ROOT)) w += 5;
        if (HasButtons()) w += m_btnWidth + 5;
        if (item->CurrentImage() != -1 && m_imgWidth > 0) w += m_imgWidth;
        int ancestors = 0;
        for (wxTreeListItem* p = item->GetItemParent(); p; p = p->GetItemParent())
            if (!(p == m_rootItem && HasFlag(wxTR_HIDE_ROOT))) ++ancestors;
        w += static_cast<int>(m_indent) * ancestors;
    }
    return w;
}

int wxTreeListMainWindow::BestColumnWidth(int column, wxTreeItemId parentId) {
    const int limit = GetClientSize().GetWidth();
    wxTreeListItem* parent = parentId.IsOk() ? Item(parentId) : m_rootItem;
    if (!parent) return 0;
    // With a hidden root, the parent isn't measured: it is either the root, which has no row, or a
    // child that the calling level has measured.
    int best = HasFlag(wxTR_HIDE_ROOT) ? 0 : ItemColumnWidth(column, parent);
    for (wxTreeListItem* child : parent->GetChildren()) {
        best = std::max(best, ItemColumnWidth(column, child));
        // Only open branches count, so the width fits the rows on display. The walk ends as soon
        // as the window's width is exceeded, which is also the largest width the loop returns.
        if (child->IsExpanded()) best = std::max(best, BestColumnWidth(column, wxTreeItemId(child)));
        if (best > limit) return limit;
    }
    return best;
}

}  // namespace treelist
