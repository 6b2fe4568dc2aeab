/*
 * Clicks on a real TreeCtrlEx and checks which of its own events arrive and which item images
 * change. CheckTree supplies the icons and names two of them as the check-box states; the fixture
 * adds one plain item and one unchecked item and records events on the parent frame. Tests turn an
 * item and a part of its row into a point with On, click there, and then read m_seen and the item
 * images. Because m_seen keeps growing, it is cleared between steps.
 */
#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/uiaction.h>

#include <vector>

#include "gui/base/BitmapCache.h"
#include "gui/kit/TreeCtrlEx.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// A tree with check-box items, as the views derive it.
class CheckTree : public TreeCtrlEx {
public:
    explicit CheckTree(wxWindow* parent) : TreeCtrlEx(parent, 4711, wxDefaultPosition, wxSize(300, 200),
                                                      wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT) {
        auto* images = new wxImageList(16, 16);
        // The order of the Add calls fixes the image numbers that the items and the two members
        // below refer to.
        images->Add(*BitmapCache::Instance()->GetBitmap("computer.png"));  // 0 plain
        images->Add(*BitmapCache::Instance()->GetBitmap("dot_red.png"));   // 1 unchecked
        images->Add(*BitmapCache::Instance()->GetBitmap("dot_green.png"));  // 2 checked
        // The tree takes ownership of the list and deletes it, so nothing else may.
        AssignImageList(images);
        // The image number is what makes an item a check box: one showing 1 or 2 toggles, while
        // the adapter item with image 0 does not.
        m_uncheckedImage = 1;
        m_checkedImage = 2;
    }
};

class TreeCtrlExTest : public testing::Test {
protected:
    TreeCtrlExTest() : m_frame(wxSize(320, 240), "Select Adapter") {
        m_tree = new CheckTree(m_frame.get());
        const wxTreeItemId root = m_tree->AddRoot("root");
        m_adapter = m_tree->AppendItem(root, "eth0: Intel Corporation 82540EM", 0);
        m_check = m_tree->AppendItem(root, "Promiscuous mode", 1);
        m_frame->Layout();
        // Bound on the parent for the control's id: the events travel up.
        auto record = [this](wxTreeEvent& e) {
            EXPECT_EQ(e.GetId(), 4711);
            EXPECT_EQ(e.GetEventObject(), m_tree);
            // Type and item are stored in order of arrival, so a test can check the sequence as
            // well as the counts.
            m_seen.push_back({e.GetEventType(), e.GetItem()});
        };
        m_frame->Bind(wxEVT_TREEEX_ITEM_DCLICK, record, 4711);
        m_frame->Bind(wxEVT_TREEEX_ITEM_CLICK, record, 4711);
        m_frame->Bind(wxEVT_TREEEX_ITEM_CHECKED, record, 4711);
        m_frame->Bind(wxEVT_TREEEX_ITEM_UNCHECKED, record, 4711);
        guitest::Settle();
    }

    // A point on the item's label, on its icon, or in the blank space right of it.
    wxPoint On(const wxTreeItemId& item, int part) {
        wxRect label;
        // The last argument asks for the label's text alone, which lets the other two points be
        // measured from its edges.
        m_tree->GetBoundingRect(item, label, true);
        if (part == 0) {
            return label.GetPosition() + wxPoint(label.width / 2, label.height / 2);
        }
        if (part == 1) {
            // The icon is 16 pixels wide and sits left of the label, so 10 pixels left of the text
            // falls on it.
            return wxPoint(label.x - 10, label.y + label.height / 2);
        }
        return wxPoint(label.GetRight() + 40, label.y + label.height / 2);
    }

    void Click(const wxPoint& at, bool twice = false) {
        wxUIActionSimulator simulator;
        // On gives client coordinates, while the pointer is moved in screen coordinates.
        guitest::MovePointer(simulator, m_tree->ClientToScreen(at));
        if (twice) {
            guitest::MouseDoubleClick();
        } else {
            guitest::MouseClick();
        }
        guitest::Settle();
    }

    int Count(wxEventType type) {
        int n = 0;
        for (auto& s : m_seen) {
            n += s.first == type;
        }
        return n;
    }

    guitest::TestFrame m_frame;
    // The frame owns the tree as its child window and destroys it.
    CheckTree* m_tree = nullptr;
    wxTreeItemId m_adapter, m_check;
    std::vector<std::pair<wxEventType, wxTreeItemId>> m_seen;
};

TEST_F(TreeCtrlExTest, DoubleClickOnTheLabelOnlyReportsTheItem) {
    Click(On(m_adapter, 0), true);
    EXPECT_EQ(Count(wxEVT_TREEEX_ITEM_DCLICK), 1);
    ASSERT_FALSE(m_seen.empty());
    EXPECT_EQ(m_seen.back().second, m_adapter);
    m_seen.clear();
    Click(On(m_adapter, 2), true);  // blank space right of the label
    EXPECT_EQ(Count(wxEVT_TREEEX_ITEM_DCLICK), 0);
    EXPECT_EQ(Count(wxEVT_TREEEX_ITEM_CLICK), 0);
}

TEST_F(TreeCtrlExTest, ClickOnTheIconTogglesTheCheckImage) {
    Click(On(m_check, 1));
    EXPECT_EQ(m_tree->GetItemImage(m_check), 2);
    // One click on the icon gives exactly two events, the check change and the click.
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[0].first, wxEVT_TREEEX_ITEM_CHECKED);  // before the click event
    EXPECT_EQ(m_seen[1].first, wxEVT_TREEEX_ITEM_CLICK);
    m_seen.clear();
    guitest::WaitPastDoubleClickTime();  // a second click, not a double-click
    Click(On(m_check, 1));
    // The image has gone from 1 to 2 and back to 1, which is the state the label click below must
    // leave alone.
    EXPECT_EQ(m_tree->GetItemImage(m_check), 1);
    EXPECT_EQ(Count(wxEVT_TREEEX_ITEM_UNCHECKED), 1);
    m_seen.clear();
    // A click on the label, or on an icon that is no check box, toggles nothing.
    guitest::WaitPastDoubleClickTime();
    Click(On(m_check, 0));
    guitest::WaitPastDoubleClickTime();
    Click(On(m_adapter, 1));
    EXPECT_EQ(m_tree->GetItemImage(m_check), 1);
    EXPECT_EQ(m_tree->GetItemImage(m_adapter), 0);
    EXPECT_EQ(Count(wxEVT_TREEEX_ITEM_CHECKED) + Count(wxEVT_TREEEX_ITEM_UNCHECKED), 0);
    // Both clicks are still reported as clicks; only the toggling is absent.
    EXPECT_EQ(Count(wxEVT_TREEEX_ITEM_CLICK), 2);
    guitest::SaveScreenshot(m_frame.get(), "tree-ctrl-ex");
}

}  // namespace
