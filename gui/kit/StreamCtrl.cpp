/*
 * Lays out and paints a tree of items, and turns mouse input into selection, activation and
 * tooltips. Edits to the tree end in RecalcLayout, directly or through Select; it measures the
 * texts, fixes the box width, the tree's extent and the end column, and asks for a paint. The
 * paint walks the tree recursively and records each drawn box in m_boxes. Hit tests, clicks and
 * tooltips read that map, so they answer for the last paint, not for edits made since. The control
 * owns the items and the image list.
 */
#include "gui/kit/StreamCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

#include "gui/contributes/tooltips.h"
#include "gui/kit/DrawHelpers.h"

wxDEFINE_EVENT(wxEVT_STREAM_SEL_CHANGED, StreamEvent);
wxDEFINE_EVENT(wxEVT_STREAM_ITEM_ACTIVATED, StreamEvent);

namespace {

// A green arrow pointing down into an orange tray.
const char* const kStartXpm[] = {
    "16 16 4 1", "  c None", "g c #2E9A2E", "o c #E8891C", "d c #9A5A10",
    "      gggg      ",
    "      gggg      ",
    "      gggg      ",
    "      gggg      ",
    "      gggg      ",
    "   gggggggggg   ",
    "    gggggggg    ",
    "     gggggg     ",
    "oo    gggg    oo",
    "oo     gg     oo",
    "oo            oo",
    "oo            oo",
    "oooooooooooooooo",
    "oooooooooooooooo",
    "dddddddddddddddd",
    "                ",
};

// An orange tray at the top with a blue arrow pointing down out of it.
const char* const kEndXpm[] = {
    "16 16 4 1", "  c None", "b c #2F5FC8", "o c #E8891C", "d c #9A5A10",
    "oooooooooooooooo",
    "oooooooooooooooo",
    "dddddddddddddddd",
    "      bbbb      ",
    "      bbbb      ",
    "      bbbb      ",
    "      bbbb      ",
    "      bbbb      ",
    "      bbbb      ",
    "   bbbbbbbbbb   ",
    "    bbbbbbbb    ",
    "     bbbbbb     ",
    "      bbbb      ",
    "       bb       ",
    "                ",
    "                ",
};

// The detail box starts at 19, one pixel above the end of the 20-pixel title box, so that both
// share a frame line. 19 + 25 gives 44, the height BoxHeight() returns as a literal when details
// are shown; change them together.
constexpr int kTitleHeight = 20;
constexpr int kDetailTop = 19;
constexpr int kDetailHeight = 25;
constexpr int kColumnGap = 15;
constexpr int kRowGap = 8;

}  // namespace

wxBEGIN_EVENT_TABLE(StreamCtrl, wxScrolledWindow)
    EVT_PAINT(StreamCtrl::OnPaint)
    EVT_SIZE(StreamCtrl::OnSize)
    EVT_ERASE_BACKGROUND(StreamCtrl::OnEraseBackground)
    EVT_LEFT_DOWN(StreamCtrl::OnLeftDown)
    EVT_LEFT_DCLICK(StreamCtrl::OnLeftDClick)
    EVT_MOTION(StreamCtrl::OnMotion)
wxEND_EVENT_TABLE()

StreamCtrl::StreamCtrl(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : wxScrolledWindow(parent, id, pos, size, style | wxVSCROLL | wxHSCROLL),
      m_root(new StreamItem(nullptr, "Root", "", -1, false, nullptr)),
      m_selection(m_root),
      m_startIcon(kStartXpm),
      m_endIcon(kEndXpm) {
    // wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetScrollRate(10, 10);
    RecalcLayout();
}

StreamCtrl::~StreamCtrl() {
    delete m_images;
    delete m_root;
}

// Refills the existing root in place, so its children and the selection stay. Data attached
// earlier is deleted unless the same pointer is passed again. Nothing is laid out here; Update()
// does that.
StreamItem* StreamCtrl::SetRootItem(const wxString& title, const wxString& detail, int image, bool mark,
                                    StreamItemData* data) {
    m_root->title = title;
    m_root->detail = detail;
    m_root->image = image;
    m_root->mark = mark;
    if (m_root->data != data) {
        delete m_root->data;
        m_root->data = data;
    }
    return m_root;
}

StreamItem* StreamCtrl::AppendItem(StreamItem* after, const wxString& title, const wxString& detail, int image,
                                   bool mark, StreamItemData* data) {
    // The root has no siblings: appending after it (or after nothing) appends to
    // the root's children.
    StreamItem* parent = (after == nullptr || after->parent == nullptr) ? m_root : after->parent;
    auto* item = new StreamItem(parent, title, detail, image, mark, data);
    auto& siblings = parent->children;
    // A null or root `after` is not among the siblings, so the search ends at end() and the item
    // goes last. With siblings A, B and `after` A the result is A, new, B.
    auto at = std::find(siblings.begin(), siblings.end(), after);
    siblings.insert(at == siblings.end() ? at : std::next(at), item);
    ++m_itemCount;
    // A new item is never the current selection, so Select lays the tree out and sends its event
    // before the caller gets the pointer back.
    Select(item);
    return item;
}

StreamItem* StreamCtrl::InsertLevel(StreamItem* parent, const wxString& title, const wxString& detail, int image,
                                    bool mark, StreamItemData* data) {
    if (parent == nullptr) {
        parent = m_root;
    }
    auto* item = new StreamItem(parent, title, detail, image, mark, data);
    // The swap leaves the parent without children, and the new item then becomes its only child: A
    // with B and C turns into A, new, then B and C below new. The moved children need their parent
    // pointers set, because AppendItem and DeleteItem find the sibling list through them.
    item->children.swap(parent->children);
    for (StreamItem* child : item->children) {
        child->parent = item;
    }
    parent->children.push_back(item);
    ++m_itemCount;
    Select(item);
    return item;
}

// Drops a deleted item from the box map and the hover, so that clicks and
// tooltips before the next paint never reach it.
void StreamCtrl::Forget(StreamItem* item) {
    m_boxes.erase(item);
    if (m_hover == item) {
        m_hover = nullptr;
    }
    // The whole subtree is about to go. DeleteItem does not use this, since there the children
    // live on.
    for (StreamItem* child : item->children) {
        Forget(child);
    }
}

void StreamCtrl::DeleteItem(StreamItem* item) {
    if (item == nullptr || item == m_root || item->parent == nullptr) {
        return;
    }
    StreamItem* parent = item->parent;
    auto& siblings = parent->children;
    auto at = std::find(siblings.begin(), siblings.end(), item);
    for (StreamItem* child : item->children) {
        child->parent = parent;
    }
    // The children move in front of the item, in order, and the item is then erased: A, X(c, d), B
    // becomes A, c, d, B. List iterators survive a splice, so `at` still points to the item. Its
    // own child list is now empty, so the delete at the end does not take the children with it.
    siblings.splice(at, item->children);
    siblings.erase(at);
    --m_itemCount;
    m_boxes.erase(item);
    if (m_hover == item) {
        m_hover = nullptr;
    }
    if (m_selection == item) {
        m_selection = nullptr;  // so that Select below always sends its event
        // The first of the parent's remaining children is selected, not the nearest neighbour; the
        // parent itself when none is left.
        Select(siblings.empty() ? parent : siblings.front());
    } else {
        RecalcLayout();
    }
    // Deleted last, so handlers of the selection event above still run while the item and its data
    // exist.
    delete item;
}

void StreamCtrl::DeleteAllItems() {
    // Built before the old root is deleted because it copies that root's texts. Image, mark and
    // data are not carried over, and pointers to the old root or its items are invalid afterwards.
    auto* root = new StreamItem(nullptr, m_root->title, m_root->detail, -1, false, nullptr);
    Forget(m_root);
    delete m_root;
    m_root = root;
    m_itemCount = 0;
    m_selection = m_root;
    RecalcLayout();
}

StreamItem* StreamCtrl::GetFirstChild(StreamItem* item, Cookie& cookie) {
    cookie = item->children.begin();
    return cookie == item->children.end() ? nullptr : *cookie;
}

StreamItem* StreamCtrl::GetNextChild(StreamItem* item, Cookie& cookie) {
    // The first test keeps a finished cookie from being advanced past the end, so further calls go
    // on returning null. Pass the same item as to GetFirstChild, and do not remove the child the
    // cookie stands on.
    if (cookie == item->children.end() || ++cookie == item->children.end()) {
        return nullptr;
    }
    return *cookie;
}

// Null is ignored, so a click beside the boxes keeps the selection. The event is handled
// synchronously, after the layout has been brought up to date.
void StreamCtrl::Select(StreamItem* item) {
    if (item == nullptr || item == m_selection) {
        return;
    }
    m_selection = item;
    RecalcLayout();
    StreamEvent event(wxEVT_STREAM_SEL_CHANGED, GetId(), item);
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void StreamCtrl::ShowIcons(bool show) {
    m_showIcons = show;
    RecalcLayout();
}

void StreamCtrl::ShowDetails(bool show) {
    m_showDetails = show;
    RecalcLayout();
}

// Takes ownership of the list and deletes the former one; passing the current list again changes
// nothing. No repaint is requested.
void StreamCtrl::AssignImageList(wxImageList* images) {
    if (images != m_images) {
        delete m_images;
        m_images = images;
    }
}

// Replaces wxWindow's immediate repaint: this one measures again and leaves the painting to the
// next paint event.
void StreamCtrl::Update() { RecalcLayout(); }

// Columns are one more than the widest child's, rows the sum over the children. An item with a
// leaf and a child holding two leaves measures 1 + max(1, 2) = 3 columns and 1 + 2 = 3 rows.
wxSize StreamCtrl::MeasureItem(const StreamItem* item) {
    if (item->children.empty()) {
        return wxSize(1, 1);
    }
    int columns = 0;
    int rows = 0;
    for (const StreamItem* child : item->children) {
        const wxSize size = MeasureItem(child);
        columns = std::max(columns, size.x);
        rows += size.y;
    }
    return wxSize(1 + columns, rows);
}

// The last column and row have no gap after them. A root measuring 3 by 3, with boxes of 110 by
// 44, gives (110 + 15) * 2 - 15 = 235 by (44 + 8) * 3 - 8 = 148. A root without children is drawn
// as a single box.
wxSize StreamCtrl::GetTreeSize() const {
    if (m_root->children.empty()) {
        return wxSize(BoxWidth(), BoxHeight());
    }
    const wxSize measure = MeasureItem(m_root);
    // The root's own column is not drawn.
    return wxSize((BoxWidth() + kColumnGap) * (measure.x - 1) - kColumnGap,
                  (BoxHeight() + kRowGap) * measure.y - kRowGap);
}

int StreamCtrl::WidestText(const StreamItem* item, const wxFont& bold) const {
    // Title: the picture and its gap on the left, a pixel of frame on each side;
    // detail: a few pixels of air inside the frame.
    constexpr int kTitleRoom = 3 + 16 + 4 + 4;
    constexpr int kDetailRoom = 8;
    int widest = 0;
    if (item != m_root) {
        int width = 0;
        int height = 0;
        // Measured in bold because DrawTitleBox draws titles bold; details use the plain font. A
        // title 150 pixels wide asks for 150 + 27 = 177, with the picture's room reserved even
        // while icons are off.
        GetTextExtent(item->title, &width, &height, nullptr, nullptr, &bold);
        widest = width + kTitleRoom;
        if (m_showDetails) {
            GetTextExtent(item->detail, &width, &height);
            widest = std::max(widest, width + kDetailRoom);
        }
    }
    for (const StreamItem* child : item->children) {
        widest = std::max(widest, WidestText(child, bold));
    }
    return widest;
}

void StreamCtrl::MeasureBoxWidth() {
    const int least = m_showDetails ? 110 : 70;
    constexpr int kMost = 280;
    const wxFont bold = GetFont().Bold();
    // With details shown, a widest need of 87 is raised to 110, and one of 400 is cut to 280.
    m_boxWidth = std::clamp(WidestText(m_root, bold), least, kMost);
}

// Has to run after any change to texts, children or display options. The box width comes first,
// since GetTreeSize depends on it, and the end column follows from the tree's size.
void StreamCtrl::RecalcLayout() {
    MeasureBoxWidth();
    // The same point as `next` in DrawStart: 10 + width + 15 and 10 + height + 5. If one changes,
    // the other must follow, or the start line misses the first row.
    m_treeOrigin = wxPoint(m_startIcon.GetWidth() + 25, m_startIcon.GetHeight() + 15);
    m_treeEnd = m_treeOrigin + GetTreeSize();
    m_endX = m_treeEnd.x + 15 + m_endIcon.GetWidth() / 2;
    const wxSize total(m_treeEnd.x + 15 + m_endIcon.GetWidth() + 10, m_treeEnd.y + 5 + m_endIcon.GetHeight() + 10);
    const wxSize client = GetClientSize();
    SetVirtualSize(std::max(total.x, client.x), std::max(total.y, client.y));
    // No background erase is needed, as Render clears the whole area itself.
    Refresh(false);
}

wxRect StreamCtrl::GetItemRect(const StreamItem* item) const {
    auto it = m_boxes.find(item);
    return it == m_boxes.end() ? wxRect() : it->second;
}

// Boxes are kept apart by the column and row gaps, so at most one holds the point and the map's
// pointer order does not matter.
StreamItem* StreamCtrl::HitTest(const wxPoint& logical) const {
    for (const auto& [item, box] : m_boxes) {
        if (box.Contains(logical)) {
            return const_cast<StreamItem*>(item);
        }
    }
    return nullptr;
}

wxPoint StreamCtrl::ToLogical(const wxPoint& window) const {
    int rateX = 0;
    int rateY = 0;
    GetScrollPixelsPerUnit(&rateX, &rateY);
    const wxPoint view = GetViewStart();
    // The view start counts scroll units, not pixels: scrolled by 3 units at a rate of 10, window
    // x 20 is logical x 50.
    return wxPoint(window.x + view.x * rateX, window.y + view.y * rateY);
}

void StreamCtrl::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Render(dc);
}

void StreamCtrl::Render(wxDC& dc) {
    // Shifts the origin by the scroll position, so that all the drawing below works in the logical
    // coordinates m_boxes stores.
    DoPrepareDC(dc);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    const wxPoint connector = DrawStart(dc);
    DrawTree(dc, connector);
    DrawEnd(dc);
}

// Returns the point under the icon at the middle height of the first row, from which the arrows to
// the first column start.
wxPoint StreamCtrl::DrawStart(wxDC& dc) {
    dc.DrawIcon(m_startIcon, 10, 10);
    const wxPoint next(10 + m_startIcon.GetWidth() + 15, 10 + m_startIcon.GetHeight() + 5);
    const wxPoint lower(10 + m_startIcon.GetWidth() / 2, next.y + BoxHeight() / 2);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(wxPoint(10 + m_startIcon.GetWidth() / 2, 10 + m_startIcon.GetHeight()), lower);
    return lower;
}

void StreamCtrl::DrawTree(wxDC& dc, const wxPoint& connector) {
    // Rebuilt from nothing on each paint, so an item not drawn this time has no box.
    m_boxes.clear();
    if (m_root->children.empty()) {
        DrawItem(dc, m_treeOrigin, connector, m_root);
    } else {
        DrawChildren(dc, m_treeOrigin, connector, m_root);
    }
}

void StreamCtrl::DrawEnd(wxDC& dc) {
    dc.DrawIcon(m_endIcon, m_treeEnd.x + 15, m_treeEnd.y + 5);
    DrawArrow(dc, wxPoint(m_endX, m_treeOrigin.y + BoxHeight() / 2), wxPoint(m_endX, m_treeEnd.y + 4));
}

// Here p is the box's top left corner and c the point where the parent's connector ends. The y
// returned is where the next sibling starts, below the item's whole subtree.
wxPoint StreamCtrl::DrawItem(wxDC& dc, const wxPoint& p, const wxPoint& c, StreamItem* item) {
    const int w = BoxWidth();
    const int h = BoxHeight();
    DrawTitleBox(dc, wxRect(p.x, p.y, w, kTitleHeight), item);
    if (m_showDetails) {
        DrawDetailBox(dc, wxRect(p.x, p.y + kDetailTop, w, kDetailHeight), item);
    }
    DrawShadow(dc, p.x, p.y, w, h);
    DrawArrow(dc, wxPoint(c.x, p.y + h / 2), wxPoint(p.x - 1, p.y + h / 2));
    const wxPoint own(p.x + w + 5, p.y + h / 2);
    dc.DrawLine(wxPoint(p.x + w, p.y + h / 2), own);
    const wxPoint result = DrawChildren(dc, wxPoint(p.x + w + kColumnGap, p.y), own, item);
    // Must be recorded before returning, since DrawChildren reads the last child's box for its
    // vertical line.
    m_boxes[item] = wxRect(p.x, p.y, w, h);
    return result;
}

wxPoint StreamCtrl::DrawChildren(wxDC& dc, const wxPoint& p, const wxPoint& c, StreamItem* item) {
    wxPoint cur = p;
    if (item->children.empty()) {
        cur.y += BoxHeight() + kRowGap;
        // A leaf is joined straight to the end column, and the next row starts one box and gap
        // lower: from y 31 to 31 + 44 + 8 = 83 with details.
        dc.DrawLine(c, wxPoint(m_endX, c.y));
        return cur;
    }
    int maxX = 0;
    for (StreamItem* child : item->children) {
        const wxPoint r = DrawItem(dc, cur, c, child);
        cur.y = r.y;
        maxX = std::max(maxX, r.x);
    }
    cur.x = maxX;
    // The first child is level with its parent, so a single arrow reaches it. Further children lie
    // lower, and their arrows start from this vertical line, drawn down to the last child's
    // middle.
    if (item->children.size() >= 2) {
        const wxRect last = m_boxes[item->children.back()];
        dc.DrawLine(c, wxPoint(c.x, last.y + BoxHeight() / 2));
    }
    return cur;
}

void StreamCtrl::DrawArrow(wxDC& dc, const wxPoint& from, const wxPoint& to) {
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(from, to);
    // Only downward and rightward arrows are handled; equal x values choose the downward head. The
    // tip is at `to`.
    if (from.x == to.x) {
        const wxPoint down[] = {to, wxPoint(to.x - 3, to.y - 3), wxPoint(to.x + 3, to.y - 3)};
        dc.DrawPolygon(3, down, 0, 0, wxWINDING_RULE);
    } else {
        const wxPoint right[] = {to, wxPoint(to.x - 3, to.y - 3), wxPoint(to.x - 3, to.y + 3)};
        dc.DrawPolygon(3, right, 0, 0, wxWINDING_RULE);
    }
}

void StreamCtrl::DrawTitleBox(wxDC& dc, const wxRect& r, StreamItem* item) {
    const bool selected = item == m_selection;
    const wxColour top = selected ? wxColour(249, 224, 138) : wxColour(83, 129, 209);
    const wxColour bottom = selected ? wxColour(239, 158, 34) : wxColour(7, 60, 150);
    dc.SetTextForeground(selected ? *wxBLACK : *wxWHITE);
    dc.SetFont(GetFont().Bold());
    dc.GradientFillLinear(r, top, bottom, wxDOWN);
    int textLeft = 0;
    // An index outside the image list is drawn as no picture, leaving textLeft at 0 so that the
    // title is centred.
    if (item->image >= 0 && m_showIcons && m_images != nullptr && item->image < m_images->GetImageCount()) {
        int iw = 0;
        int ih = 0;
        m_images->GetSize(item->image, iw, ih);
        m_images->Draw(item->image, dc, r.x + 3, r.y + (r.height - ih) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
        textLeft = r.x + iw + 4;
    }
    const int titleWidth = dc.GetTextExtent(item->title).x;
    const int x = titleWidth < r.width ? r.x + (r.width - titleWidth) / 2 : r.x;
    // A title is centred unless it would then run into the picture. In a box at x 41, 110 wide,
    // with a 16-pixel picture, text may start at 61: an 80-pixel title would start at 56 and is
    // set after the picture, a 60-pixel one starts at 66 and stays centred.
    if (x < textLeft) {
        DrawTextInRect(dc, item->title, RectTrimLeft(r, textLeft - r.x), wxALIGN_CENTRE_VERTICAL);
    } else {
        DrawTextInRect(dc, item->title, RectTrimLeft(r, 1), wxALIGN_CENTRE);
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(item->mark ? *wxRED : *wxBLACK, 1));
    dc.DrawRectangle(r);
}

void StreamCtrl::DrawDetailBox(wxDC& dc, const wxRect& r, StreamItem* item) {
    dc.SetTextForeground(item->mark ? *wxRED : *wxBLACK);
    dc.SetFont(GetFont());
    DrawTextInRect(dc, item->detail, RectTrimLeft(r, 1), wxALIGN_CENTRE);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(item->mark ? *wxRED : *wxBLACK, 1));
    dc.DrawRectangle(r);
}

void StreamCtrl::DrawShadow(wxDC& dc, int x, int y, int w, int h) {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(wxColour(192, 192, 192), 1));
    dc.DrawLine(x + w, y + 1, x + w, y + h + 1);
    dc.DrawLine(x + 1, y + h, x + w, y + h);
    dc.SetPen(wxPen(wxColour(212, 212, 212), 1));
    dc.DrawLine(x + w + 1, y + 2, x + w + 1, y + h + 2);
    dc.DrawLine(x + 2, y + h + 1, x + w + 1, y + h + 1);
    // The connectors that follow are black.
    dc.SetPen(*wxBLACK_PEN);
}

void StreamCtrl::OnSize(wxSizeEvent& event) {
    // The virtual size is at least the client size, so it has to follow each resize.
    RecalcLayout();
    event.Skip();
}

void StreamCtrl::OnLeftDown(wxMouseEvent& event) {
    Select(HitTest(ToLogical(event.GetPosition())));
    event.Skip();
}

void StreamCtrl::OnLeftDClick(wxMouseEvent& event) {
    if (StreamItem* item = HitTest(ToLogical(event.GetPosition()))) {
        // The owner may open a dialog over the item.
        DropToolTip();
        StreamEvent activated(wxEVT_STREAM_ITEM_ACTIVATED, GetId(), item);
        activated.SetEventObject(this);
        GetEventHandler()->ProcessEvent(activated);
    }
    event.Skip();
}

void StreamCtrl::DropToolTip() {
    // Without this reset OnMotion would return early while the mouse stays in the same box, and
    // the tip would not come back.
    m_hover = nullptr;
    SetTooltip(this, wxString());
}

void StreamCtrl::OnMotion(wxMouseEvent& event) {
    event.Skip();
    if (!m_tooltips) {
        return;
    }
    const wxPoint at = ToLogical(event.GetPosition());
    if (m_hover != nullptr) {
        const auto it = m_boxes.find(m_hover);
        // While the mouse stays in the hovered box the tip is left alone instead of being set
        // again on every move.
        if (it != m_boxes.end() && it->second.Contains(at)) {
            return;
        }
    }
    m_hover = HitTest(at);
    if (m_hover == nullptr) {
        SetTooltip(this, wxString());
    } else {
        SetTooltip(this, wxGetTranslation("Summary") + ":" + "\n" + m_hover->detail);
    }
}
