/*
 * Drives the tree list control on a shown frame and checks its structure, events, geometry,
 * selection, search, editing and painting. Tree builds the control and feeds it hand-made mouse
 * and key events that are handled before the call returns; the header test mostly moves the
 * pointer instead. Sample fills in a small set of branches, collapsed at first. Row positions come
 * from layout and painting, so tests settle the control before they rely on them. The widths of
 * the first two columns, 300 and 200, are the source of many x values below.
 */
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "gui/contributes/treelistctrl.h"
#include "gui/contributes/treelisteditctrl.h"
#include "tests/gui/support/GuiTestKit.h"

using treelist::wxTreeListCtrl;
using treelist::wxTreeListMainWindow;

namespace {

// The style the counter pages give the control.
constexpr long kPageStyle = wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_ROW_LINES | wxTR_HIDE_ROOT |
                            treelist::wxTR_COLUMN_LINES | wxTR_FULL_ROW_HIGHLIGHT | wxBORDER_NONE;

// A control on a shown frame with a tree column and a right-aligned value column.
struct Tree {
    // The frame owns the control; ctrl and main are plain pointers that stay valid while frame
    // lives. The column borders come out at x = 300 and x = 500, and the id 4711 lets a test tell
    // whose events it receives.
    explicit Tree(long style, wxSize size = wxSize(520, 360)) : frame(size) {
        ctrl = new wxTreeListCtrl(frame.get(), 4711, wxDefaultPosition, wxDefaultSize, style);
        frame.Fill(ctrl);
        ctrl->AddColumn("Message", 300, wxALIGN_LEFT);
        ctrl->AddColumn("Count", 200, wxALIGN_RIGHT);
        main = ctrl->GetMainWindow();
    }
    // Lets the idle handler lay out and the window paint.
    void Settle() {
        // Waits for the layout first: painting straight away would show the positions of the old
        // one.
        guitest::PumpUntil([&] { return !main->IsDirty(); });
        main->Update();
        guitest::Settle();
    }
    // An event of the item area at a point in its client coordinates.
    void Mouse(wxEventType type, wxPoint p, bool ctrlDown = false, bool shiftDown = false) {
        wxMouseEvent event(type);
        event.SetPosition(p);
        event.SetControlDown(ctrlDown);
        event.SetShiftDown(shiftDown);
        event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION;
        event.SetEventObject(main);
        main->GetEventHandler()->ProcessEvent(event);
    }
    void Key(int code, bool ctrlDown = false, bool shiftDown = false, wxWindow* target = nullptr) {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = code;
        // Codes below WXK_START are characters and are passed as such: '-' gives 45. Arrows, Home
        // and the like carry no character and give 0.
        event.m_uniChar = code < WXK_START ? code : 0;
        event.SetControlDown(ctrlDown);
        event.SetShiftDown(shiftDown);
        wxWindow* to = target ? target : main;
        event.SetEventObject(to);
        to->GetEventHandler()->ProcessEvent(event);
    }
    // The centre of an item's row in the item area's client coordinates.
    wxPoint RowPoint(const wxTreeItemId& item, int x = 150) {
        wxRect rect;
        main->GetBoundingRect(item, rect);
        // Half a row below its top: a row at y = 40 that is 20 high gives 50. The default x of 150
        // lies in the 300-pixel tree column.
        return wxPoint(x, rect.y + main->RowHeight(static_cast<treelist::wxTreeListItem*>(item.m_pItem)) / 2);
    }
    // Texts come in the order of GetSelections, which the tests expect to be top to bottom, not
    // the order of clicking.
    std::vector<wxString> Selected() {
        wxArrayTreeItemIds ids;
        main->GetSelections(ids);
        std::vector<wxString> texts;
        for (const auto& id : ids) texts.push_back(main->GetItemText(id));
        return texts;
    }

    guitest::TestFrame frame;
    wxTreeListCtrl* ctrl;
    wxTreeListMainWindow* main;
};

// root (hidden) → a (a1, a2 (a2x)), b, c (c1)
struct Sample {
    wxTreeItemId root, a, a1, a2, a2x, b, c, c1;
    explicit Sample(wxTreeListCtrl* ctrl) {
        // No branch is expanded here, so the rows shown at first are alpha, beta and gamma; a test
        // that needs the deeper ones expands them itself.
        root = ctrl->AddRoot("root");
        a = ctrl->AppendItem(root, "alpha");
        a1 = ctrl->AppendItem(a, "alpha one");
        a2 = ctrl->AppendItem(a, "alpha two");
        a2x = ctrl->AppendItem(a2, "deep");
        b = ctrl->AppendItem(root, "beta");
        c = ctrl->AppendItem(root, "gamma");
        c1 = ctrl->AppendItem(c, "gamma one");
    }
};

// Lists the items after the one given, not that one itself. With fulltree the children of
// collapsed branches are included, without it just the rows of open branches.
std::vector<wxString> Walk(wxTreeListMainWindow* main, const wxTreeItemId& from, bool fulltree) {
    std::vector<wxString> texts;
    for (wxTreeItemId item = main->GetNext(from, fulltree); item.IsOk(); item = main->GetNext(item, fulltree))
        texts.push_back(main->GetItemText(item));
    return texts;
}

}  // namespace

TEST(TreeListCtrl, StructureNavigationAndVetoedExpansion) {
    Tree tree(kPageStyle);
    Sample s(tree.ctrl);
    wxTreeListMainWindow* m = tree.main;

    EXPECT_TRUE(m->IsExpanded(s.root)) << "a hidden root is expanded at once";
    EXPECT_TRUE(m->HasChildren(s.root));
    EXPECT_FALSE(m->GetCurrentItem().IsOk()) << "AddRoot runs before any child exists";
    EXPECT_EQ(Walk(m, s.root, true),
              (std::vector<wxString>{"alpha", "alpha one", "alpha two", "deep", "beta", "gamma", "gamma one"}));
    EXPECT_EQ(Walk(m, s.root, false), (std::vector<wxString>{"alpha", "beta", "gamma"}))
        << "collapsed branches are skipped";
    wxTreeItemIdValue cookie;
    // The cookie holds the place between calls: GetFirstChild sets it and each GetNextChild moves
    // it on, until an invalid id marks the end.
    EXPECT_EQ(m->GetFirstChild(s.a, cookie), s.a1);
    EXPECT_EQ(m->GetNextChild(s.a, cookie), s.a2);
    EXPECT_FALSE(m->GetNextChild(s.a, cookie).IsOk());
    EXPECT_EQ(m->GetLastChild(s.root, cookie), s.c);
    EXPECT_EQ(m->GetItemParent(s.a2x), s.a2);
    EXPECT_EQ(m->GetPrevSibling(s.b), s.a);
    EXPECT_FALSE(m->GetPrevSibling(s.a).IsOk());
    EXPECT_FALSE(m->GetNextSibling(s.c).IsOk());
    EXPECT_EQ(tree.ctrl->GetItemText(s.b, 1), "") << "a cell never set reads empty";
    tree.ctrl->SetItemText(s.b, 1, "42");
    tree.ctrl->SetItemText(s.b, 5, "ignored");
    EXPECT_EQ(tree.ctrl->GetItemText(s.b, 1), "42");
    EXPECT_EQ(tree.ctrl->GetItemText(s.b, 5), "");

    // A column added after the items: their texts are not shifted and read empty.
    tree.ctrl->AddColumn("Extra", 50);
    EXPECT_EQ(tree.ctrl->GetItemText(s.b, 2), "");

    std::vector<std::string> events;
    wxTreeItemId vetoed = s.a2;
    tree.ctrl->Bind(wxEVT_TREE_ITEM_EXPANDING, [&](wxTreeEvent& e) {
        events.push_back("expanding " + m->GetItemText(e.GetItem()).ToStdString());
        if (e.GetItem() == vetoed) e.Veto();
    });
    tree.ctrl->Bind(wxEVT_TREE_ITEM_EXPANDED, [&](wxTreeEvent& e) {
        events.push_back("expanded " + m->GetItemText(e.GetItem()).ToStdString());
        // Events name the outer control and its id, not the inner item area, so a page can bind to
        // the control alone.
        EXPECT_EQ(e.GetEventObject(), tree.ctrl);
        EXPECT_EQ(e.GetId(), 4711);
    });
    tree.ctrl->Bind(wxEVT_TREE_ITEM_COLLAPSED,
                    [&](wxTreeEvent& e) { events.push_back("collapsed " + m->GetItemText(e.GetItem()).ToStdString()); });
    tree.ctrl->ExpandAll(s.a);
    EXPECT_TRUE(m->IsExpanded(s.a));
    EXPECT_FALSE(m->IsExpanded(s.a2)) << "a vetoed expansion leaves the branch collapsed";
    // Expanding goes from the top down. "alpha one" has no children and sends nothing, and the
    // veto ends "alpha two" after its first event.
    EXPECT_EQ(events, (std::vector<std::string>{"expanding alpha", "expanded alpha", "expanding alpha two"}));
    events.clear();
    m->Expand(s.b);  // no children, no mark: nothing
    m->Collapse(s.a);
    m->Collapse(s.a);  // already collapsed: nothing
    EXPECT_EQ(events, (std::vector<std::string>{"collapsed alpha"}));
}

TEST(TreeListCtrl, DeletingASelectedSubtreeReportsEveryItemAndMovesTheCurrentItem) {
    std::vector<wxString> deleted;  // outlives the control, which reports the rest when it goes
    Tree tree(kPageStyle);
    Sample s(tree.ctrl);
    wxTreeListMainWindow* m = tree.main;
    tree.ctrl->ExpandAll(s.root);
    tree.Settle();
    m->SelectItem(s.a2);
    m->SetCurrent(static_cast<treelist::wxTreeListItem*>(s.a2.m_pItem));
    // The handler reads the item's text, so the event has to be sent while the item still exists.
    tree.ctrl->Bind(wxEVT_TREE_DELETE_ITEM, [&](wxTreeEvent& e) { deleted.push_back(m->GetItemText(e.GetItem())); });

    m->Delete(s.a2);
    EXPECT_EQ(deleted, (std::vector<wxString>{"deep", "alpha two"})) << "children first, then the item";
    EXPECT_FALSE(m->GetCurrentItem().IsOk()) << "the last child's deletion leaves no current item";
    EXPECT_TRUE(tree.Selected().empty());
    EXPECT_EQ(Walk(m, s.root, true),
              (std::vector<wxString>{"alpha", "alpha one", "beta", "gamma", "gamma one"}));

    m->SetCurrent(static_cast<treelist::wxTreeListItem*>(s.a1.m_pItem));
    deleted.clear();
    m->Delete(s.a);  // a1 is current and a's child
    EXPECT_EQ(deleted, (std::vector<wxString>{"alpha one", "alpha"}));
    // Layout and painting run again after the current item went with its parent; a pointer kept to
    // either would be followed here.
    tree.Settle();
    EXPECT_EQ(Walk(m, s.root, true), (std::vector<wxString>{"beta", "gamma", "gamma one"}));
}

TEST(TreeListCtrl, RowHeightsLayoutAndHitTesting) {
    Tree tree(wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_FULL_ROW_HIGHLIGHT);
    Sample s(tree.ctrl);
    wxTreeListMainWindow* m = tree.main;

    // Line height = character height + spacing, + 2 below 30 px (+10 % from 30).
    wxClientDC dc(m);
    dc.SetFont(m->GetFont());
    const int charHeight = dc.GetCharHeight();
    // Keeps the font in the lower branch of the rule: a character height of 17 gives 17 + 4 + 2 =
    // 23.
    ASSERT_LT(charHeight + 4, 30);
    m->RecalcLineHeight();
    EXPECT_EQ(m->GetLineHeight(), charHeight + 4 + 2);
    tree.ctrl->SetLineSpacing(2);
    // SetLineSpacing updates the height itself, without RecalcLineHeight, and so does SetFont
    // further down. With 17 this is 17 + 2 + 2 = 21.
    EXPECT_EQ(m->GetLineHeight(), charHeight + 2 + 2);
    m->SetFont(wxFont(wxFontInfo(30)));
    dc.SetFont(m->GetFont());
    const int big = dc.GetCharHeight() + 2;
    ASSERT_GE(big, 30);
    EXPECT_EQ(m->GetLineHeight(), big + big / 10);
    // The normal font comes back before h is read, as the points below are built from the height
    // of its rows.
    m->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const int h = m->GetLineHeight();

    // Layout starts rows at y = 2, painting at y = 0.
    m->LayoutItems();
    wxRect rect;
    m->GetBoundingRect(s.a, rect);
    EXPECT_EQ(rect.y, 2);
    // The painted positions are the ones the points below assume, so a paint is forced before they
    // are read.
    m->Refresh();
    tree.Settle();
    m->GetBoundingRect(s.a, rect);
    EXPECT_EQ(rect.y, 0);
    m->GetBoundingRect(s.b, rect);
    EXPECT_EQ(rect.y, h);

    // Three rows are shown, at 0, h and 2h, since the branches are collapsed. A flag of 0 means
    // that flags are not compared. x = 400 lies in the second column (300 to 500), and 501 is just
    // past it.
    struct Case {
        wxPoint point;
        wxString item;  // empty: none
        int flag;
        int column;
    };
    m->GetBoundingRect(s.a, rect);
    const int buttonCentre = rect.x;  // an item's x is the centre of its button
    const Case cases[] = {
        {{buttonCentre, h / 2}, "alpha", wxTREE_HITTEST_ONITEMBUTTON, 0},
        {{25, h / 2}, "alpha", wxTREE_HITTEST_ONITEMLABEL, 0},
        {{290, h / 2}, "alpha", wxTREE_HITTEST_ONITEMRIGHT, 0},
        {{400, h / 2}, "alpha", treelist::wxTREE_HITTEST_ONITEMCOLUMN, 1},
        {{2, h / 2}, "alpha", wxTREE_HITTEST_ONITEMINDENT, 0},
        {{60, h}, "alpha", wxTREE_HITTEST_ONITEMLOWERPART, 0},  // the border hits the upper row
        {{60, h + 1}, "beta", wxTREE_HITTEST_ONITEMUPPERPART, 0},
        {{60, 3 * h + 5}, "", 0, -1},   // below the last row
        {{501, h / 2}, "", 0, -1},      // right of all columns
    };
    for (const Case& c : cases) {
        // -2 is a column no case expects, so a value HitTest left unset would not pass for a
        // result.
        int flags = 0, column = -2;
        const wxTreeItemId hit = m->HitTest(c.point, flags, column);
        SCOPED_TRACE(testing::Message() << "at " << c.point.x << "," << c.point.y);
        EXPECT_EQ(hit.IsOk() ? m->GetItemText(hit) : wxString(), c.item);
        if (c.flag) {
            EXPECT_TRUE(flags & c.flag) << "flags " << flags;
        }
        if (hit.IsOk()) {
            EXPECT_EQ(column, c.column);
        }
    }
}

TEST(TreeListCtrl, BestColumnWidthIsCappedAndIgnoresCollapsedBranches) {
    Tree tree(kPageStyle);
    Sample s(tree.ctrl);
    wxTreeListMainWindow* m = tree.main;
    tree.Settle();
    const int collapsed = m->BestColumnWidth(0);
    tree.ctrl->SetItemText(s.a2x, 0, wxString('W', 20));
    EXPECT_EQ(m->BestColumnWidth(0), collapsed) << "the long text lies in a collapsed branch";
    tree.ctrl->ExpandAll(s.root);
    tree.Settle();
    const int expanded = m->BestColumnWidth(0);
    EXPECT_GT(expanded, collapsed);
    // The widest shown item alone decides the width, here the one with twenty letters at the
    // deepest level.
    EXPECT_EQ(expanded, m->ItemColumnWidth(0, static_cast<treelist::wxTreeListItem*>(s.a2x.m_pItem)));
    tree.ctrl->SetItemText(s.a2x, 0, wxString('W', 400));
    EXPECT_EQ(m->BestColumnWidth(0), m->GetClientSize().GetWidth());
}

TEST(TreeListCtrl, HeaderDragResizesAndDoubleClickGivesTheBestWidth) {
    Tree tree(kPageStyle);
    Sample s(tree.ctrl);
    tree.ctrl->ExpandAll(s.root);
    tree.Settle();
    treelist::wxTreeListHeaderWindow* header = tree.ctrl->GetHeaderWindow();
    std::vector<wxEventType> events;
    // Filled along with events, but not cleared with it: the four drag events add four zeros and
    // the click adds the 1.
    std::vector<int> columns;
    for (wxEventType type : {wxEVT_LIST_COL_BEGIN_DRAG, wxEVT_LIST_COL_END_DRAG, wxEVT_LIST_COL_CLICK})
        tree.ctrl->Bind(wxEventTypeTag<wxListEvent>(type), [&](wxListEvent& e) {
            events.push_back(e.GetEventType());
            columns.push_back(e.GetColumn());
        });
    const int y = header->GetClientSize().GetHeight() / 2;
    wxUIActionSimulator sim;
    // A press on a border, two motions and a release, sent through the pointer as a user would.
    // Settling after the press and after the release lets the header handle them before the widths
    // are read.
    auto dragBorder = [&](int from, int to) {
        guitest::MovePointer(sim, header->ClientToScreen(wxPoint(from, y)));
        guitest::MouseDown();
        guitest::Settle();
        guitest::MovePointer(sim, header->ClientToScreen(wxPoint((from + to) / 2, y)));
        guitest::MovePointer(sim, header->ClientToScreen(wxPoint(to, y)));
        guitest::MouseUp();
        guitest::Settle();
    };
    dragBorder(300, 340);
    EXPECT_EQ(header->GetColumnWidth(0), 340);
    EXPECT_EQ(header->GetWidth(), 540);
    dragBorder(340, 3);
    EXPECT_EQ(header->GetColumnWidth(0), 7) << "a column stays at least 7 pixels wide";
    EXPECT_EQ(events, (std::vector<wxEventType>{wxEVT_LIST_COL_BEGIN_DRAG, wxEVT_LIST_COL_END_DRAG,
                                                wxEVT_LIST_COL_BEGIN_DRAG, wxEVT_LIST_COL_END_DRAG}));
    events.clear();
    // Column 0 is 7 wide now, so x = 100 falls inside column 1, which runs from 7 to 207.
    guitest::MovePointer(sim, header->ClientToScreen(wxPoint(100, y)));
    guitest::MouseClick();
    guitest::PumpUntil([&] { return !events.empty(); });
    EXPECT_EQ(events, (std::vector<wxEventType>{wxEVT_LIST_COL_CLICK})) << "off the borders: a title click";
    EXPECT_EQ(columns, (std::vector<int>{0, 0, 0, 0, 1})) << "the 7-pixel first column ends left of x 100";

    // A release with no motion before it: the toolkit may merge the last motion away.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        // The press at 7 grabs the border of the first column. The release at 250 carries the only
        // sign of the new position, so the width has to be taken from it.
        event.SetPosition(wxPoint(type == wxEVT_LEFT_DOWN ? 7 : 250, y));
        event.SetEventObject(header);
        header->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(header->GetColumnWidth(0), 250) << "the width where the button went up";

    // A known start value: it puts the border at 300, and the wait below ends when the width is no
    // longer 300.
    header->SetColumnWidth(0, 300);
    tree.Settle();
    guitest::MovePointer(sim, header->ClientToScreen(wxPoint(300, y)));
    guitest::MouseDoubleClick();
    EXPECT_TRUE(guitest::PumpUntil([&] { return header->GetColumnWidth(0) != 300; }));
    EXPECT_EQ(header->GetColumnWidth(0), tree.main->BestColumnWidth(0));
}

TEST(TreeListCtrl, SingleSelectionByClicksAndKeys) {
    Tree tree(kPageStyle);
    Sample s(tree.ctrl);
    wxTreeListMainWindow* m = tree.main;
    tree.Settle();
    int changed = 0;
    tree.ctrl->Bind(wxEVT_TREE_SEL_CHANGED, [&](wxTreeEvent&) { ++changed; });

    tree.Mouse(wxEVT_LEFT_DOWN, tree.RowPoint(s.b));
    EXPECT_EQ(tree.Selected(), (std::vector<wxString>{"beta"}));
    EXPECT_EQ(m->GetCurrentItem(), s.b);
    tree.Mouse(wxEVT_LEFT_DOWN, tree.RowPoint(s.b));
    EXPECT_EQ(tree.Selected(), (std::vector<wxString>{"beta"})) << "clicking the selected row keeps it";
    tree.Mouse(wxEVT_LEFT_DOWN, tree.RowPoint(s.c));
    EXPECT_EQ(tree.Selected(), (std::vector<wxString>{"gamma"}));
    // A click on the row already selected sends the event as well: beta, beta and gamma make
    // three.
    EXPECT_EQ(changed, 3);
    tree.Key(WXK_SPACE);
    EXPECT_TRUE(tree.Selected().empty()) << "space toggles the current row";

    // Keys from gamma: (key, current item afterwards).
    struct Step {
        int key;
        const char* current;
        bool expanded;  // whether gamma is expanded afterwards
    };
    // Right opens gamma, then steps to its child; Left goes from the child to its parent. Down on
    // the last shown row and Up on the first leave the current item alone, and so does Left on
    // alpha, which is collapsed and has the hidden root as its parent. The steps build on each
    // other, so a new one must fit the state before it.
    const Step steps[] = {
        {WXK_RIGHT, "gamma", true},  {WXK_RIGHT, "gamma one", true}, {WXK_LEFT, "gamma", true},
        {'-', "gamma", false},       {'+', "gamma", true},          {WXK_DOWN, "gamma one", true},
        {WXK_DOWN, "gamma one", true}, {WXK_HOME, "alpha", true},   {WXK_UP, "alpha", true},
        {WXK_LEFT, "alpha", true},   {WXK_END, "gamma one", true},  {WXK_UP, "gamma", true},
        {WXK_UP, "beta", true},
    };
    for (const Step& step : steps) {
        tree.Key(step.key);
        SCOPED_TRACE(testing::Message() << "key " << step.key);
        EXPECT_EQ(m->GetItemText(m->GetCurrentItem()), step.current);
        EXPECT_EQ(m->IsExpanded(s.c), step.expanded);
        tree.Settle();
    }
    // The arrows select the item they move to, although space had cleared the selection before.
    EXPECT_EQ(tree.Selected(), (std::vector<wxString>{"beta"}));

    // Return activates; a handler that takes it stops the toggle.
    tree.Key(WXK_UP);
    ASSERT_EQ(m->GetCurrentItem(), s.a);
    int activated = 0;
    // The handler does not call Skip, which tells the control that the event was taken. alpha has
    // children and is collapsed, so a toggle would show.
    tree.ctrl->Bind(wxEVT_TREE_ITEM_ACTIVATED, [&](wxTreeEvent&) { ++activated; });
    tree.Key(WXK_RETURN);
    EXPECT_EQ(activated, 1);
    EXPECT_FALSE(m->IsExpanded(s.a));
}

TEST(TreeListCtrl, MultipleSelectionWithCtrlAndShift) {
    Tree tree(kPageStyle | wxTR_MULTIPLE);
    Sample s(tree.ctrl);
    tree.ctrl->ExpandAll(s.root);
    tree.Settle();

    tree.Mouse(wxEVT_LEFT_DOWN, tree.RowPoint(s.a1));
    tree.Mouse(wxEVT_LEFT_UP, tree.RowPoint(s.a1));
    tree.Mouse(wxEVT_LEFT_DOWN, tree.RowPoint(s.b), true);
    EXPECT_EQ(tree.Selected(), (std::vector<wxString>{"alpha one", "beta"})) << "Ctrl adds one row";
    tree.Mouse(wxEVT_LEFT_DOWN, tree.RowPoint(s.a1), true);
    EXPECT_EQ(tree.Selected(), (std::vector<wxString>{"beta"})) << "Ctrl toggles one row";
    // The range runs from a1 to c1, six rows in the expanded tree. "alpha one" joins again
    // although Ctrl had just removed it.
    tree.Mouse(wxEVT_LEFT_DOWN, tree.RowPoint(s.c1), false, true);
    EXPECT_EQ(tree.Selected(),
              (std::vector<wxString>{"alpha one", "alpha two", "deep", "beta", "gamma", "gamma one"}))
        << "Shift selects from the current row (the Ctrl-clicked one) through the expanded rows";
    // The new range replaces the earlier one instead of adding to it: a1 remains the fixed end,
    // and a lies one row above.
    tree.Mouse(wxEVT_LEFT_DOWN, tree.RowPoint(s.a), false, true);
    EXPECT_EQ(tree.Selected(), (std::vector<wxString>{"alpha", "alpha one"}))
        << "the anchor stays where the range began";

    // A plain click on a highlighted row selects it alone on the release.
    tree.Mouse(wxEVT_LEFT_DOWN, tree.RowPoint(s.a1));
    EXPECT_EQ(tree.Selected().size(), 2u);
    tree.Mouse(wxEVT_LEFT_UP, tree.RowPoint(s.a1));
    EXPECT_EQ(tree.Selected(), (std::vector<wxString>{"alpha one"}));

    // Shift+Down extends from the anchor.
    tree.Key(WXK_DOWN, false, true);
    tree.Key(WXK_DOWN, false, true);
    EXPECT_EQ(tree.Selected(), (std::vector<wxString>{"alpha one", "alpha two", "deep"}));

    // A press on an expand button toggles without touching the selection.
    wxRect rect;
    tree.main->GetBoundingRect(s.c, rect);
    // The x of the item's rectangle is the centre of its button, so it replaces the default 150,
    // which would hit the row instead.
    tree.Mouse(wxEVT_LEFT_DOWN, tree.RowPoint(s.c, rect.x));
    EXPECT_FALSE(tree.main->IsExpanded(s.c));
    EXPECT_EQ(tree.Selected(), (std::vector<wxString>{"alpha one", "alpha two", "deep"}));
}

TEST(TreeListCtrl, TypeAheadSearchWrapsAndFallsBackToTheFirstLetter) {
    Tree tree(kPageStyle);
    auto root = tree.ctrl->AddRoot("root");
    for (const char* text : {"Echo", "Address mask", "Echo reply", "Redirect", "address two"})
        tree.ctrl->AppendItem(root, text);
    // A branch left closed: its child starts with "Echo" too, but typing "e" on "Echo reply" has
    // to pass it by and wrap to "Echo".
    auto collapsed = tree.ctrl->AppendItem(root, "Source quench");
    auto hiddenChild = tree.ctrl->AppendItem(collapsed, "Echo hidden");
    tree.Settle();
    wxTreeListMainWindow* m = tree.main;

    struct Case {
        const char* typed;
        const char* start;
        const char* found;
    };
    const Case cases[] = {
        {"e", "Echo", "Echo reply"},        // starts after the current row
        {"e", "Echo reply", "Echo"},        // wraps around to the top
        {"a", "Echo", "Address mask"},      // any case
        {"ad", "Echo", "address two"},      // "a" moves to Address mask, "ad" goes on from it
        {"rx", "Echo", "Redirect"},         // "rx" matches nothing: "r" alone stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m->FindTimer().Stop();  // a new search text
        const wxTreeItemId start = m->FindItem(wxTreeItemId(), c.start, 0);
        ASSERT_TRUE(start.IsOk());
        m->SelectItem(start);
        // The search starts after the current item, so this has to be set along with the
        // selection.
        m->SetCurrent(static_cast<treelist::wxTreeListItem*>(start.m_pItem));
        // The letters follow one another without a pause, so they add up to one search text while
        // the timer runs. For "ad" the tree searches twice, for "a" and then for "ad".
        for (const char* p = c.typed; *p; ++p) tree.Key(*p);
        EXPECT_EQ(m->GetItemText(m->GetCurrentItem()), c.found);
    }

    // The start item in a collapsed branch is never met again: one wrap, no match.
    EXPECT_FALSE(m->FindItem(hiddenChild, "zzz", treelist::FIND_EXPANDED | treelist::FIND_PREFIX).IsOk());
    EXPECT_EQ(m->GetItemText(m->FindItem(hiddenChild, "echo r", treelist::FIND_EXPANDED | treelist::FIND_PREFIX |
                                                                    treelist::FIND_NOCASE)),
              "Echo reply");
}

TEST(TreeListCtrl, InPlaceEditEndsWithReturnOrEscape) {
    Tree tree(kPageStyle);
    auto root = tree.ctrl->AddRoot("root");
    tree.ctrl->AddColumn("Note", 120, wxALIGN_RIGHT, -1, true, true);
    auto item = tree.ctrl->AppendItem(root, "Echo");
    tree.ctrl->SetItemText(item, 2, "old");
    tree.Settle();
    wxTreeListMainWindow* m = tree.main;
    std::vector<std::pair<wxString, bool>> ends;
    tree.ctrl->Bind(wxEVT_TREE_END_LABEL_EDIT,
                    [&](wxTreeEvent& e) { ends.emplace_back(e.GetLabel(), e.IsEditCancelled()); });

    // The cases run on the same cell and build on each other: "new" from the first is the text the
    // other two leave in place.
    struct Case {
        const char* typed;
        int endKey;
        const char* text;  // afterwards
        bool cancelled;
    };
    const Case cases[] = {
        {"new", WXK_RETURN, "new", false},
        {"other", WXK_ESCAPE, "new", true},
        {"", WXK_RETURN, "new", true},  // unchanged text counts as cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m->EditLabel(item, 2);
        treelist::wxEditTextCtrl* editor = m->GetEditControl();
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->HasFlag(wxTE_RIGHT)) << "the editor of a right-aligned column";
        // Left alone, the editor holds the cell's present text, so Return in the last case ends
        // with "new" unchanged.
        if (*c.typed) editor->SetValue(c.typed);
        tree.Key(c.endKey, false, false, editor);
        EXPECT_EQ(m->GetEditControl(), nullptr);
        EXPECT_EQ(tree.ctrl->GetItemText(item, 2), c.text);
        ASSERT_FALSE(ends.empty());
        EXPECT_EQ(ends.back().second, c.cancelled);
        guitest::Settle();
    }
    // One end event per edit, three in all; closing the editor must not report a second.
    EXPECT_EQ(ends.size(), 3u);

    // Vetoed begin: no editor.
    tree.ctrl->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, [](wxTreeEvent& e) { e.Veto(); });
    m->EditLabel(item, 2);
    EXPECT_EQ(m->GetEditControl(), nullptr);
}

TEST(TreeListCtrl, CounterPageScreenshot) {
    Tree tree(kPageStyle, wxSize(560, 300));
    tree.ctrl->SetLineSpacing(2);
    auto root = tree.ctrl->AddRoot("ICMP");
    const struct {
        const char* name;
        const char* count;
        bool bold;
    } rows[] = {{"Total", "1,234", true}, {"Echo request", "600", false}, {"Echo reply", "598", false},
                {"Destination unreachable", "30", false}, {"Errors", "6", true}};
    wxTreeItemId total;
    for (const auto& row : rows) {
        // Bold rows hang under the root and the others under the first bold one: "Total" gets
        // three children and "Errors" stands beside it. A plain row ahead of "Total" would go
        // under the root as well.
        auto item = tree.ctrl->AppendItem(row.bold || !total.IsOk() ? root : total, row.name);
        if (row.bold && !total.IsOk()) total = item;
        tree.ctrl->SetItemText(item, 1, row.count);
        tree.ctrl->SetItemBold(item, row.bold);
        if (row.bold) tree.ctrl->SetItemBackgroundColour(item, wxColour(230, 240, 250));
    }
    tree.ctrl->ExpandAll(root);
    tree.Settle();
    // Selects "Echo request", the row after "Total", so that the selection colour does not cover
    // the background tested below.
    tree.main->SelectItem(tree.main->GetNext(total));
    tree.Settle();
    // The bold row's background colour fills the whole row (full-row style).
    wxRect rect;
    tree.main->GetBoundingRect(total, rect);
    const wxBitmap shot = guitest::PaintToBitmap(tree.main->GetClientSize(), [&](wxDC& dc) {
        wxClientDC client(tree.main);
        dc.Blit(0, 0, tree.main->GetClientSize().x, tree.main->GetClientSize().y, &client, 0, 0);
    });
    // x = 450 lies in the second column, which shows that the colour goes beyond the tree column.
    EXPECT_EQ(guitest::PixelAt(shot, 450, rect.y + 3), wxColour(230, 240, 250));
    EXPECT_FALSE(guitest::SaveScreenshot(tree.frame.get(), "treelistctrl-counters").empty());
}

namespace {

// The ink of the text drawn in column col of item's row: the smallest rectangle
// of pixels that differ from the row's background, as a bitmap of its own.
wxImage CellInk(const wxImage& shot, treelist::wxTreeListMainWindow* main, const wxTreeItemId& item, int left,
                int width) {
    wxRect row;
    main->GetBoundingRect(item, row);
    const int height = main->RowHeight(static_cast<treelist::wxTreeListItem*>(item.m_pItem));
    // Inside the row and column lines.
    const wxRect cell(left + 1, row.y + 2, width - 3, height - 4);
    // The cell's first pixel is taken as the background, so it must be free of text.
    const wxColour background(shot.GetRed(cell.x, cell.y), shot.GetGreen(cell.x, cell.y), shot.GetBlue(cell.x, cell.y));
    wxRect ink;
    // GetBottom and GetRight name the last pixel inside, which these loops leave out: for left 500
    // and width 200 the cell starts at 501, is 197 wide, and x runs from 501 to 696.
    for (int y = cell.y; y < cell.GetBottom(); ++y) {
        for (int x = cell.x; x < cell.GetRight(); ++x) {
            if (wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)) != background) {
                ink = ink.IsEmpty() ? wxRect(x, y, 1, 1) : ink.Union(wxRect(x, y, 1, 1));
            }
        }
    }
    // An invalid image means nothing was drawn, which the callers test with IsOk.
    return ink.IsEmpty() ? wxImage() : shot.GetSubImage(ink);
}

}  // namespace

// A text its column has room for is drawn whole, whatever the column's alignment:
// right-aligned values (every counter page's) ended in an ellipsis in any width.
// Each cell's pixels are held to the same text drawn left-aligned beside it.
TEST(TreeListCtrl, ATextItsColumnHoldsIsDrawnWholeWhateverItsAlignment) {
    // The frame has to be wide enough for the four columns, which start at 0, 300, 500 and 700 and
    // end at 900; pixels outside the window cannot be compared.
    Tree tree(kPageStyle, wxSize(1000, 200));
    tree.ctrl->AddColumn("Left", 200, wxALIGN_LEFT);
    tree.ctrl->AddColumn("Centre", 200, wxALIGN_CENTRE);
    auto root = tree.ctrl->AddRoot("root");
    tree.ctrl->AppendItem(root, "first");
    const wxString texts[] = {"68.63 KB", "9", "2026-12-12 10:11:15.873", "38 (38.00%)"};
    std::vector<wxTreeItemId> items;
    for (const wxString& text : texts) {
        items.push_back(tree.ctrl->AppendItem(root, "row"));
        for (int column = 1; column <= 3; ++column) {
            tree.ctrl->SetItemText(items.back(), column, text);
        }
    }
    tree.Settle();
    const wxSize size = tree.main->GetClientSize();
    const wxImage shot = guitest::PaintToBitmap(size, [&](wxDC& dc) {
                             wxClientDC client(tree.main);
                             dc.Blit(0, 0, size.x, size.y, &client, 0, 0);
                         }).ConvertToImage();
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(texts[i].ToStdString());
        const wxImage left = CellInk(shot, tree.main, items[i], 500, 200);
        ASSERT_TRUE(left.IsOk()) << "nothing drawn";
        // The x values are the left edges of the two other columns. Ink is compared without its
        // position in the cell, as alignment moves it.
        for (const auto& [name, x] : {std::pair<const char*, int>{"right", 300}, {"centre", 700}}) {
            const wxImage drawn = CellInk(shot, tree.main, items[i], x, 200);
            ASSERT_TRUE(drawn.IsOk()) << name << ": nothing drawn";
            EXPECT_EQ(drawn.GetSize(), left.GetSize()) << name;
            // The sizes are compared first because std::equal reads as many bytes from left as
            // from drawn, three per pixel. An ellipsis in place of the last characters would alter
            // the size or the bytes.
            EXPECT_TRUE(drawn.GetSize() == left.GetSize() &&
                        std::equal(drawn.GetData(), drawn.GetData() + drawn.GetWidth() * drawn.GetHeight() * 3,
                                   left.GetData()))
                << name << ": not the text drawn left-aligned";
        }
    }
    guitest::SaveScreenshot(tree.frame.get(), "treelistctrl-alignments");
}
