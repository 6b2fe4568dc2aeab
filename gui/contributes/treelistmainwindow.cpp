/*
 * Implements the scrolling row area of a multi-column tree control: it binds the window's input
 * and paint events and keeps the tree of items that hangs from m_rootItem. Each item holds
 * pointers to its children, and the delete methods here free them. Column counts come from
 * m_header, while tree events, virtual texts and sort comparisons go through m_owner. Changes that
 * add, remove, expand or collapse rows set the shared m_dirty flag, whereas text and style changes
 * refresh just the affected row. The columns must exist before AddRoot, and the root before any
 * other item.
 */
#include "treelistmainwindow.h"

#include "celltips.h"
#include "treelistctrl.h"
#include "treelisteditctrl.h"
#include "treelistheaderwindow.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace treelist {

wxIMPLEMENT_DYNAMIC_CLASS(wxTreeListMainWindow, wxScrolledWindow);

wxTreeListMainWindow::wxTreeListMainWindow() { Init(); }

wxTreeListMainWindow::wxTreeListMainWindow(wxTreeListCtrl* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style, const wxValidator& validator,
                                           const wxString& name) {
    Init();
    // With this style wx leaves the background to the paint handler, which therefore has to cover
    // the whole window area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxScrolledWindow::Create(parent, id, pos, size, style | wxHSCROLL | wxVSCROLL, name);
    SetValidator(validator);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    // Connector lines: grey on every other pixel. GTK has no stippled pens, so
    // the dot style draws the same pattern.
    m_dottedPen = wxPen(wxGREY_PEN->GetColour(), 1, wxPENSTYLE_DOT);
    m_owner = parent;
    m_mainColumn = 0;
    m_renameTimer = new wxTreeListRenameTimer(this);

    Bind(wxEVT_PAINT, &wxTreeListMainWindow::OnPaint, this);
    // An empty handler that does not call Skip() ends the erase event here, so the background is
    // not cleared before each paint, which would flicker.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    BindMouseEvents(this, &wxTreeListMainWindow::OnMouse);
    // The mouse point is relative to the window and the cells are laid out in scrolled
    // coordinates, so it is converted first: with the view scrolled down 200 pixels, y = 30
    // becomes y = 230.
    ShowCutTexts(this, [this](const wxPoint& point) { return CutCellText(CalcUnscrolledPosition(point)); });
    Bind(wxEVT_CHAR, &wxTreeListMainWindow::OnChar, this);
    Bind(wxEVT_SET_FOCUS, &wxTreeListMainWindow::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &wxTreeListMainWindow::OnKillFocus, this);
    Bind(wxEVT_IDLE, &wxTreeListMainWindow::OnIdle, this);
    // The list holds plain wxEventType values, which carry no event class; the wxEventTypeTag
    // wrapper gives Bind the class it needs to check the handler's signature.
    for (wxEventType type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                             wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                             wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(wxEventTypeTag<wxScrollWinEvent>(type), &wxTreeListMainWindow::OnScroll, this);
    // wx asserts when a window loses a mouse capture and has no handler for this event, so even an
    // empty one is needed.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}

// Both constructors share this. The sized one runs it before Create, so nothing in here may need
// the native window.
void wxTreeListMainWindow::Init() {
    m_normalFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    m_boldFont = m_normalFont.Bold();
    m_hilightBrush = wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    m_hilightUnfocusedBrush = wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    m_findTimer.SetOwner(this);
}

wxTreeListMainWindow::~wxTreeListMainWindow() {
    delete m_renameTimer;
    m_findTimer.Stop();
    // m_editControl is cleared before the editor goes, so that DeleteRoot below finds no open edit
    // to finish through DoDeleteItem. The editor also loses its owner first, because this window
    // is already being destroyed.
    if (m_editControl) {
        wxEditTextCtrl* editor = m_editControl;
        m_editControl = nullptr;
        editor->SetOwner(nullptr);
        editor->Destroy();
    }
    DeleteRoot();
}

int wxTreeListMainWindow::GetColumnCount() const { return m_header ? m_header->GetColumnCount() : 0; }

// Sends the event in the owner's name, so handlers bound to the control receive it. Without a
// passed event a local one is built that carries the current column; a passed one keeps its int
// value and its veto state, and only type, source, id and a non-null item are overwritten. Returns
// true if a handler processed the event and did not skip it.
bool wxTreeListMainWindow::SendTreeEvent(wxEventType type, wxTreeListItem* item, wxTreeEvent* event) {
    wxTreeEvent own(type);
    if (!event) {
        own.SetInt(m_curColumn);
        event = &own;
    }
    event->SetEventType(type);
    event->SetEventObject(m_owner);
    event->SetId(m_owner->GetId());
    if (item) event->SetItem(wxTreeItemId(item));
    return m_owner->GetEventHandler()->ProcessEvent(*event);
}

// ---- items ----

wxTreeItemId wxTreeListMainWindow::AddRoot(const wxString& text, int image, int selectedImage,
                                           wxTreeItemData* data) {
    wxCHECK_MSG(!m_rootItem, wxTreeItemId(), "tree can have only one root");
    wxCHECK_MSG(GetColumnCount(), wxTreeItemId(), "Add column(s) before adding the root item");
    m_dirty = true;
    wxArrayString texts;
    // One empty text per column, so that the main column's slot exists before it is assigned.
    texts.Add(wxString(), GetColumnCount());
    texts[m_mainColumn] = text;
    m_rootItem = new wxTreeListItem(this, nullptr, texts, image, selectedImage, data);
    if (data) data->SetId(wxTreeItemId(m_rootItem));
    // A hidden root has no row the user could open, so it is expanded at once; otherwise its
    // children could not be reached. This goes straight to the item and sends no expand events.
    if (HasFlag(wxTR_HIDE_ROOT)) {
        m_rootItem->SetHasPlus();
        m_rootItem->Expand();
        m_curItem = m_rootItem->GetChildren().empty() ? nullptr : m_rootItem->GetChildren().front();
    }
    return wxTreeItemId(m_rootItem);
}

wxTreeItemId wxTreeListMainWindow::AppendItem(const wxTreeItemId& parent, const wxString& text, int image,
                                              int selectedImage, wxTreeItemData* data) {
    wxCHECK_MSG(Item(parent), wxTreeItemId(), "item must have a parent, at least root!");
    return DoInsertItem(parent, Item(parent)->GetChildren().size(), text, image, selectedImage, data);
}

wxTreeItemId wxTreeListMainWindow::DoInsertItem(const wxTreeItemId& parentId, size_t index, const wxString& text,
                                                int image, int selectedImage, wxTreeItemData* data) {
    wxTreeListItem* parent = Item(parentId);
    wxCHECK_MSG(parent, wxTreeItemId(), "item must have a parent, at least root!");
    m_dirty = true;
    wxArrayString texts;
    texts.Add(wxString(), GetColumnCount());
    // A main column outside the current columns drops the text instead of writing past the array.
    if (m_mainColumn < static_cast<int>(texts.size())) texts[m_mainColumn] = text;
    auto* item = new wxTreeListItem(this, parent, texts, image, selectedImage, data);
    if (data) data->SetId(wxTreeItemId(item));
    auto& children = parent->GetChildren();
    // An index past the end appends: with 3 children, index 10 is cut to 3.
    children.insert(children.begin() + std::min(index, children.size()), item);
    return wxTreeItemId(item);
}

void wxTreeListMainWindow::SetItemText(const wxTreeItemId& itemId, int column, const wxString& text) {
    wxCHECK_RET(itemId.IsOk(), "invalid tree item");
    wxTreeListItem* item = Item(itemId);
    item->SetText(column, text);
    wxClientDC dc(this);
    // The new text can have another size, so the item is measured again before its row is redrawn.
    MeasureItem(item, dc);
    RefreshRow(item);
}

wxString wxTreeListMainWindow::GetItemText(const wxTreeItemId& itemId, int column) const {
    wxCHECK_MSG(itemId.IsOk(), wxString(), "invalid tree item");
    // In virtual mode the owner supplies the text from the item's data, and the texts stored in
    // the item are not read.
    if (IsVirtual()) return GetItemText(Item(itemId)->GetData(), column);
    return Item(itemId)->GetText(column);
}

wxString wxTreeListMainWindow::GetItemText(wxTreeItemData* data, int column) const {
    wxASSERT_MSG(IsVirtual(), "can be used only with virtual control");
    return m_owner->OnGetItemText(data, column);
}

void wxTreeListMainWindow::SetItemBold(const wxTreeItemId& itemId, bool bold) {
    wxCHECK_RET(itemId.IsOk(), "invalid tree item");
    wxTreeListItem* item = Item(itemId);
    if (item->IsBold() == bold) return;
    item->SetBold(bold);
    RefreshRow(item);
}

bool wxTreeListMainWindow::IsBold(const wxTreeItemId& itemId) const {
    wxCHECK_MSG(itemId.IsOk(), false, "invalid tree item");
    return Item(itemId)->IsBold();
}

void wxTreeListMainWindow::SetItemBackgroundColour(const wxTreeItemId& itemId, const wxColour& colour) {
    wxCHECK_RET(itemId.IsOk(), "invalid tree item");
    Item(itemId)->Attr().SetBackgroundColour(colour);
    RefreshRow(Item(itemId));
}

void wxTreeListMainWindow::SetItemTextColour(const wxTreeItemId& itemId, const wxColour& colour) {
    wxCHECK_RET(itemId.IsOk(), "invalid tree item");
    Item(itemId)->Attr().SetTextColour(colour);
    RefreshRow(Item(itemId));
}

// A font set in the item's attributes wins over the bold flag; an item may have no attributes at
// all, hence the null check.
wxFont wxTreeListMainWindow::ItemFont(wxTreeListItem* item) const {
    const wxItemAttr* attr = item->GetAttributes();
    if (attr && attr->HasFont()) return attr->GetFont();
    return item->IsBold() ? m_boldFont : m_normalFont;
}

// ---- navigation ----

wxTreeItemId wxTreeListMainWindow::GetItemParent(const wxTreeItemId& item) const {
    wxCHECK_MSG(item.IsOk(), wxTreeItemId(), "invalid tree item");
    return wxTreeItemId(Item(item)->GetItemParent());
}

bool wxTreeListMainWindow::HasChildren(const wxTreeItemId& item) const {
    wxCHECK_MSG(item.IsOk(), false, "invalid tree item");
    return Item(item)->CanExpand();
}

bool wxTreeListMainWindow::IsExpanded(const wxTreeItemId& item) const {
    wxCHECK_MSG(item.IsOk(), false, "invalid tree item");
    return Item(item)->IsExpanded();
}

bool wxTreeListMainWindow::IsSelected(const wxTreeItemId& item) const {
    wxCHECK_MSG(item.IsOk(), false, "invalid tree item");
    return Item(item)->IsSelected();
}

wxTreeItemId wxTreeListMainWindow::GetFirstChild(const wxTreeItemId& item, wxTreeItemIdValue& cookie) const {
    wxCHECK_MSG(item.IsOk(), wxTreeItemId(), "invalid tree item");
    const auto& children = Item(item)->GetChildren();
    // The cookie is the index of the child returned last, which GetNextChild relies on.
    cookie = 0;
    return wxTreeItemId(children.empty() ? nullptr : children.front());
}

// With 3 children, GetFirstChild leaves the cookie at 0 and two calls here move it to 1 and 2. The
// next call finds 2 + 1 >= 3 and returns an invalid id, leaving the cookie as it is. Inserting or
// deleting children during such a loop shifts the indexes and can skip or repeat a child.
wxTreeItemId wxTreeListMainWindow::GetNextChild(const wxTreeItemId& item, wxTreeItemIdValue& cookie) const {
    wxCHECK_MSG(item.IsOk(), wxTreeItemId(), "invalid tree item");
    const auto& children = Item(item)->GetChildren();
    const auto index = reinterpret_cast<size_t>(cookie);
    if (index + 1 >= children.size()) return wxTreeItemId();
    cookie = reinterpret_cast<wxTreeItemIdValue>(index + 1);
    return wxTreeItemId(children[index + 1]);
}

wxTreeItemId wxTreeListMainWindow::GetLastChild(const wxTreeItemId& item, wxTreeItemIdValue& cookie) const {
    wxCHECK_MSG(item.IsOk(), wxTreeItemId(), "invalid tree item");
    const auto& children = Item(item)->GetChildren();
    // The cookie is set past the end, so a following GetNextChild returns an invalid id.
    cookie = reinterpret_cast<wxTreeItemIdValue>(children.size());
    return wxTreeItemId(children.empty() ? nullptr : children.back());
}

wxTreeItemId wxTreeListMainWindow::GetNextSibling(const wxTreeItemId& item) const {
    wxCHECK_MSG(item.IsOk(), wxTreeItemId(), "invalid tree item");
    wxTreeListItem* parent = Item(item)->GetItemParent();
    // The root has no parent and so no siblings; NextItem depends on this to end its climb.
    if (!parent) return wxTreeItemId();
    const int index = Item(item)->IndexInParent();
    wxCHECK_MSG(index != -1, wxTreeItemId(), "");
    const auto& siblings = parent->GetChildren();
    return wxTreeItemId(static_cast<size_t>(index) + 1 < siblings.size() ? siblings[index + 1] : nullptr);
}

wxTreeItemId wxTreeListMainWindow::GetPrevSibling(const wxTreeItemId& item) const {
    wxCHECK_MSG(item.IsOk(), wxTreeItemId(), "invalid tree item");
    wxTreeListItem* parent = Item(item)->GetItemParent();
    if (!parent) return wxTreeItemId();
    const int index = Item(item)->IndexInParent();
    wxCHECK_MSG(index != -1, wxTreeItemId(), "");
    return wxTreeItemId(index > 0 ? parent->GetChildren()[index - 1] : nullptr);
}

// Walks the tree in display order: first child, then next sibling, then the next sibling of the
// nearest ancestor that has one. Take a root with A and B, where A is collapsed and holds A1 and
// A2. From A the result is B, or A1 with fulltree; from A2 the loop climbs to A and finds B; from
// B it climbs past the root and returns null.
wxTreeListItem* wxTreeListMainWindow::NextItem(wxTreeListItem* item, bool fulltree) const {
    if (!item->GetChildren().empty() && (fulltree || item->IsExpanded())) return item->GetChildren().front();
    for (wxTreeListItem* p = item; p; p = p->GetItemParent()) {
        wxTreeListItem* next = Item(GetNextSibling(wxTreeItemId(p)));
        if (next) return next;
    }
    return nullptr;
}

wxTreeItemId wxTreeListMainWindow::GetNext(const wxTreeItemId& item, bool fulltree) const {
    wxCHECK_MSG(item.IsOk(), wxTreeItemId(), "invalid tree item");
    return wxTreeItemId(NextItem(Item(item), fulltree));
}

// ---- expansion ----

void wxTreeListMainWindow::Expand(const wxTreeItemId& itemId) {
    wxTreeListItem* item = Item(itemId);
    wxCHECK_RET(item, "invalid item in wxTreeListMainWindow::Expand");
    if (!item->CanExpand() || item->IsExpanded()) return;
    wxTreeEvent event(wxEVT_TREE_ITEM_EXPANDING);
    event.SetInt(m_curColumn);
    // A veto counts only if a handler processed the event without skipping it; with no handler the
    // expansion goes ahead. The same event object is reused for the second notification, and
    // SendTreeEvent changes its type.
    if (SendTreeEvent(wxEVT_TREE_ITEM_EXPANDING, item, &event) && !event.IsAllowed()) return;
    item->Expand();
    m_dirty = true;
    SendTreeEvent(wxEVT_TREE_ITEM_EXPANDED, item, &event);
}

void wxTreeListMainWindow::Collapse(const wxTreeItemId& itemId) {
    wxTreeListItem* item = Item(itemId);
    wxCHECK_RET(item, "invalid item in wxTreeListMainWindow::Collapse");
    if (!item->CanExpand() || !item->IsExpanded()) return;
    wxTreeEvent event(wxEVT_TREE_ITEM_COLLAPSING);
    event.SetInt(m_curColumn);
    // Follows the same veto rule as Expand.
    if (SendTreeEvent(wxEVT_TREE_ITEM_COLLAPSING, item, &event) && !event.IsAllowed()) return;
    item->Collapse();
    m_dirty = true;
    SendTreeEvent(wxEVT_TREE_ITEM_COLLAPSED, item, &event);
}

void wxTreeListMainWindow::Toggle(const wxTreeItemId& item) {
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    if (Item(item)->IsExpanded())
        Collapse(item);
    else
        Expand(item);
}

void wxTreeListMainWindow::ExpandAll(const wxTreeItemId& item) {
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    Expand(item);
    // Ends the recursion at items without children and at those whose expansion was vetoed.
    if (!IsExpanded(item)) return;
    // A copy: a handler of the events may not change the children, but be safe.
    const std::vector<wxTreeListItem*> children = Item(item)->GetChildren();
    for (wxTreeListItem* child : children) ExpandAll(wxTreeItemId(child));
}

// ---- deletion ----

void wxTreeListMainWindow::Delete(const wxTreeItemId& itemId) {
    wxTreeListItem* item = Item(itemId);
    wxCHECK_RET(item, "invalid item for delete!");
    if (item == m_rootItem) {
        DeleteRoot();
        return;
    }
    // The parent is read first because the item is freed by the next call.
    wxTreeListItem* parent = item->GetItemParent();
    DoDeleteItem(item);  // the item is gone after this
    auto& siblings = parent->GetChildren();
    // DoDeleteItem leaves the pointer in the parent's list. The search compares addresses only and
    // must not look into the freed item.
    siblings.erase(std::find(siblings.begin(), siblings.end(), item));
}

// Frees an item with its whole subtree but does not unlink it: the caller has to remove the
// pointer from the parent's list afterwards. It must still be in that list on entry, because
// GetNextSibling looks up its index there.
void wxTreeListMainWindow::DoDeleteItem(wxTreeListItem* item) {
    wxCHECK_RET(item, "invalid item for delete!");
    m_dirty = true;
    if (m_editControl) m_editControl->Finish(true);  // an open edit ends as cancelled
    if (item == m_dragItem) StopDragging();
    if (item == m_curItem) {
        SetCurrent(item->GetItemParent());
        if (m_curItem) SetCurrent(Item(GetNextSibling(wxTreeItemId(item))));
    }
    if (item == m_shiftItem) m_shiftItem = nullptr;
    // Comes after the current item has been moved, since the new selection start is taken from
    // m_curItem.
    if (item == m_selectItem) {
        m_selectItem = m_curItem;
        SelectItem(wxTreeItemId(m_curItem), wxTreeItemId(), true);
    }
    auto& children = item->GetChildren();
    // Children go before their parent and from the back, so removing an entry does not shift the
    // others. For A with A1 and A2, the delete events arrive for A2, A1 and then A.
    while (!children.empty()) {
        wxTreeListItem* child = children.back();
        DoDeleteItem(child);
        children.pop_back();
    }
    // Sent while the item still exists, so a handler can read its data; its children are already
    // gone.
    SendTreeEvent(wxEVT_TREE_DELETE_ITEM, item);
    delete item;
}

// Empties the item but keeps it. Each pointer is popped only after DoDeleteItem returns, as that
// method requires.
void wxTreeListMainWindow::DeleteChildren(const wxTreeItemId& itemId) {
    wxCHECK_RET(itemId.IsOk(), "invalid tree item");
    auto& children = Item(itemId)->GetChildren();
    while (!children.empty()) {
        wxTreeListItem* child = children.back();
        DoDeleteItem(child);
        children.pop_back();
    }
}

void wxTreeListMainWindow::DeleteRoot() {
    if (!m_rootItem) return;
    // Clearing these three first keeps DoDeleteItem from moving the current item and the selection
    // from one doomed item to the next.
    SetCurrent(nullptr);
    m_selectItem = nullptr;
    m_shiftItem = nullptr;
    DeleteChildren(wxTreeItemId(m_rootItem));
    SendTreeEvent(wxEVT_TREE_DELETE_ITEM, m_rootItem);
    delete m_rootItem;
    // With the pointer cleared, AddRoot accepts a new root.
    m_rootItem = nullptr;
}

// ---- fonts, colours, spacing ----

bool wxTreeListMainWindow::SetFont(const wxFont& font) {
    wxScrolledWindow::SetFont(font);
    m_normalFont = font;
    // The bold twin has to be rebuilt with each font change, or bold items would keep the old face
    // and size.
    m_boldFont = wxFont(m_normalFont.GetPointSize(), m_normalFont.GetFamily(), m_normalFont.GetStyle(),
                        wxFONTWEIGHT_BOLD, m_normalFont.GetUnderlined(), m_normalFont.GetFaceName());
    RecalcLineHeight();
    return true;
}

bool wxTreeListMainWindow::SetBackgroundColour(const wxColour& colour) {
    // The base class returns false when the colour did not change, and then no repaint is needed.
    if (!wxScrolledWindow::SetBackgroundColour(colour)) return false;
    Refresh();
    return true;
}

bool wxTreeListMainWindow::SetForegroundColour(const wxColour& colour) {
    if (!wxScrolledWindow::SetForegroundColour(colour)) return false;
    Refresh();
    return true;
}

void wxTreeListMainWindow::SetLineSpacing(unsigned spacing) {
    // The value is kept in 16 bits, so it has to stay within 65535; 65536 would become 0.
    m_linespacing = static_cast<uint16_t>(spacing);
    m_dirty = true;
    RecalcLineHeight();
}

// The sort order belongs to the owner, so a custom order is made by overriding its OnCompareItems.
int wxTreeListMainWindow::OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2) {
    return m_owner->OnCompareItems(item1, item2);
}

}  // namespace treelist
