#pragma once

// The views of the pages, by navigation name. Each view folder registers a factory
// per view under the names the page's navigation uses ("Packets", "Layered View",
// ...) for the page kinds that show it; the shell builds a page by asking the
// registry for each of its navigation items (PageNavigationItems) and shows a
// placeholder for a name nobody registered. So the shell includes no view and a
// new view touches only its own folder and its registration function
// (gui/base/ViewFolders.h). GUI thread only.

#include <wx/string.h>

#include <functional>
#include <map>
#include <span>
#include <utility>

#include "gui/base/LayerTree.h"
#include "gui/base/PageType.h"

class Navigatable;
class PageContext;
class wxWindow;

// Where a view is made.
struct ViewPlace {
    PageType kind = PAGE_MONITOR;
    PageContext* page = nullptr;       // the page's context; not owned, outlives the view
    wxWindow* parent = nullptr;        // the page's notebook of views
    Navigatable* navParent = nullptr;  // the page's navigator, the level above the view
};

// What a factory makes: the view's window (owned by its parent), and the view as
// a level of the page's navigation when it holds inner views (else null).
struct MadeView {
    wxWindow* window = nullptr;
    Navigatable* navigation = nullptr;
};

using ViewFactory = std::function<MadeView(const ViewPlace& place)>;

// One navigation item of a page: its name (untranslated; the tab shows its
// translation), the picture of its tab and whether the page opens on it.
struct PageNavigationItem {
    const char* name;
    const char* bitmap;
    bool select;
};

// The navigation items of a page kind in tab order; empty for anything else.
std::span<const PageNavigationItem> PageNavigationItems(PageType kind);

class ViewRegistry {
public:
    // The program's registry, filled at start-up by the view folders.
    static ViewRegistry& Instance();

    // Registers factory for the page kinds in kinds (PageType bits) under name.
    // Refused (false, and a log line naming the kind and the name) when one of the
    // kinds already has a view of that name: the first registration stays, and
    // nothing of this one is kept.
    bool Register(int kinds, const wxString& name, ViewFactory factory);
    bool IsRegistered(PageType kind, const wxString& name) const;
    // The view of name made for place.kind; an empty MadeView when nobody
    // registered the name for that kind.
    MadeView Create(const wxString& name, const ViewPlace& place) const;

    // The items of a layer of the layered view (its untranslated name, such as
    // "Application") that a folder other than the layered view's fills. One
    // builder per layer: a second is refused (false, and a log line).
    bool RegisterLayerItems(const wxString& layer, LayerItemsBuilder builder);
    // The layer's builder; null when nobody registered one.
    const LayerItemsBuilder* FindLayerItems(const wxString& layer) const;

private:
    std::map<std::pair<int, wxString>, ViewFactory> m_factories;
    std::map<wxString, LayerItemsBuilder> m_layerItems;
};
