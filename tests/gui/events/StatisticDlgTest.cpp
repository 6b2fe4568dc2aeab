// The statistic picker: its tree and search without a window, then the dialog
// over a real engine registry, and the dialog seam's hook.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "gui/base/DialogSeam.h"
#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"
#include "gui/events/StatisticDlg.h"
#include "gui/events/StatisticTree.h"
#include "gui/kit/TreeCtrlEx.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/RegisterMgrLocal.h"
#include "tests/gui/filters/FilterTestSupport.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// A registry of a few modules of each layer, registered out of layer order, with
// a statistic of a module nobody registered.
struct SmallRegistry {
    // Numeric ids decide the layer: 2 and 499 are physical, 500 is net/transport, 1000 and 1001
    // are application. "Applications" gets no statistic, so the tree must also show a module
    // without children.
    SmallRegistry() : manager(&registry) {
        registry.RegisterModule(1000, L"app.global", L"Applications");
        registry.RegisterModule(2, L"phy.general", L"General");
        registry.RegisterModule(500, L"net.ip", L"IP");
        registry.RegisterModule(499, L"phy.last", L"Last Physical");
        registry.RegisterModule(1001, L"app.http", L"HTTP");
        registry.RegisterStatistic(2, 0, L"Total Packets", COUNTER_COUNT);
        registry.RegisterStatistic(2, 1, L"Total Bytes", COUNTER_COUNT);
        registry.RegisterStatistic(1001, 0, L"Requests", COUNTER_COUNT);
        registry.RegisterStatistic(500, 3, L"IP Bytes", COUNTER_COUNT);
        registry.RegisterStatistic(7, 0, L"Orphan", COUNTER_COUNT);  // module 7 is not registered
        // Registered after other modules' statistics, yet it must appear third under "General".
        registry.RegisterStatistic(2, 2, L"Utilization", COUNTER_VALUE);
        registry.RegisterStatistic(499, 0, L"Errors", COUNTER_COUNT);
    }
    // Declared before manager, which is given its address: members are built in this order and
    // destroyed in reverse, so the registry outlives its user.
    EngineRegistry registry;
    RegisterMgrLocal manager;
};

// Nodes() is already in depth-first order, so two spaces per depth level are enough to show the
// tree: "Requests" at depth 2 gets four.
std::vector<std::string> Outline(const StatisticTree& tree) {
    std::vector<std::string> lines;
    for (const StatisticTree::Node& node : tree.Nodes()) {
        lines.push_back(std::string(node.depth * 2, ' ') + node.text.ToStdString());
    }
    return lines;
}

// Exact, case-sensitive match; the first hit wins. -1 also stands for no selection and for no
// match in the calls below, so names in the test tables must be spelled as in the tree.
int IndexOf(const StatisticTree& tree, const char* text) {
    for (size_t i = 0; i < tree.Nodes().size(); ++i) {
        if (tree.Nodes()[i].text == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST(StatisticTree, LayersModulesAndStatisticsInRegistryOrder) {
    SmallRegistry small;
    const StatisticTree tree(&small.manager);
    // The layers run from application down to physical, although the physical ids are the
    // smallest. "Orphan" must not turn up anywhere.
    EXPECT_EQ(Outline(tree), (std::vector<std::string>{
                                 "Application Layer",
                                 "  Applications",
                                 "  HTTP",
                                 "    Requests",
                                 "Net/Transport Layer",
                                 "  IP",
                                 "    IP Bytes",
                                 "Physical Layer",
                                 "  General",
                                 "    Total Packets",
                                 "    Total Bytes",
                                 "    Utilization",
                                 "  Last Physical",
                                 "    Errors",
                             }));
    const int bytes = IndexOf(tree, "Total Bytes");
    // Registered under module number 2, but a node carries the module's text id; Find() leads back
    // from that id to the same node.
    EXPECT_EQ(tree.Nodes()[bytes].pid, (PersistentID{L"phy.general", 1}));
    EXPECT_EQ(tree.Find(PersistentID{L"phy.general", 1}), bytes);
    EXPECT_EQ(tree.Find(PersistentID{L"phy.gone", 1}), -1);
    EXPECT_EQ(tree.Nodes()[tree.Nodes()[bytes].parent].text, "General");

    // No registry: the three layers alone.
    EXPECT_EQ(StatisticTree(nullptr).Nodes().size(), 3u);
}

TEST(StatisticTree, LayerOfAModuleByItsId) {
    const struct {
        uint32_t module;
        int layer;
    } cases[] = {{0, 2}, {499, 2}, {500, 1}, {999, 1}, {1000, 0}, {1001, 0}, {0xFFFF, 0}};
    // The pairs sit on both sides of each border: 499 is still 2 (physical) and 500 is 1, 999 is 1
    // and 1000 is 0. The result is the layer's place in the tree, counted from the top.
    for (const auto& c : cases) {
        EXPECT_EQ(StatisticLayerItem(c.module), c.layer) << c.module;
    }
}

TEST(StatisticTree, FindNextGoesOnDepthFirstWithoutWrapping) {
    SmallRegistry small;
    const StatisticTree tree(&small.manager);
    const struct {
        const char* from;  // the selected item; null: none
        const char* text;
        const char* found;  // null: not found
    } cases[] = {
        {"Application Layer", "bytes", "IP Bytes"},      // case-insensitive, inside the text
        {"IP Bytes", "BYTES", "Total Bytes"},            // the next one after the selection
        {"General", "total", "Total Packets"},           // a module's own statistics first
        {"Total Bytes", "total", nullptr},               // an earlier match is not found again
        {"Errors", "a", nullptr},                        // the last item: nothing follows
        {"HTTP", "layer", "Net/Transport Layer"},        // layers match too
        {"Application Layer", "last", "Last Physical"},  // and modules
        {nullptr, "applications", "Applications"},       // without a selection: from the top
        {"Requests", "zzz", nullptr},
    };
    // The search starts one node after the selection and stops at the end. "IP Bytes" is node 6,
    // so "BYTES" finds "Total Bytes" at 10; from there "total" fails, since "Total Packets" at 9
    // lies behind.
    for (const auto& c : cases) {
        // -1 makes the search begin at node 0, so "applications" is found at node 1.
        const int from = c.from != nullptr ? IndexOf(tree, c.from) : -1;
        const int found = tree.FindNext(from, c.text);
        EXPECT_EQ(found, c.found != nullptr ? IndexOf(tree, c.found) : -1)
            << (c.from ? c.from : "(none)") << " / " << c.text;
    }
    EXPECT_EQ(StatisticNotFoundText("Foo Bar"), "\"Foo Bar\" not found in the statistics.");
}

class StatisticPicker : public ::testing::Test {
protected:
    // Runs the dialog modally; act acts on it from inside the loop and must end it.
    int Run(StatisticDlg& dialog, const std::function<void()>& act) {
        return filtertest::RunModal(dialog, act);
    }
    bool OkEnabled(StatisticDlg& dialog) { return dialog.FindWindow(wxID_OK)->IsEnabled(); }
    wxString Selected(StatisticDlg& dialog) {
        const wxTreeItemId item = dialog.GetTree()->GetSelection();
        return item.IsOk() ? dialog.GetTree()->GetItemText(item) : wxString();
    }
    // The tree item of that text.
    wxTreeItemId Item(StatisticDlg& dialog, const wxString& text, wxTreeItemId from = wxTreeItemId()) {
        TreeCtrlEx* tree = dialog.GetTree();
        // The first call comes without an item and starts at the root, whose own text is never
        // compared; the recursion passes each child.
        if (!from.IsOk()) {
            from = tree->GetRootItem();
        }
        // Holds the position among the children of from; each recursion level has its own, so a
        // search below one child does not disturb the walk over its siblings.
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(from, cookie); child.IsOk();
             child = tree->GetNextChild(from, cookie)) {
            if (tree->GetItemText(child) == text) {
                return child;
            }
            if (const wxTreeItemId found = Item(dialog, text, child); found.IsOk()) {
                return found;
            }
        }
        return wxTreeItemId();
    }
    void DoubleClick(StatisticDlg& dialog, const wxString& text) {
        TreeCtrlEx* tree = dialog.GetTree();
        wxRect rect;
        // true asks for the label's rectangle alone, without the rest of the row. The call fails
        // for an item that is not visible, and the ASSERT leaves this helper before a click could
        // land elsewhere.
        ASSERT_TRUE(tree->GetBoundingRect(Item(dialog, text), rect, true)) << text;
        wxUIActionSimulator mouse;
        // The simulated mouse works in screen coordinates, so the label's centre is converted: a
        // label at (40, 60) of size 80 by 20 is clicked at client point (80, 70).
        guitest::MovePointer(mouse, tree->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)));
        guitest::MouseDoubleClick();
        guitest::Settle();
    }

    SmallRegistry small;
    guitest::TestFrame frame;
};

TEST_F(StatisticPicker, WithoutAnInitialStatisticNothingIsChosen) {
    StatisticDlg dialog(frame.get(), "Pick a Statistic", &small.manager, nullptr);
    const int answer = Run(dialog, [&] {
        guitest::ExpectDialogWhole(guitest::LookAtDialog(dialog, "events_statistic_picker_new"));
        // The first layer is selected, but only a statistic can be chosen, so OK stays off.
        EXPECT_EQ(Selected(dialog), "Application Layer");
        EXPECT_FALSE(OkEnabled(dialog));
        // A double-click on a layer or a module neither closes nor chooses.
        DoubleClick(dialog, "Net/Transport Layer");
        DoubleClick(dialog, "General");
        // Still modal means that neither double-click ended the dialog, and an empty mod means
        // nothing was chosen.
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_TRUE(dialog.GetPersistentID().mod.empty());
        guitest::PressButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_TRUE(dialog.GetPersistentID().mod.empty());
}

TEST_F(StatisticPicker, AnInitialStatisticIsSelectedOrDropped) {
    const PersistentID known{L"net.ip", 3};
    StatisticDlg found(frame.get(), "Pick a Statistic", &small.manager, &known);
    EXPECT_EQ(Selected(found), "IP Bytes");
    EXPECT_TRUE(OkEnabled(found));
    EXPECT_EQ(found.GetPersistentID(), known);

    // Its module is no longer registered: nothing chosen, OK disabled.
    const PersistentID gone{L"app.smtp", 0};
    StatisticDlg dropped(frame.get(), "Pick a Statistic", &small.manager, &gone);
    EXPECT_FALSE(OkEnabled(dropped));
    EXPECT_TRUE(dropped.GetPersistentID().mod.empty());
    EXPECT_EQ(dropped.GetPersistentID().id, 0u);
}

TEST_F(StatisticPicker, SelectionDrivesOkAndADoubleClickOnAStatisticChooses) {
    StatisticDlg dialog(frame.get(), "Pick a Statistic", &small.manager, nullptr);
    const int answer = Run(dialog, [&] {
        TreeCtrlEx* tree = dialog.GetTree();
        tree->SelectItem(Item(dialog, "Total Bytes"));
        EXPECT_TRUE(OkEnabled(dialog));
        // A module after a statistic disables OK and keeps the result.
        tree->SelectItem(Item(dialog, "General"));
        EXPECT_FALSE(OkEnabled(dialog));
        EXPECT_EQ(dialog.GetPersistentID(), (PersistentID{L"phy.general", 1}));
        tree->SelectItem(Item(dialog, "Requests"));
        EXPECT_TRUE(OkEnabled(dialog));
        // The double-click selects "Errors" and ends the dialog with wxID_OK by itself, so no
        // button is pressed here.
        DoubleClick(dialog, "Errors");
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(dialog.GetPersistentID(), (PersistentID{L"phy.last", 0}));
}

TEST_F(StatisticPicker, FindNextSelectsTheNextMatchOrSaysNotFound) {
    StatisticDlg dialog(frame.get(), "Pick a Statistic", &small.manager, nullptr);
    const int answer = Run(dialog, [&] {
        // The state of Find Next is set by update events, which normally come when the program is
        // idle; asking for them recursively brings the button up to date before it is checked.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(dialog.FindWindow(StatisticDlg::ID_FIND_NEXT)->IsEnabled()) << "nothing to find yet";
        dialog.GetSearchField()->SetValue("BYTES");
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_TRUE(dialog.FindWindow(StatisticDlg::ID_FIND_NEXT)->IsEnabled());
        // Starts from the selected "Application Layer", so the first match is "IP Bytes"; the next
        // press goes on from there.
        guitest::PressButton(&dialog, StatisticDlg::ID_FIND_NEXT);
        EXPECT_EQ(Selected(dialog), "IP Bytes");
        EXPECT_TRUE(OkEnabled(dialog));
        guitest::PressButton(&dialog, StatisticDlg::ID_FIND_NEXT);
        EXPECT_EQ(Selected(dialog), "Total Bytes");
        guitest::Settle();
        guitest::SaveScreenshot(&dialog, "events_statistic_picker_found");
        // No further match: the message, and the selection stays.
        wxString message;
        // Only "Utilization", "Last Physical" and "Errors" follow "Total Bytes", and the search
        // does not wrap, so this press brings up the message box, whose text goes into message.
        wxTEST_DIALOG(guitest::PressButton(&dialog, StatisticDlg::ID_FIND_NEXT),
                      guitest::MessageAnswer(&message));
        EXPECT_EQ(message, "\"BYTES\" not found in the statistics.");
        EXPECT_EQ(Selected(dialog), "Total Bytes");
        guitest::PressButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(dialog.GetPersistentID(), (PersistentID{L"phy.general", 1}));
}

TEST_F(StatisticPicker, TheSeamsPickStatisticHandsTheChoiceBack) {
    // Comes before the first use of the seam, which opens the picker through what is registered
    // here.
    RegisterEventViews(ViewRegistry::Instance());
    // Both input and output: it preselects "Total Packets" and takes the new choice when OK ends
    // the dialog.
    PersistentID statistic{L"phy.general", 0};
    {
        guitest::ModalAnswer answer([&](wxDialog& shown) {
            auto* picker = dynamic_cast<StatisticDlg*>(&shown);
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(shown.GetTitle(), "Pick a Statistic");
            EXPECT_EQ(Selected(*picker), "Total Packets") << "the initial choice is preselected";
            picker->GetTree()->SelectItem(Item(*picker, "Utilization"));
            guitest::PressButton(picker, wxID_OK);
        });
        EXPECT_TRUE(DialogSeam::PickStatistic(frame.get(), "Pick a Statistic", &small.manager, statistic));
    }
    EXPECT_EQ(statistic, (PersistentID{L"phy.general", 2}));
    {
        guitest::ModalAnswer answer([&](wxDialog& shown) { guitest::PressButton(&shown, wxID_CANCEL); });
        // The null manager gives a tree of the three layers alone; the dialog must still open and
        // let itself be cancelled.
        EXPECT_FALSE(DialogSeam::PickStatistic(frame.get(), "Pick a Statistic", nullptr, statistic));
    }
    EXPECT_EQ(statistic, (PersistentID{L"phy.general", 2})) << "a cancel leaves the choice alone";
}

}  // namespace
