#include <gtest/gtest.h>
#include <wx/dataview.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/contributes/treelistctrl.h"
#include "gui/contributes/treelistmainwindow.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/DataViewListModelEx.h"
#include "gui/kit/GroupTable.h"
#include "gui/kit/ListCtrlEx.h"
#include "gui/kit/MessageDialogEx.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/ListLook.h"

// The whole text of a cut cell as its tooltip, in every kind of list (the report
// lists, a plain report list, the data views, the tree list): a cell cut by a
// narrowed column and one cut by the list's right edge (the data view showed none
// there: an event's layer "Net/Transpo…", a host's time "2026-12-15 03:11:1…"; the
// tree list none at all); and a tooltip shown goes when a modal box opens over it.
namespace {

// Two columns of text: an address list long enough to fill the list but for its
// last pixels, and a time.
const wxString kTime = "2026-12-15 03:11:14.123456789";

wxString TipFiller(wxWindow* list, int width) {
    wxString text = "10.99.1.20";
    while (list->GetTextExtent(text + " 10.99.1.21").x < width) {
        text += " 10.99.1.21";
    }
    return text;
}

class TipReportList : public ListCtrlEx {
public:
    explicit TipReportList(wxWindow* parent)
        : ListCtrlEx(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL) {
        AppendColumn("Hosts", wxLIST_FORMAT_LEFT, 100);
        AppendColumn("Update Time", wxLIST_FORMAT_LEFT, 100);
        SetItemCount(2);
    }
    std::vector<wxString> cells = {"", kTime};

protected:
    wxString OnGetItemText(long, long column) const override { return cells[size_t(column)]; }
};

class TipModel : public DataViewListModelEx {
public:
    explicit TipModel(DataViewCtrlEx* owner) : DataViewListModelEx(owner) { Reset(2); }
    unsigned int GetColumnCount() const override { return 2; }
    void GetValueByRow(wxVariant& value, unsigned int, unsigned int column) const override {
        value = cells[column];
    }
    std::vector<wxString> cells = {"", kTime};
};

// One list of a kind under test, filling a frame: its cells set, its columns
// given widths, and where a cell lies on the screen.
struct TipList {
    std::function<void(const wxString& first)> setFirst;
    std::function<void(int first, int second)> widths;
    std::function<wxRect(int column)> cellOnScreen;  // the part inside the list
    std::function<int()> firstWidth;
    wxWindow* window = nullptr;
};

TipList MakeReportList(wxWindow* parent) {
    auto* list = new TipReportList(parent);
    TipList made;
    made.window = list;
    made.setFirst = [list](const wxString& text) {
        list->cells[0] = text;
        list->Refresh();
    };
    made.widths = [list](int first, int second) {
        list->SetColumnWidth(0, first);
        list->SetColumnWidth(1, second);
    };
    made.firstWidth = [list] { return list->GetColumnWidth(0); };
    made.cellOnScreen = [list](int column) {
        wxRect cell;
        list->GetSubItemRect(0, column, cell, wxLIST_RECT_BOUNDS);
        return wxRect(list->ClientToScreen(cell.GetPosition()), cell.GetSize())
            .Intersect(wxRect(list->GetScreenPosition(), list->GetClientSize()));
    };
    return made;
}

// A list that is not a ListCtrlEx (an adapter's properties), given its cut cells'
// tooltips.
TipList MakePlainList(wxWindow* parent) {
    auto* list = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_HRULES);
    list->InsertColumn(0, "Property", wxLIST_FORMAT_LEFT, 100);
    list->InsertColumn(1, "Value", wxLIST_FORMAT_LEFT, 100);
    list->InsertItem(0, "");
    list->SetItem(0, 1, kTime);
    ShowCutCellsAsTooltips(list);
    TipList made;
    made.window = list;
    made.setFirst = [list](const wxString& text) { list->SetItem(0, 0, text); };
    made.widths = [list](int first, int second) {
        list->SetColumnWidth(0, first);
        list->SetColumnWidth(1, second);
    };
    made.firstWidth = [list] { return list->GetColumnWidth(0); };
    made.cellOnScreen = [list](int column) {
        wxRect cell;
        list->GetSubItemRect(0, column, cell, wxLIST_RECT_BOUNDS);
        return wxRect(list->ClientToScreen(cell.GetPosition()), cell.GetSize())
            .Intersect(wxRect(list->GetScreenPosition(), list->GetClientSize()));
    };
    return made;
}

TipList MakeDataView(wxWindow* parent) {
    auto* view = new DataViewCtrlEx(parent, wxID_ANY);
    auto* model = new TipModel(view);
    view->AssociateModel(model);
    model->DecRef();
    view->AddTextColumn(0, "Hosts", wxALIGN_LEFT, 100, wxDATAVIEW_COL_RESIZABLE);
    view->AddTextColumn(1, "Update Time", wxALIGN_LEFT, 100, wxDATAVIEW_COL_RESIZABLE);
    TipList made;
    made.window = view;
    made.setFirst = [view, model](const wxString& text) {
        model->cells[0] = text;
        model->RowChanged(0);
        view->FitColumns();
    };
    // As the toolkit sets them while the user drags the borders.
    made.widths = [view](int first, int second) {
        view->GetColumn(0)->SetWidth(first);
        view->GetColumn(1)->SetWidth(second);
    };
    made.firstWidth = [view] { return view->GetColumn(0)->GetWidth(); };
    made.cellOnScreen = [view, model](int column) {
        const wxRect cell = view->GetItemRect(model->GetItem(0), view->GetColumn(unsigned(column)));
        return wxRect(view->ClientToScreen(cell.GetPosition()), cell.GetSize())
            .Intersect(wxRect(view->GetScreenPosition(), view->GetClientSize()));
    };
    return made;
}

using treelist::wxTreeListCtrl;
using treelist::wxTreeListMainWindow;

TipList MakeTreeList(wxWindow* parent) {
    auto* tree = new wxTreeListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_ROW_LINES | wxTR_HIDE_ROOT |
                                        treelist::wxTR_COLUMN_LINES | wxTR_FULL_ROW_HIGHLIGHT | wxBORDER_NONE);
    tree->AddColumn("Hosts", 100, wxALIGN_LEFT);
    tree->AddColumn("Update Time", 100, wxALIGN_LEFT);
    const wxTreeItemId root = tree->AddRoot("root");
    const wxTreeItemId row = tree->AppendItem(root, "");
    tree->SetItemText(row, 1, kTime);
    TipList made;
    made.window = tree;
    made.setFirst = [tree, row](const wxString& text) { tree->SetItemText(row, 0, text); };
    made.widths = [tree](int first, int second) {
        tree->SetColumnWidth(0, first);
        tree->SetColumnWidth(1, second);
    };
    made.firstWidth = [tree] { return tree->GetColumnWidth(0); };
    made.cellOnScreen = [tree, row](int column) {
        wxTreeListMainWindow* rows = tree->GetMainWindow();
        wxRect line;
        rows->GetBoundingRect(row, line);
        const int left = column == 0 ? 0 : tree->GetColumnWidth(0);
        const wxRect cell(rows->ClientToScreen(wxPoint(left, line.y)), wxSize(tree->GetColumnWidth(column), line.height));
        return cell.Intersect(wxRect(rows->GetScreenPosition(), rows->GetClientSize()));
    };
    return made;
}

// A counter set whose labels are the first column's cells and whose values the
// second's, row 0 holding the texts under test.
class TipCounter : public GroupCounter {
public:
    TipCounter() : GroupCounter("General", 100, 100) { m_labels = {"", "Packets"}; }
    wxString GetValue(int row) override { return row == 0 ? kTime : "12"; }
    void SetFirst(const wxString& text) { m_labels[0] = text; }
};

// The grid of counters (the capture status, an application's flows).
TipList MakeGroupTable(wxWindow* parent) {
    auto* grid = new GroupTable(parent, wxID_ANY);
    auto* counter = new TipCounter();
    grid->GetModel()->AddCounter(counter);
    TipList made;
    made.window = grid;
    made.setFirst = [grid, counter](const wxString& text) {
        counter->SetFirst(text);
        grid->ForceRefresh();
    };
    made.widths = [grid](int first, int second) {
        grid->SetColSize(0, first);
        grid->SetColSize(1, second);
        grid->ForceRefresh();
    };
    made.firstWidth = [grid] { return grid->GetColSize(0); };
    made.cellOnScreen = [grid](int column) {
        wxWindow* cells = grid->GetGridWindow();
        const wxRect cell = grid->CellToRect(0, column);
        return wxRect(cells->ClientToScreen(grid->CalcScrolledPosition(cell.GetPosition())), cell.GetSize())
            .Intersect(wxRect(cells->GetScreenPosition(), cells->GetClientSize()));
    };
    return made;
}

// The tooltip over a screen point: of the window there or the first of its
// parents inside its top-level window that has one.
wxString TipAt(const wxPoint& at) {
    for (wxWindow* window = wxFindWindowAtPoint(at); window != nullptr && !window->IsTopLevel();
         window = window->GetParent()) {
        if (!window->GetToolTipText().empty()) {
            return window->GetToolTipText();
        }
    }
    return {};
}

// A point on the screen beside the list, where the pointer leaves its tooltip.
wxPoint TipAway(wxWindow* list) {
    const wxPoint corner = list->GetScreenPosition();
    return {std::max(0, corner.x - 20), std::max(0, corner.y - 20)};
}

// The tooltip list holds on itself or its rows window, whatever lies over them.
wxString TipOfList(wxWindow* list) {
    if (!list->GetToolTipText().empty()) {
        return list->GetToolTipText();
    }
    for (wxWindow* child : list->GetChildren()) {
        if (!child->GetToolTipText().empty()) {
            return child->GetToolTipText();
        }
    }
    return {};
}

}  // namespace

TEST(CellTips, EveryListShowsACutCellWholeAsItsTooltipAndDropsItForAModalBox) {
    struct Kind {
        const char* name;
        TipList (*make)(wxWindow*);
    } const kinds[] = {{"report list", MakeReportList},
                       {"plain report list", MakePlainList},
                       {"data view", MakeDataView},
                       {"tree list", MakeTreeList},
                       {"counter grid", MakeGroupTable}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        guitest::TestFrame frame(wxSize(620, 300), kind.name);
        TipList list = kind.make(frame.get());
        frame.Fill(list.window);
        guitest::Settle();
        const int client = list.window->GetClientSize().x;
        const int time = list.window->GetTextExtent(kTime).x;
        struct Cut {
            const char* name;
            wxString first;  // the first column's text
            int firstWidth;
            int secondWidth;
            int column;  // the cut cell's, whose text is the time
            int dragTo;  // the width the user drags the first column to, 0 none
        } const cuts[] = {
            // The time in the first column, narrowed below its text by the user.
            {"narrowed column", kTime, time + 40, 120, 0, time / 2},
            // The time's column wide enough, but starting 70 pixels before the
            // list's right edge, after a column whose own text fills it.
            {"right edge", TipFiller(list.window, client - 110), client - 70, time + 60, 1, 0},
        };
        wxUIActionSimulator mouse;
        for (const Cut& cut : cuts) {
            SCOPED_TRACE(cut.name);
            list.setFirst(cut.first);
            guitest::Settle();
            list.widths(cut.firstWidth, cut.secondWidth);
            guitest::Settle();
            if (cut.dragTo > 0) {
                // The user drags the first column's right border in the header.
                const int before = list.firstWidth();
                guitest::DragAcross(list.window->GetScreenPosition() + wxPoint(before, 12), cut.dragTo - before);
            }
            const wxRect cell = list.cellOnScreen(cut.column);
            ASSERT_FALSE(cell.IsEmpty()) << "the cell is not on screen";
            ASSERT_LT(cell.width, time) << "the cell is not cut";
            // Away first, so the tooltip is asked for anew.
            guitest::MovePointer(mouse, TipAway(list.window));
            const wxPoint at(cell.x + cell.width / 2, cell.y + cell.height / 2);
            guitest::MovePointer(mouse, at);
            EXPECT_TRUE(guitest::PumpUntil([&] { return TipAt(at) == kTime; }))
                << "tooltip \"" << TipAt(at).utf8_string() << "\"";
        }
        // The pointer rests on the cut cell, its tooltip up; a modal window opens
        // over it: a question box, a program's dialog.
        struct Modal {
            const char* name;
            std::function<void(wxWindow* parent)> open;
        } const modals[] = {
            {"question box",
             [](wxWindow* parent) {
                 ShowMessageBox(parent, "Are you sure you want to reset all monitor statistics?", "Tarvine",
                                wxYES_NO | wxICON_EXCLAMATION);
             }},
            {"dialog",
             [](wxWindow* parent) {
                 wxDialog dialog(parent, wxID_ANY, "Capture Options", wxDefaultPosition, wxSize(300, 200));
                 dialog.ShowModal();
             }},
        };
        const wxPoint at = wxGetMousePosition();
        for (const Modal& modal : modals) {
            SCOPED_TRACE(modal.name);
            guitest::MovePointer(mouse, TipAway(list.window));
            guitest::MovePointer(mouse, at);
            ASSERT_TRUE(guitest::PumpUntil([&] { return TipOfList(list.window) == kTime; }));
            wxString underTheBox = "not asked";
            guitest::ModalAnswer answer([&](wxDialog& box) {
                underTheBox = TipOfList(list.window);
                guitest::SaveScreen(wxString("tooltip_under_modal_") + modal.name + "_" + kind.name);
                box.EndModal(wxID_NO);
            });
            modal.open(frame.get());
            EXPECT_EQ(answer.Count(), 1);
            EXPECT_EQ(underTheBox, "") << "the tooltip stayed above the modal window";
        }
    }
}

namespace {

constexpr int kManyRows = 60;

// Row r's texts: a host name longer than its column, and a time.
wxString ManyRowsText(int row, int column) {
    return column == 0 ? wxString::Format("Host %d of the test's subnet, a name longer than its column", row)
                       : wxString::Format("2026-12-15 03:11:%02d.123456789", row % 60);
}

class ManyRowsReportList : public ListCtrlEx {
public:
    explicit ManyRowsReportList(wxWindow* parent)
        : ListCtrlEx(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL) {
        AppendColumn("Hosts", wxLIST_FORMAT_LEFT, 100);
        AppendColumn("Update Time", wxLIST_FORMAT_LEFT, 100);
        SetItemCount(kManyRows);
    }

protected:
    wxString OnGetItemText(long row, long column) const override {
        return ManyRowsText(int(row), int(column));
    }
};

class ManyRowsModel : public DataViewListModelEx {
public:
    explicit ManyRowsModel(DataViewCtrlEx* owner) : DataViewListModelEx(owner) { Reset(kManyRows); }
    unsigned int GetColumnCount() const override { return 2; }
    void GetValueByRow(wxVariant& value, unsigned int row, unsigned int column) const override {
        value = ManyRowsText(int(row), int(column));
    }
};

class ManyRowsCounter : public GroupCounter {
public:
    ManyRowsCounter() : GroupCounter("General", 100, 100) {
        for (int row = 0; row < kManyRows; ++row) {
            m_labels.push_back(ManyRowsText(row, 0));
        }
    }
    wxString GetValue(int row) override { return ManyRowsText(row, 1); }
};

// A list of a kind with more rows than it shows (its vertical scroll bar drawn):
// its columns given widths, where a cell lies on the screen (the part inside the
// list), and a scroll to its last row that the pointer takes no part in.
struct ManyRows {
    wxWindow* window = nullptr;
    std::function<void(int first, int second)> widths;
    std::function<wxRect(int row, int column)> cellOnScreen;
    std::function<void()> scrollToEnd;
};

ManyRows MakeManyRowsReportList(wxWindow* parent) {
    auto* list = new ManyRowsReportList(parent);
    return {list,
            [list](int first, int second) {
                list->SetColumnWidth(0, first);
                list->SetColumnWidth(1, second);
            },
            [list](int row, int column) {
                wxRect cell;
                list->GetSubItemRect(row, column, cell, wxLIST_RECT_BOUNDS);
                return wxRect(list->ClientToScreen(cell.GetPosition()), cell.GetSize())
                    .Intersect(wxRect(list->GetScreenPosition(), list->GetClientSize()));
            },
            [list] { list->EnsureVisible(kManyRows - 1); }};
}

ManyRows MakeManyRowsDataView(wxWindow* parent) {
    auto* view = new DataViewCtrlEx(parent, wxID_ANY);
    auto* model = new ManyRowsModel(view);
    view->AssociateModel(model);
    model->DecRef();
    view->AddTextColumn(0, "Hosts", wxALIGN_LEFT, 100, wxDATAVIEW_COL_RESIZABLE);
    view->AddTextColumn(1, "Update Time", wxALIGN_LEFT, 100, wxDATAVIEW_COL_RESIZABLE);
    return {view,
            [view](int first, int second) {
                view->GetColumn(0)->SetWidth(first);
                view->GetColumn(1)->SetWidth(second);
            },
            [view, model](int row, int column) {
                const wxRect cell =
                    view->GetItemRect(model->GetItem(unsigned(row)), view->GetColumn(unsigned(column)));
                return wxRect(view->ClientToScreen(cell.GetPosition()), cell.GetSize())
                    .Intersect(wxRect(view->GetScreenPosition(), view->GetClientSize()));
            },
            [view, model] { view->EnsureVisible(model->GetItem(kManyRows - 1)); }};
}

ManyRows MakeManyRowsTreeList(wxWindow* parent) {
    auto* tree =
        new wxTreeListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_ROW_LINES | wxTR_HIDE_ROOT |
                               treelist::wxTR_COLUMN_LINES | wxTR_FULL_ROW_HIGHLIGHT | wxBORDER_NONE);
    tree->AddColumn("Hosts", 100, wxALIGN_LEFT);
    tree->AddColumn("Update Time", 100, wxALIGN_LEFT);
    const wxTreeItemId root = tree->AddRoot("root");
    auto rows = std::make_shared<std::vector<wxTreeItemId>>();
    for (int row = 0; row < kManyRows; ++row) {
        rows->push_back(tree->AppendItem(root, ManyRowsText(row, 0)));
        tree->SetItemText(rows->back(), 1, ManyRowsText(row, 1));
    }
    return {tree,
            [tree](int first, int second) {
                tree->SetColumnWidth(0, first);
                tree->SetColumnWidth(1, second);
            },
            [tree, rows](int row, int column) {
                wxTreeListMainWindow* main = tree->GetMainWindow();
                wxRect line;
                main->GetBoundingRect((*rows)[size_t(row)], line);
                const int left = column == 0 ? 0 : tree->GetColumnWidth(0);
                const wxRect cell(main->ClientToScreen(wxPoint(left, line.y)),
                                  wxSize(tree->GetColumnWidth(column), line.height));
                return cell.Intersect(wxRect(main->GetScreenPosition(), main->GetClientSize()));
            },
            [tree, rows] { tree->GetMainWindow()->EnsureVisible(rows->back()); }};
}

ManyRows MakeManyRowsGroupTable(wxWindow* parent) {
    auto* grid = new GroupTable(parent, wxID_ANY);
    grid->GetModel()->AddCounter(new ManyRowsCounter());
    return {grid,
            [grid](int first, int second) {
                grid->SetColSize(0, first);
                grid->SetColSize(1, second);
                grid->ForceRefresh();
            },
            [grid](int row, int column) {
                wxWindow* cells = grid->GetGridWindow();
                const wxRect cell = grid->CellToRect(row, column);
                return wxRect(cells->ClientToScreen(grid->CalcScrolledPosition(cell.GetPosition())),
                              cell.GetSize())
                    .Intersect(wxRect(cells->GetScreenPosition(), cells->GetClientSize()));
            },
            [grid] { grid->MakeCellVisible(kManyRows - 1, 0); }};
}

struct ManyRowsKind {
    const char* name;
    ManyRows (*make)(wxWindow*);
    // Its vertical scroll bar is drawn beside the rows while the pointer rests (the
    // tree list's lies over them, hidden then, and cuts nothing).
    bool barDrawn;
};
const ManyRowsKind kManyRowsKinds[] = {{"report list", MakeManyRowsReportList, true},
                                       {"data view", MakeManyRowsDataView, true},
                                       {"tree list", MakeManyRowsTreeList, false},
                                       {"counter grid", MakeManyRowsGroupTable, true}};

// The row whose cell in column lies under the screen point, -1 none.
int ManyRowsRowAt(const ManyRows& list, int column, const wxPoint& at) {
    for (int row = 0; row < kManyRows; ++row) {
        if (list.cellOnScreen(row, column).Contains(at)) {
            return row;
        }
    }
    return -1;
}

// Moves the pointer away and back onto at, and waits for the toolkit's tooltip
// window to show tip there. A hover the toolkit dropped (its hover wait can miss
// a motion on a loaded display) is made again, up to three times: a cell with the
// wrong tooltip or none still fails.
bool ShowsTipAt(wxUIActionSimulator& mouse, wxWindow* list, const wxPoint& at, const wxString& tip) {
    for (int hover = 0; hover < 3; ++hover) {
        guitest::MovePointer(mouse, TipAway(list));
        guitest::PumpUntil([] { return guitest::ShownTooltipText().empty(); });
        guitest::MovePointer(mouse, at);
        if (guitest::PumpUntil([&] { return guitest::ShownTooltipText() == tip; })) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The time of a host list cut by the list's right edge by its last character,
// which lay under the vertical scroll bar ("2026-12-15 16:04:1"), showed no
// tooltip: the data view took its scroll bar for rows. And a list whose rows
// scroll under a still pointer kept the tooltip of the row that was there. Both
// in every kind of list, read from the toolkit's tooltip window.
TEST(CellTips, TextsUnderTheScrollBarAndRowsScrolledUnderTheStillPointerShowTheirOwnTooltip) {
    for (const ManyRowsKind& kind : kManyRowsKinds) {
        SCOPED_TRACE(kind.name);
        guitest::TestFrame frame(wxSize(620, 300), kind.name);
        ManyRows list = kind.make(frame.get());
        frame.Fill(list.window);
        guitest::Settle();
        wxUIActionSimulator mouse;
        const int time = list.window->GetTextExtent(ManyRowsText(0, 1)).x;
        // The time's column as wide as its text needs with room to spare, starting
        // where its text, a few pixels in, ends at the last pixels of the list:
        // under its scroll bar and frame.
        const wxRect outer = list.window->GetScreenRect();
        const int start = outer.GetRight() - 3 - time - 2;
        list.widths(start - list.cellOnScreen(0, 0).x, time + 40);
        guitest::Settle();
        wxRect cell = list.cellOnScreen(0, 1);
        ASSERT_FALSE(cell.IsEmpty());
        EXPECT_TRUE(!kind.barDrawn ||
                    ShowsTipAt(mouse, list.window, wxPoint(cell.x + 10, cell.y + cell.height / 2),
                               ManyRowsText(0, 1)))
            << "under the scroll bar, tooltip \"" << guitest::ShownTooltipText().utf8_string() << "\"";
        guitest::SaveScreen(wxString("tooltip_under_scroll_bar_") + kind.name);
        // Every host name cut by its column; the pointer on the first row's, its
        // tooltip up; the rows scroll to the last without the pointer moving.
        list.widths(120, time + 40);
        guitest::Settle();
        cell = list.cellOnScreen(0, 0);
        const wxPoint at(cell.x + cell.width / 2, cell.y + cell.height / 2);
        ASSERT_TRUE(ShowsTipAt(mouse, list.window, at, ManyRowsText(0, 0)))
            << "tooltip \"" << guitest::ShownTooltipText().utf8_string() << "\"";
        list.scrollToEnd();
        guitest::Settle();
        const int now = ManyRowsRowAt(list, 0, at);
        ASSERT_GT(now, 0) << "the rows did not scroll under the pointer";
        EXPECT_TRUE(guitest::PumpUntil([&] { return guitest::ShownTooltipText() == ManyRowsText(now, 0); }))
            << "over row " << now << " the tooltip is \"" << guitest::ShownTooltipText().utf8_string()
            << "\"";
        guitest::MovePointer(mouse, TipAway(list.window));
    }
}

namespace {

// How far a screen point lies from a rectangle: 0 inside it.
int DistanceTo(const wxRect& rect, const wxPoint& point) {
    const int dx = std::max({rect.x - point.x, 0, point.x - rect.GetRight()});
    const int dy = std::max({rect.y - point.y, 0, point.y - rect.GetBottom()});
    return std::max(dx, dy);
}

// The room the toolkit leaves between the pointer and its tooltip: the cursor's
// height and a few pixels.
constexpr int kAtThePointer = 48;

}  // namespace

// Resting on one cut text, then jumping in one move to another cut text of the
// same list (Flows > Conversation, IP Hosts): the tooltip changed its text but
// stayed where it was, hundreds of pixels from the pointer (here ten rows). In
// every kind of list the tooltip of the second text shows at the pointer, read
// from the toolkit's tooltip window.
TEST(CellTips, ATooltipShowsAtThePointerThatJumpedFromOneCutTextToAnother) {
    for (const ManyRowsKind& kind : kManyRowsKinds) {
        SCOPED_TRACE(kind.name);
        guitest::TestFrame frame(wxSize(620, 400), kind.name);
        ManyRows list = kind.make(frame.get());
        frame.Fill(list.window);
        guitest::Settle();
        wxUIActionSimulator mouse;
        // Every host name cut by its column; the second one ten rows below the first.
        list.widths(120, 300);
        guitest::Settle();
        const wxRect first = list.cellOnScreen(0, 0);
        const int last =
            ManyRowsRowAt(list, 0, wxPoint(first.x + first.width / 2, first.y + 10 * first.height));
        ASSERT_GT(last, 5) << "too few rows shown";
        const wxRect second = list.cellOnScreen(last, 0);
        const wxPoint from(first.x + first.width / 2, first.y + first.height / 2);
        const wxPoint to(second.x + second.width / 2, second.y + second.height / 2);
        ASSERT_TRUE(ShowsTipAt(mouse, list.window, from, ManyRowsText(0, 0)))
            << "tooltip \"" << guitest::ShownTooltipText().utf8_string() << "\"";
        ASSERT_LE(DistanceTo(guitest::ShownTooltipRect(), from), kAtThePointer);
        guitest::MovePointer(mouse, to);
        EXPECT_TRUE(guitest::PumpUntil([&] {
            return guitest::ShownTooltipText() == ManyRowsText(last, 0) &&
                   DistanceTo(guitest::ShownTooltipRect(), to) <= kAtThePointer;
        })) << "over row "
            << last << " the tooltip \"" << guitest::ShownTooltipText().utf8_string() << "\" lies "
            << DistanceTo(guitest::ShownTooltipRect(), to) << " pixels from the pointer";
        guitest::SaveScreen(wxString("tooltip_jumped_") + kind.name);
        guitest::MovePointer(mouse, TipAway(list.window));
    }
}

// The toolkit centres a tooltip on the pointer as it shows it. Jumping in one move
// from a cut host name to the cut time beside it and back, the tooltip of the new
// text, of another width, lay as wide off to the side as the one before (IP Hosts'
// host to Start Time, a sequence chart's label to Abs time): after each jump, right
// and left, in every kind of list, the new tooltip is centred on the pointer.
TEST(CellTips, ATooltipIsCentredOnThePointerThatJumpedRightOrLeftToAnotherCutText) {
    for (const ManyRowsKind& kind : kManyRowsKinds) {
        SCOPED_TRACE(kind.name);
        guitest::TestFrame frame(wxSize(520, 400), kind.name);
        ManyRows list = kind.make(frame.get());
        frame.Fill(list.window);
        guitest::Settle();
        wxUIActionSimulator mouse;
        // The host cut by its column, the time by the list's right edge (a data
        // view's last column fills the rest); the host's tooltip about twice as
        // wide as the time's.
        list.widths(340, 300);
        guitest::Settle();
        const auto middle = [&](int column) {
            const wxRect cell = list.cellOnScreen(2, column);
            return wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2);
        };
        ASSERT_TRUE(ShowsTipAt(mouse, list.window, middle(0), ManyRowsText(2, 0)))
            << "tooltip \"" << guitest::ShownTooltipText().utf8_string() << "\"";
        const struct {
            const char* name;
            int column;
        } jumps[] = {{"right", 1}, {"left", 0}, {"right again", 1}};
        for (const auto& jump : jumps) {
            SCOPED_TRACE(jump.name);
            const wxPoint to = middle(jump.column);
            guitest::MovePointer(mouse, to);
            const auto offCentre = [&] {
                const wxRect tip = guitest::ShownTooltipRect();
                return std::abs(tip.x + tip.width / 2 - to.x);
            };
            EXPECT_TRUE(guitest::PumpUntil([&] {
                return guitest::ShownTooltipText() == ManyRowsText(2, jump.column) && offCentre() <= kAtThePointer;
            })) << "the tooltip \"" << guitest::ShownTooltipText().utf8_string() << "\" is centred "
                << offCentre() << " pixels beside the pointer";
        }
        guitest::SaveScreen(wxString("tooltip_jumped_sideways_") + kind.name);
        guitest::MovePointer(mouse, TipAway(list.window));
    }
}

// After it hides a tooltip the toolkit shows the next one after a short hover, for
// half a second; when that time ended while the program was busy just after the
// pointer came to rest on another cut text, the toolkit dropped the tooltip it was
// about to show, and none came until the pointer moved again (a loaded machine's
// lists now and then).
TEST(CellTips, APointerThatCameToRestWhileTheProgramWasBusyGetsItsTooltip) {
    guitest::TestFrame frame(wxSize(620, 400), "report list");
    ManyRows list = MakeManyRowsReportList(frame.get());
    frame.Fill(list.window);
    guitest::Settle();
    wxUIActionSimulator mouse;
    list.widths(120, 300);
    guitest::Settle();
    const wxRect first = list.cellOnScreen(0, 0);
    const wxRect second = list.cellOnScreen(3, 0);
    const wxPoint from(first.x + first.width / 2, first.y + first.height / 2);
    const wxPoint to(second.x + second.width / 2, second.y + second.height / 2);
    ASSERT_TRUE(ShowsTipAt(mouse, list.window, from, ManyRowsText(0, 0)));
    guitest::MovePointer(mouse, TipAway(list.window));
    ASSERT_TRUE(guitest::PumpUntil([] { return guitest::ShownTooltipText().empty(); }));
    guitest::MovePointer(mouse, to);
    // Busy past the toolkit's half second, handling nothing.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(guitest::PumpUntil([&] { return guitest::ShownTooltipText() == ManyRowsText(3, 0); }))
        << "tooltip \"" << guitest::ShownTooltipText().utf8_string() << "\"";
    guitest::MovePointer(mouse, TipAway(list.window));
}
