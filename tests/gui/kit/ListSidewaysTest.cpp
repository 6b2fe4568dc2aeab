// A list wider than its window as a person uses it: the header's columns stay
// over the rows' columns through every sideways scroll (wheel, scroll bar,
// keyboard), the last column can be scrolled into view whole, and a cut cell
// shows its whole text in the toolkit's tooltip.
#include <gtest/gtest.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "gui/kit/ListCtrlEx.h"
#include "gui/kit/NativeToolkit.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/ListLook.h"

namespace {

constexpr int kColumns = 9;
constexpr int kColumnWidth = 130;

// Rows of nine columns, each cell naming its row and column.
class WideList : public ListCtrlEx {
public:
    explicit WideList(wxWindow* parent) : ListCtrlEx(parent, wxID_ANY) {
        for (int column = 0; column < kColumns; ++column) {
            AppendColumn(wxString::Format("Column %d", column), wxLIST_FORMAT_LEFT, kColumnWidth);
        }
        SetItemCount(200);
        // As the packet list has them: bars beside the rows, not over them.
        KeepScrollBarsShown(this);
    }

    wxString OnGetItemText(long item, long column) const override {
        if (column == kColumns - 1) {
            return wxString::Format("12:00:00.123456789 row %ld", item);
        }
        return wxString::Format("r%ld c%ld", item, column);
    }
};

// How far the rows are scrolled sideways, in pixels.
int RowsShift(wxListCtrl* list) {
    int unit = 0;
    int start = 0;
    list->GetScrollPixelsPerUnit(&unit, nullptr);
    list->GetViewStart(&start, nullptr);
    return start * unit;
}

wxWindow* HeaderOf(wxListCtrl* list) {
    return reinterpret_cast<wxWindow*>(list->m_headerWin);
}

wxWindow* RowsOf(wxListCtrl* list) {
    return reinterpret_cast<wxWindow*>(list->m_mainWin);
}

// The list filling a shown frame narrower than its columns, under a window
// manager as on a desktop.
struct WideListOnFrame {
    explicit WideListOnFrame(const wxSize& size = wxSize(520, 360)) : frame(size) {
        list = new WideList(frame.get());
        frame.Fill(list);
        guitest::WaitUntilPlaced(frame.get());
        guitest::PumpUntil([&] { return RowsOf(list)->IsShownOnScreen(); });
        guitest::Settle();
    }
    guitest::TestFrame frame;
    WideList* list;
};

// Waits until the header has painted its columns at the rows' shift; the
// message says where each stands when it does not.
::testing::AssertionResult HeaderOverRows(wxListCtrl* list, const guitest::HeaderPaintRecord& header) {
    if (guitest::PumpUntil([&] { return header.PaintedAt() == RowsShift(list); })) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "rows scrolled " << RowsShift(list) << " px, header drawn at "
                                         << header.PaintedAt() << " px";
}

}  // namespace

// The header used to stay one scroll step behind the rows: repainted for the
// scroll event before the rows moved, never after.
TEST(ListSideways, TheHeaderStaysOverTheRowsByWheelScrollBarAndKeyboard) {
    WideListOnFrame on;
    WideList* list = on.list;
    guitest::HeaderPaintRecord header(HeaderOf(list), [list] { return RowsShift(list); });
    wxUIActionSimulator sim;

    {
        SCOPED_TRACE("wheel");
        const wxRect rows = RowsOf(list)->GetScreenRect();
        guitest::MovePointer(sim, rows.GetPosition() + wxPoint(rows.width / 2, rows.height / 2));
        int last = -1;
        for (int step = 0; step < 20 && RowsShift(list) != last; ++step) {
            last = RowsShift(list);
            ASSERT_TRUE(guitest::TiltWheel(true));
            guitest::PumpUntil([&] { return RowsShift(list) != last; });
            EXPECT_TRUE(HeaderOverRows(list, header)) << "after wheel step " << step;
        }
        EXPECT_GT(RowsShift(list), 0);
        for (int step = 0; step < 20 && RowsShift(list) > 0; ++step) {
            last = RowsShift(list);
            ASSERT_TRUE(guitest::TiltWheel(false));
            guitest::PumpUntil([&] { return RowsShift(list) != last; });
            EXPECT_TRUE(HeaderOverRows(list, header)) << "after wheel step back " << step;
        }
        EXPECT_EQ(RowsShift(list), 0);
    }
    {
        SCOPED_TRACE("scroll bar");
        const wxRect bar = guitest::HorizontalScrollBarOf(list);
        ASSERT_GT(bar.height, 0) << "no horizontal scroll bar";
        wxPoint at(bar.x + 8, bar.y + bar.height / 2);
        guitest::MovePointer(sim, at);
        guitest::MouseDown();
        guitest::Settle();
        for (int step = 0; step < 12; ++step) {
            at.x += 15;
            guitest::MovePointer(sim, at);
            EXPECT_TRUE(HeaderOverRows(list, header)) << "after drag step " << step;
        }
        guitest::MouseUp();
        EXPECT_GT(RowsShift(list), 0);
        EXPECT_TRUE(HeaderOverRows(list, header)) << "after the drag";
    }
    {
        SCOPED_TRACE("keyboard");
        list->SelectOnly(0);
        RowsOf(list)->SetFocus();
        guitest::Settle();
        for (const int key : {WXK_HOME, WXK_END, WXK_LEFT, WXK_RIGHT, WXK_RIGHT}) {
            sim.Char(key);
            guitest::Settle();
            EXPECT_TRUE(HeaderOverRows(list, header)) << "after key " << key;
        }
        // A row brought into view from far to the right.
        list->ScrollList(-RowsShift(list), 0);
        EXPECT_TRUE(HeaderOverRows(list, header)) << "after ScrollList";
    }
}

// Scrolled fully to the right, the last column shows whole beside the vertical
// scroll bar: it used to end under the bar, its last characters out of reach.
TEST(ListSideways, TheLastColumnScrollsIntoViewWhole) {
    WideListOnFrame on;
    WideList* list = on.list;
    wxWindow* rows = RowsOf(list);
    wxUIActionSimulator mouse;
    const wxRect shown = rows->GetScreenRect();
    guitest::MovePointer(mouse, shown.GetPosition() + wxPoint(shown.width / 2, shown.height / 2));
    ASSERT_TRUE(guitest::TiltToTheEnd(true, [list] { return RowsShift(list); }));
    ASSERT_GT(RowsShift(list), 0);
    wxRect last;
    ASSERT_TRUE(list->GetSubItemRect(0, kColumns - 1, last, wxLIST_RECT_BOUNDS));
    // The cell's right edge and the rows' visible right edge, on the screen.
    const int cellRight = list->ClientToScreen(last.GetTopRight()).x;
    const int rowsRight = rows->ClientToScreen(wxPoint(rows->GetClientSize().x - 1, 0)).x;
    EXPECT_LE(cellRight, rowsRight) << "the last column ends " << cellRight - rowsRight << " px past the rows";
    guitest::SaveScreenshot(on.frame.get(), "list_scrolled_fully_right");
}

// A cell cut by a column the user narrowed, or by the list's right edge, shows
// its whole text in the toolkit's tooltip when the pointer rests on it: the
// tooltip used to be set on the control and never shown.
TEST(ListSideways, ACutCellShowsItsTextInTheToolkitsTooltip) {
    WideListOnFrame on;
    WideList* list = on.list;
    wxWindow* rows = RowsOf(list);
    // Column 1 narrowed below its text; column 3 starting 25 px before the rows' edge.
    list->SetColumnWidth(1, 30);
    const int visibleWidth = rows->GetClientSize().x;
    list->SetColumnWidth(2, visibleWidth - 25 - kColumnWidth - 30);
    guitest::Settle();
    struct Case {
        const char* what;
        int column;
        wxString tip;
    } const cases[] = {
        {"narrowed column", 1, "r3 c1"},
        {"cut by the list's edge", 3, "r3 c3"},
    };
    wxUIActionSimulator mouse;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Away from the list first, so that the toolkit hides any tooltip.
        mouse.MouseMove(on.frame->ClientToScreen(wxPoint(-40, -40)));
        guitest::PumpUntil([] { return guitest::ShownTooltipText().empty(); });
        wxRect cell;
        ASSERT_TRUE(list->GetSubItemRect(3, c.column, cell, wxLIST_RECT_BOUNDS));
        const int right = std::min(cell.GetRight(), rows->GetPosition().x + visibleWidth - 1);
        const wxPoint at = list->ClientToScreen(wxPoint((cell.x + right) / 2, cell.y + cell.height / 2));
        guitest::MovePointer(mouse, at - wxPoint(2, 0));
        mouse.MouseMove(at);
        EXPECT_TRUE(guitest::PumpUntil([&] { return guitest::ShownTooltipText() == c.tip; }))
            << "tooltip shown: \"" << guitest::ShownTooltipText().utf8_string() << "\"";
        guitest::SaveScreen(wxString("list_cut_cell_tooltip_") + (c.column == 1 ? "narrowed" : "edge"));
    }
    mouse.MouseMove(on.frame->ClientToScreen(wxPoint(-40, -40)));
}
