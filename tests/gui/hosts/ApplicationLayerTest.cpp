/*
 * Checks how builders registered by layer name end up as navigable pages in the layered view. The
 * first test covers the registry alone: what it accepts, refuses and finds. The second registers a
 * builder, then creates a LayeredPanel on the same registry and page context, and reads the
 * outcome from the layer's tree, the shown page and the navigation path. TopLevel stands above the
 * panel as the root of that path.
 */
#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "gui/base/Navigator.h"
#include "gui/base/PageContext.h"
#include "gui/base/PlaceholderView.h"
#include "gui/base/ViewRegistry.h"
#include "gui/hosts/LayeredPanel.h"
#include "gui/hosts/NavTreeCtrl.h"
#include "tests/gui/support/GuiTestKit.h"

// The "Application" layer's seam: the application views register a builder of
// the layer's items with the view registry, and the layered view fills the
// layer's tree with it; without one the layer holds its overview alone.
namespace {

// The page's top level: one view, the layered one.
class TopLevel : public Navigator {
public:
    int GetCurrentIndex() override { return 0; }
    // Nothing to switch: the single view is current at all times, so index 0 holds before and
    // after a selection.
    void SelectIndex(int, bool) override {}
    int FindIndex(const wxString& name) override { return name == "Layered View" ? 0 : -1; }
};

}  // namespace

TEST(ApplicationLayer, OneBuilderPerLayer) {
    ViewRegistry registry;
    EXPECT_EQ(registry.FindLayerItems("Application"), nullptr);
    // An empty builder is refused and does not take the name, so the registration after it still
    // succeeds.
    EXPECT_FALSE(registry.RegisterLayerItems("Application", LayerItemsBuilder()));
    EXPECT_TRUE(registry.RegisterLayerItems("Application", [](LayerTreeItems&, PageContext*) {}));
    EXPECT_FALSE(registry.RegisterLayerItems("Application", [](LayerTreeItems&, PageContext*) {}))
        << "the first stays";
    ASSERT_NE(registry.FindLayerItems("Application"), nullptr);
    EXPECT_EQ(registry.FindLayerItems("Physical"), nullptr);
}

TEST(ApplicationLayer, TheRegisteredBuilderFillsTheLayer) {
    ViewRegistry registry;
    PageContext page("::monitor", PAGE_MONITOR, nullptr, nullptr);
    PageContext* seen = nullptr;
    wxWindow* dnsPage = nullptr;
    // The lambda captures locals by reference, so it may only run while this test's scope is
    // alive. It is registered before the panel exists, so the panel can find it.
    registry.RegisterLayerItems("Application", [&](LayerTreeItems& tree, PageContext* context) {
        seen = context;
        const int overview = tree.AddImage("over_view.png");
        const int group = tree.AddImage("app_layer.png");
        wxTreeCtrl* ctrl = tree.GetTreeCtrl();
        const wxTreeItemId root = ctrl->GetRootItem();
        auto* overviewPage = new PlaceholderView(tree.GetPageParent(), context, "application overview");
        // wxWidgets creates child windows shown, so each page is hidden until its item is
        // selected.
        overviewPage->Hide();
        ctrl->SelectItem(tree.AppendNavItem(root, "Overview", overview, overview, overviewPage));
        // Appended through the plain control rather than AppendNavItem, so the group gets no
        // navigation index: Overview is 0, HTTP 1 and DNS 2.
        const wxTreeItemId protocols = ctrl->AppendItem(root, "Protocols", group, group);
        auto* httpPage = new wxPanel(tree.GetPageParent());
        httpPage->Hide();
        tree.AppendNavItem(protocols, "HTTP - Web", 0, 0, httpPage);
        dnsPage = new wxPanel(tree.GetPageParent());
        dnsPage->Hide();
        tree.AppendNavItem(protocols, "DNS", 0, 0, dnsPage);
        ctrl->Expand(protocols);
    });

    guitest::TestFrame frame(wxSize(800, 500), "application layer");
    TopLevel top;
    auto* layered = new LayeredPanel(frame.get(), &top, &page, wxID_ANY, &registry);
    top.AddChild(layered);
    frame.Fill(layered);
    guitest::Settle();

    EXPECT_EQ(seen, &page);
    NavTreeCtrl* tree = layered->GetTree(LayeredPanel::LAYER_APPLICATION);
    ASSERT_EQ(tree->GetNavItemCount(), 3) << "the group node is not navigable";
    EXPECT_EQ(tree->FindIndex("DNS"), 2);
    EXPECT_EQ(tree->FindIndex("Protocols"), -1);
    EXPECT_EQ(layered->GetShownPage(), tree->GetItemPage(0)) << "the layer opens on its overview";

    // Names run from the innermost level outwards, and so do the indices below: 2 is DNS in the
    // tree, the last 0 is TopLevel's only view.
    top.NavigateTo({"DNS", "Application", "Layered View"});
    EXPECT_EQ(layered->GetShownPage(), dnsPage);
    EXPECT_EQ(top.GetCurrent(), (Navigator::Path{2, 0, 0}));
    guitest::SaveScreenshot(frame.get(), "hosts_application_layer_registered");

    // The group node shows no page of its own and is no position.
    wxTreeItemIdValue cookie;
    // The root's first child is Overview, so its next sibling is Protocols.
    tree->SelectItem(tree->GetNextSibling(tree->GetFirstChild(tree->GetRootItem(), cookie)));
    EXPECT_EQ(tree->GetCurrentIndex(), -1);
    EXPECT_EQ(layered->GetShownPage(), dnsPage);
}
