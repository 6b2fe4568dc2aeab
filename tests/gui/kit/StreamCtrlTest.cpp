/*
 * Drives a StreamCtrl inside a real frame through tree edits, mouse events and painting, and
 * compares the outcome with fixed sizes, event logs and pixels. The fixture starts from a root
 * without children and records the items of selection and activation events. A test shapes the
 * tree, clears the record where earlier steps have filled it, acts and compares. Tests that point
 * at a box paint first, so that the boxes have their places. Item data counts itself in and out,
 * and the fixture checks that count once the frame is gone.
 */
#include <gtest/gtest.h>
#include <wx/settings.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include "gui/base/BitmapCache.h"
#include "gui/kit/StreamCtrl.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/ListLook.h"
#include "tests/gui/support/ScreenSize.h"

namespace {

// Counts how many of its kind are alive: deleting an item must delete its data once.
struct CountedData : StreamItemData {
    // The counter is borrowed by pointer and has to outlive the data. A leak leaves it above zero,
    // a second deletion takes it below.
    explicit CountedData(int* alive) : m_alive(alive) { ++*m_alive; }
    ~CountedData() override { --*m_alive; }
    int* m_alive;
};

class StreamCtrlTest : public testing::Test {
protected:
    // The handlers are bound before the tree is filled, so building a tree is logged as well;
    // tests that check m_selected clear it just before the step they look at. The root gets no
    // data here and does not count in m_aliveData.
    StreamCtrlTest() : m_frame(wxSize(520, 360), "Filter Editor") {
        m_stream = new StreamCtrl(m_frame.get(), wxID_ANY);
        m_frame->SendSizeEvent();
        m_stream->Bind(wxEVT_STREAM_SEL_CHANGED, [this](StreamEvent& e) { m_selected.push_back(e.GetItem()); });
        m_stream->Bind(wxEVT_STREAM_ITEM_ACTIVATED, [this](StreamEvent& e) { m_activated.push_back(e.GetItem()); });
        m_stream->SetRootItem("No Rule", "No Rule", -1, false, nullptr);
        guitest::Settle();
    }
    // Destroying a frame is put off until the event loop is idle, so the loop is pumped until the
    // frame is really gone. Checked earlier, the count would still include data of items the
    // control holds.
    ~StreamCtrlTest() override {
        m_frame->Destroy();
        guitest::PumpUntil([&] { return m_frame.get() == nullptr; });
        EXPECT_EQ(m_aliveData, 0) << "item data leaked or deleted twice";
    }

    // InsertLevel puts the new item between the parent and the children it already has. Child("A")
    // followed by Child("B") therefore gives root > B > A, not two siblings; siblings are made
    // with AppendItem.
    StreamItem* Child(const wxString& title, StreamItem* parent = nullptr) {
        StreamItem* under = parent != nullptr ? parent : m_stream->GetRootItem();
        return m_stream->InsertLevel(under, title, title + " detail", -1, false, new CountedData(&m_aliveData));
    }
    // Lists direct children alone, in their order; the cookie carries the position from one call
    // to the next, and a null item ends the walk.
    std::vector<wxString> Titles(StreamItem* item) {
        std::vector<wxString> titles;
        StreamCtrl::Cookie cookie;
        for (StreamItem* c = m_stream->GetFirstChild(item, cookie); c; c = m_stream->GetNextChild(item, cookie)) {
            titles.push_back(c->GetTitle());
        }
        return titles;
    }
    void PaintNow() {
        m_stream->Refresh(false);
        // The qualified name calls wxWindow's own Update, whatever StreamCtrl declares under that
        // name. It carries out the repaint Refresh has just asked for instead of leaving it to a
        // later event.
        m_stream->wxWindow::Update();
        guitest::Settle();
    }
    // Hands the event straight to the control, so its handlers have run when this returns. The
    // real pointer does not move; the position is in window coordinates, scrolling already taken
    // off.
    void Mouse(wxEventType type, const wxPoint& at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(m_stream);
        m_stream->GetEventHandler()->ProcessEvent(event);
    }
    // A point inside item's box, in window coordinates.
    wxPoint WindowPointOf(StreamItem* item) {
        // Item rectangles are in coordinates of the whole scrolled area, so the scroll offset has
        // to be taken off before the point can serve as a mouse position.
        return m_stream->CalcScrolledPosition(m_stream->GetItemRect(item).GetPosition() + wxPoint(5, 5));
    }

    // Declared ahead of m_frame and so destroyed after it: data that goes down with the control
    // still finds its counter.
    int m_aliveData = 0;
    guitest::TestFrame m_frame;
    // Belongs to the frame as its child window and is not deleted here.
    StreamCtrl* m_stream = nullptr;
    // Items in the order of their events. A test may delete an item recorded here, so the pointers
    // are compared but not followed.
    std::vector<StreamItem*> m_selected;
    std::vector<StreamItem*> m_activated;
};

TEST_F(StreamCtrlTest, MeasuresTheTreeAndSizesItsVirtualArea) {
    // A window smaller than the tree, so that the virtual size checked below comes from the tree
    // and not from the window.
    m_frame->SetClientSize(100, 100);
    guitest::Settle();
    EXPECT_EQ(m_stream->GetTreeSize(), wxSize(110, 44)) << "an empty tree shows the root's box";
    m_stream->ShowDetails(false);
    EXPECT_EQ(m_stream->GetTreeSize(), wxSize(70, 20));
    m_stream->ShowDetails(true);

    StreamItem* a = Child("A");
    m_stream->AppendItem(a, "B", "", -1, false, nullptr);
    // A new item becomes the selection, so the anchor here is B and C lands after it as a third
    // sibling.
    m_stream->AppendItem(m_stream->GetSelection(), "C", "", -1, false, nullptr);
    // Counted in boxes: two columns with the root's own, three rows for A, B and C.
    EXPECT_EQ(StreamCtrl::MeasureItem(m_stream->GetRootItem()), wxSize(2, 3));
    // Once there are children the root's column is not part of the size: one column of 110. Three
    // rows of 44 with gaps of 8 give 3 * 44 + 2 * 8 = 148.
    EXPECT_EQ(m_stream->GetTreeSize(), wxSize(110, 148));
    EXPECT_EQ(m_stream->GetVirtualSize(), wxSize(192, 210));

    m_stream->DeleteAllItems();
    StreamItem* level = Child("one");
    level = Child("two", level);
    Child("three", level);
    m_stream->ShowDetails(false);
    // Three nested levels side by side, without details: 3 * 70 + 2 * 15 = 240 wide and one row of
    // 20 high.
    EXPECT_EQ(m_stream->GetTreeSize(), wxSize(240, 20));
    // The virtual area is never smaller than the window.
    m_frame->SetClientSize(500, 300);
    guitest::Settle();
    EXPECT_EQ(m_stream->GetVirtualSize(), m_stream->GetClientSize());
}

TEST_F(StreamCtrlTest, InsertingAndDeletingALevelKeepsTheChildren) {
    StreamItem* root = m_stream->GetRootItem();
    StreamItem* a = Child("A");
    m_stream->AppendItem(a, "B", "", -1, false, new CountedData(&m_aliveData));
    ASSERT_EQ(Titles(root), (std::vector<wxString>{"A", "B"}));
    m_selected.clear();

    // The new level takes over A and B in their order, and the one selection event names the level
    // itself, not the children that moved. The count of 3 leaves the root out.
    StreamItem* added = m_stream->InsertLevel(root, "OR", "", -1, false, new CountedData(&m_aliveData));
    EXPECT_EQ(Titles(root), (std::vector<wxString>{"OR"}));
    EXPECT_EQ(Titles(added), (std::vector<wxString>{"A", "B"}));
    EXPECT_EQ(a->parent, added);
    EXPECT_EQ(m_stream->GetItemCount(), 3);
    EXPECT_EQ(m_selected, (std::vector<StreamItem*>{added}));

    // Deleting a level hands its children up to its parent and selects the first of them. The
    // level's own data goes, which brings the count of living data from 3 to 2.
    m_stream->DeleteItem(added);
    EXPECT_EQ(Titles(root), (std::vector<wxString>{"A", "B"}));
    EXPECT_EQ(a->parent, root);
    EXPECT_EQ(m_stream->GetSelection(), a);
    EXPECT_EQ(m_selected.back(), a);
    EXPECT_EQ(m_stream->GetItemCount(), 2);
    EXPECT_EQ(m_aliveData, 2);

    // The root stays; deleting the last child selects the parent.
    m_stream->DeleteItem(root);
    EXPECT_EQ(m_stream->GetItemCount(), 2);
    // The first call deletes A and has to leave B selected: were the root selected instead, the
    // second call would delete nothing and the count would stay at 1.
    m_stream->DeleteSelected();
    m_stream->DeleteSelected();
    EXPECT_EQ(m_stream->GetSelection(), root);
    EXPECT_EQ(m_stream->GetItemCount(), 0);
}

TEST_F(StreamCtrlTest, AppendPlacesTheItemRightAfterItsSibling) {
    StreamItem* root = m_stream->GetRootItem();
    StreamItem* first = Child("first");
    StreamItem* middle = m_stream->AppendItem(first, "middle", "", -1, false, nullptr);
    m_stream->AppendItem(middle, "last", "", -1, false, nullptr);
    m_selected.clear();
    StreamItem* added = m_stream->AppendItem(middle, "new", "", -1, false, nullptr);
    EXPECT_EQ(Titles(root), (std::vector<wxString>{"first", "middle", "new", "last"}));
    EXPECT_EQ(m_selected, (std::vector<StreamItem*>{added}));
    // A null or root anchor appends to the root.
    m_stream->AppendItem(nullptr, "end", "", -1, false, nullptr);
    m_stream->AppendItem(root, "end2", "", -1, false, nullptr);
    EXPECT_EQ(Titles(root).back(), "end2");
    // first, middle, new, last, end and end2; the root is not counted.
    EXPECT_EQ(m_stream->GetItemCount(), 6);
}

TEST_F(StreamCtrlTest, DeleteAllKeepsOnlyTheRootsTextsAndSendsNothing) {
    int rootData = 0;
    // Replaces the fixture's root by one with an image, a mark and data, so that the checks below
    // can see each of them dropped. The counter is local to this test: data left behind would
    // count down a dead variable when the frame goes.
    m_stream->SetRootItem("No Rule", "none", 3, true, new CountedData(&rootData));
    Child("A");
    // Gives the boxes their places first; without a paint the hit test below would have no old
    // place to find.
    PaintNow();
    m_selected.clear();
    m_stream->DeleteAllItems();
    StreamItem* root = m_stream->GetRootItem();
    EXPECT_EQ(root->GetTitle(), "No Rule");
    EXPECT_EQ(root->GetDetail(), "none");
    EXPECT_EQ(root->image, -1);
    EXPECT_FALSE(root->mark);
    EXPECT_EQ(root->data, nullptr);
    EXPECT_EQ(rootData, 0);
    // The selection does move to the root, but silently, so a caller that rebuilds the tree gets
    // no event for items about to vanish.
    EXPECT_TRUE(m_selected.empty());
    EXPECT_EQ(m_stream->GetSelection(), root);
    EXPECT_EQ(m_stream->GetItemCount(), 0);
    // Before the next paint no click may reach a deleted item.
    EXPECT_EQ(m_stream->HitTest(wxPoint(50, 40)), nullptr);
    Child("rebuilt");
    EXPECT_EQ(m_stream->GetItemCount(), 1);
}

TEST_F(StreamCtrlTest, TooltipsClicksAndDoubleClicksFollowTheScrolledBoxes) {
    m_frame->SetClientSize(300, 160);
    std::vector<StreamItem*> items{Child("rule 0")};
    // Appending after the last item keeps index and row the same: items[9] is the tenth row and
    // its detail reads "port 8009".
    for (int i = 1; i < 12; ++i) {
        items.push_back(m_stream->AppendItem(items.back(), wxString::Format("rule %d", i),
                                             wxString::Format("port %d", 8000 + i), -1, false, nullptr));
    }
    PaintNow();
    // Rows lie 44 + 8 = 52 pixels apart, so rule 9 starts 468 pixels below rule 0. With 400 of
    // them scrolled off it falls inside the 160 pixel high window.
    m_stream->Scroll(0, 40);  // 400 pixels down
    PaintNow();
    // Without a real scroll, window and tree coordinates would be the same and a mix-up of the two
    // would go unnoticed.
    ASSERT_GT(m_stream->GetViewStart().y, 0);
    StreamItem* target = items[9];
    ASSERT_FALSE(m_stream->GetItemRect(target).IsEmpty());
    const wxPoint at = WindowPointOf(target);
    ASSERT_TRUE(m_stream->GetClientRect().Contains(at)) << at.x << "," << at.y;

    Mouse(wxEVT_MOTION, at);
    EXPECT_EQ(m_stream->GetHoverItem(), target);
    ASSERT_NE(m_stream->GetToolTip(), nullptr);
    EXPECT_EQ(m_stream->GetToolTip()->GetTip(), "Summary:\nport 8009");
    // A spot in the margin that no box covers: leaving the boxes takes the tooltip away.
    Mouse(wxEVT_MOTION, wxPoint(2, 2));
    EXPECT_EQ(m_stream->GetToolTip(), nullptr);

    m_selected.clear();
    // The item appended last is still selected, so this click changes the selection and sends one
    // event.
    Mouse(wxEVT_LEFT_DOWN, at);
    EXPECT_EQ(m_selected, (std::vector<StreamItem*>{target}));
    Mouse(wxEVT_LEFT_DOWN, at);
    EXPECT_EQ(m_selected.size(), 1u) << "selecting the selection again sends nothing";
    // Its tooltip used to stay over the dialog the activation opens.
    Mouse(wxEVT_MOTION, at);
    ASSERT_NE(m_stream->GetToolTip(), nullptr);
    Mouse(wxEVT_LEFT_DCLICK, at);
    EXPECT_EQ(m_activated, (std::vector<StreamItem*>{target}));
    EXPECT_EQ(m_stream->GetToolTip(), nullptr);

    // A deleted item is gone from hit tests and hover at once.
    Mouse(wxEVT_MOTION, at);
    // The pointer rests on the item again by now, so the deletion has a hover to clear. No paint
    // follows: the lookup must already fail. HitTest takes tree coordinates, hence the conversion
    // back.
    m_stream->DeleteItem(target);
    EXPECT_EQ(m_stream->GetHoverItem(), nullptr);
    EXPECT_EQ(m_stream->HitTest(m_stream->CalcUnscrolledPosition(at)), nullptr);
}

TEST_F(StreamCtrlTest, DrawsTheRuleTree) {
    auto* images = new wxImageList(16, 16);
    images->Add(*BitmapCache::Instance()->GetBitmap("computer.png"));
    m_stream->AssignImageList(images);
    StreamItem* orItem = Child("OR");
    StreamItem* address = m_stream->InsertLevel(orItem, "Address", "192.168.1.10 <-> Any", 0, false, nullptr);
    m_stream->AppendItem(address, "Port", "TCP 80, 8080", -1, false, nullptr);
    // The anchor is Port, selected by being added last, so Length becomes the last child of OR.
    // The true argument is the mark that the outline check below relies on.
    m_stream->AppendItem(m_stream->GetSelection(), "Length", "not 60 to 1514 bytes", -1, true, nullptr);
    // Adding Length has moved the selection there; the colour check needs it on Address.
    m_stream->Select(address);
    PaintNow();
    // Painted into a bitmap of the window's size. This test does not scroll, so item rectangles
    // serve directly as picture coordinates.
    const wxBitmap picture = guitest::PaintToBitmap(m_stream->GetClientSize(), [&](wxDC& dc) { m_stream->Render(dc); });
    // The selected box is drawn in its gradient, the others in blue.
    const wxRect box = m_stream->GetItemRect(address);
    // Near the right end of the title strip, clear of the short title and of the outline. The red
    // channel tells the two looks apart: above 200 when selected, below 120 in the blue.
    const wxColour top = guitest::PixelAt(picture, box.x + box.width - 3, box.y + 2);
    EXPECT_GT(top.Red(), 200) << "selected title box";
    const wxRect other = m_stream->GetItemRect(orItem);
    EXPECT_LT(guitest::PixelAt(picture, other.x + other.width - 3, other.y + 2).Red(), 120);
    // The marked box has a red outline.
    const wxRect marked = m_stream->GetItemRect(orItem->children.back());
    ASSERT_EQ(orItem->children.back()->GetTitle(), "Length");
    // GetBottom is the last row inside the rectangle, which is where the outline runs.
    EXPECT_EQ(guitest::PixelAt(picture, marked.x + marked.width / 2, marked.GetBottom()), *wxRED);
    guitest::SaveScreenshot(m_frame.get(), "stream-control");
}

// A summary longer than the usual box (an address pair, a length range) widens
// every box to it, so that no rule's summary is cut; short ones keep the usual
// width, and a summary without bounds stops at a sane width.
TEST_F(StreamCtrlTest, BoxesWidenToTheLongestSummary) {
    StreamItem* shortOne = Child("Port");
    EXPECT_EQ(m_stream->GetTreeSize().x, 110);
    const wxString summary = "192.168.100.200 <-> 10.250.250.250";
    // Inserted at the root, so it becomes the parent of the short one: the two boxes stand in
    // different columns and still have to share one width.
    StreamItem* longOne = m_stream->InsertLevel(m_stream->GetRootItem(), "Address", summary, -1, false, nullptr);
    PaintNow();
    int width = 0;
    int height = 0;
    m_stream->GetTextExtent(summary, &width, &height);
    // The text is measured with the control's font, as its width depends on the desktop; 2 pixels
    // are asked for on top.
    EXPECT_GE(m_stream->GetItemRect(longOne).width, width + 2) << "the summary is cut";
    EXPECT_EQ(m_stream->GetItemRect(shortOne).width, m_stream->GetItemRect(longOne).width) << "one box width";
    m_stream->InsertLevel(m_stream->GetRootItem(), "Pattern", wxString('x', 400), -1, false, nullptr);
    PaintNow();
    const int columns = StreamCtrl::MeasureItem(m_stream->GetRootItem()).x - 1;
    // Three nested levels by now: MeasureItem gives 4 columns with the root's, so 295 * 3 - 15 =
    // 870. The 400 letters alone would need far more than 280 pixels.
    EXPECT_EQ(m_stream->GetTreeSize().x, (280 + 15) * columns - 15) << "boxes of 280 pixels";
    guitest::SaveScreenshot(m_frame.get(), "kit_stream_wide_summaries");
}

// A rule node holding 600 ports showed a tooltip of one line 21,624 pixels wide,
// most of it off the screen. Resting on such a node (its ports with spaces and
// without) on a user's screen and a larger one: the toolkit's tooltip lies within
// the work area and shows the ports' beginning and end.
TEST_F(StreamCtrlTest, ARuleOfSixHundredPortsShowsItsTooltipWithinTheWorkArea) {
    wxString ports;
    wxString spaced;
    for (int port = 1000; port < 1600; ++port) {
        ports += wxString::Format(port == 1000 ? "%d" : ",%d", port);
        spaced += wxString::Format(port == 1000 ? "%d" : ", %d", port);
    }
    // The boxes laid out for short details: a box as wide as 600 ports takes
    // seconds to draw, and the tooltip reads the detail as the pointer comes.
    StreamItem* compact = Child("Port");
    // Becomes the parent of the compact one, so both boxes stand in one row, one column apart.
    StreamItem* roomy = Child("Port");
    PaintNow();
    compact->detail = ports;
    roomy->detail = spaced;
    wxUIActionSimulator mouse;
    for (const wxSize& screen : {guitest::kUsersScreen, wxSize(1600, 1000)}) {
        guitest::ScreenOfSize size(screen);
        if (!size.Resizable()) {
            // Skipping returns from the whole test, so a screen that cannot be shown ends the
            // larger ones too.
            GTEST_SKIP() << "the display cannot show " << screen.x << "x" << screen.y;
        }
        for (StreamItem* item : {compact, roomy}) {
            SCOPED_TRACE(wxString::Format("%dx%d, %s", screen.x, screen.y,
                                          item == compact ? "without spaces" : "with spaces")
                             .utf8_string());
            // Worked out anew for each case, since the frame may lie elsewhere after the screen
            // has changed its size.
            const wxPoint at = m_stream->ClientToScreen(WindowPointOf(item));
            guitest::MovePointer(mouse, m_frame->GetScreenPosition() + wxPoint(-10, -10));
            // Both details read the same without blanks, so a tooltip left over from the box
            // before would pass for the new one; it has to be gone first.
            guitest::PumpUntil([] { return guitest::ShownTooltipText().empty(); });
            guitest::MovePointer(mouse, at);
            // The toolkit may break the text into lines, so blanks are left out of the comparison.
            // The last 40 characters are the eight ports from ",1592" to ",1599", five characters
            // each; a tooltip cut short would lack them.
            const wxString all = guitest::WithoutBlanks("Summary:" + item->GetDetail());
            ASSERT_TRUE(guitest::PumpUntil([&] {
                const wxString shown = guitest::WithoutBlanks(guitest::ShownTooltipText());
                return shown.StartsWith(all.Left(40)) && shown.EndsWith(all.Right(40));
            })) << "tooltip \"" << guitest::ShownTooltipText().Left(200).utf8_string() << "\"";
            const wxRect tip = guitest::ShownTooltipRect();
            const wxRect area = guitest::XWorkArea();
            EXPECT_TRUE(area.Contains(tip)) << "the tooltip lies at " << tip.x << "," << tip.y << " " << tip.width
                                            << "x" << tip.height << ", the work area " << area.width << "x"
                                            << area.height;
            guitest::SaveScreen(wxString::Format("stream_rule_tooltip_%d_%s", screen.x,
                                                 item == compact ? "unbroken" : "spaced"));
        }
    }
}

}  // namespace
