#pragma once

// One row of the tree list: a text per column, owned client data and attributes,
// its children in display order, and the geometry that layout and painting give
// it (x = centre of its button, y = top of the row, in unscrolled pixels). Owned
// by its parent's m_children (the root by the item area); GUI thread.

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/itemattr.h>
#include <wx/treebase.h>

#include <cstdint>
#include <vector>

namespace treelist {

class wxTreeListMainWindow;

// Text colour, background colour and font of a row.
using wxTreeItemAttr = wxItemAttr;

class wxTreeListItem {
public:
    wxTreeListItem(wxTreeListMainWindow* owner, wxTreeListItem* parent, const wxArrayString& texts, int image,
                   int selectedImage, wxTreeItemData* data);
    ~wxTreeListItem();
    wxTreeListItem(const wxTreeListItem&) = delete;
    wxTreeListItem& operator=(const wxTreeListItem&) = delete;

    // An empty text for a column the item never stored (a column added later).
    wxString GetText(int column) const;
    // Ignored at or beyond the header's column count; pads the texts up to it.
    void SetText(int column, const wxString& text);
    size_t TextCount() const { return m_texts.size(); }

    bool CanExpand() const { return m_hasPlus || !m_children.empty(); }
    bool IsExpanded() const { return !m_collapsed; }
    void Expand() { m_collapsed = false; }
    void Collapse() { m_collapsed = true; }
    void SetHasPlus(bool has = true) { m_hasPlus = has; }
    bool IsSelected() const { return m_highlighted; }
    void SetHilight(bool on) { m_highlighted = on; }
    bool IsBold() const { return m_bold; }
    void SetBold(bool bold) { m_bold = bold; }

    wxTreeListItem* GetItemParent() const { return m_parent; }
    std::vector<wxTreeListItem*>& GetChildren() { return m_children; }
    // Index among the parent's children; -1 for the root or a lost item.
    int IndexInParent() const;

    wxTreeItemData* GetData() const { return m_data; }
    void SetData(wxTreeItemData* data) { m_data = data; }
    int CurrentImage() const;
    bool HasAttributes() const { return m_attr != nullptr; }
    wxItemAttr& Attr();
    const wxItemAttr* GetAttributes() const { return m_attr; }

    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    void SetX(int x) { m_x = x; }
    void SetY(int y) { m_y = y; }
    int GetTextX() const { return m_textX; }
    void SetTextX(int x) { m_textX = x; }
    int GetWidth() const { return m_width; }
    void SetWidth(int w) { m_width = static_cast<int16_t>(w); }
    // Kept in an int: an 8-bit height would wrap above 255 pixels.
    int GetHeight() const { return m_height; }
    void SetHeight(int h) { m_height = h; }

private:
    wxTreeListMainWindow* m_owner;
    wxArrayString m_texts;
    wxTreeItemData* m_data;
    std::vector<wxTreeListItem*> m_children;
    wxTreeListItem* m_parent;
    wxItemAttr* m_attr = nullptr;
    int16_t m_images[wxTreeItemIcon_Max];
    int m_x = 0;
    int m_y = 0;
    int m_textX = 0;
    int16_t m_width = 0;
    int m_height = 0;
    bool m_collapsed = true;
    bool m_highlighted = false;
    bool m_hasPlus = false;
    bool m_bold = false;
};

// The item an id of this tree stands for.
inline wxTreeListItem* Item(const wxTreeItemId& id) { return static_cast<wxTreeListItem*>(id.m_pItem); }

}  // namespace treelist
