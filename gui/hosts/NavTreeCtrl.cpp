/*
 * Keeps a tree of pages together with a flat list of its navigable items, so that an index or a
 * name can be turned into a tree item and back. AppendNavItem fills both, and the append order
 * defines the indexes. A selection change is reported to the navigation and then passed on to the
 * owner's side, while SelectIndex drives the tree from code and asks the owner for the page
 * itself.
 */
#include "gui/hosts/NavTreeCtrl.h"

#include <wx/imaglist.h>

#include "gui/base/BitmapCache.h"
#include "gui/hosts/LayeredPanel.h"

NavTreeCtrl::NavTreeCtrl(wxWindow* parent, LayeredPanel* owner, wxWindowID id)
    : TreeCtrlEx(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_NO_LINES | wxBORDER_THEME),
      Navigatable(owner),
      m_owner(owner) {
    AddRoot("Root");
    Bind(wxEVT_TREE_SEL_CHANGED, &NavTreeCtrl::OnSelChanged, this, id);
}

wxWindow* NavTreeCtrl::GetPageParent() {
    return m_owner;
}

int NavTreeCtrl::AddImage(const wxString& bitmap) {
    if (GetImageList() == nullptr) {
        // AssignImageList hands the list to the tree, which deletes it; SetImageList would leave
        // that to this class.
        AssignImageList(new wxImageList(16, 16, true, 4));
    }
    const wxBitmap* picture = BitmapCache::Instance()->GetBitmap(bitmap);
    // The -1 is wxTreeCtrl's value for no image, so the result can go straight into AppendNavItem.
    return picture->IsOk() ? GetImageList()->Add(*picture) : -1;
}

wxTreeItemId NavTreeCtrl::AppendNavItem(const wxTreeItemId& parent, const wxString& text, int image,
                                        int selectedImage, wxWindow* page) {
    // The tree owns this data object and deletes it with the item; the page window it points to is
    // left alone.
    const wxTreeItemId item = AppendItem(parent, text, image, selectedImage, new PageTreeItem(page));
    m_items.push_back({item, text});
    return item;
}

wxTreeItemId NavTreeCtrl::GetNavItem(int index) const {
    return index >= 0 && index < GetNavItemCount() ? m_items[index].id : wxTreeItemId();
}

wxWindow* NavTreeCtrl::GetItemPage(int index) const {
    const wxTreeItemId item = GetNavItem(index);
    const auto* data = item.IsOk() ? dynamic_cast<PageTreeItem*>(GetItemData(item)) : nullptr;
    return data != nullptr ? data->GetObject() : nullptr;
}

int NavTreeCtrl::GetCurrentIndex() {
    const wxTreeItemId selected = GetSelection();
    if (!selected.IsOk()) {
        return -1;
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == selected) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void NavTreeCtrl::SelectIndex(int index, bool) {
    const wxTreeItemId item = GetNavItem(index);
    if (!item.IsOk()) {
        return;
    }
    SelectItem(item);
    // Selecting an item that is already selected need not raise a change event, so the page is
    // requested directly as well.
    m_owner->ShowItemPage(this, item);
}

int NavTreeCtrl::FindIndex(const wxString& name) {
    // The first match in append order wins, so a later item with the same text cannot be found by
    // name.
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void NavTreeCtrl::OnSelChanged(wxTreeEvent& event) {
    OnNavigated();
    event.Skip();  // on to the layered view, which shows the page
}
