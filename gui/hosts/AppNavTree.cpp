/*
 * Fills the application layer's navigation tree and keeps its items up to date. Building adds the
 * overview item, then the group node with one item per application, all sharing one panel. A
 * selection points that panel at the chosen application, and each page update compares fresh
 * statistics with those remembered per item to decide on text, colour and icon. The handlers use
 * the item list made while building, so they are bound last.
 */
#include "gui/hosts/AppNavTree.h"

#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/treectrl.h>

#include <memory>
#include <vector>

#include "gui/base/LayerTree.h"
#include "gui/base/PageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/AppCounters.h"
#include "gui/hosts/AppGuiObject.h"
#include "gui/hosts/AppOverviewPnl.h"
#include "gui/hosts/ApplicationPanel.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/IVaEngine.h"

// Compares the new figures with those of the previous call and then stores them, so each call uses
// up the change it reports. With label "DNS", 3 flows give "DNS (3)" in blue with textChanged set;
// 3 again leaves textChanged false; 0 brings back the plain "DNS".
AppTreeItemState::Look AppTreeItemState::Refresh(double flows, double packets, double lastTime) {
    Look look;
    const uint64_t count = NearestCount(flows);
    const uint64_t packetCount = NearestCount(packets);
    const uint64_t time = NearestCount(lastTime);
    // The shown count starts at 0, so a first refresh without flows reports no change, which fits
    // the plain label the item was created with.
    look.textChanged = count != m_shownCount;
    m_shownCount = count;
    look.text = count != 0 ? wxString::Format("%s (%llu)", m_label, static_cast<unsigned long long>(count)) : m_label;
    look.blue = count != 0;
    // Active: packets came since the previous refresh, whatever the refresh interval.
    look.active = packetCount > 0 && (packetCount != m_lastPackets || time > m_lastTime);
    // Stored only after the comparison above; stored earlier, active would always be false. From 0
    // packets to 10 is active, 10 again at the same time is idle, and 10 with a later time is
    // active again.
    m_lastPackets = packetCount;
    m_lastTime = time;
    return look;
}

namespace {

enum Image { IMAGE_IDLE, IMAGE_ACTIVE, IMAGE_OVERVIEW, IMAGE_GROUP };

// One application item; application null for an application that is not enabled.
struct AppItem {
    wxTreeItemId id;
    AppObject* application;
    // Owned by the registry in the same ProtoViewTree, so it lives as long as the item list.
    AppGuiObject* factory;
    AppTreeItemState state;
};

// The layer's own state, owned by the tree as the data of the "Protocols" node
// (deleted with the tree): the factories, the shared panel and the items.
class ProtoViewTree : public wxTreeItemData {
public:
    ProtoViewTree(LayerTreeItems& items, PageContext* page)
        : m_tree(items.GetTreeCtrl()), m_registry(page != nullptr ? page->GetEngine() : nullptr) {
        Build(items, page);
    }

private:
    void Build(LayerTreeItems& items, PageContext* page) {
        // The order must match enum Image, whose values serve as image indexes: "over_view.png"
        // stands at index 2, the value of IMAGE_OVERVIEW.
        const char* images[] = {"protocol.png", "proto_active.png", "over_view.png", "app_layer.png"};
        for (const char* image : images) {
            items.AddImage(image);
        }
        const wxTreeItemId root = m_tree->GetRootItem();
        auto* overview = new AppOverviewPnl(items.GetPageParent(), page);
        overview->Hide();
        const wxTreeItemId overviewItem =
            items.AppendNavItem(root, _("Overview"), IMAGE_OVERVIEW, IMAGE_OVERVIEW, overview);
        m_tree->SetItemBold(overviewItem);
        // Selected before the handlers are bound below, so OnSelChanged does not run for it.
        m_tree->SelectItem(overviewItem);

        m_protocols = m_tree->AppendItem(root, _("Protocols"), IMAGE_GROUP, IMAGE_GROUP, this);
        m_tree->SetItemBold(m_protocols);
        m_panel = new ApplicationPanel(items.GetPageParent(), page);
        m_panel->Hide();

        IVaEngine* engine = page != nullptr ? page->GetEngine() : nullptr;
        std::vector<ApplicationItem> list;
        if (engine != nullptr) {
            engine->GetApplicationList(list);
        }
        for (const ApplicationItem& app : list) {
            // The user's names as every view shows a kept text: hidden and layout
            // characters visibly, never reordering the tree's own text.
            wxString label = ToDisplayText(app.name);
            if (!app.description.empty()) {
                label += wxString(" - ") + ToDisplayText(app.description);
            }
            const wxTreeItemId id = items.AppendNavItem(m_protocols, label, IMAGE_IDLE, IMAGE_IDLE, m_panel);
            // The engine needs no null check here: without one the list stays empty and the loop
            // body never runs.
            AppObject* application = engine->GetAppObj(app.id);
            if (application == nullptr) {
                // Not enabled: no object to read; shown greyed and never refreshed.
                m_tree->SetItemTextColour(id, wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
            }
            // The factory is looked up by the raw name, because the label may carry a description
            // and would then match no registered name. The state gets the same label as the item,
            // so both start out equal.
            m_items.push_back(AppItem{id, application, m_registry.Get(app.name), AppTreeItemState(label)});
        }
        m_tree->Expand(m_protocols);

        // The handlers point at this object, which dies with the "Protocols" node; that node must
        // therefore stay as long as the tree can send events.
        m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &ProtoViewTree::OnSelChanged, this);
        m_tree->Bind(wxEVT_PAGE_UPDATE, &ProtoViewTree::OnUpdate, this);
        if (page != nullptr) {
            page->RegisterView(m_tree);
        }
    }

    void OnSelChanged(wxTreeEvent& event) {
        const wxTreeItemId item = event.GetItem();
        if (item == m_protocols) {
            wxTreeItemIdValue cookie;
            const wxTreeItemId first = m_tree->GetFirstChild(m_protocols, cookie);
            if (first.IsOk()) {
                // Selecting the child raises a new selection event, which comes back through this
                // handler and shows the application. With no children the group simply stays
                // selected.
                m_tree->SelectItem(first);
            }
            return;  // the group node shows no page of its own
        }
        for (const AppItem& app : m_items) {
            if (app.id == item) {
                // The application is null for one that is not enabled, and the panel is given that
                // null.
                m_panel->ShowApplication(app.factory, app.application);
                break;
            }
        }
        // Skipping lets handlers bound to the tree earlier see the selection too.
        event.Skip();
    }

    void OnUpdate(UpdateEvent& event) {
        for (AppItem& app : m_items) {
            RefreshItem(app);
        }
        event.Skip();
    }

    void RefreshItem(AppItem& app) {
        if (app.application == nullptr) {
            return;
        }
        const AppTreeItemState::Look look =
            app.state.Refresh(app.application->GetStatistic(AppObject::APP_CURRENT_FLOWS),
                              app.application->GetStatistic(AppObject::APP_PACKETS),
                              app.application->GetStatistic(AppObject::APP_LAST_TIME));
        // The colour hangs on the same count as the text: going from 3 flows to 0 restores the
        // plain label and black.
        if (look.textChanged) {
            m_tree->SetItemText(app.id, look.text);
            m_tree->SetItemTextColour(app.id, look.blue ? *wxBLUE : *wxBLACK);
        }
        const int image = look.active ? IMAGE_ACTIVE : IMAGE_IDLE;
        // Checked apart from the text, since packets can arrive or stop while the flow count stays
        // the same. Both icon states are set so that a selected item shows the same picture.
        if (m_tree->GetItemImage(app.id) != image) {
            m_tree->SetItemImage(app.id, image, wxTreeItemIcon_Normal);
            m_tree->SetItemImage(app.id, image, wxTreeItemIcon_Selected);
        }
    }

    wxTreeCtrl* m_tree;
    AppGuiObjectRegistry m_registry;
    wxTreeItemId m_protocols;
    ApplicationPanel* m_panel = nullptr;
    std::vector<AppItem> m_items;
};

}  // namespace

void BuildApplicationLayer(LayerTreeItems& tree, PageContext* page) {
    // The tree owns the layer's state as the data of its "Protocols" node.
    new ProtoViewTree(tree, page);
}
