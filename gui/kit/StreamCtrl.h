#pragma once

// A tree of items drawn as a flow diagram: a start icon at the top left, the items
// as boxes in columns by depth (a parent's children one under the other in the next
// column), arrows from each parent to its children and lines from every leaf to an
// end column leading down to an end icon. The rule editors show rule trees in it.
// One item is always selected (the root when nothing else); selection changes and
// double clicks are sent as StreamEvents, and the detail of the item under the
// mouse is its tooltip. The owner edits items' fields directly and calls Update().
// GUI thread.

#include <wx/icon.h>
#include <wx/imaglist.h>
#include <wx/scrolwin.h>

#include <list>
#include <map>

#include "gui/kit/StreamEvent.h"
#include "gui/kit/StreamItem.h"

class StreamCtrl : public wxScrolledWindow {
public:
    using Cookie = std::list<StreamItem*>::iterator;

    StreamCtrl(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = 0);
    ~StreamCtrl() override;

    StreamItem* SetRootItem(const wxString& title, const wxString& detail, int image, bool mark,
                            StreamItemData* data);
    // A new item right after `after` among its siblings (a null or root `after`
    // appends to the root's children); selected.
    StreamItem* AppendItem(StreamItem* after, const wxString& title, const wxString& detail, int image, bool mark,
                           StreamItemData* data);
    // A new item between parent and all its children; selected.
    StreamItem* InsertLevel(StreamItem* parent, const wxString& title, const wxString& detail, int image, bool mark,
                            StreamItemData* data);
    // Removes one item; its children take its place. The root stays.
    void DeleteItem(StreamItem* item);
    void DeleteSelected() { DeleteItem(m_selection); }
    // A new root with the old root's texts; no selection event.
    void DeleteAllItems();

    StreamItem* GetFirstChild(StreamItem* item, Cookie& cookie);
    StreamItem* GetNextChild(StreamItem* item, Cookie& cookie);

    void Select(StreamItem* item);
    StreamItem* GetSelection() const { return m_selection; }
    StreamItem* GetRootItem() const { return m_root; }
    int GetItemCount() const { return m_itemCount; }

    void ShowIcons(bool show);
    void ShowDetails(bool show);
    // Takes the hovered item's tooltip away, as before a dialog opens over the
    // control; the next move over an item shows one again.
    void DropToolTip();
    bool IsShowingIcons() const { return m_showIcons; }
    bool IsShowingDetails() const { return m_showDetails; }
    void AssignImageList(wxImageList* images);

    // Re-lays out after the owner changed items directly.
    void Update() override;

    // Columns and rows the item's subtree takes (a leaf: 1, 1).
    static wxSize MeasureItem(const StreamItem* item);
    // Width and height of the drawn tree.
    wxSize GetTreeSize() const;
    // The box of an item in the last paint (scrolled coordinates); empty if none.
    wxRect GetItemRect(const StreamItem* item) const;
    // The item whose box holds the logical point, or null.
    StreamItem* HitTest(const wxPoint& logical) const;
    StreamItem* GetHoverItem() const { return m_hover; }
    // Draws the whole diagram (scrolled by the current view start) to dc and
    // rebuilds the box map, as a paint does.
    void Render(wxDC& dc);

protected:
    wxSize DoGetBestSize() const override { return wxSize(450, 200); }

private:
    // The boxes are as wide as the widest title or detail text needs (so that no
    // summary is cut), at least 110 with details and 70 without, at most 280.
    int BoxWidth() const { return m_boxWidth; }
    // Sets the box width from the items' texts; RecalcLayout calls it.
    void MeasureBoxWidth();
    int WidestText(const StreamItem* item, const wxFont& bold) const;
    int BoxHeight() const { return m_showDetails ? 44 : 20; }
    void RecalcLayout();
    wxPoint ToLogical(const wxPoint& window) const;
    void Forget(StreamItem* item);
    wxPoint DrawStart(wxDC& dc);
    void DrawTree(wxDC& dc, const wxPoint& connector);
    void DrawEnd(wxDC& dc);
    wxPoint DrawItem(wxDC& dc, const wxPoint& p, const wxPoint& c, StreamItem* item);
    wxPoint DrawChildren(wxDC& dc, const wxPoint& p, const wxPoint& c, StreamItem* item);
    void DrawArrow(wxDC& dc, const wxPoint& from, const wxPoint& to);
    void DrawTitleBox(wxDC& dc, const wxRect& r, StreamItem* item);
    void DrawDetailBox(wxDC& dc, const wxRect& r, StreamItem* item);
    void DrawShadow(wxDC& dc, int x, int y, int w, int h);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);

    int m_itemCount = 0;
    wxImageList* m_images = nullptr;
    StreamItem* m_root;
    StreamItem* m_selection;
    StreamItem* m_hover = nullptr;
    bool m_showIcons = true;
    bool m_showDetails = true;
    bool m_tooltips = true;
    wxIcon m_startIcon;
    wxIcon m_endIcon;
    wxPoint m_treeOrigin;
    wxPoint m_treeEnd;  // right edge and bottom
    int m_endX = 0;
    std::map<const StreamItem*, wxRect> m_boxes;

    wxDECLARE_EVENT_TABLE();
    int m_boxWidth = 110;
};
