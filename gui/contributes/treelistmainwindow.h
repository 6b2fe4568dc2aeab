#pragma once

// The scrolled item area of the tree list control: owns the items, lays them out
// (lazily: structural changes only mark it dirty, the idle handler lays out),
// paints rows, lines, buttons and cells, maps points to items, and handles the
// selection, mouse, keys, type-ahead and in-place editing. Every item event goes
// to the control as a wxTreeEvent with the control's id. GUI thread.

#include "treelistitem.h"

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>
#include <wx/treebase.h>

class wxDC;
class wxImageList;

namespace treelist {

class wxTreeListCtrl;
class wxTreeListHeaderWindow;
class wxEditTextCtrl;

// The hit-test flag for a point in a column other than the main one.
constexpr int wxTREE_HITTEST_ONITEMCOLUMN = 0x2000;

// Styles of this control beyond the tree control's.
constexpr long wxTR_COLUMN_LINES = 0x1000;
constexpr long wxTR_VIRTUAL = 0x4000;

// Search modes of FindItem.
enum {
    FIND_EXPANDED = 0x01,
    FIND_VISIBLE = 0x02,
    FIND_SIBLINGS = 0x04,
    FIND_PREFIX = 0x10,
    FIND_NOCASE = 0x20,
};

// Binds every mouse event type to one handler: the header and the item area both
// take the whole mouse stream through a single OnMouse.
template <class Window>
void BindMouseEvents(Window* window, void (Window::*handler)(wxMouseEvent&)) {
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                             wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK,
                             wxEVT_AUX1_DOWN, wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK, wxEVT_AUX2_DOWN, wxEVT_AUX2_UP,
                             wxEVT_AUX2_DCLICK, wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,
                             wxEVT_MOUSEWHEEL})
        window->Bind(wxEventTypeTag<wxMouseEvent>(type), handler, window);
}

class wxTreeListRenameTimer : public wxTimer {
public:
    explicit wxTreeListRenameTimer(wxTreeListMainWindow* owner) : m_owner(owner) { SetOwner(this); }
    void Notify() override;

private:
    wxTreeListMainWindow* m_owner;
};

class wxTreeListMainWindow : public wxScrolledWindow {
public:
    wxTreeListMainWindow();
    wxTreeListMainWindow(wxTreeListCtrl* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, const wxValidator& validator, const wxString& name);
    ~wxTreeListMainWindow() override;

    void SetHeaderWindow(wxTreeListHeaderWindow* header) { m_header = header; }
    wxTreeListHeaderWindow* GetHeaderWindow() const { return m_header; }
    int GetColumnCount() const;
    int GetMainColumn() const { return m_mainColumn; }
    bool IsVirtual() const { return HasFlag(wxTR_VIRTUAL); }
    // No image list is ever installed here: images are stored but never drawn.
    wxImageList* GetImageList() const { return nullptr; }

    // Items.
    wxTreeItemId AddRoot(const wxString& text, int image = -1, int selectedImage = -1,
                         wxTreeItemData* data = nullptr);
    wxTreeItemId AppendItem(const wxTreeItemId& parent, const wxString& text, int image = -1,
                            int selectedImage = -1, wxTreeItemData* data = nullptr);
    wxTreeItemId DoInsertItem(const wxTreeItemId& parent, size_t index, const wxString& text, int image = -1,
                              int selectedImage = -1, wxTreeItemData* data = nullptr);
    wxTreeItemId GetRootItem() const { return wxTreeItemId(m_rootItem); }
    void SetItemText(const wxTreeItemId& item, int column, const wxString& text);
    wxString GetItemText(const wxTreeItemId& item, int column) const;
    wxString GetItemText(const wxTreeItemId& item) const { return GetItemText(item, m_mainColumn); }
    wxString GetItemText(wxTreeItemData* data, int column) const;
    void SetItemBold(const wxTreeItemId& item, bool bold = true);
    bool IsBold(const wxTreeItemId& item) const;
    void SetItemBackgroundColour(const wxTreeItemId& item, const wxColour& colour);
    void SetItemTextColour(const wxTreeItemId& item, const wxColour& colour);
    wxFont ItemFont(wxTreeListItem* item) const;

    // Navigation.
    wxTreeItemId GetItemParent(const wxTreeItemId& item) const;
    bool HasChildren(const wxTreeItemId& item) const;
    bool IsExpanded(const wxTreeItemId& item) const;
    bool IsSelected(const wxTreeItemId& item) const;
    wxTreeItemId GetFirstChild(const wxTreeItemId& item, wxTreeItemIdValue& cookie) const;
    wxTreeItemId GetNextChild(const wxTreeItemId& item, wxTreeItemIdValue& cookie) const;
    wxTreeItemId GetLastChild(const wxTreeItemId& item, wxTreeItemIdValue& cookie) const;
    wxTreeItemId GetNextSibling(const wxTreeItemId& item) const;
    wxTreeItemId GetPrevSibling(const wxTreeItemId& item) const;
    wxTreeItemId GetNext(const wxTreeItemId& item, bool fulltree = true) const;
    wxTreeItemId GetNextExpanded(const wxTreeItemId& item) const { return GetNext(item, false); }

    // Expansion (each sends its vetoable -ING event and its -ED event).
    void Expand(const wxTreeItemId& item);
    void Collapse(const wxTreeItemId& item);
    void Toggle(const wxTreeItemId& item);
    void ExpandAll(const wxTreeItemId& item);

    // Deletion (each item sends wxEVT_TREE_DELETE_ITEM).
    void Delete(const wxTreeItemId& item);
    void DoDeleteItem(wxTreeListItem* item);
    void DeleteChildren(const wxTreeItemId& item);
    void DeleteRoot();

    bool SetFont(const wxFont& font) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    void SetLineSpacing(unsigned spacing);
    unsigned GetLineSpacing() const { return m_linespacing; }
    int GetLineHeight() const { return m_lineHeight; }
    unsigned GetIndent() const { return m_indent; }
    virtual int OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2);

    // Layout, painting, scrolling and hit testing.
    bool IsVisible(const wxTreeItemId& item, bool fullRow, bool within = true) const;
    wxTreeItemId GetFirstVisible(bool fullRow, bool within = true) const;
    wxTreeItemId GetNextVisible(const wxTreeItemId& item, bool fullRow, bool within = true) const;
    wxTreeItemId GetLastVisible(bool fullRow, bool within = true) const;
    bool GetBoundingRect(const wxTreeItemId& item, wxRect& rect) const;
    void LayoutItems();
    void RecalcLineHeight();
    int RowHeight(wxTreeListItem* item) const;
    bool HasButtons() const { return HasFlag(wxTR_HAS_BUTTONS) || HasFlag(wxTR_TWIST_BUTTONS); }
    void UpdateScrollbars();
    void ScrollTo(const wxTreeItemId& item);
    void EnsureVisible(const wxTreeItemId& item);
    void RefreshRow(wxTreeListItem* item);
    void RefreshSelectedRows();
    // point in unscrolled coordinates.
    wxTreeItemId HitTest(const wxPoint& point, int& flags, int& column);
    int ItemColumnWidth(int column, wxTreeListItem* item);
    int BestColumnWidth(int column, wxTreeItemId parent = wxTreeItemId());
    bool IsDirty() const { return m_dirty; }
    void SetDirty() { m_dirty = true; }

    // Selection, input and editing.
    bool SelectItem(const wxTreeItemId& item, const wxTreeItemId& last = wxTreeItemId(),
                    bool unselectOthers = true);
    void UnselectAll();
    void UnselectAllChildren(wxTreeListItem* item);
    bool TagSubtreeUntil(wxTreeListItem* item, wxTreeListItem* last);
    bool TagNextChildren(wxTreeListItem* item, wxTreeListItem* last);
    size_t GetSelections(wxArrayTreeItemIds& items) const;
    wxTreeItemId GetSelection() const { return wxTreeItemId(m_selectItem); }
    wxTreeItemId GetCurrentItem() const { return wxTreeItemId(m_curItem); }
    int GetCurrentColumn() const { return m_curColumn; }
    void SetCurrent(wxTreeListItem* item);
    wxTreeItemId FindItem(const wxTreeItemId& start, const wxString& text, int mode);
    void EditLabel(const wxTreeItemId& item, int column);
    // Called by the editor when it ends; the editor stays alive until idle.
    void OnEditDone(bool cancelled);
    wxEditTextCtrl* GetEditControl() const { return m_editControl; }
    wxTimer& FindTimer() { return m_findTimer; }
    bool SendTreeEvent(wxEventType type, wxTreeListItem* item, wxTreeEvent* event = nullptr);

private:
    void Init();
    wxTreeListItem* NextItem(wxTreeListItem* item, bool fulltree) const;
    void MeasureItem(wxTreeListItem* item, wxDC& dc);
    void LayoutLevel(wxTreeListItem* item, wxDC& dc, int level, int& y, int xStart);
    void PaintSubtree(wxTreeListItem* item, wxDC& dc, int level, int& y, int xStart);
    void PaintRow(wxTreeListItem* item, wxDC& dc);
    wxTreeListItem* HitTestLevel(wxTreeListItem* item, const wxPoint& point, int& flags, int& column, int level);
    int TreeBottom(wxTreeListItem* item) const;
    int MainColumnStart() const;
    void RefreshSubtreeSelected(wxTreeListItem* item);
    void StopDragging();

    void OnPaint(wxPaintEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    // Moves the header's columns with the rows on every sideways scroll: scroll
    // events, keys and a program's Scroll alike.
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;
    void OnMouse(wxMouseEvent& event);
    // The whole text of the cell at a point (unscrolled) when its column or the
    // window's right edge cuts it; empty otherwise.
    wxString CutCellText(const wxPoint& point);
    void OnChar(wxKeyEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    wxTreeListCtrl* m_owner = nullptr;
    wxTreeListHeaderWindow* m_header = nullptr;
    int m_mainColumn = 0;
    wxFont m_normalFont;
    wxFont m_boldFont;
    wxTreeListItem* m_rootItem = nullptr;
    wxTreeListItem* m_curItem = nullptr;
    wxTreeListItem* m_shiftItem = nullptr;
    wxTreeListItem* m_selectItem = nullptr;
    int m_curColumn = -1;
    int m_btnWidth = 0, m_btnWidth2 = 0, m_btnHeight = 0, m_btnHeight2 = 0;
    int m_imgWidth = 0, m_imgWidth2 = 0, m_imgHeight = 0, m_imgHeight2 = 0;
    unsigned m_indent = 16;
    int m_lineHeight = 10;
    unsigned m_linespacing = 4;
    wxPen m_dottedPen;
    wxBrush m_hilightBrush;
    wxBrush m_hilightUnfocusedBrush;
    bool m_hasFocus = false;
    bool m_dirty = false;

    bool m_lastOnSame = false;
    bool m_isDragStarted = false;
    bool m_isDragging = false;
    wxPoint m_dragStart;
    wxTreeListItem* m_dragItem = nullptr;
    int m_dragCol = -1;
    wxTreeListItem* m_editItem = nullptr;
    int m_editCol = -1;
    wxString m_renameRes;
    wxEditTextCtrl* m_editControl = nullptr;
    wxTreeListRenameTimer* m_renameTimer = nullptr;
    wxTimer m_findTimer;
    wxString m_findStr;

    wxDECLARE_DYNAMIC_CLASS(wxTreeListMainWindow);
};

}  // namespace treelist
