#pragma once

// A layer of the layered view is a navigation tree: each item names a view and
// shows its page on the right. The host views own the trees; the items of a
// layer whose views live in another folder ("Application") come from a builder
// that folder registers with the view registry (ViewRegistry::RegisterLayerItems).
// This is what such a builder may do to the tree. GUI thread only.

#include <wx/string.h>
#include <wx/treebase.h>

#include <functional>

class PageContext;
class wxTreeCtrl;
class wxWindow;

class LayerTreeItems {
public:
    virtual ~LayerTreeItems() = default;

    // The tree, for plain (not navigable) items such as a grouping node, their
    // looks, and binding its events. Its root is hidden.
    virtual wxTreeCtrl* GetTreeCtrl() = 0;
    // Where pages are made: the layered view, which shows them.
    virtual wxWindow* GetPageParent() = 0;
    // Appends the 16 x 16 picture of that name (bitmap cache) to the tree's
    // images; returns its image index.
    virtual int AddImage(const wxString& bitmap) = 0;
    // Appends an item that navigation finds by its text (translated) and that
    // shows page when selected; page is not owned (a window under the page parent
    // or the tree; hidden until shown).
    virtual wxTreeItemId AppendNavItem(const wxTreeItemId& parent, const wxString& text, int image,
                                       int selectedImage, wxWindow* page) = 0;
};

// Fills a layer's tree for a page (page->GetEngine() may be null). The tree comes
// with its hidden root only; the builder appends the layer's "Overview" first and
// selects it.
using LayerItemsBuilder = std::function<void(LayerTreeItems& tree, PageContext* page)>;
