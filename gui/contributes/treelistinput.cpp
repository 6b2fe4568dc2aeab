// The item area's selection, mouse and keyboard handling, type-ahead search and
// in-place editing.

#include "treelistctrl.h"
#include "treelisteditctrl.h"
#include "treelistheaderwindow.h"
#include "treelistmainwindow.h"

#include <wx/dcclient.h>

#include <algorithm>

namespace treelist {

namespace {

// A left release on the current cell starts the rename timer with this delay. A double click
// arriving within it stops the timer, so the item is activated and no editor opens.
constexpr int kRenameDelayMs = 250;
// Keys that follow each other within this time extend one search text. A key after a longer pause
// starts a new one.
constexpr int kFindDelayMs = 500;
// In pixels, on either axis. The test is strict, so a move of 3 is still a click and a move of 4
// starts a drag.
constexpr int kDragThreshold = 3;

}  // namespace

void wxTreeListRenameTimer::Notify() {
    // EditLabel returns at once for a null item or a column out of range, so a timer that fires
    // with no current cell does nothing.
    m_owner->EditLabel(m_owner->GetCurrentItem(), m_owner->GetCurrentColumn());
}

// ---- selection ----

bool wxTreeListMainWindow::SelectItem(const wxTreeItemId& itemId, const wxTreeItemId& lastId,
                                      bool unselectOthers) {
    // The two ids choose one of three actions. Two different items select the displayed range
    // between them, a single item is toggled, and no item clears the selection. A handler that
    // vetoes the changing event gets false returned before anything is altered.
    wxTreeListItem* item = Item(itemId);
    wxTreeListItem* last = Item(lastId);
    wxTreeEvent event(wxEVT_TREE_SEL_CHANGING);
    event.SetInt(m_curColumn);
    event.SetOldItem(wxTreeItemId(m_curItem));
    if (SendTreeEvent(wxEVT_TREE_SEL_CHANGING, item, &event) && !event.IsAllowed()) return false;

    bool allCleared = false;
    // Multiple mode has to clear the whole tree, as several rows may be highlighted. Single mode
    // has just m_selectItem to clear. Either way this comes before the toggle below, so clicking
    // the one selected row turns it off here and on again there, and it ends up selected.
    if (unselectOthers) {
        if (HasFlag(wxTR_MULTIPLE)) {
            UnselectAllChildren(m_rootItem);
            allCleared = true;
        } else if (m_selectItem) {
            m_selectItem->SetHilight(false);
            RefreshRow(m_selectItem);
            m_selectItem = nullptr;
        }
    }
    if (last && item && item != last) {
        // A range replaces the earlier selection even when the caller asked to keep the others.
        // Otherwise, shrinking a range with Shift would leave its old end highlighted.
        if (!allCleared) UnselectAllChildren(m_rootItem);
        // The two ends are ordered by their y, which is out of date while m_dirty is set. The flag
        // stays set, so OnIdle still does its repaint and scrollbar update.
        if (m_dirty) LayoutItems();
        wxTreeListItem* upper = item->GetY() < last->GetY() ? item : last;
        wxTreeListItem* lower = upper == item ? last : item;
        // The first call covers the upper item and its open descendants. If the lower item isn't
        // among them, the second goes on through the rows that follow that subtree.
        if (!TagSubtreeUntil(upper, lower)) TagNextChildren(upper, lower);
    } else if (item) {
        // After unselectOthers the item is already off, so this turns it on. Without it, as with
        // Ctrl+click or the space bar, a selected row is switched off and the others stay.
        item->SetHilight(!item->IsSelected());
        RefreshRow(item);
        if (unselectOthers) m_selectItem = item->IsSelected() ? item : nullptr;
    } else if (!allCleared) {
        UnselectAllChildren(m_rootItem);
    }
    SendTreeEvent(wxEVT_TREE_SEL_CHANGED, item, &event);
    return true;
}

void wxTreeListMainWindow::UnselectAll() {
    if (m_rootItem) UnselectAllChildren(m_rootItem);
}

void wxTreeListMainWindow::UnselectAllChildren(wxTreeListItem* item) {
    // Clears the item itself as well as its descendants, going into collapsed branches too,
    // because a selected row may have been hidden by a collapse.
    wxCHECK_RET(item, "invalid tree item");
    if (item->IsSelected()) {
        item->SetHilight(false);
        RefreshRow(item);
        if (item == m_selectItem) m_selectItem = nullptr;
        // A click that takes the selection from another row is no repeated click on the current
        // cell. Dropping the flag keeps the release that follows from starting a rename.
        if (item != m_curItem) m_lastOnSame = false;
    }
    for (wxTreeListItem* child : item->GetChildren()) UnselectAllChildren(child);
}

bool wxTreeListMainWindow::TagSubtreeUntil(wxTreeListItem* item, wxTreeListItem* last) {
    // Highlights in display order, parent before children, and returns true on reaching the last
    // item, which makes each caller up the recursion stop too. Children of a collapsed item are
    // passed over and stay unselected.
    item->SetHilight(true);
    RefreshRow(item);
    if (item == last) return true;
    if (!item->GetChildren().empty() && item->IsExpanded())
        for (wxTreeListItem* child : item->GetChildren())
            if (TagSubtreeUntil(child, last)) return true;
    return false;
}

bool wxTreeListMainWindow::TagNextChildren(wxTreeListItem* item, wxTreeListItem* last) {
    // Continues a range behind an item's own subtree with its later siblings, then those of its
    // parent, and so on upwards. From a2, the last child of A, to A's next sibling B: a2 has no
    // later sibling, so the call for A tags B and ends.
    wxTreeListItem* parent = item->GetItemParent();
    if (!parent) return TagSubtreeUntil(item, last);
    const int index = item->IndexInParent();
    wxCHECK_MSG(index != -1, false, "");
    // Items are created collapsed and a hidden root has no row to open it with, so its children
    // count as shown whatever its expanded state.
    const bool hiddenRoot = parent == m_rootItem && HasFlag(wxTR_HIDE_ROOT);
    auto& siblings = parent->GetChildren();
    if ((!siblings.empty() && parent->IsExpanded()) || hiddenRoot)
        for (size_t i = index + 1; i < siblings.size(); ++i)
            if (TagSubtreeUntil(siblings[i], last)) return true;
    return TagNextChildren(parent, last);
}

size_t wxTreeListMainWindow::GetSelections(wxArrayTreeItemIds& items) const {
    // The array is emptied first, so it holds just this call's result, in tree order. Without a
    // root the result is 0.
    items.clear();
    for (wxTreeListItem* item = m_rootItem; item; item = NextItem(item, true))
        if (item->IsSelected()) items.push_back(wxTreeItemId(item));
    return items.size();
}

void wxTreeListMainWindow::SetCurrent(wxTreeListItem* item) {
    wxTreeListItem* old = m_curItem;
    m_curItem = item;
    // Only the row that loses the current mark is repainted here. The input handlers call
    // EnsureVisible beforehand, which invalidates the new row, and the paint that follows already
    // finds the new m_curItem. Null is accepted and leaves no current item.
    if (old && old != item) RefreshRow(old);
}

// ---- type-ahead ----

wxTreeItemId wxTreeListMainWindow::FindItem(const wxTreeItemId& startId, const wxString& text, int mode) {
    wxTreeListItem* start = Item(startId);
    // The first flag that is set decides the walk: siblings, then visible rows, then the tree
    // order. FIND_EXPANDED matters only for the last.
    auto next = [&](wxTreeListItem* item) -> wxTreeListItem* {
        if (mode & FIND_SIBLINGS) return Item(GetNextSibling(wxTreeItemId(item)));
        if (mode & FIND_VISIBLE) return Item(GetNextVisible(wxTreeItemId(item), false, true));
        return NextItem(item, !(mode & FIND_EXPANDED));
    };
    // A hidden root can't be a result, so the walk then begins at its first child, or not at all
    // when it has none.
    auto first = [&]() -> wxTreeListItem* {
        if (!m_rootItem) return nullptr;
        if (!HasFlag(wxTR_HIDE_ROOT)) return m_rootItem;
        return m_rootItem->GetChildren().empty() ? nullptr : m_rootItem->GetChildren().front();
    };
    auto matches = [&](wxTreeListItem* item) {
        wxString itemText = GetItemText(wxTreeItemId(item), m_mainColumn);
        // Cutting the item's text to the length of the search text turns the full comparison below
        // into a prefix test. For "ab", "abacus" becomes "ab" and matches, while the shorter "a"
        // stays as it is and fails.
        if (mode & FIND_PREFIX) itemText = itemText.Left(text.length());
        return (mode & FIND_NOCASE) ? itemText.CmpNoCase(text) == 0 : itemText.compare(text) == 0;
    };

    // The search begins behind the start item and wraps to the top, so the start item itself is
    // tried by no step. Without a start item, it is a single pass from the first item.
    wxTreeListItem* item = start ? next(start) : nullptr;
    if (!item) item = first();
    // A start item outside the walk order (in a collapsed branch) is never met
    // again: the search ends after one wrap-around instead.
    bool wrapped = false;
    while (item && item != start) {
        if (matches(item)) return wxTreeItemId(item);
        item = next(item);
        if (!item) {
            // Without a start item, the end of the walk means that all candidates were tried. With
            // one, the end may be reached once, and the walk continues from the top.
            if (!start || wrapped) return wxTreeItemId();
            wrapped = true;
            item = first();
        }
    }
    return wxTreeItemId();
}

// ---- keyboard ----

void wxTreeListMainWindow::OnChar(wxKeyEvent& event) {
    // The key is offered as a tree event first. If SendTreeEvent returns true, the control does
    // nothing more with it.
    wxTreeEvent keyEvent(wxEVT_TREE_KEY_DOWN);
    keyEvent.SetInt(m_curColumn);
    keyEvent.SetKeyEvent(event);
    if (SendTreeEvent(wxEVT_TREE_KEY_DOWN, nullptr, &keyEvent)) return;

    const bool multiple = HasFlag(wxTR_MULTIPLE);
    // With no current item, a key just selects the first item and has no further effect. Under a
    // hidden root that is the first child; without children, the current item stays null.
    if (!m_curItem) {
        if (!m_rootItem) return;
        SetCurrent(m_rootItem);
        if (HasFlag(wxTR_HIDE_ROOT))
            SetCurrent(m_rootItem->GetChildren().empty() ? nullptr : m_rootItem->GetChildren().front());
        SelectItem(wxTreeItemId(m_curItem), wxTreeItemId(), true);
        m_shiftItem = multiple && event.ShiftDown() ? (m_shiftItem ? m_shiftItem : m_curItem) : nullptr;
        return;
    }
    // The first Shift key makes the current row the fixed end of the range, and further ones keep
    // it. A key without Shift drops it. From row 3, Shift+Down twice selects rows 3 to 4, then 3
    // to 5. This has to come before the current row moves.
    m_shiftItem = multiple && event.ShiftDown() ? (m_shiftItem ? m_shiftItem : m_curItem) : nullptr;

    wxTreeListItem* cur = m_curItem;
    // A child of the hidden root has no parent row to go to. Back and Left then use the previous
    // sibling, and Up stops at the first row.
    const bool hiddenRootParent = cur->GetItemParent() == m_rootItem && HasFlag(wxTR_HIDE_ROOT);
    wxTreeListItem* target = nullptr;
    const int code = event.GetKeyCode();
    switch (code) {
    case WXK_BACK:
        target = hiddenRootParent ? Item(GetPrevSibling(wxTreeItemId(cur))) : cur->GetItemParent();
        break;
    case WXK_RETURN:
        // The row is opened or closed only when SendTreeEvent returns false for the activation.
        if (!SendTreeEvent(wxEVT_TREE_ITEM_ACTIVATED, cur) && cur->CanExpand()) Toggle(wxTreeItemId(cur));
        return;
    case WXK_SPACE:
        SelectItem(wxTreeItemId(cur), wxTreeItemId(), false);
        return;
    case '+':
    case WXK_ADD:
        if (cur->CanExpand() && !cur->IsExpanded()) Expand(wxTreeItemId(cur));
        return;
    case '-':
    case WXK_SUBTRACT:
        if (cur->CanExpand() && cur->IsExpanded()) Collapse(wxTreeItemId(cur));
        return;
    case '*':
    case WXK_MULTIPLY:
        // A closed row opens with its whole subtree, whereas an open one is collapsed by itself.
        if (cur->CanExpand() && !cur->IsExpanded())
            ExpandAll(wxTreeItemId(cur));
        else if (cur->CanExpand())
            Collapse(wxTreeItemId(cur));
        return;
    case WXK_HOME:
        // The second argument is false, so rows scrolled out of the window count too; the result
        // only needs open ancestors. End works alike.
        target = Item(GetFirstVisible(false, false));
        break;
    case WXK_END:
        target = Item(GetLastVisible(false, false));
        break;
    case WXK_LEFT:
        // Left first closes an open row, and only the next press moves to the parent. Right
        // mirrors this: it opens a closed row, then enters its first child.
        if (cur->IsExpanded()) {
            Collapse(wxTreeItemId(cur));
            return;
        }
        target = hiddenRootParent ? Item(GetPrevSibling(wxTreeItemId(cur))) : cur->GetItemParent();
        break;
    case WXK_RIGHT:
        if (cur->CanExpand() && !cur->IsExpanded()) {
            Expand(wxTreeItemId(cur));
            return;
        }
        if (cur->IsExpanded() && !cur->GetChildren().empty()) target = cur->GetChildren().front();
        break;
    case WXK_UP:
        // The row displayed above is the last open descendant of the previous sibling: if that
        // sibling is open and ends with an open child that ends with d, the target is d. Without a
        // previous sibling it is the parent.
        target = Item(GetPrevSibling(wxTreeItemId(cur)));
        if (target) {
            while (target->IsExpanded() && !target->GetChildren().empty()) target = target->GetChildren().back();
        } else if (!hiddenRootParent) {
            target = cur->GetItemParent();
        }
        break;
    case WXK_DOWN:
        target = cur->IsExpanded() && !cur->GetChildren().empty() ? cur->GetChildren().front()
                                                                  : NextItem(cur, false);
        if (cur->IsExpanded() && cur->GetChildren().empty()) target = NextItem(cur, false);
        break;
    case WXK_PAGEUP: {
        // The first press goes to the top row of the window. When that is already current, the row
        // one window height less one row further up is looked up: for a window of 200 and rows of
        // 20, that is 180 pixels higher, but not above 0.
        target = Item(GetFirstVisible(false, true));
        if (target == cur) {
            const int clientH = GetClientSize().GetHeight();
            wxPoint point = CalcUnscrolledPosition(wxPoint(1, 1));
            point.y = std::max(0, point.y - (clientH - RowHeight(cur)));
            int flags, column;
            // HitTest also stores the column in m_curColumn, which the events sent afterwards
            // carry.
            target = Item(HitTest(point, flags, column));
        }
        break;
    }
    case WXK_PAGEDOWN: {
        target = Item(GetLastVisible(false, true));
        if (target == cur) {
            const int clientH = GetClientSize().GetHeight();
            // Mirrors the step up: with a window of 200 and rows of 20, the point lies 180 + 180 =
            // 360 pixels below the top of the view.
            wxPoint point = CalcUnscrolledPosition(wxPoint(1, clientH - RowHeight(cur)));
            point.y += clientH - RowHeight(cur);
            int flags, column;
            target = Item(HitTest(point, flags, column));
        }
        // A point below the last row hits nothing, so a short last page ends on the last displayed
        // row.
        if (!target) target = Item(GetLastVisible(false, false));
        break;
    }
    default:
        // Control codes aren't search text and are left to other handlers.
        if (code < 32) {
            event.Skip();
            return;
        }
        // The timer is used as a clock only: while it runs, the key extends the text, and each key
        // restarts it.
        if (!m_findTimer.IsRunning()) m_findStr.clear();
        m_findStr.Append(static_cast<wxChar>(code));
        m_findTimer.StartOnce(kFindDelayMs);
        // If nothing matches, the text loses its last character and is tried again, down to one.
        // "abx" is retried as "ab", then as "a". The shortened text is what the next key extends.
        for (;;) {
            target = Item(FindItem(wxTreeItemId(cur), m_findStr, FIND_EXPANDED | FIND_PREFIX | FIND_NOCASE));
            if (target || m_findStr.length() <= 1) break;
            m_findStr.RemoveLast();
        }
        event.Skip();
        break;
    }
    if (!target) return;
    // Ctrl moves the current row and leaves the selection as it is, so the space bar can then
    // toggle single rows.
    if (!event.ControlDown())
        SelectItem(wxTreeItemId(target), wxTreeItemId(m_shiftItem), !(event.ShiftDown() && multiple));
    EnsureVisible(wxTreeItemId(target));
    SetCurrent(target);
}

// ---- mouse ----

void wxTreeListMainWindow::StopDragging() {
    // The flags go first, because PaintRow draws the selection in its unfocused colours while
    // m_isDragging is set. The capture is checked since wxWidgets asserts on releasing a mouse
    // that isn't captured.
    m_isDragging = false;
    m_isDragStarted = false;
    if (HasCapture()) ReleaseMouse();
    RefreshSelectedRows();
}

wxString wxTreeListMainWindow::CutCellText(const wxPoint& point) {
    // Returns the full text of the cell under an unscrolled point if the cell can't show all of
    // it, and an empty string otherwise.
    int flags = 0;
    int column = -1;
    wxTreeListItem* item = m_rootItem ? Item(HitTest(point, flags, column)) : nullptr;
    if (item == nullptr || column < 0 || column >= GetColumnCount() || !m_header->IsColumnShown(column)) {
        return {};
    }
    int cellLeft = 0;
    for (int before = 0; before < column; ++before) {
        cellLeft += m_header->IsColumnShown(before) ? m_header->GetColumnWidth(before) : 0;
    }
    const wxString text = item->GetText(column);
    // The main column's text start is the one PaintRow stored. Other cells start 2 pixels in, also
    // right-aligned or centred ones, as PaintRow shifts no text that is too wide.
    const int textX = column == m_mainColumn ? item->GetTextX() : cellLeft + 2;
    // The window's right edge may cut a cell before its own border does. A cell at 100 with width
    // 80 ends at 180, so a text of 90 starting at 102 reaches 192 and is returned.
    const int shownRight = std::min(cellLeft + m_header->GetColumnWidth(column),
                                    CalcUnscrolledPosition(wxPoint(GetClientSize().x, 0)).x);
    wxClientDC dc(this);
    dc.SetFont(ItemFont(item));
    return !text.empty() && textX + dc.GetTextExtent(text).x > shownRight ? text : wxString();
}

void wxTreeListMainWindow::OnMouse(wxMouseEvent& event) {
    // The owner may take the mouse events first.
    event.SetEventObject(m_owner);
    if (m_owner->GetEventHandler()->ProcessEvent(event)) return;
    event.SetEventObject(this);
    if (!m_rootItem) return;

    const wxPoint pos = event.GetPosition();
    int flags = 0, column = -1;
    wxTreeListItem* item = Item(HitTest(CalcUnscrolledPosition(pos), flags, column));
    const bool onButton = item && item->CanExpand() && (flags & wxTREE_HITTEST_ONITEMBUTTON);

    bool mayActivate = true, mayClick = true, skip = true, maySelect = true;
    // While a drag is on, the release that ends it must not change the selection or activate a
    // row.
    if (m_isDragging) mayActivate = maySelect = false;
    if (event.Dragging()) mayClick = mayActivate = maySelect = false;
    // A left press on the button toggles the branch without selecting the row, and a double click
    // there doesn't activate it.
    if (onButton) {
        mayActivate = false;
        if (event.LeftDown()) maySelect = false;
    }
    const bool multiple = HasFlag(wxTR_MULTIPLE);
    const bool modifier = event.ControlDown() || event.ShiftDown();
    bool select = false;
    if (maySelect && mayClick) {
        if (multiple && modifier) {
            select = event.LeftDown() || event.RightDown();
            m_lastOnSame = false;
        } else if (multiple && item && item->IsSelected()) {
            select = event.LeftUp();
        } else {
            select = event.LeftDown() || event.RightDown();
        }
    }
    if (event.LeftDown() || event.MiddleDown() || event.RightDown()) SetFocus();

    if (mayClick) {
        // Has to be noted before the selection code below makes the pressed item current, or each
        // click would look like a second one on the same row.
        if (event.LeftDown()) m_lastOnSame = item == m_curItem;
        if (event.LeftDown() && onButton) {
            skip = false;
            Toggle(wxTreeItemId(item));
        }
        if (select) {
            skip = false;
            if (event.LeftDown() && multiple && event.ShiftDown())
                m_shiftItem = m_shiftItem ? m_shiftItem : m_curItem;
            else
                m_shiftItem = nullptr;
            const bool unselectOthers = !(multiple && modifier);
            // If a handler vetoes the change, the current row and the scroll position stay too.
            if (SelectItem(wxTreeItemId(item), wxTreeItemId(m_shiftItem), unselectOthers)) {
                EnsureVisible(wxTreeItemId(item));
                SetCurrent(item);
            }
        }
        if (event.MiddleDown()) {
            skip = false;
            SendTreeEvent(wxEVT_TREE_ITEM_MIDDLE_CLICK, item);
        }
        if (event.RightDown()) {
            skip = false;
            SendTreeEvent(wxEVT_TREE_ITEM_RIGHT_CLICK, item);
        }
        if (event.RightUp()) {
            wxTreeEvent menu(wxEVT_TREE_ITEM_MENU);
            menu.SetInt(m_curColumn);
            menu.SetPoint(pos);
            SendTreeEvent(wxEVT_TREE_ITEM_MENU, item, &menu);
        }
        // A rename needs press and release on the row that was already current, an editable
        // column, and a hit on the label or on a cell of another column.
        if (m_lastOnSame && event.LeftUp()) {
            if (item && item == m_curItem && m_curColumn != -1 && m_header->IsColumnEditable(m_curColumn) &&
                (flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMCOLUMN))) {
                m_renameTimer->StartOnce(kRenameDelayMs);
                skip = false;
            }
            m_lastOnSame = false;
        }
    }

    if (mayActivate && event.LeftDClick()) {
        m_renameTimer->Stop();
        skip = false;
        m_lastOnSame = false;
        if (SelectItem(wxTreeItemId(item), wxTreeItemId(), true) &&
            !SendTreeEvent(wxEVT_TREE_ITEM_ACTIVATED, item) && item && item->CanExpand())
            Toggle(wxTreeItemId(item));
    }

    if (m_isDragging) {
        // Pressing another button cancels the drag, and no end event is sent.
        if (event.LeftDown() || event.MiddleDown() || event.RightDown()) {
            StopDragging();
            return;
        }
        if (!event.Dragging()) {
            // Capture and drag state are released before the event goes out, so its handler runs
            // with the mouse free.
            StopDragging();
            wxTreeEvent end(wxEVT_TREE_END_DRAG);
            end.SetInt(m_curColumn);
            end.SetPoint(pos);
            SendTreeEvent(wxEVT_TREE_END_DRAG, item, &end);
            return;
        }
    } else if (event.Dragging()) {
        // The first movement only records where the drag began and on which cell. Later movements
        // are measured from there, and the begin event names that cell even if the pointer has
        // left it.
        if (!m_isDragStarted) {
            m_dragStart = pos;
            m_dragCol = m_curColumn;
            m_dragItem = item;
            m_isDragStarted = true;
            return;
        }
        if (std::abs(pos.x - m_dragStart.x) > kDragThreshold || std::abs(pos.y - m_dragStart.y) > kDragThreshold) {
            m_isDragging = true;
            RefreshSelectedRows();
            CaptureMouse();
            const wxEventType type = event.LeftIsDown() ? wxEVT_TREE_BEGIN_DRAG : wxEVT_TREE_BEGIN_RDRAG;
            wxTreeEvent begin(type);
            begin.SetInt(m_dragCol);
            begin.SetPoint(pos);
            begin.Veto();  // a handler that takes the drag allows it
            SendTreeEvent(type, m_dragItem, &begin);
        }
        return;
    }
    if (skip) event.Skip();
}

// ---- focus ----

void wxTreeListMainWindow::OnSetFocus(wxFocusEvent& event) {
    // Set before the repaint, as PaintRow takes the selection colours and the border from it. The
    // current row is refreshed separately because it needn't be selected.
    m_hasFocus = true;
    RefreshSelectedRows();
    RefreshRow(m_curItem);
    event.Skip();
}

void wxTreeListMainWindow::OnKillFocus(wxFocusEvent& event) {
    m_hasFocus = false;
    RefreshSelectedRows();
    RefreshRow(m_curItem);
    event.Skip();
}

// ---- in-place editing ----

void wxTreeListMainWindow::EditLabel(const wxTreeItemId& itemId, int column) {
    wxTreeListItem* item = Item(itemId);
    if (!item || column < 0 || column >= GetColumnCount()) return;
    // An open editor is finished first, because OnEditDone reads m_editItem, which the next line
    // replaces.
    if (m_editControl) m_editControl->Finish(true);
    m_editItem = item;
    wxTreeEvent begin(wxEVT_TREE_BEGIN_LABEL_EDIT);
    begin.SetInt(column);
    SendTreeEvent(wxEVT_TREE_BEGIN_LABEL_EDIT, item, &begin);
    if (!begin.IsAllowed()) return;
    // The editor is placed by the item's coordinates, which are out of date while m_dirty is set.
    if (m_dirty) LayoutItems();

    // The editor is slightly larger than the row, to leave room for its border: a row at 100 with
    // height 20 gives a top of 99 and a height of 23.
    int y = item->GetY() - 1;
    const int h = item->GetHeight() + 3;
    int x, w;
    if (column == m_mainColumn) {
        x = item->GetTextX() - 4;
        w = item->GetWidth() + 8;
    } else {
        x = -2;
        for (int i = 0; i < column; ++i) x += m_header->GetColumnWidth(i);
        w = m_header->GetColumnWidth(column) + 8;
    }
    long style = 0;
    switch (m_header->GetColumnAlignment(column)) {
    case wxALIGN_RIGHT:
        style = wxTE_RIGHT;
        break;
    case wxALIGN_CENTRE:
        style = wxTE_CENTRE;
        x -= 1;
        break;
    default:
        x -= 1;
        break;
    }
    wxClientDC dc(this);
    PrepareDC(dc);
    // Item coordinates are unscrolled, while a child window is placed in client coordinates.
    // PrepareDC has given the dc the scroll offset that these calls apply.
    x = dc.LogicalToDeviceX(x);
    y = dc.LogicalToDeviceY(y);
    m_editCol = column;
    // The control gets a pointer to m_renameRes, from which OnEditDone takes the new text.
    m_editControl = new wxEditTextCtrl(this, -1, &m_renameRes, this, item->GetText(column), wxPoint(x, y),
                                       wxSize(w, h), style);
    m_editControl->SetFocus();
}

void wxTreeListMainWindow::OnEditDone(bool cancelled) {
    // The members are cleared before the event is sent, so a handler may start another edit
    // without meeting this one.
    wxTreeListItem* item = m_editItem;
    m_editControl = nullptr;
    m_editItem = nullptr;
    wxTreeEvent end(wxEVT_TREE_END_LABEL_EDIT);
    end.SetInt(m_editCol);
    end.SetLabel(m_renameRes);
    end.SetEditCanceled(cancelled);
    SendTreeEvent(wxEVT_TREE_END_LABEL_EDIT, item, &end);
    // Column and text are read back from the event, so a handler can replace the text that is
    // stored.
    if (!cancelled && end.IsAllowed()) SetItemText(wxTreeItemId(item), end.GetInt(), end.GetLabel());
}

}  // namespace treelist
