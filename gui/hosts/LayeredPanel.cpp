/*
 * Builds three navigation trees with their pages, then shows one page at a time in the right half
 * of a splitter. Selecting a tree item leads through OnTreeSelChanged and ShowItemPage to
 * ShowPage, which swaps the right window; choosing a category goes through ShowLayer, which shows
 * the selected item's page or selects a first item. Pages stay alive while hidden, so switching
 * back costs no rebuild. m_building blocks page switches and navigation reports until the
 * constructor has made the first split.
 */
#include "gui/hosts/LayeredPanel.h"

#include <wx/intl.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "gui/base/BitmapCache.h"
#include "gui/base/DisabledPanel.h"
#include "gui/base/PageContext.h"
#include "gui/base/PlaceholderView.h"
#include "gui/base/ViewRegistry.h"
#include "gui/hosts/HostCommandIds.h"
#include "gui/hosts/HostPanel.h"
#include "gui/hosts/IcmpPanel.h"
#include "gui/hosts/NavTreeCtrl.h"
#include "gui/hosts/OverviewPanels.h"
#include "gui/hosts/VlanListCtrl.h"
#include "gui/kit/CategoryCtrl.h"
#include "gui/kit/GuiConfig.h"
#include "probecore/include/IGeneralConfig.h"

namespace {

// The layers in category order: title, picture, tree id.
struct LayerRow {
    const char* title;
    const char* bitmap;
    int treeId;
};
// Indexed by LayeredPanel::Layer, so the order here must match that enum.
constexpr LayerRow kLayers[LayeredPanel::LAYER_COUNT] = {
    {wxTRANSLATE("Application"), "app_layer.png", ID_HOSTS_APP_TREE},
    {wxTRANSLATE("Net/Transport"), "network_layer.png", ID_HOSTS_NET_TREE},
    {wxTRANSLATE("Physical"), "node_card.png", ID_HOSTS_PHY_TREE},
};

// The option page a disabled view leads to.
wxString ModulesPage() {
    return _("Analysis Modules");
}

// The view, or its disabled panel named disabledName, as a hidden page.
template <class Make>
wxWindow* MakePage(bool enabled, wxWindow* parent, const wxString& disabledName, Make make) {
    // make runs only when the view is enabled, so a view that is switched off is never
    // constructed.
    wxWindow* page =
        enabled ? static_cast<wxWindow*>(make()) : new DisabledPanel(parent, disabledName, ModulesPage());
    // The pages share the splitter as parent, and those not in a pane must be hidden or they would
    // be drawn over the others.
    page->Hide();
    return page;
}

// One navigable item of a layer tree: its text (untranslated), its image and its page.
struct TreeItemRow {
    const char* text;
    int image;
    wxWindow* page;
};

void AppendItems(NavTreeCtrl* tree, std::initializer_list<const char*> images,
                 std::initializer_list<TreeItemRow> items) {
    // The images go in before the items, since row.image is an index into the tree's images.
    for (const char* image : images) {
        tree->AddImage(image);
    }
    for (const TreeItemRow& row : items) {
        const wxTreeItemId item = tree->AppendNavItem(tree->GetRootItem(), wxGetTranslation(row.text),
                                                      row.image, row.image, row.page);
        tree->SetItemBold(item);
    }
    // Gives the tree a selection from the start, which ShowLayer and SelectIndex later use to find
    // the page to show.
    tree->SelectItem(tree->GetNavItem(0));
}

}  // namespace

LayeredPanel::LayeredPanel(wxWindow* parent, Navigatable* navParent, PageContext* page, wxWindowID id,
                           const ViewRegistry* registry)
    : wxSplitterWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxCLIP_CHILDREN,
                       "splitter"),
      Navigatable(navParent) {
    m_categories = new CategoryCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    const ModuleConfig modules = ActiveModules();
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        m_trees[layer] = new NavTreeCtrl(this, this, kLayers[layer].treeId);
    }
    BuildApplicationTree(m_trees[LAYER_APPLICATION], page,
                         registry != nullptr ? *registry : ViewRegistry::Instance());
    BuildNetTree(m_trees[LAYER_NET], page, modules);
    BuildPhysicalTree(m_trees[LAYER_PHYSICAL], page, modules);
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        Navigatable::AddChild(m_trees[layer]);
        m_categories->AddCategory(m_trees[layer], wxGetTranslation(kLayers[layer].title),
                                  *BitmapCache::Instance()->GetBitmap(kLayers[layer].bitmap), false);
    }

    wxWindow* first = m_trees[LAYER_APPLICATION]->GetItemPage(0);
    // Pages from a registered builder may have another parent, but a splitter can only manage its
    // own children.
    if (first != nullptr && first->GetParent() != this) {
        first->Reparent(this);
    }
    if (first != nullptr) {
        first->Show();
    }
    SetMinimumPaneSize(20);
    // Measured only now, because the width depends on the items that the build methods have put
    // into the trees.
    m_navigationWidth = NavigationWidth();
    SplitVertically(m_categories, first, m_navigationWidth);
    // From here on selections may switch pages; before the split there was no right pane to
    // replace.
    m_building = false;

    Bind(wxEVT_TREE_SEL_CHANGED, &LayeredPanel::OnTreeSelChanged, this);
    Bind(CategorySelected, &LayeredPanel::OnCategoryChanged, this);
}

// Measures the items of all three trees, not just the visible one, so the sash need not move when
// the layer changes. With an indent of 15 and a text 150 wide, a top-level item needs 15 + 28 +
// 150 + 24 = 217 and the default of 220 wins; one level deeper it needs 232, which becomes the
// width.
int LayeredPanel::NavigationWidth() const {
    // The width the layered view's navigation is given at least.
    constexpr int kDefaultWidth = 220;
    // Room for the count the application items add to their names, the item's
    // picture with its gaps, and the tree's scroll bar and frame.
    const wxString countRoom = " (99999)";
    constexpr int kPictureAndGaps = 16 + 12;
    constexpr int kScrollBarAndFrame = 24;
    int widest = kDefaultWidth;
    for (const NavTreeCtrl* tree : m_trees) {
        wxFont bold = tree->GetFont();
        bold.MakeBold();
        // Each item with its indent; the tree hides its root.
        std::vector<std::pair<wxTreeItemId, int>> pending{{tree->GetRootItem(), 0}};
        // Walks the tree with an explicit stack. An item is measured when its parent is taken off,
        // so the hidden root is never measured itself and its children count one indent.
        while (!pending.empty()) {
            const auto [parent, depth] = pending.back();
            pending.pop_back();
            wxTreeItemIdValue cookie;
            for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
                 item = tree->GetNextChild(parent, cookie)) {
                // Bold text is usually wider, so bold items are measured in the bold font to keep
                // them from being cut off.
                const wxFont& font = tree->IsBold(item) ? bold : tree->GetFont();
                int text = 0;
                tree->GetTextExtent(tree->GetItemText(item) + countRoom, &text, nullptr, nullptr, nullptr, &font);
                const int needed = int(depth + 1) * int(tree->GetIndent()) + kPictureAndGaps + text +
                                   kScrollBarAndFrame;
                widest = std::max(widest, needed);
                pending.emplace_back(item, depth + 1);
            }
        }
    }
    return widest;
}

ModuleConfig LayeredPanel::ActiveModules() {
    IGeneralConfig* general = GetGeneralConfig();
    return general != nullptr ? general->GetActiveModuleConfig() : ModuleConfig();
}

NavTreeCtrl* LayeredPanel::GetTree(int layer) const {
    return layer >= 0 && layer < LAYER_COUNT ? m_trees[layer] : nullptr;
}

void LayeredPanel::BuildNetTree(NavTreeCtrl* tree, PageContext* page, const ModuleConfig& modules) {
    AppendItems(tree, {"over_view.png", "computer_net.png", "network.png"},
                {
                    {wxTRANSLATE("Overview"), 0,
                     MakePage(modules.netOverview, this, _("Network Overview"),
                              [&] { return new NetOverviewPnl(this, page); })},
                    {wxTRANSLATE("IP Hosts"), 1,
                     MakePage(modules.ipHost, this, _("IP Hosts"),
                              [&] { return new HostPanel<NET_MATRIX_TRAIT>(this, page); })},
                    {wxTRANSLATE("ICMP Analysis"), 2,
                     MakePage(modules.icmpAnalysis, this, _("ICMP Analysis"),
                              [&] { return new IcmpPanel(this, page); })},
                });
}

// The image numbers do not follow the item order: MAC Hosts takes 2, node_card.png, and VLAN takes
// 1, arrow_switch.png. The overview is made when either of its two modules is on.
void LayeredPanel::BuildPhysicalTree(NavTreeCtrl* tree, PageContext* page, const ModuleConfig& modules) {
    AppendItems(
        tree, {"over_view.png", "arrow_switch.png", "node_card.png"},
        {
            {wxTRANSLATE("Overview"), 0,
             MakePage(modules.phyOverview || modules.arpAnalysis, this, _("Physical Overview"),
                      [&] { return new PhyOverviewPnl(this, page); })},
            {wxTRANSLATE("MAC Hosts"), 2,
             MakePage(modules.macHost, this, _("MAC Hosts"),
                      [&] { return new HostPanel<PHY_MATRIX_TRAIT>(this, page); })},
            {wxTRANSLATE("VLAN"), 1,
             MakePage(modules.phyVlan, this, _("VLAN"), [&] { return new VlanListCtrl(this, page); })},
        });
}

void LayeredPanel::BuildApplicationTree(NavTreeCtrl* tree, PageContext* page, const ViewRegistry& registry) {
    // The application views fill this layer through the registry; until they are
    // part of the program the layer holds its "Overview" alone.
    if (const LayerItemsBuilder* builder = registry.FindLayerItems("Application")) {
        (*builder)(*tree, page);
        // The builder may have added items without selecting one; an existing selection is kept.
        if (!tree->GetSelection().IsOk() && tree->GetNavItemCount() > 0) {
            tree->SelectItem(tree->GetNavItem(0));
        }
        return;
    }
    wxWindow* overview = new PlaceholderView(this, page, _("Application Overview"));
    overview->Hide();
    AppendItems(tree, {"over_view.png"}, {{wxTRANSLATE("Overview"), 0, overview}});
}

void LayeredPanel::ShowItemPage(NavTreeCtrl* tree, const wxTreeItemId& item) {
    // Items that carry no PageTreeItem give null here and leave the right side as it is.
    const auto* data = item.IsOk() ? dynamic_cast<PageTreeItem*>(tree->GetItemData(item)) : nullptr;
    if (data == nullptr || data->GetObject() == nullptr || m_building) {
        return;
    }
    ShowPage(data->GetObject());
}

void LayeredPanel::ShowPage(wxWindow* page) {
    wxWindow* old = GetWindow2();
    if (page == old) {
        return;
    }
    if (page->GetParent() != this) {
        page->Reparent(this);
    }
    // With no right pane the splitter is not split, so there is nothing to replace and it has to
    // be split anew, at the width measured in the constructor.
    if (old == nullptr) {
        page->Show();
        SplitVertically(m_categories, page, m_navigationWidth);
        return;
    }
    // ReplaceWindow neither hides nor destroys the old window, so it is hidden explicitly and
    // remains available for later.
    ReplaceWindow(old, page);
    old->Hide();
    page->Show();
}

// Uses layer as an index unchecked; the caller must have tested the range. An existing selection
// is shown directly, because selecting the same item again need not raise an event.
void LayeredPanel::ShowLayer(int layer) {
    NavTreeCtrl* tree = m_trees[layer];
    const wxTreeItemId selected = tree->GetSelection();
    if (selected.IsOk()) {
        ShowItemPage(tree, selected);
        return;
    }
    wxTreeItemIdValue cookie;
    wxTreeItemId first = tree->GetFirstVisibleItem();
    if (!first.IsOk()) {
        first = tree->GetFirstChild(tree->GetRootItem(), cookie);
    }
    if (first.IsOk()) {
        tree->SelectItem(first);  // its selection event shows the page
    }
}

void LayeredPanel::OnNavigated() {
    if (!m_building) {
        Navigatable::OnNavigated();
    }
}

int LayeredPanel::GetCurrentIndex() {
    return m_categories->GetSelection();
}

void LayeredPanel::SelectIndex(int index, bool notify) {
    if (index < 0 || index >= LAYER_COUNT) {
        return;
    }
    m_categories->SetSelection(index, notify);
    // The right side follows the layer even when no tree item is named after it.
    const wxTreeItemId selected = m_trees[index]->GetSelection();
    // If the category change has already brought this page up, ShowPage finds it in place and
    // returns, so the second call does no harm.
    if (selected.IsOk()) {
        ShowItemPage(m_trees[index], selected);
    }
}

int LayeredPanel::FindIndex(const wxString& name) {
    return m_categories->FindCategory(name);
}

// Tree events propagate to parent windows, so selections made in trees inside the shown pages can
// arrive here as well. Only the three layer trees switch the page; other events are passed on.
void LayeredPanel::OnTreeSelChanged(wxTreeEvent& event) {
    for (NavTreeCtrl* tree : m_trees) {
        if (static_cast<wxObject*>(tree) == event.GetEventObject()) {
            ShowItemPage(tree, event.GetItem());
            return;
        }
    }
    event.Skip();
}

void LayeredPanel::OnCategoryChanged(wxCommandEvent& event) {
    const int layer = event.GetInt();
    if (event.GetEventObject() != m_categories || layer < 0 || layer >= LAYER_COUNT) {
        return;
    }
    ShowLayer(layer);
    // Reported after ShowLayer, so that whoever reacts to the navigation finds the new layer's
    // page already in place.
    OnNavigated();
}
