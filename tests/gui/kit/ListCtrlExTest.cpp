// The list base under real input: header clicks sort and move the arrow, check
// boxes report clicks only where they are enabled, the stretch column follows the
// width, Ctrl+C and the menu copy rows, and CSV exports read back exactly.
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/imaglist.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <X11/keysym.h>

#include "gui/kit/ListCtrlEx.h"
#include "gui/kit/ListExport.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/NativeToolkit.h"
#include "gui/kit/WaitPanel.h"
#include "probecore/include/IGeneralConfig.h"
#include "tests/gui/kit/KitTestHelpers.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/ScreenSampler.h"
#include "tests/gui/support/SentInput.h"

namespace {

// A list over fixed rows; sorts by the text of a column (when sortable), keeps
// check states per row and column, and counts the calls the control makes.
class TestList : public ListCtrlEx {
public:
    TestList(wxWindow* parent, const std::vector<wxString>& headers, std::vector<std::vector<wxString>> rows,
             int firstDataColumn = 0)
        : ListCtrlEx(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES),
          m_rows(std::move(rows)) {
        m_firstDataColumn = firstDataColumn;
        for (size_t i = 0; i < headers.size(); ++i) {
            AppendColumn(headers[i], wxLIST_FORMAT_LEFT, static_cast<int>(i) < firstDataColumn ? 0 : 100);
        }
        m_order.resize(m_rows.size());
        std::iota(m_order.begin(), m_order.end(), 0);
        SetItemCount(static_cast<long>(m_rows.size()));
    }

    using ListCtrlEx::m_checkColumns;
    using ListCtrlEx::m_imageChecked;
    using ListCtrlEx::m_imageCheckedDisabled;
    using ListCtrlEx::m_imageSortAscending;
    using ListCtrlEx::m_imageSortDescending;
    using ListCtrlEx::m_imageUnchecked;
    using ListCtrlEx::m_imageUncheckedDisabled;
    using ListCtrlEx::m_menuFlags;
    using ListCtrlEx::m_stretchColumn;
    using ListCtrlEx::m_stretchMinimum;

    bool sortable = true;
    bool keepsSelection = false;              // rows name their records
    std::vector<std::pair<int, bool>> sorts;  // every SortItems call
    std::map<std::pair<long, int>, int> checkStates;
    mutable long textCalls = 0;
    int menusBuilt = 0;
    // Run at each text asked for (its row) until it answers true.
    mutable std::function<bool(long)> onText;

    wxString HeaderImageOf(int column) const {
        wxListItem item;
        item.SetMask(wxLIST_MASK_IMAGE);
        GetColumn(column, item);
        return wxString::Format("%d", item.GetImage());
    }

protected:
    wxString OnGetItemText(long item, long column) const override {
        ++textCalls;
        if (onText) {
            // Not again from inside itself (a paint it lets happen).
            std::function<bool(long)> asking;
            std::swap(asking, onText);
            if (!asking(item)) {
                std::swap(asking, onText);
            }
        }
        return m_rows[m_order[item]][column];
    }
    bool SortItems(int column, bool descending) override {
        sorts.emplace_back(column, descending);
        if (!sortable) {
            return false;
        }
        std::stable_sort(m_order.begin(), m_order.end(), [&](size_t a, size_t b) {
            return descending ? m_rows[b][column] < m_rows[a][column] : m_rows[a][column] < m_rows[b][column];
        });
        return true;
    }
    const void* RowRecord(long row) const override {
        return keepsSelection ? &m_rows[m_order[size_t(row)]] : nullptr;
    }
    int GetCheckState(long item, int column) const override {
        auto found = checkStates.find({item, column});
        return found == checkStates.end() ? CHECK_STATE_ENABLED : found->second;
    }
    void BuildContextMenu(wxListEvent& rightClick, wxMenu* menu) override {
        ++menusBuilt;
        ListCtrlEx::BuildContextMenu(rightClick, menu);
    }

private:
    std::vector<std::vector<wxString>> m_rows;
    std::vector<size_t> m_order;
};

// The three-column rows most tests use.
std::vector<std::vector<wxString>> SmallRows() {
    return {{"b", "2", "x"}, {"a", "3", "y"}, {"c", "1", "z"}};
}

// A list filling a shown frame.
struct ListOnFrame {
    explicit ListOnFrame(std::vector<std::vector<wxString>> rows = SmallRows(),
                         std::vector<wxString> headers = {"Name", "Count", "Note"}, int firstDataColumn = 0)
        : frame(wxSize(500, 300)) {
        list = new TestList(frame.get(), headers, std::move(rows), firstDataColumn);
        frame->Layout();
        guitest::Settle();
    }
    guitest::TestFrame frame;
    TestList* list;
};

wxWindow* HeaderWindow(ListCtrlEx* list) {
    return reinterpret_cast<wxWindow*>(list->m_headerWin);
}

wxWindow* RowsWindow(ListCtrlEx* list) {
    for (wxWindow* child : list->GetChildren()) {
        if (child != HeaderWindow(list)) {
            return child;
        }
    }
    return nullptr;
}

// Selects exactly rows, puts "unchanged" on the clipboard and presses Ctrl+C on the
// rows; the caller pumps until the copy has landed.
void PressCtrlCOnRows(ListCtrlEx* list, const std::vector<long>& rows) {
    kittest::SetClipboardText("unchanged");
    for (long i = 0; i < list->GetItemCount(); ++i) {
        list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    }
    for (long row : rows) {
        list->SelectItem(row);
    }
    RowsWindow(list)->SetFocus();
    guitest::Settle();
    wxUIActionSimulator sim;
    sim.Char('c', wxMOD_CONTROL);
}

// A real click on the header of column.
void ClickHeader(ListCtrlEx* list, int column) {
    int x = 0;
    for (int c = 0; c < column; ++c) {
        x += list->GetColumnWidth(c);
    }
    guitest::Click(HeaderWindow(list), wxPoint(x + 10, HeaderWindow(list)->GetClientSize().y / 2));
    // So that the next click is a click of its own.
    guitest::WaitPastDoubleClickTime();
}

TEST(ListCtrlEx, HeaderClicksSortLargestFirstThenToggleAndMoveTheArrow) {
    ListOnFrame on;
    TestList* list = on.list;
    const wxString none = "-1";
    const wxString down = wxString::Format("%d", list->m_imageSortDescending);
    const wxString up = wxString::Format("%d", list->m_imageSortAscending);
    struct Step {
        int column;
        bool descending;
        wxString image0, image1;
        wxString firstName;
    };
    const Step steps[] = {
        {0, true, down, none, "c"}, {0, false, up, none, "a"},  {1, true, none, down, "a"},  // "3" largest
        {1, false, none, up, "c"},  {0, true, down, none, "c"},
    };
    for (const Step& step : steps) {
        ClickHeader(list, step.column);
        ASSERT_FALSE(list->sorts.empty());
        EXPECT_EQ(list->sorts.back(), std::make_pair(step.column, step.descending))
            << "column " << step.column;
        EXPECT_EQ(list->GetSortColumn(), step.column);
        EXPECT_EQ(list->HeaderImageOf(0), step.image0);
        EXPECT_EQ(list->HeaderImageOf(1), step.image1);
        EXPECT_EQ(list->GetItemText(0, 0), step.firstName);
    }
    EXPECT_EQ(list->sorts.size(), std::size(steps));
}

TEST(ListCtrlEx, ADeclinedSortKeepsTheArrowAndColumnButFlipsTheFlag) {
    ListOnFrame on;
    TestList* list = on.list;
    ClickHeader(list, 1);
    ASSERT_EQ(list->GetSortColumn(), 1);
    list->sortable = false;
    ClickHeader(list, 2);
    EXPECT_EQ(list->sorts.back(), std::make_pair(2, true));
    EXPECT_EQ(list->GetSortColumn(), 1);
    EXPECT_EQ(list->HeaderImageOf(1), wxString::Format("%d", list->m_imageSortDescending));
    EXPECT_EQ(list->HeaderImageOf(2), "-1");
    // The flag still follows the clicks: column 2 is not the sort column, so a
    // second click on it asks for largest-first again.
    ClickHeader(list, 2);
    EXPECT_EQ(list->sorts.back(), std::make_pair(2, true));
    ClickHeader(list, 1);
    EXPECT_EQ(list->sorts.back(), std::make_pair(1, false));
}

TEST(ListCtrlEx, SortingAnnouncesTheSelectedRowAgain) {
    ListOnFrame on;
    TestList* list = on.list;
    list->SelectOnly(2);
    std::vector<long> announced;
    list->Bind(wxEVT_LIST_ITEM_SELECTED, [&](wxListEvent& e) { announced.push_back(e.GetIndex()); });
    list->SortByColumn(0);
    EXPECT_EQ(announced, std::vector<long>{2});
    list->SetItemState(2, 0, wxLIST_STATE_SELECTED);
    list->SortByColumn(0);
    EXPECT_EQ(announced.size(), 1u);
}

// Whatever was selected before, by SelectOnly itself or by other selections after
// it, SelectOnly leaves its row the one selected and announces each row it
// clears as cleared.
TEST(ListCtrlEx, SelectOnlyLeavesItsRowAloneSelected) {
    struct Case {
        const char* name;
        std::vector<long> before;  // rows selected after SelectOnly(0), in order (-1: clear row 0)
        long item;
        std::vector<long> cleared;
    };
    const Case cases[] = {
        {"after its own selection", {}, 2, {0}},
        {"its own row again", {}, 0, {0}},
        {"after more rows were selected", {3, 4}, 1, {0, 3, 4}},
        {"after its row was cleared and another selected", {-1, 4}, 2, {4}},
        {"after its row was cleared", {-1}, 3, {}},
    };
    std::vector<std::vector<wxString>> rows;
    for (int i = 0; i < 6; ++i) {
        rows.push_back({wxString::Format("r%d", i), "1", "x"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListOnFrame on(rows);
        TestList* list = on.list;
        list->SelectOnly(0);
        for (const long row : c.before) {
            if (row < 0) {
                list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
            } else {
                list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            }
        }
        std::vector<long> cleared;
        list->Bind(wxEVT_LIST_ITEM_DESELECTED, [&](wxListEvent& e) { cleared.push_back(e.GetIndex()); });
        list->SelectOnly(c.item);
        EXPECT_EQ(list->GetSelectedRows(), std::vector<long>{c.item});
        EXPECT_EQ(cleared, c.cleared);
        EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), c.item);
    }
}

TEST(ListCtrlEx, BuiltInImagesHaveTheirPixels) {
    ListOnFrame on;
    TestList* list = on.list;
    wxImageList* images = list->GetImageList(wxIMAGE_LIST_SMALL);
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->GetImageCount(), 6);
    const wxColour arrow(0xAC, 0xA8, 0x99), border(0x1C, 0x51, 0x80), mark(0x21, 0xA1, 0x21);
    const wxColour grey(0xCA, 0xC8, 0xBB);
    struct Pixel {
        int image;
        int x, y;
        bool opaque;
        wxColour colour;
    };
    const Pixel pixels[] = {
        {list->m_imageSortDescending, 3, 6, true, arrow},
        {list->m_imageSortDescending, 11, 6, true, arrow},
        {list->m_imageSortDescending, 7, 10, true, arrow},
        {list->m_imageSortDescending, 6, 10, false, {}},
        {list->m_imageSortDescending, 2, 6, false, {}},
        {list->m_imageSortAscending, 7, 5, true, arrow},
        {list->m_imageSortAscending, 3, 9, true, arrow},
        {list->m_imageSortAscending, 7, 10, false, {}},
        {list->m_imageUnchecked, 1, 1, true, border},
        {list->m_imageUnchecked, 13, 13, true, border},
        {list->m_imageUnchecked, 2, 2, true, {0xDC, 0xDC, 0xD7}},
        {list->m_imageUnchecked, 12, 12, true, *wxWHITE},
        {list->m_imageUnchecked, 0, 0, false, {}},
        {list->m_imageUnchecked, 14, 7, false, {}},
        {list->m_imageChecked, 10, 4, true, mark},
        {list->m_imageChecked, 4, 6, true, mark},
        {list->m_imageChecked, 6, 10, true, mark},
        {list->m_imageChecked, 5, 6, true, {232, 232, 229}},
        {list->m_imageUncheckedDisabled, 1, 1, true, grey},
        {list->m_imageUncheckedDisabled, 2, 2, true, *wxWHITE},
        {list->m_imageCheckedDisabled, 10, 4, true, grey},
        {list->m_imageCheckedDisabled, 7, 9, true, grey},
    };
    for (const Pixel& p : pixels) {
        const wxImage image = images->GetBitmap(p.image).ConvertToImage();
        ASSERT_TRUE(image.HasAlpha());
        const bool opaque = image.GetAlpha(p.x, p.y) == 255;
        EXPECT_EQ(opaque, p.opaque) << "image " << p.image << " at " << p.x << "," << p.y;
        if (p.opaque && opaque) {
            EXPECT_EQ(wxColour(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y)),
                      p.colour)
                << "image " << p.image << " at " << p.x << "," << p.y;
        } else if (!p.opaque) {
            EXPECT_EQ(image.GetAlpha(p.x, p.y), 0);
        }
    }
}

TEST(ListCtrlEx, CheckBoxClicksReportOnlyOnEnabledImages) {
    ListOnFrame on;
    TestList* list = on.list;
    list->m_checkColumns = {1};
    list->checkStates = {{{0, 1}, CHECK_STATE_ENABLED | CHECK_STATE_CHECKED},
                         {{1, 1}, CHECK_STATE_ENABLED},
                         {{2, 1}, CHECK_STATE_CHECKED}};
    list->RefreshItems(0, 2);
    guitest::Settle();
    std::vector<std::tuple<wxString, long, int>> events;
    list->Bind(wxEVT_LISTEX_ITEM_CHECK,
               [&](wxListEvent& e) { events.emplace_back("check", e.GetIndex(), e.GetColumn()); });
    list->Bind(wxEVT_LISTEX_ITEM_UNCHECK,
               [&](wxListEvent& e) { events.emplace_back("uncheck", e.GetIndex(), e.GetColumn()); });
    struct Case {
        long row;
        bool onIcon;
        std::vector<std::tuple<wxString, long, int>> expected;
    };
    const Case cases[] = {
        {0, true, {{"uncheck", 0, 1}}},
        {1, true, {{"check", 1, 1}}},
        {2, true, {}},   // disabled
        {1, false, {}},  // beside the image, on the text
    };
    for (const Case& c : cases) {
        events.clear();
        // The image sits at the cell's left edge, centred vertically.
        wxRect cell;
        ASSERT_TRUE(list->GetSubItemRect(c.row, 1, cell, wxLIST_RECT_BOUNDS));
        const wxRect icon(cell.x, cell.y + cell.height / 2 - 8, 16, 16);
        const wxPoint at = c.onIcon ? wxPoint(icon.x + icon.width / 2, icon.y + icon.height / 2)
                                    : wxPoint(icon.GetRight() + 40, icon.y + icon.height / 2);
        guitest::Click(list, at);
        guitest::Settle();
        EXPECT_EQ(events, c.expected) << "row " << c.row << (c.onIcon ? " icon" : " text");
        // The click still selects the row.
        EXPECT_TRUE(list->GetItemState(c.row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED);
    }
    // Column 0 is no check column: it shows no image.
    wxListItem item;
    item.SetId(0);
    item.SetColumn(0);
    item.SetMask(wxLIST_MASK_IMAGE);
    list->GetItem(item);
    EXPECT_EQ(item.GetImage(), -1);
}

TEST(ListCtrlEx, DoubleClickOnARowIsReported) {
    ListOnFrame on;
    TestList* list = on.list;
    std::vector<long> rows;
    list->Bind(wxEVT_LISTEX_ITEM_DCLICK, [&](wxListEvent& e) { rows.push_back(e.GetIndex()); });
    wxRect r;
    list->GetItemRect(1, r, wxLIST_RECT_LABEL);
    wxUIActionSimulator sim;
    guitest::MovePointer(sim, list->ClientToScreen(wxPoint(r.x + 10, r.y + r.height / 2)));
    guitest::MouseDoubleClick();
    EXPECT_TRUE(guitest::PumpUntil([&] { return !rows.empty(); }));
    EXPECT_EQ(rows, std::vector<long>{1});
}

TEST(ListCtrlEx, StretchColumnTakesTheRestOfTheWidthAboveItsMinimum) {
    // The list is sized as a child of a panel, not through its frame: on a loaded
    // machine the X server hands a resized frame's earlier sizes back late, and one of
    // them would size the list again after the step that waited for it.
    guitest::TestFrame frame(wxSize(800, 300));
    auto* panel = new wxPanel(frame.get());
    frame->Layout();
    auto* list = new TestList(panel, {"Name", "Count", "Note"}, SmallRows());
    list->m_stretchColumn = 2;
    list->m_stretchMinimum = 100;
    const auto rest = [&] { return list->GetClientSize().x - list->GetColumnWidth(0) - list->GetColumnWidth(1); };
    for (const int width : {600, 420, 700}) {
        list->SetSize(0, 0, width, 280);
        EXPECT_TRUE(guitest::PumpUntil([&] { return list->GetColumnWidth(2) == rest(); }))
            << "list width " << width << ": " << list->GetColumnWidth(2) << " != " << rest();
    }
    // Too narrow: the rest would be below the minimum, the column gives back what
    // it had above it (it used to keep the width of the widest window) and the
    // list scrolls.
    list->SetSize(0, 0, 260, 280);
    EXPECT_TRUE(guitest::PumpUntil([&] { return list->GetColumnWidth(2) == 100; }))
        << list->GetColumnWidth(2);
    EXPECT_LT(rest(), 100);
    // A width the user drags it to stays on a narrow list (the list scrolls to it).
    list->SetSize(0, 0, 420, 280);
    ASSERT_TRUE(guitest::PumpUntil([&] { return list->GetColumnWidth(2) == rest(); }));
    const int right = list->GetColumnWidth(0) + list->GetColumnWidth(1) + list->GetColumnWidth(2);
    guitest::DragAcross(list->GetScreenPosition() + wxPoint(right - 1, 8), 120);
    const int dragged = list->GetColumnWidth(2);
    ASSERT_GT(dragged, rest() + 60) << "the drag did not take the column's border";
    list->SetSize(0, 0, 260, 280);
    guitest::Settle();
    EXPECT_EQ(list->GetColumnWidth(2), dragged);
}

// A cell too narrow for its text shows the whole text as the tooltip over it; a
// whole cell, and the room below the rows, show none.
TEST(ListCtrlEx, ACutCellShowsItsWholeTextAsTheTooltip) {
    const wxString whole = "GET /catalogue/garden/outdoor-furniture/teak-table-180cm?colour=natural";
    ListOnFrame on({{"b", "2", whole}, {"a", "3", "y"}});
    for (int column = 0; column < 3; ++column) {
        on.list->SetColumnWidth(column, 120);
    }
    guitest::Settle();
    struct Case {
        long row;
        int column;  // -1: below the rows
        wxString tip;
    } const cases[] = {{0, 2, whole}, {0, 0, ""}, {1, 2, ""}, {0, 2, whole}, {-1, -1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString::Format("row %ld column %d", c.row, c.column).utf8_string());
        wxRect cell;
        if (c.row >= 0) {
            ASSERT_TRUE(on.list->GetSubItemRect(c.row, c.column, cell, wxLIST_RECT_BOUNDS));
        } else {
            on.list->GetSubItemRect(1, 2, cell, wxLIST_RECT_BOUNDS);
            cell.y += 4 * cell.height;
        }
        const wxPoint at = on.list->ClientToScreen(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
        wxUIActionSimulator mouse;
        mouse.MouseMove(at);
        wxWindow* under = nullptr;
        EXPECT_TRUE(guitest::PumpUntil(
            [&] {
                under = wxFindWindowAtPoint(at);
                return under != nullptr && under->GetToolTipText() == c.tip;
            }))
            << (under != nullptr ? under->GetToolTipText().utf8_string() : "no window under the pointer");
    }
}

TEST(ListCtrlEx, AuxiliaryColumnsAreNotCopiedNorDraggable) {
    ListOnFrame on({{"#1", "a", "b"}, {"#2", "c", "d"}}, {"", "Left", "Right"}, 1);
    TestList* list = on.list;
    for (const auto& [column, allowed] : std::vector<std::pair<int, bool>>{{0, false}, {1, true}}) {
        wxListEvent drag(wxEVT_LIST_COL_BEGIN_DRAG, list->GetId());
        drag.SetEventObject(list);
        drag.m_col = column;
        list->GetEventHandler()->ProcessEvent(drag);
        EXPECT_EQ(drag.IsAllowed(), allowed) << "column " << column;
    }
    EXPECT_EQ(list->GetRowsText({1, 0}), "c\td\na\tb");
}

TEST(ListCtrlEx, CtrlCCopiesTheSelectedRows) {
    ListOnFrame on;
    TestList* list = on.list;
    struct Case {
        std::vector<long> selected;
        wxString expected;
    };
    const Case cases[] = {
        {{1}, "a\t3\ty"},
        {{0, 2}, "b\t2\tx\nc\t1\tz"},
        {{}, "unchanged"},
    };
    for (const Case& c : cases) {
        PressCtrlCOnRows(list, c.selected);
        guitest::Settle();
        EXPECT_EQ(kittest::ClipboardText(), c.expected) << c.selected.size() << " rows";
    }
}

TEST(ListCtrlEx, MenuCopyCopiesTheClickedRowNotTheSelection) {
    ListOnFrame on;
    TestList* list = on.list;
    list->SelectOnly(0);
    kittest::SetClipboardText("unchanged");
    wxRect r;
    list->GetItemRect(2, r, wxLIST_RECT_LABEL);
    wxUIActionSimulator sim;
    // While the menu is shown: the first item (Copy) is chosen with the keyboard.
    bool shown = false;
    list->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        shown = true;
        e.Skip();
        list->CallAfter([] {
            wxUIActionSimulator keys;
            keys.Char(WXK_DOWN);
            keys.Char(WXK_RETURN);
        });
    });
    guitest::MovePointer(sim, list->ClientToScreen(wxPoint(r.x + 10, r.y + r.height / 2)));
    guitest::MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(guitest::PumpUntil([&] { return kittest::ClipboardText() != "unchanged"; }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(kittest::ClipboardText(), "c\t1\tz");
}

TEST(ListCtrlEx, RightClickBesideTheRowsOrWithoutItemsShowsNoMenu) {
    ListOnFrame on;
    TestList* list = on.list;
    list->m_menuFlags = 0;
    wxMenu menu;
    list->AddStandardMenuItems(&menu);
    EXPECT_EQ(menu.GetMenuItemCount(), 0u);
    // Below the last row there is no item: no menu is even built.
    wxRect last;
    list->GetItemRect(2, last, wxLIST_RECT_BOUNDS);
    wxUIActionSimulator sim;
    guitest::MovePointer(sim, list->ClientToScreen(wxPoint(last.x + 20, last.GetBottom() + 40)));
    guitest::MouseClick(wxMOUSE_BTN_RIGHT);
    guitest::Settle();
    EXPECT_EQ(list->menusBuilt, 0);
}

TEST(ListCtrlEx, StandardMenuItemsFollowTheFlags) {
    ListOnFrame on;
    TestList* list = on.list;
    struct Case {
        int flags;
        std::vector<int> ids;  // wxID_SEPARATOR for a separator
    };
    const Case cases[] = {
        {7, {ID_LIST_COPY, wxID_SEPARATOR, ID_LIST_EXPORT_SELECTED, ID_LIST_EXPORT_ALL, 42}},
        {2, {ID_LIST_EXPORT_ALL, 42}},
        {5, {ID_LIST_COPY, wxID_SEPARATOR, ID_LIST_EXPORT_SELECTED, 42}},
        {0, {42}},
    };
    for (const Case& c : cases) {
        list->m_menuFlags = c.flags;
        wxMenu menu;
        menu.Append(42, "subclass item");
        list->AddStandardMenuItems(&menu);
        std::vector<int> ids;
        for (wxMenuItem* item : menu.GetMenuItems()) {
            ids.push_back(item->IsSeparator() ? wxID_SEPARATOR : item->GetId());
        }
        EXPECT_EQ(ids, c.ids) << "flags " << c.flags;
    }
    list->m_menuFlags = 7;
    wxMenu menu;
    list->AddStandardMenuItems(&menu);
    EXPECT_EQ(menu.FindItemByPosition(0)->GetItemLabel(), "&Copy\tCtrl+C");
    EXPECT_EQ(menu.FindItemByPosition(2)->GetItemLabel(), "Export &Selected...");
    EXPECT_EQ(menu.FindItemByPosition(3)->GetItemLabel(), "Export &All...");
    EXPECT_TRUE(menu.FindItemByPosition(0)->GetBitmap().IsOk());
}

// Texts with quotes, commas, a line feed and letters beyond ASCII.
std::vector<std::vector<wxString>> AwkwardRows() {
    return {{wxString::FromUTF8("Müller, \"Büro\""), "1"},
            {wxString::FromUTF8("日本語"), "2"},
            {"two\nlines", "3"}};
}

TEST(ListCtrlEx, ExportWritesQuotedUtf8ThatCsvReadersReadBack) {
    guitest::TestConfig config;
    ListOnFrame on(AwkwardRows(), {"Name, full", "N"});
    TestList* list = on.list;
    const wxString path = guitest::TestHome() + "all.csv";
    EXPECT_EQ(kittest::RunExport([&] { list->ExportCsv(true); }, path), "Export items success!");
    EXPECT_EQ(kittest::FileBytes(path),
              "\"Name, full\",\"N\"\n"
              "\"M\xC3\xBCller, \"\"B\xC3\xBCro\"\"\",\"1\"\n"
              "\"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\",\"2\"\n"
              "\"two\nlines\",\"3\"\n");
    EXPECT_EQ(kittest::PythonCsvCells(path),
              "Name, full\nN\n\n"
              "M\xC3\xBCller, \"B\xC3\xBCro\"\n1\n\n"
              "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n2\n\n"
              "two\\nlines\n3\n\n");
    // The dialog's folder is the one the next file dialog starts in.
    EXPECT_EQ(wxString(config.General().GetDefaultPath()) + "/", wxString(guitest::TestHome()));

    list->SelectItem(2);
    list->SelectItem(0);
    const wxString selected = guitest::TestHome() + "selected.csv";
    EXPECT_EQ(kittest::RunExport([&] { list->ExportCsv(false); }, selected), "Export items success!");
    EXPECT_EQ(kittest::FileBytes(selected),
              "\"Name, full\",\"N\"\n\"M\xC3\xBCller, \"\"B\xC3\xBCro\"\"\",\"1\"\n\"two\nlines\",\"3\"\n");
}

// During the "Please wait, saving..." of an export, a click on another row, three
// wheel turns, Down, Down, Esc and the window manager's close request, given
// through the X server as the rows are written (a yield among the writing), were
// never carried out. Each is carried out after the wait, in the order given, before
// the export's result shows; the close request reaches the window's close handler.
TEST(ListCtrlEx, InputGivenDuringAnExportIsCarriedOutAfterItBeforeItsResult) {
    guitest::TestConfig config;
    std::vector<std::vector<wxString>> rows;
    for (int row = 0; row < 200; ++row) {
        rows.push_back({wxString::Format("192.168.0.%d", row), "1", "host"});
    }
    ListOnFrame on(rows);
    TestList* list = on.list;
    int closes = 0;
    on.frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        ++closes;
        event.Veto();  // the test's frame stays
    });
    list->SelectItem(0);
    wxWindow* rowsWindow = RowsWindow(list);
    ASSERT_EQ(kittest::PointAtRow(list, 5), rowsWindow);
    kittest::GivenInput given(rowsWindow, on.frame.get());
    bool gaveInput = false;
    // As the rows are written under the wait panel: a row far below those shown,
    // which only the export asks for.
    list->onText = [&](long item) {
        if (item < 150) {
            return false;
        }
        EXPECT_TRUE(std::any_of(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), [](wxWindow* top) {
            return top->GetName() == kWaitPanelName && top->IsShown();
        })) << "no wait panel shown";
        // The keys once the click is in: a window manager hands a click on a window
        // on when it has seen it, keys come straight.
        gaveInput = guitest::SendButton(1) && guitest::SendButton(5) && guitest::SendButton(5) &&
                    guitest::SendButton(5) && guitest::WaitUntilQueued(4, 0, "the click and the wheel turns") &&
                    guitest::SendKey(XK_Down) && guitest::SendKey(XK_Down) && guitest::SendKey(XK_Escape) &&
                    guitest::SendCloseKeys() && guitest::WaitUntilQueued(7, 1, "the keys and the close request");
        guitest::SaveScreen("list_export_input_given");
        wxYield();
        EXPECT_EQ(given.Seen(), std::vector<std::string>()) << "input was carried out inside the wait";
        return true;
    };
    const wxString path = guitest::TestHome() + "hosts.csv";
    wxString message;
    std::vector<std::string> seenAtResult;
    wxTEST_DIALOG(
        {
            list->ExportCsv(true);
            guitest::WaitUntil([&] { return !message.empty(); }, "the export's result box");
        },
        kittest::FileAnswer(path), kittest::ResultAnswer(&message, given, &seenAtResult));
    EXPECT_TRUE(gaveInput);
    EXPECT_EQ(message, "Export items success!");
    const std::vector<std::string> order{"click", "wheel", "wheel", "wheel", "Down", "Down", "Esc", "close"};
    EXPECT_EQ(seenAtResult, order) << "carried out before the result showed";
    EXPECT_EQ(given.Seen(), order);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 7)
        << "the row clicked and two Down keys after it";
}

// Cells from traffic that a spreadsheet would run as formulas are exported as text;
// numbers, the minus sign of a negative one included, stay numbers.
TEST(ListCtrlEx, ExportMakesFormulaCellsInert) {
    guitest::TestConfig config;
    ListOnFrame on({{"=HYPERLINK(\"http://x\")", "-5"},
                    {"+1+cmd|' /C calc'!A0", "+1,024.5"},
                    {"-2+3", "-12%"},
                    {"@SUM(A1)", "-"},
                    {"www.example.test/=a", "a-b"}},
                   {"URL", "N"});
    const wxString path = guitest::TestHome() + "formulas.csv";
    EXPECT_EQ(kittest::RunExport([&] { on.list->ExportCsv(true); }, path), "Export items success!");
    EXPECT_EQ(kittest::PythonCsvCells(path),
              "URL\nN\n\n"
              "'=HYPERLINK(\"http://x\")\n-5\n\n"
              "'+1+cmd|' /C calc'!A0\n+1,024.5\n\n"
              "'-2+3\n-12%\n\n"
              "'@SUM(A1)\n-\n\n"
              "www.example.test/=a\na-b\n\n");
}

// The clipboard is no CSV file: a copy carries each cell as shown, so a name that
// begins with "=", "+", "-" or "@" pastes back as the same name (a "'" before it
// made another); the formula guard is the export's (above). Ctrl+C through the
// real clipboard.
TEST(ListCtrlEx, CopyCarriesCellsAsShownWithoutTheFormulaGuard) {
    ListOnFrame on({{"=HYPERLINK(\"http://x\")", "-5"},
                    {"+1+cmd|' /C calc'!A0", "+1,024.5"},
                    {"-2+3", "-12%"},
                    {"@SUM(A1)", "-"},
                    {"www.example.test/=a", "a-b"}},
                   {"URL", "N"});
    TestList* list = on.list;
    list->sortable = false;
    struct Case {
        std::vector<long> selected;
        wxString expected;
    };
    const Case cases[] = {
        {{0}, "=HYPERLINK(\"http://x\")\t-5"},
        {{1, 2}, "+1+cmd|' /C calc'!A0\t+1,024.5\n-2+3\t-12%"},
        {{3, 4}, "@SUM(A1)\t-\nwww.example.test/=a\ta-b"},
    };
    for (const Case& c : cases) {
        PressCtrlCOnRows(list, c.selected);
        EXPECT_TRUE(guitest::PumpUntil([&] { return kittest::ClipboardText() != "unchanged"; }));
        EXPECT_EQ(kittest::ClipboardText(), c.expected) << c.selected.size() << " rows";
    }
    // The grids and the packet list join their cells with the same function.
    EXPECT_EQ(CopyText({{"=1+1", "@x", "ok"}, {"-", "+7", "-x"}}), "=1+1\t@x\tok\n-\t+7\t-x");
}

// A display text's layout marks stay on the screen: a copy or an export used to
// carry them, so a name pasted into the name-table editor was refused, and a mark
// before "=" kept a formula from being made inert.
TEST(ListCtrlEx, CopiesAndExportsCarryNoLayoutMarks) {
    const wxString hebrew(L"\u200e\u05d0\u05d1 \u05d2\u200e");
    EXPECT_EQ(CsvInertCell(hebrew), wxString(L"\u05d0\u05d1 \u05d2"));
    EXPECT_EQ(CsvInertCell(wxString(L"\u200e=\u05d0+1")), wxString(L"'=\u05d0+1"));
    EXPECT_EQ(CsvInertCell(wxString(L"a\\u200eb")), wxString(L"a\\u200eb")) << "a written-out mark stays";
    EXPECT_EQ(CsvLine({hebrew, "1"}), wxString(L"\"\u05d0\u05d1 \u05d2\",\"1\"\n"));
    EXPECT_EQ(CopyText({{hebrew, "1"}}), wxString(L"\u05d0\u05d1 \u05d2\t1"));
    // Marks of both directions come off: a right-to-left name laid out in its own order.
    EXPECT_EQ(CopyCell(wxString(L"\u200e\u200f1 \u05d0\u200e")), wxString(L"1 \u05d0"));
}

TEST(ListCtrlEx, ExportOfNothingWritesTheHeaderOnly) {
    guitest::TestConfig config;
    struct Case {
        std::vector<std::vector<wxString>> rows;
        bool all;
    };
    const Case cases[] = {{{}, true}, {SmallRows(), false}};
    for (const Case& c : cases) {
        ListOnFrame on(c.rows, {"Name", "Count", "Note"}, 1);
        const wxString path = guitest::TestHome() + "empty.csv";
        EXPECT_EQ(kittest::RunExport([&] { on.list->ExportCsv(c.all); }, path), "Export items success!");
        EXPECT_EQ(kittest::FileBytes(path), "\"Count\",\"Note\"\n");
    }
}

TEST(ListCtrlEx, ExportThatCannotWriteSaysSoAndLeavesNothingBehind) {
    guitest::TestConfig config;
    ListOnFrame on;
    // A folder stands where the file is to go: the finished file cannot take its
    // place.
    const wxString path = guitest::TestHome() + "taken.csv";
    ASSERT_TRUE(wxMkdir(path));
    EXPECT_EQ(kittest::RunExport([&] { on.list->ExportCsv(true); }, path), "Export items failed!");
    EXPECT_TRUE(wxDirExists(path));
    wxArrayString files;
    wxDir::GetAllFiles(guitest::TestHome(), &files, "taken.csv*", wxDIR_FILES);
    EXPECT_TRUE(files.empty()) << files[0];
}

// A million rows made from their position: row i of the current order shows the
// number order[i]; sorting by any column reverses the order.
TEST(ListCtrlEx, ASortMovesTheSelectionWithItsRecords) {
    struct Case {
        bool keepsSelection;
        std::vector<long> selected;
        std::vector<wxString> selectedAfter;  // names, in row order
    };
    // Names b, a, c; sorted by name: a, b, c.
    const Case cases[] = {
        {true, {0}, {"b"}},
        {true, {0, 2}, {"b", "c"}},
        {false, {0}, {"a"}},  // no records: the row stays
    };
    for (const Case& c : cases) {
        ListOnFrame on;
        TestList* list = on.list;
        list->keepsSelection = c.keepsSelection;
        for (const long row : c.selected) {
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        }
        std::vector<long> announced;
        list->Bind(wxEVT_LIST_ITEM_SELECTED, [&](wxListEvent& e) { announced.push_back(e.GetIndex()); });
        list->SortByColumn(0);
        std::vector<wxString> names;
        for (const long row : list->GetSelectedRows()) {
            names.push_back(list->GetItemText(row, 0));
        }
        EXPECT_EQ(names, c.selectedAfter) << c.keepsSelection << " " << c.selected.size();
        ASSERT_EQ(announced.size(), 1u);
        EXPECT_EQ(list->GetItemText(announced[0], 0), c.selectedAfter[0]) << "the details follow the selection";
    }
}

TEST(ListCtrlEx, ShownValuesChangedPaintsTheShownRowsAgain) {
    std::vector<std::vector<wxString>> rows;
    for (int i = 0; i < 500; ++i) {
        rows.push_back({wxString::Format("%d", i), "1", "x"});
    }
    ListOnFrame on(rows);
    guitest::Settle();
    on.list->textCalls = 0;
    on.list->ShownValuesChanged();
    guitest::Settle();
    EXPECT_GT(on.list->textCalls, 0) << "the shown rows were not painted again";
    EXPECT_LT(on.list->textCalls, 3 * 100) << "only the shown rows";
}

class MillionList : public ListCtrlEx {
public:
    explicit MillionList(wxWindow* parent) : ListCtrlEx(parent, wxID_ANY), m_order(1000000) {
        AppendColumn("Number", wxLIST_FORMAT_LEFT, 100);
        AppendColumn("Twice", wxLIST_FORMAT_LEFT, 100);
        std::iota(m_order.begin(), m_order.end(), 0u);
        SetItemCount(static_cast<long>(m_order.size()));
    }
    mutable long textCalls = 0;

protected:
    wxString OnGetItemText(long item, long column) const override {
        ++textCalls;
        return wxString::Format("%ld", static_cast<long>(m_order[item]) * (column + 1));
    }
    bool SortItems(int column, bool descending) override {
        const bool isDescending = m_order.front() > m_order.back();
        if (isDescending != descending) {
            std::reverse(m_order.begin(), m_order.end());
        }
        return true;
    }

private:
    std::vector<uint32_t> m_order;
};

TEST(ListCtrlEx, AMillionRowsScrollAndSortWithoutReadingEveryRow) {
    guitest::TestFrame frame(wxSize(500, 300));
    auto* list = new MillionList(frame.get());
    frame->Layout();
    guitest::Settle();
    list->textCalls = 0;
    list->EnsureVisible(500000);
    list->SelectOnly(999999);
    guitest::Settle();
    ClickHeader(list, 0);
    guitest::Settle();
    EXPECT_EQ(list->GetItemText(0, 0), "999999");
    EXPECT_EQ(list->GetSortColumn(), 0);
    // Only what is on screen is read: a page of rows, a few times over.
    EXPECT_GT(list->textCalls, 0);
    EXPECT_LT(list->textCalls, 3000);
}

TEST(ListCtrlEx, ScreenshotOfACapture) {
    guitest::TestFrame frame(wxSize(900, 420), "packets of mixed.pcap");
    const std::vector<int> columns = {COLUMN_NUMBER,   COLUMN_SOURCE, COLUMN_DESTINATION,
                                      COLUMN_PROTOCOL, COLUMN_LENGTH, COLUMN_INFO};
    std::vector<std::vector<wxString>> rows = kittest::CaptureRows("mixed.pcap", columns);
    ASSERT_EQ(rows.size(), 331u);
    for (auto& row : rows) {
        row.insert(row.begin() + 1, "");  // the check-box column
    }
    auto* list = new TestList(
        frame.get(), {"No.", "Mark", "Source", "Destination", "Protocol", "Length", "Info"}, std::move(rows));
    list->m_checkColumns = {1};
    for (long i = 0; i < 331; ++i) {
        const int state = (i % 3 == 0 ? CHECK_STATE_CHECKED : 0) | (i % 5 == 4 ? 0 : CHECK_STATE_ENABLED);
        list->checkStates[{i, 1}] = state;
    }
    list->SetColumnWidth(0, 50);
    list->SetColumnWidth(1, 50);
    list->SetColumnWidth(2, 130);
    list->SetColumnWidth(3, 130);
    list->SetColumnWidth(4, 80);
    list->SetColumnWidth(5, 60);
    list->m_stretchColumn = 6;
    list->m_stretchMinimum = 100;
    frame->Layout();
    guitest::Settle();
    ClickHeader(list, 4);  // Protocol, largest first
    list->SelectOnly(3);
    guitest::Settle();
    EXPECT_EQ(list->GetSortColumn(), 4);
    EXPECT_FALSE(guitest::SaveScreenshot(frame.get(), "listctrlex-mixed").empty());
}

}  // namespace

namespace {

// A list that grows or widens, as a live list does at each tick, with its newest
// row selected and in view: a paint that comes before the program is idle (the
// toolkit paints at its next frame, which a busy tick lets come first) shows the
// rows, read back from the X server's own pixels, whatever the tick changed.
TEST(ListCtrlEx, APaintBeforeIdleShowsTheRowsAfterEveryChangeThatMovesThem) {
    const struct {
        const char* name;
        std::function<void(TestList&, int tick)> change;
    } kTicks[] = {
        {"rows added", [](TestList& list, int) { list.SetItemCount(list.GetItemCount() + 40); }},
        {"a column widened", [](TestList& list, int tick) { list.SetColumnWidth(1, 100 + tick); }},
        {"a column resized", [](TestList& list, int tick) { list.ResizeColumn(2, 100 + tick); }},
        {"rows added and a column resized",
         [](TestList& list, int tick) {
             list.SetItemCount(list.GetItemCount() + 40);
             list.ResizeColumn(1, 100 + tick);
         }},
        {"rows taken away", [](TestList& list, int) { list.SetItemCount(list.GetItemCount() - 40); }},
    };
    std::vector<std::vector<wxString>> rows;
    for (int i = 0; i < 4000; ++i) {
        rows.push_back({wxString::Format("row %d", i), wxString::Format("%d", i * 7), "note"});
    }
    for (const auto& tick : kTicks) {
        SCOPED_TRACE(tick.name);
        ListOnFrame shown(rows);
        TestList* list = shown.list;
        list->SetItemCount(1000);
        list->SelectOnly(999);
        guitest::Settle();
        wxWindow* area = RowsWindow(list);
        const wxRect onScreen(area->ClientToScreen(wxPoint(0, 0)), area->GetClientSize());
        ASSERT_FALSE(guitest::ScreenSampler::OneColourNow(onScreen)) << "no rows to begin with";
        for (int i = 1; i <= 5; ++i) {
            tick.change(*list, i);
            list->SelectOnly(list->GetItemCount() - 1);
            area->Refresh();
            area->Update();
            EXPECT_FALSE(guitest::ScreenSampler::OneColourNow(onScreen)) << "tick " << i;
            guitest::Settle();
        }
    }
}

// A live list's tick adds rows and follows the newest: its header paints only
// when the header itself changes (a column's width or title), never for rows.
// The list's scroll bars stand beside its rows, as the packet list's do (an
// overlay bar is drawn over the header's end).
TEST(ListCtrlEx, TheHeaderPaintsOnlyWhenItChanges) {
    std::vector<std::vector<wxString>> rows;
    for (int i = 0; i < 2000; ++i) {
        rows.push_back({wxString::Format("row %d", i), wxString::Format("%d", i * 7), "note"});
    }
    ListOnFrame shown(rows);
    TestList* list = shown.list;
    KeepScrollBarsShown(list);
    list->SetItemCount(100);
    list->SelectOnly(99);
    guitest::Settle();
    wxWindow* header = HeaderWindow(list);
    wxWindow* area = RowsWindow(list);
    guitest::EventCount headerPaints(wxEVT_PAINT, [&](wxEvent& e) { return e.GetEventObject() == header; });
    guitest::EventCount rowPaints(wxEVT_PAINT, [&](wxEvent& e) { return e.GetEventObject() == area; });
    struct Tick {
        const char* name;
        std::function<void(TestList&, int)> change;
        bool headerChanges;
    };
    const Tick kTicks[] = {
        {"rows added", [](TestList& list, int) { list.SetItemCount(list.GetItemCount() + 60); }, false},
        {"a column set to the width it has",
         [](TestList& list, int) {
             list.SetItemCount(list.GetItemCount() + 60);
             list.SetColumnWidth(1, list.GetColumnWidth(1));
         },
         false},
        {"a column widened", [](TestList& list, int tick) { list.SetColumnWidth(1, 100 + 10 * tick); }, true},
        {"a column retitled",
         [](TestList& list, int tick) {
             wxListItem item;
             item.SetMask(wxLIST_MASK_TEXT);
             item.SetText(wxString::Format("Count %d", tick));
             list.SetColumn(1, item);
         },
         true},
    };
    for (const Tick& tick : kTicks) {
        SCOPED_TRACE(tick.name);
        for (int i = 1; i <= 4; ++i) {
            const int headerBefore = headerPaints.Count();
            const int rowsBefore = rowPaints.Count();
            tick.change(*list, i);
            list->SelectOnly(list->GetItemCount() - 1);
            ASSERT_TRUE(rowPaints.WaitFor(rowsBefore + 1, "the rows painted"));
            guitest::Settle();
            if (tick.headerChanges) {
                EXPECT_GE(headerPaints.Count(), headerBefore + 1) << "tick " << i;
            } else {
                EXPECT_EQ(headerPaints.Count(), headerBefore) << "tick " << i;
            }
        }
    }
}

}  // namespace
