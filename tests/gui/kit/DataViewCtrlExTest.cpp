// The data-view grid over a virtual model: the column adders, the percentage bar
// with its clamping, a real header click reaching the model's sort, copy and CSV
// export of the model's values, a screenshot filled from a real capture, the view
// told to read its shown rows again (only those) and a sort keeping the selection
// on its records.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "gui/base/BitmapCache.h"
#include "gui/base/SharedHelpers.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/DataViewListModelEx.h"
#include "gui/kit/DataViewProgressRenderer.h"
#include "gui/kit/ListCtrlEx.h"
#include "gui/kit/ListExport.h"
#include "tests/gui/kit/KitTestHelpers.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/ScreenSize.h"
#include "tests/gui/support/ShownRowsRecorder.h"

namespace {

// One row: a host, whether it is marked, its packets and its share of the bytes.
struct HostRow {
    wxString address;
    bool marked;
    unsigned packets;
    double share;
};

// Model columns: 0 address (icon and text), 1 marked (toggle), 2 packets, 3 share
// (progress). Sorts by any column; counts the values it is asked for.
class HostModel : public DataViewListModelEx {
public:
    HostModel(DataViewCtrlEx* owner, std::vector<HostRow> rows)
        : DataViewListModelEx(owner), m_rows(std::move(rows)) {
        m_order.resize(m_rows.size());
        std::iota(m_order.begin(), m_order.end(), 0u);
        Reset(static_cast<unsigned>(m_rows.size()));
    }

    unsigned int GetColumnCount() const override { return 4; }
    void GetValueByRow(wxVariant& value, unsigned int row, unsigned int column) const override {
        ++valueCalls;
        const HostRow& r = m_rows[m_order[row]];
        switch (column) {
            case 0: {
                const wxBitmap* bitmap = BitmapCache::Instance()->GetBitmap("host.png");
                wxIcon icon;
                icon.CopyFromBitmap(*bitmap);
                value << wxDataViewIconText(r.address, icon);
                break;
            }
            case 1:
                value = r.marked;
                break;
            case 2:
                value = FormatCount(r.packets);
                break;
            default:
                value = r.share;
                break;
        }
    }
    bool Sort(int modelColumn, bool descending) override {
        sorts.emplace_back(modelColumn, descending);
        if (!sortable) {
            return false;
        }
        auto key = [&](unsigned i) {
            const HostRow& r = m_rows[i];
            return modelColumn == 0   ? 0.0
                   : modelColumn == 1 ? r.marked
                   : modelColumn == 2 ? r.packets
                                      : r.share;
        };
        std::stable_sort(m_order.begin(), m_order.end(), [&](unsigned a, unsigned b) {
            return descending ? key(b) < key(a) : key(a) < key(b);
        });
        return true;
    }
    void BuildContextMenu(int row, wxMenu* menu) override {
        menuRows.push_back(row);
        DataViewListModelEx::BuildContextMenu(row, menu);
    }
    const void* RowRecord(unsigned row) const override {
        return keepsSelection && row < m_order.size() ? &m_rows[m_order[row]] : nullptr;
    }
    // The figures change under the view, as the packet thread's do.
    void SetPackets(unsigned row, unsigned packets) { m_rows[m_order[row]].packets = packets; }
    wxString AddressAt(unsigned row) const { return m_rows[m_order[row]].address; }

    using DataViewListModelEx::m_menuFlags;
    bool sortable = true;
    bool keepsSelection = true;
    std::vector<std::pair<int, bool>> sorts;
    std::vector<int> menuRows;
    mutable long valueCalls = 0;

private:
    std::vector<HostRow> m_rows;
    std::vector<unsigned> m_order;
};

std::vector<HostRow> SmallHosts() {
    return {{"10.99.1.10", true, 120, 12.5},
            {"10.99.1.20", false, 80, 250},
            {wxString::FromUTF8("Büro, \"A\""), false, 7, -5}};
}

// A grid with the four kinds of columns over a model, on a shown frame.
struct GridOnFrame {
    explicit GridOnFrame(std::vector<HostRow> rows = SmallHosts(),
                         long style = wxDV_MULTIPLE | wxDV_ROW_LINES)
        : frame(wxSize(640, 360)) {
        grid = new DataViewCtrlEx(frame.get(), wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
        model = new HostModel(grid, std::move(rows));
        grid->AssociateModel(model);
        model->DecRef();  // the grid holds it
        EXPECT_TRUE(grid->AddIconTextColumn(0, "Address", wxALIGN_LEFT, 180, wxDATAVIEW_COL_SORTABLE));
        grid->AddToggleColumn(1, "Marked", wxALIGN_CENTER, 70, wxDATAVIEW_COL_SORTABLE);
        EXPECT_TRUE(grid->AddTextColumn(2, "Packets", wxALIGN_RIGHT, 90, wxDATAVIEW_COL_SORTABLE));
        grid->AddProgressColumn(3, "Share", 150, 60, wxDATAVIEW_COL_SORTABLE | wxDATAVIEW_COL_RESIZABLE);
        frame->Layout();
        guitest::Settle();
    }
    void Select(const std::vector<unsigned>& rows) {
        wxDataViewItemArray items;
        for (unsigned row : rows) {
            items.push_back(model->GetItem(row));
        }
        grid->SetSelections(items);
    }
    guitest::TestFrame frame;
    DataViewCtrlEx* grid;
    HostModel* model;
};

TEST(DataViewCtrlEx, AddersMakeTheirColumnsOverTheModelColumns) {
    GridOnFrame on;
    ASSERT_EQ(on.grid->GetColumnCount(), 4u);
    EXPECT_EQ(on.grid->GetListModel(), on.model);
    const wxString types[] = {"wxDataViewIconText", "bool", "string", "double"};
    for (unsigned i = 0; i < 4; ++i) {
        wxDataViewColumn* column = on.grid->GetColumn(i);
        EXPECT_EQ(column->GetModelColumn(), i);
        EXPECT_EQ(column->GetRenderer()->GetVariantType(), types[i]) << "column " << i;
    }
    EXPECT_EQ(on.grid->GetColumn(1)->GetRenderer()->GetMode(), wxDATAVIEW_CELL_ACTIVATABLE);
    EXPECT_EQ(on.grid->GetColumn(2)->GetRenderer()->GetMode(), wxDATAVIEW_CELL_INERT);
    // The native column aligns horizontally only.
    EXPECT_TRUE(on.grid->GetColumn(3)->GetAlignment() & wxALIGN_CENTER_HORIZONTAL);
    EXPECT_EQ(on.grid->GetColumn(3)->GetMinWidth(), 60);
    // Every column answers "string" and nothing is editable.
    EXPECT_EQ(on.model->GetColumnType(1), "string");
    EXPECT_FALSE(on.model->SetValueByRow(wxVariant(true), 0, 1));
}

TEST(DataViewCtrlEx, ProgressValuesClampAndDrawTheirBar) {
    struct Case {
        double value;
        double shown;
        bool barAtRight;  // the bar reaches the right end of the trough
        bool barAtLeft;
    };
    const Case cases[] = {{-5, 0, false, false},
                          {0, 0, false, false},
                          {50, 50, false, true},
                          {100, 100, true, true},
                          {250, 100, true, true}};
    for (const Case& c : cases) {
        DataViewProgressRenderer renderer;
        EXPECT_TRUE(renderer.SetValue(wxVariant(c.value)));
        wxVariant back;
        EXPECT_TRUE(renderer.GetValue(back));
        EXPECT_EQ(back.GetDouble(), c.shown) << c.value;
        EXPECT_EQ(renderer.GetSize(), wxSize(40, 12));
        const wxRect cell(0, 0, 100, 20);
        const wxBitmap bitmap =
            guitest::PaintToBitmap(wxSize(100, 20), [&](wxDC& dc) { renderer.Render(cell, &dc, 0); });
        // The outline is grey; the bar is blue, the empty trough light grey (rows
        // 3 to 4 lie above the text).
        EXPECT_EQ(guitest::PixelAt(bitmap, 5, 1), wxColour(153, 153, 153));
        EXPECT_EQ(guitest::PixelAt(bitmap, 0, 10), wxColour(153, 153, 153));
        EXPECT_EQ(guitest::PixelAt(bitmap, 99, 10), wxColour(153, 153, 153));
        EXPECT_EQ(guitest::PixelAt(bitmap, 0, 0), *wxWHITE);
        auto isBar = [](const wxColour& c) { return c.Blue() > c.Red() + 40; };
        EXPECT_EQ(isBar(guitest::PixelAt(bitmap, 97, 3)), c.barAtRight) << c.value;
        EXPECT_EQ(isBar(guitest::PixelAt(bitmap, 2, 3)), c.barAtLeft) << c.value;
        if (!c.barAtLeft) {
            const wxColour trough = guitest::PixelAt(bitmap, 2, 3);
            EXPECT_GE(trough.Red(), 220);
            EXPECT_EQ(trough.Red(), trough.Blue());
        }
    }
}

// A real click on the header of view column index.
void ClickHeader(DataViewCtrlEx* grid, unsigned index) {
    int x = 0;
    for (unsigned i = 0; i < index; ++i) {
        x += grid->GetColumn(i)->GetWidth();
    }
    guitest::Click(grid, wxPoint(x + 20, 10));
    guitest::WaitPastDoubleClickTime();
}

TEST(DataViewCtrlEx, HeaderClicksReachTheModelsSortLargestFirstThenToggle) {
    GridOnFrame on;
    struct Step {
        unsigned column;
        bool descending;
        wxString firstPackets;
    };
    const Step steps[] = {{2, true, "120"}, {2, false, "7"}, {3, true, "80"}, {2, true, "120"}};
    for (const Step& step : steps) {
        ClickHeader(on.grid, step.column);
        ASSERT_FALSE(on.model->sorts.empty()) << "the header click did not reach the model";
        EXPECT_EQ(on.model->sorts.back(), std::make_pair(static_cast<int>(step.column), step.descending));
        EXPECT_EQ(on.model->GetSortColumn(), static_cast<int>(step.column));
        EXPECT_EQ(on.model->IsSortDescending(), step.descending);
        wxVariant packets;
        on.model->GetValueByRow(packets, 0, 2);
        EXPECT_EQ(packets.GetString(), step.firstPackets);
    }
    // A refill sorts again by the remembered column and order.
    on.model->ApplySort();
    EXPECT_EQ(on.model->sorts.back(), std::make_pair(2, true));
}

TEST(DataViewCtrlEx, CopyTakesTheModelValuesOfTheSelectedRows) {
    GridOnFrame on;
    struct Case {
        std::vector<unsigned> selected;
        wxString expected;
    };
    const Case cases[] = {
        {{0}, "10.99.1.10\t1\t120\t12.5"},
        {{0, 2}, wxString::FromUTF8("10.99.1.10\t1\t120\t12.5\nBüro, \"A\"\t0\t7\t-5")},
        {{}, "unchanged"},
    };
    for (const Case& c : cases) {
        kittest::SetClipboardText("unchanged");
        on.Select(c.selected);
        EXPECT_EQ(on.grid->HasSelection(), !c.selected.empty());
        on.grid->SetFocus();
        guitest::Settle();
        wxUIActionSimulator sim;
        sim.Char('c', wxMOD_CONTROL);
        guitest::Settle();
        EXPECT_EQ(kittest::ClipboardText(), c.expected) << c.selected.size() << " rows";
    }
}

TEST(DataViewCtrlEx, ContextMenuGetsTheClickedRowAndFollowsTheFlags) {
    GridOnFrame on;
    struct Case {
        int flags;
        std::vector<int> ids;
    };
    const Case cases[] = {{7, {ID_LIST_COPY, wxID_SEPARATOR, ID_LIST_EXPORT_SELECTED, ID_LIST_EXPORT_ALL}},
                          {2, {ID_LIST_EXPORT_ALL}}};
    for (const Case& c : cases) {
        on.model->m_menuFlags = c.flags;
        wxMenu menu;
        on.model->AddStandardMenuItems(&menu);
        std::vector<int> ids;
        for (wxMenuItem* item : menu.GetMenuItems()) {
            ids.push_back(item->IsSeparator() ? wxID_SEPARATOR : item->GetId());
        }
        EXPECT_EQ(ids, c.ids) << "flags " << c.flags;
    }
    // Right-clicks on a row and below the rows; each menu is closed with Escape.
    on.grid->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        e.Skip();
        on.grid->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
    });
    wxRect row1 = on.grid->GetItemRect(on.model->GetItem(1), on.grid->GetColumn(2));
    for (const wxPoint at : {row1.GetTopLeft() + wxPoint(10, row1.height / 2), wxPoint(200, 300)}) {
        wxUIActionSimulator sim;
        guitest::MovePointer(sim, on.grid->GetMainWindow()->ClientToScreen(at));
        guitest::MouseClick(wxMOUSE_BTN_RIGHT);
        guitest::Settle();
    }
    EXPECT_EQ(on.model->menuRows, (std::vector<int>{1, -1}));
}

TEST(DataViewCtrlEx, ExportWritesTheModelValuesAsCsv) {
    guitest::TestConfig config;
    GridOnFrame on;
    const wxString all = guitest::TestHome() + "hosts.csv";
    EXPECT_EQ(kittest::RunExport([&] { on.grid->ExportCsv(true); }, all), "Export items success!");
    EXPECT_EQ(kittest::FileBytes(all),
              "\"Address\",\"Marked\",\"Packets\",\"Share\"\n"
              "\"10.99.1.10\",\"1\",\"120\",\"12.5\"\n"
              "\"10.99.1.20\",\"0\",\"80\",\"250\"\n"
              "\"B\xC3\xBCro, \"\"A\"\"\",\"0\",\"7\",\"-5\"\n");
    EXPECT_EQ(kittest::PythonCsvCells(all),
              "Address\nMarked\nPackets\nShare\n\n10.99.1.10\n1\n120\n12.5\n\n10.99.1.20\n0\n80\n250\n\n"
              "B\xC3\xBCro, \"A\"\n0\n7\n-5\n\n");

    const wxString none = guitest::TestHome() + "none.csv";
    on.Select({});
    EXPECT_EQ(kittest::RunExport([&] { on.grid->ExportCsv(false); }, none), "Export items success!");
    EXPECT_EQ(kittest::FileBytes(none), "\"Address\",\"Marked\",\"Packets\",\"Share\"\n");

    const wxString one = guitest::TestHome() + "one.csv";
    on.Select({1});
    EXPECT_EQ(kittest::RunExport([&] { on.grid->ExportCsv(false); }, one), "Export items success!");
    EXPECT_EQ(kittest::FileBytes(one),
              "\"Address\",\"Marked\",\"Packets\",\"Share\"\n\"10.99.1.20\",\"0\",\"80\",\"250\"\n");
}

// A million rows: only what is on screen is read, when shown, scrolled and sorted.
TEST(DataViewCtrlEx, AMillionRowsScrollAndSortWithoutReadingEveryRow) {
    std::vector<HostRow> rows(1000000, HostRow{"10.0.0.1", false, 1, 1.0});
    GridOnFrame on(std::move(rows));
    on.model->valueCalls = 0;
    on.grid->EnsureVisible(on.model->GetItem(500000));
    guitest::Settle();
    ClickHeader(on.grid, 2);
    guitest::Settle();
    EXPECT_FALSE(on.model->sorts.empty());
    EXPECT_GT(on.model->valueCalls, 0);
    EXPECT_LT(on.model->valueCalls, 20000);
}

TEST(DataViewCtrlEx, ScreenshotOfTheHostsOfACapture) {
    // Packets and bytes per IP source address of mixed.pcap.
    std::map<wxString, std::pair<unsigned, uint64_t>> hosts;
    uint64_t total = 0;
    for (const PacketInfo& p : kittest::CapturePackets("mixed.pcap")) {
        if (p.srcIp.kind != Address::IPV4) {
            continue;
        }
        auto& [packets, bytes] = hosts[FormatAddress(p.srcIp)];
        ++packets;
        bytes += p.wireLength;
        total += p.wireLength;
    }
    ASSERT_FALSE(hosts.empty());
    std::vector<HostRow> rows;
    for (const auto& [address, figures] : hosts) {
        rows.push_back(
            {address, address.StartsWith("10.99.1."), figures.first, 100.0 * figures.second / total});
    }
    GridOnFrame on(rows);
    on.frame->SetTitle("IP hosts of mixed.pcap");
    ClickHeader(on.grid, 3);
    on.Select({1});
    guitest::Settle();
    EXPECT_FALSE(guitest::SaveScreenshot(on.frame.get(), "dataviewctrlex-mixed-hosts").empty());
}

// Many rows, packets = row number.
std::vector<HostRow> ManyHosts(unsigned count) {
    std::vector<HostRow> rows;
    for (unsigned i = 0; i < count; ++i) {
        rows.push_back({wxString::Format("10.98.%u.%u", i / 256, i % 256), false, i, 0});
    }
    return rows;
}

wxString PacketsCell(const HostModel* model, unsigned row) {
    wxVariant value;
    model->GetValueByRow(value, row, 2);
    return value.GetString();
}

TEST(DataViewCtrlEx, ChangedShownValuesAreReadAgainRowsOffScreenAreLeftAlone) {
    GridOnFrame on(ManyHosts(2000));
    auto* recorder = guitest::ShownRowsRecorder::Attach(on.model);
    struct Case {
        unsigned scrolledTo;  // a row brought into view first
    };
    for (const Case c : {Case{0}, Case{1500}, Case{1999}}) {
        SCOPED_TRACE(c.scrolledTo);
        on.grid->EnsureVisible(on.model->GetItem(c.scrolledTo));
        guitest::Settle();
        const wxDataViewItem top = on.grid->GetTopItem();
        ASSERT_TRUE(top.IsOk());
        const unsigned first = on.model->GetRow(top);
        const auto [shownFirst, shownCount] = on.grid->ShownRows();
        EXPECT_EQ(shownFirst, first);
        EXPECT_GE(first + shownCount, c.scrolledTo + 1) << "the row brought into view is among the shown";
        EXPECT_LE(shownCount, 40u) << "a page of rows, not the list";

        on.model->SetPackets(c.scrolledTo, 777000 + c.scrolledTo);
        recorder->Forget();
        const long readsBefore = on.model->valueCalls;
        on.grid->ShownValuesChanged();
        guitest::Settle();
        EXPECT_TRUE(recorder->Told(c.scrolledTo));
        EXPECT_EQ(recorder->resets, 0) << "no reset: the selection and scroll position stay";
        EXPECT_EQ(*recorder->changed.begin(), first);
        EXPECT_LT(*recorder->changed.rbegin(), first + shownCount);
        EXPECT_FALSE(recorder->Told(c.scrolledTo >= 1000 ? 0 : 1999)) << "a row off screen";
        EXPECT_GT(on.model->valueCalls, readsBefore) << "the native view read its cells again";
        EXPECT_EQ(PacketsCell(on.model, c.scrolledTo), FormatCount(777000 + c.scrolledTo));
    }
    // A view off screen is told nothing; shown again, it reads what it paints.
    on.grid->Hide();
    guitest::Settle();
    recorder->Forget();
    on.model->SetPackets(1999, 4242);
    on.grid->ShownValuesChanged();
    EXPECT_TRUE(recorder->changed.empty());
    const long readsHidden = on.model->valueCalls;
    on.grid->Show();
    on.frame->Layout();
    guitest::Settle();
    EXPECT_GT(on.model->valueCalls, readsHidden) << "shown again, the view read its cells";
    // An empty list is told nothing and does not fail.
    on.model->Reset(0);
    recorder->Forget();
    on.grid->ShownValuesChanged();
    EXPECT_TRUE(recorder->changed.empty());
}

TEST(DataViewCtrlEx, ASortKeepsTheSelectionOnItsRecords) {
    struct Case {
        bool keepsSelection;  // the model names the record of a row
        std::vector<unsigned> selected;
        std::vector<wxString> selectedAfter;
    };
    // Packets 120, 80, 7: the first click sorts largest first (the same order),
    // the second smallest first (the order turned round).
    const Case cases[] = {
        {true, {0}, {"10.99.1.10"}},
        {true, {0, 1}, {"10.99.1.20", "10.99.1.10"}},
        {false, {0}, {wxString::FromUTF8("Büro, \"A\"")}},
    };
    for (const Case& c : cases) {
        GridOnFrame on;
        on.model->keepsSelection = c.keepsSelection;
        on.Select(c.selected);
        ClickHeader(on.grid, 2);
        ClickHeader(on.grid, 2);
        ASSERT_EQ(on.model->sorts.size(), 2u);
        ASSERT_FALSE(on.model->sorts.back().second) << "smallest first";
        std::vector<wxString> selected;
        for (const unsigned row : on.grid->GetSelectedRows()) {
            selected.push_back(on.model->AddressAt(row));
        }
        std::sort(selected.begin(), selected.end());
        std::vector<wxString> expected = c.selectedAfter;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(selected, expected) << c.keepsSelection << " " << c.selected.size();
    }
}

}  // namespace

// Widths given are minimums: a column starts as wide as its title needs (titles
// used to read "Total Byte" at 100 pixels), and the width the grid has beyond its
// columns goes to the first column, not to the last one.
TEST(DataViewCtrlEx, ColumnsFitTheirTitlesAndTheFirstTakesTheSpareWidth) {
    guitest::TestFrame frame(wxSize(900, 300));
    auto* grid = new DataViewCtrlEx(frame.get(), wxID_ANY);
    auto* model = new HostModel(grid, SmallHosts());
    grid->AssociateModel(model);
    model->DecRef();
    const int sortable = wxDATAVIEW_COL_SORTABLE | wxDATAVIEW_COL_RESIZABLE;
    ASSERT_TRUE(grid->AddTextColumn(0, "Host", wxALIGN_LEFT, 150, sortable));
    ASSERT_TRUE(grid->AddTextColumn(2, "Total Packets", wxALIGN_RIGHT, 40, sortable));
    grid->AddToggleColumn(1, "Enabled", wxALIGN_CENTER, 30, 0);
    ASSERT_TRUE(grid->AddTextColumn(2, "Update Time", wxALIGN_RIGHT, 150, sortable));
    frame->Layout();
    guitest::Settle();
    EXPECT_TRUE(guitest::LayoutFaults(frame.get()).empty());
    EXPECT_GE(grid->GetColumn(1)->GetWidth(), grid->TitleWidth("Total Packets", true));
    EXPECT_GE(grid->GetColumn(2)->GetWidth(), grid->TitleWidth("Enabled", false));
    // Texts cut at their end, as every list cuts them (the whole text in the tooltip).
    EXPECT_EQ(grid->GetColumn(0)->GetRenderer()->GetEllipsizeMode(), wxELLIPSIZE_END);
    // The last column keeps its width; the first has what is left.
    EXPECT_LE(grid->GetColumn(3)->GetWidth(), 150 + 8);
    int sum = 0;
    for (unsigned i = 0; i < grid->GetColumnCount(); ++i) {
        sum += grid->GetColumn(i)->GetWidth();
    }
    EXPECT_GE(sum, grid->GetClientSize().x - 10);
    EXPECT_GT(grid->GetColumn(0)->GetWidth(), 150);
    guitest::SaveScreenshot(frame.get(), "kit_dataview_title_widths");
}

// The width left over goes first to a column whose shown texts are cut, and a
// column wider than its texts need gives way when the grid is narrow (a manager
// window used to cut its last column while its first was 600 pixels of blank).
TEST(DataViewCtrlEx, CutTextsTakeTheSpareWidthAndWideColumnsGiveWay) {
    std::vector<HostRow> rows = SmallHosts();
    rows.push_back({"backup-server-in-the-second-rack.example.internal", false, 3, 1});
    guitest::TestFrame frame(wxSize(900, 300));
    auto* grid = new DataViewCtrlEx(frame.get(), wxID_ANY);
    auto* model = new HostModel(grid, rows);
    grid->AssociateModel(model);
    model->DecRef();
    const int flags = wxDATAVIEW_COL_SORTABLE | wxDATAVIEW_COL_RESIZABLE;
    ASSERT_TRUE(grid->AddTextColumn(2, "Packets", wxALIGN_RIGHT, 500, flags));
    ASSERT_TRUE(grid->AddIconTextColumn(0, "Address", wxALIGN_LEFT, 60, flags));
    ASSERT_TRUE(grid->AddTextColumn(2, "Total", wxALIGN_RIGHT, 60, flags));
    const int longest = grid->GetTextExtent(rows.back().address).x + 16;
    struct Case {
        int width;
        bool firstKeepsItsWidth;
    } const cases[] = {{1200, true}, {900, false}, {560, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        frame->SetSize(wxSize(c.width, 300));
        // The window manager applies the size on its own time: the columns are laid
        // out for it only once the server holds it.
        guitest::WaitUntilServerHasItsSize(frame.get());
        frame->Layout();
        guitest::PumpUntil([&] { return grid->GetColumn(1)->GetWidth() >= longest; });
        guitest::Settle();
        EXPECT_GE(grid->GetColumn(1)->GetWidth(), longest) << "the addresses are cut";
        int sum = 0;
        for (unsigned i = 0; i < grid->GetColumnCount(); ++i) {
            sum += grid->GetColumn(i)->GetWidth();
        }
        EXPECT_LE(sum, grid->GetClientSize().x) << "the last column lies past the grid's edge";
        EXPECT_GE(grid->GetColumn(2)->GetWidth(), grid->TitleWidth("Total", true));
        if (c.firstKeepsItsWidth) {
            EXPECT_GE(grid->GetColumn(0)->GetWidth(), 500);
        } else {
            EXPECT_LT(grid->GetColumn(0)->GetWidth(), 500);
            EXPECT_GE(grid->GetColumn(0)->GetWidth(), grid->TitleWidth("Packets", true));
        }
        guitest::SaveScreenshot(frame.get(), wxString::Format("kit_dataview_cut_texts_%d", c.width));
    }
}

// A cell too narrow for its text shows the whole text as the tooltip over the
// grid; a whole cell shows none.
TEST(DataViewCtrlEx, ACutCellShowsItsWholeTextAsTheTooltip) {
    const wxString whole = "backup-server-in-the-second-rack.example.internal";
    std::vector<HostRow> rows = SmallHosts();
    rows.push_back({whole, false, 3, 1});
    GridOnFrame on(rows);
    on.grid->SetColumnWidth(0, 140);
    guitest::Settle();
    ASSERT_LT(on.grid->GetColumn(0)->GetWidth(), on.grid->GetTextExtent(whole).x);
    struct Case {
        unsigned row;
        unsigned column;
        wxString tip;
    } const cases[] = {{3, 0, whole}, {0, 0, ""}, {3, 2, ""}, {3, 0, whole}};
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString::Format("row %u column %u", c.row, c.column).utf8_string());
        const wxRect cell = on.grid->GetItemRect(on.model->GetItem(c.row), on.grid->GetColumn(c.column));
        ASSERT_FALSE(cell.IsEmpty());
        const wxPoint at = on.grid->ClientToScreen(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
        wxUIActionSimulator mouse;
        mouse.MouseMove(at);
        EXPECT_TRUE(guitest::PumpUntil([&] { return on.grid->GetToolTipText() == c.tip; }))
            << on.grid->GetToolTipText().utf8_string();
    }
}

namespace {

// A grid on frame over the small hosts, with three resizable columns: Host (the
// stretch column), Packets and Update Time; laid out.
DataViewCtrlEx* ThreeResizableColumns(wxFrame* frame) {
    auto* grid = new DataViewCtrlEx(frame, wxID_ANY);
    auto* model = new HostModel(grid, SmallHosts());
    grid->AssociateModel(model);
    model->DecRef();
    const int flags = wxDATAVIEW_COL_SORTABLE | wxDATAVIEW_COL_RESIZABLE;
    EXPECT_TRUE(grid->AddTextColumn(2, "Host", wxALIGN_LEFT, 150, flags));
    EXPECT_TRUE(grid->AddTextColumn(2, "Packets", wxALIGN_RIGHT, 90, flags));
    EXPECT_TRUE(grid->AddTextColumn(2, "Update Time", wxALIGN_RIGHT, 150, flags));
    frame->Layout();
    guitest::Settle();
    return grid;
}

}  // namespace

// A column width the user dragged in the header stays through resizes of the grid;
// the other columns are fitted around it.
TEST(DataViewCtrlEx, AColumnWidthTheUserDraggedSurvivesAResize) {
    guitest::TestFrame frame(wxSize(900, 300));
    DataViewCtrlEx* grid = ThreeResizableColumns(frame.get());
    const int stretched = grid->GetColumn(0)->GetWidth();
    ASSERT_GT(stretched, 400);
    // A real drag of the border between the first two columns, in the header.
    guitest::DragAcross(grid->GetScreenPosition() + wxPoint(stretched, 12), -200);
    guitest::Settle();
    const int dragged = grid->GetColumn(0)->GetWidth();
    ASSERT_LT(dragged, stretched - 100) << "the drag did not take the column's border";
    for (const wxSize& size : {wxSize(1100, 300), wxSize(700, 300), wxSize(1000, 320)}) {
        frame->SetSize(size);
        frame->Layout();
        guitest::Settle();
        EXPECT_EQ(grid->GetColumn(0)->GetWidth(), dragged) << "at " << size.x;
        EXPECT_EQ(grid->GetUserWidth(0), dragged);
    }
    guitest::SaveScreenshot(frame.get(), "kit_dataview_dragged_width");
}

// Only a drag in the header makes a width the user's: fits in a row, their widths
// not on screen yet, make none. And the end of a press in the header is the
// toolkit's, wherever the button comes up: a click on a column's title (whose
// button keeps the release from the view) ends it too, so the grid goes on fitting
// its columns (a press that never ended used to keep every later fit away).
TEST(DataViewCtrlEx, AHeaderPressEndsWhereverReleasedAndOnlyADragMakesAUsersWidth) {
    guitest::TestFrame frame(wxSize(900, 300));
    DataViewCtrlEx* grid = ThreeResizableColumns(frame.get());
    grid->SetColumnWidth(1, 260);
    grid->FitColumns();
    grid->FitColumns();
    EXPECT_TRUE(guitest::PumpUntil([&] { return grid->GetColumn(1)->GetWidth() == 260; }));
    for (unsigned i = 0; i < grid->GetColumnCount(); ++i) {
        EXPECT_EQ(grid->GetUserWidth(i), -1) << "column " << i;
    }
    // Fitted: the stretch column (the first) takes what the others leave (the
    // toolkit alone would give it to the last one).
    const auto filled = [&] {
        int others = 0;
        for (unsigned i = 1; i < grid->GetColumnCount(); ++i) {
            others += grid->GetColumn(i)->GetWidth();
        }
        const int stretch = grid->GetColumn(0)->GetWidth();
        return stretch >= grid->GetClientSize().x - others - 10 && stretch <= grid->GetClientSize().x - others &&
               grid->GetColumn(2)->GetWidth() < 200;
    };
    // Title clicks (each sorts), then resizes: the columns fill the grid each time.
    for (const int width : {1100, 760}) {
        SCOPED_TRACE(width);
        ClickHeader(grid, 1);
        frame->SetSize(wxSize(width, 300));
        frame->Layout();
        EXPECT_TRUE(guitest::PumpUntil(filled)) << "the columns no longer fill the grid";
        EXPECT_EQ(grid->GetColumn(1)->GetWidth(), 260);
        for (unsigned i = 0; i < grid->GetColumnCount(); ++i) {
            EXPECT_EQ(grid->GetUserWidth(i), -1) << "a title click made column " << i << " the user's";
        }
    }
}
