#pragma once

// The navigation tree of one layer of the layered view: each navigable item
// names a view and carries its page; selecting one (by the user, by history or
// by a jump) shows the page in the layered view. As a level of the page's
// navigation its sub-views are its navigable items, in the order appended,
// found by their exact text. GUI thread only.

#include <vector>

#include "gui/base/LayerTree.h"
#include "gui/base/Navigatable.h"
#include "gui/base/ObjectTreeItem.h"
#include "gui/kit/TreeCtrlEx.h"

class LayeredPanel;

// The data of a navigable item: its page window, not owned.
using PageTreeItem = ObjectTreeItem<wxWindow*, 0>;

class NavTreeCtrl : public TreeCtrlEx, public Navigatable, public LayerTreeItems {
public:
    // owner: the layered view that shows the pages and is the navigation level
    // above; not owned, outlives the tree (it is the tree's ancestor window).
    NavTreeCtrl(wxWindow* parent, LayeredPanel* owner, wxWindowID id);

    // LayerTreeItems
    wxTreeCtrl* GetTreeCtrl() override { return this; }
    wxWindow* GetPageParent() override;
    int AddImage(const wxString& bitmap) override;
    wxTreeItemId AppendNavItem(const wxTreeItemId& parent, const wxString& text, int image, int selectedImage,
                               wxWindow* page) override;

    // The page of the navigable item of index; null out of range or without a page.
    wxWindow* GetItemPage(int index) const;
    int GetNavItemCount() const { return static_cast<int>(m_items.size()); }
    wxTreeItemId GetNavItem(int index) const;

    // Navigatable: the position of the selected item among the navigable ones
    // (-1 when none or not navigable); selecting shows its page; names compared
    // exactly, case included.
    int GetCurrentIndex() override;
    void SelectIndex(int index, bool notify) override;
    int FindIndex(const wxString& name) override;

private:
    struct NavItem {
        wxTreeItemId id;
        wxString name;
    };

    void OnSelChanged(wxTreeEvent& event);

    LayeredPanel* m_owner;
    std::vector<NavItem> m_items;
};
