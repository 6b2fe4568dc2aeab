#pragma once

// The "Layered View" of the monitor page and of every trace-file page: the three
// layers "Application", "Net/Transport" and "Physical" in a category control on
// the left, each a navigation tree of views, and the page of the selected tree
// item on the right. All pages are made at construction, from the module options
// that the engines apply; a view whose module is off shows a DisabledPanel. As a
// level of the page's navigation its sub-views are the layers (by translated
// name), whose trees are the levels below. GUI thread only.

#include <wx/splitter.h>
#include <wx/treebase.h>

#include <array>

#include "gui/base/Navigatable.h"

class CategoryCtrl;
class NavTreeCtrl;
class PageContext;
class ViewRegistry;
struct ModuleConfig;

class LayeredPanel : public wxSplitterWindow, public Navigatable {
public:
    enum Layer { LAYER_APPLICATION, LAYER_NET, LAYER_PHYSICAL, LAYER_COUNT };

    // page: not owned, outlives the view; its engine may be null (the monitor
    // before it started): every view then shows zeros. navParent: the page's
    // navigator. registry: where the application layer's items are registered
    // (null: the program's registry).
    LayeredPanel(wxWindow* parent, Navigatable* navParent, PageContext* page, wxWindowID id = wxID_ANY,
                 const ViewRegistry* registry = nullptr);

    // The module options the views are made from: the general configuration's
    // active ones, the defaults (everything on) without a configuration.
    static ModuleConfig ActiveModules();

    CategoryCtrl* GetCategoryCtrl() const { return m_categories; }
    NavTreeCtrl* GetTree(int layer) const;
    // The page shown on the right.
    wxWindow* GetShownPage() const { return GetWindow2(); }

    // Shows the page of a tree's item on the right (nothing for an item without a
    // page, or the page already shown).
    void ShowItemPage(NavTreeCtrl* tree, const wxTreeItemId& item);

    // Navigatable: the layer shown; SelectIndex switches the category without an
    // event; names are the translated layer titles.
    void OnNavigated() override;
    int GetCurrentIndex() override;
    void SelectIndex(int index, bool notify) override;
    int FindIndex(const wxString& name) override;

private:
    void BuildNetTree(NavTreeCtrl* tree, PageContext* page, const ModuleConfig& modules);
    void BuildPhysicalTree(NavTreeCtrl* tree, PageContext* page, const ModuleConfig& modules);
    void BuildApplicationTree(NavTreeCtrl* tree, PageContext* page, const ViewRegistry& registry);
    void ShowPage(wxWindow* page);
    // The width of the navigation side: the default, or what the widest tree item
    // needs with a flow count after it.
    int NavigationWidth() const;
    void ShowLayer(int layer);

    void OnTreeSelChanged(wxTreeEvent& event);
    void OnCategoryChanged(wxCommandEvent& event);

    CategoryCtrl* m_categories;
    std::array<NavTreeCtrl*, LAYER_COUNT> m_trees{};
    bool m_building = true;  // no navigation is reported while the trees are filled
    int m_navigationWidth = 220;  // the sash position the navigation side starts with
};
