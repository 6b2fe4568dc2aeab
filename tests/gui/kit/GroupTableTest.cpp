// The grouped counter grid: counters side by side under spanning headers, the
// grid's own row and column counts kept in step with the table, the cell looks,
// refresh on a page update without losing scroll or selection, and a screenshot
// of counters counted from a real capture.
#include <gtest/gtest.h>
#include <wx/settings.h>

#include <functional>

#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/GroupTable.h"
#include "tests/gui/kit/KitTestHelpers.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// A counter whose values come from a function of the row; counts its reads.
class FunctionCounter : public GroupCounter {
public:
    // The number of labels is the counter's number of rows, which the tests rely on: nine labels
    // give nine rows. They are set in the body because m_labels belongs to the base class and
    // cannot be in this initializer list.
    FunctionCounter(const wxString& title, int first, int second, std::vector<wxString> labels,
                    std::function<wxString(int)> value, int* reads = nullptr)
        : GroupCounter(title, first, second), m_value(std::move(value)), m_reads(reads) {
        m_labels = std::move(labels);
    }
    wxString GetValue(int row) override {
        // Counting is optional, and a counter made without a place for it has null here.
        if (m_reads) {
            ++*m_reads;
        }
        return m_value(row);
    }

private:
    std::function<wxString(int)> m_value;
    // Points at a variable of the test, which must outlive the grid that reads through this
    // counter.
    int* m_reads;
};

// Labels(3, "row") gives "row 0", "row 1" and "row 2"; a count of 0 gives none and so a counter
// without rows.
std::vector<wxString> Labels(int count, const char* prefix) {
    std::vector<wxString> labels;
    for (int i = 0; i < count; ++i) {
        labels.push_back(wxString::Format("%s %d", prefix, i));
    }
    return labels;
}

// The value is ten times the row, so a cell's text tells which row it was read from: row 8 shows
// "80". The widths are those of the label column and the value column, in that order.
FunctionCounter* NumberedCounter(const wxString& title, int rows, int first = 120, int second = 80,
                                 int* reads = nullptr) {
    return new FunctionCounter(
        title, first, second, Labels(rows, "label"), [](int row) { return wxString::Format("%d", row * 10); },
        reads);
}

TEST(GroupTable, CountersSideBySideKeepTheGridInStep) {
    guitest::TestFrame frame;
    auto* grid = new GroupTable(frame.get(), wxID_ANY);
    GroupTableModel* model = grid->GetModel();
    EXPECT_EQ(grid->GetTable(), model);
    struct Step {
        std::function<void()> action;
        int rows, cols;
    };
    // The steps build on each other and must run in this order. Each counter adds two columns,
    // while the rows follow the longest counter, not the latest: after 9, 3 and 5 labels there are
    // 9 rows and 6 columns. The last step shows that a cleared table starts again from nothing,
    // with 2 rows and not 9.
    const Step steps[] = {
        {[&] { model->Clear(); }, 0, 0},  // nothing to remove
        {[&] { model->AddCounter(NumberedCounter("Nine", 9)); }, 9, 2},
        {[&] { model->AddCounter(NumberedCounter("Three", 3, 90, 60)); }, 9, 4},
        {[&] { model->AddCounter(NumberedCounter("Five", 5)); }, 9, 6},
        {[&] { model->Clear(); }, 0, 0},
        {[&] { model->AddCounter(NumberedCounter("Two", 2)); }, 2, 2},
    };
    for (const Step& step : steps) {
        step.action();
        EXPECT_EQ(model->GetNumberRows(), step.rows);
        EXPECT_EQ(model->GetNumberCols(), step.cols);
        // The grid counts what the table's messages told it.
        EXPECT_EQ(grid->GetNumberRows(), step.rows);
        EXPECT_EQ(grid->GetNumberCols(), step.cols);
    }
}

TEST(GroupTable, CellsShowLabelsAndValuesWithTheirLooks) {
    guitest::TestFrame frame;
    auto* grid = new GroupTable(frame.get(), wxID_ANY);
    GroupTableModel* model = grid->GetModel();
    model->AddCounter(NumberedCounter("Nine", 9, 130, 70));
    model->AddCounter(NumberedCounter("Three", 3, 90, 60));
    EXPECT_EQ(grid->GetColSize(0), 130);
    EXPECT_EQ(grid->GetColSize(1), 70);
    EXPECT_EQ(grid->GetColSize(2), 90);
    EXPECT_EQ(grid->GetColSize(3), 60);
    EXPECT_EQ(model->GetCounterTitle(1), "Three");
    struct Cell {
        int row, col;
        wxString text;
    };
    // The second counter takes columns 2 and 3 and has three rows, so its row 2 shows "20" and its
    // rows 3 and 8 are blank. Column 4 is one past the last, and the table has to answer it with
    // an empty text too.
    const Cell cells[] = {{0, 0, "label 0"}, {8, 1, "80"}, {2, 2, "label 2"}, {2, 3, "20"},
                          {3, 2, ""},        {8, 3, ""},   {0, 4, ""}};
    for (const Cell& c : cells) {
        EXPECT_EQ(grid->GetCellValue(c.row, c.col), c.text) << c.row << "," << c.col;
        // Not even the blank cells count as empty. wxGrid lets a long text run over into
        // neighbours that the table calls empty, so this answer keeps a label within its own
        // column.
        EXPECT_FALSE(model->IsEmptyCell(c.row, c.col));
    }
    // Writing is ignored: the value still comes from the counter, 0 * 10 for row 0.
    model->SetValue(0, 1, "changed");
    EXPECT_EQ(grid->GetCellValue(0, 1), "0");
    for (int col = 0; col < 4; ++col) {
        // Row 5 is past the end of the second counter, so columns 2 and 3 also show that the looks
        // depend on the column alone and go on below the last value.
        wxGridCellAttr* attr = model->GetAttr(5, col, wxGridCellAttr::Any);
        int horizontal = 0, vertical = 0;
        attr->GetAlignment(&horizontal, &vertical);
        EXPECT_EQ(horizontal, col % 2 == 0 ? wxALIGN_LEFT : wxALIGN_RIGHT) << col;
        EXPECT_EQ(vertical, wxALIGN_CENTRE);
        // Label columns are the even ones and have a grey of their own; value columns set none and
        // keep the grid's default.
        EXPECT_EQ(attr->HasBackgroundColour(), col % 2 == 0);
        if (col % 2 == 0) {
            EXPECT_EQ(attr->GetBackgroundColour(), wxColour(232, 232, 232));
        }
        // GetAttr hands over a counted reference, which the caller gives back; without this the
        // attribute would leak.
        attr->DecRef();
    }
    EXPECT_FALSE(grid->IsEditable());
    EXPECT_EQ(grid->GetRowLabelSize(), 0);
    EXPECT_EQ(grid->GetColLabelSize(), 20);
    EXPECT_EQ(grid->GetSelectionMode(), wxGrid::wxGridSelectRows);
}

TEST(GroupTable, HeaderCellSpansItsTwoColumnsAndAZeroWidthOneIsNotDrawn) {
    guitest::TestFrame frame;
    auto* grid = new GroupTable(frame.get(), wxID_ANY);
    grid->GetModel()->AddCounter(NumberedCounter("Wide", 3, 100, 60));
    grid->GetModel()->AddCounter(NumberedCounter("Hidden", 3, 0, 0));
    const wxSize size(200, 20);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    // A colour the header does not use, so a pixel that still has it was not painted.
    const wxColour background(255, 0, 255);
    const wxBitmap wide = guitest::PaintToBitmap(
        size, [&](wxDC& dc) { grid->DrawGroupLabel(dc, 0); }, background);
    // Shadow along the top and bottom of both columns and at the right end of the
    // second; white at the left edge.
    EXPECT_EQ(guitest::PixelAt(wide, 50, 0), shadow);
    EXPECT_EQ(guitest::PixelAt(wide, 150, 19), shadow);
    // The columns are 100 and 60 wide, so the header covers x from 0 to 159. This is its last
    // pixel, and x = 170 below must be untouched.
    EXPECT_EQ(guitest::PixelAt(wide, 159, 10), shadow);
    EXPECT_EQ(guitest::PixelAt(wide, 0, 10), *wxWHITE);
    // Past the border between the columns at x = 100: the white under the top shadow runs on, as
    // the two columns share one header cell.
    EXPECT_EQ(guitest::PixelAt(wide, 120, 1), *wxWHITE);
    EXPECT_EQ(guitest::PixelAt(wide, 170, 10), background);
    const wxBitmap hidden = guitest::PaintToBitmap(
        size, [&](wxDC& dc) { grid->DrawGroupLabel(dc, 1); }, background);
    // Samples the whole bitmap, not only the place at x = 160 where this header would start,
    // because a cell without width could still leave its edge lines or title elsewhere.
    for (int x = 0; x < size.x; x += 7) {
        for (int y = 0; y < size.y; y += 3) {
            ASSERT_EQ(guitest::PixelAt(hidden, x, y), background) << x << "," << y;
        }
    }
}

TEST(GroupTable, UpdateEventRepaintsNewValuesAndKeepsScrollAndSelection) {
    // Declared before the frame: its grid reads them until it is gone.
    int value = 1;
    int reads = 0;
    guitest::TestFrame frame(wxSize(400, 160));
    auto* grid = new GroupTable(frame.get(), wxID_ANY);
    grid->GetModel()->AddCounter(new FunctionCounter(
        "Live", 150, 100, Labels(30, "row"), [&](int row) { return wxString::Format("%d", value * row); },
        &reads));
    frame->Layout();
    guitest::Settle();
    // Moves away from the top first, since a grid that was never scrolled would keep its position
    // whatever the update did.
    grid->Scroll(0, 10);
    guitest::Settle();
    grid->SelectRow(12);
    guitest::Settle();
    EXPECT_TRUE(grid->IsInSelection(12, 1));
    int scrollX = 0, scrollY = 0;
    grid->GetViewStart(&scrollX, &scrollY);
    ASSERT_GT(scrollY, 0);

    value = 1000;
    // Reset right before the event, so that reads counted from here on come from the update and
    // not from the first painting.
    reads = 0;
    UpdateEvent update(0);
    grid->GetEventHandler()->ProcessEvent(update);
    // Painting follows later from the event loop, hence the wait. This has to come before the
    // GetCellValue below, which reads the counter itself and would raise the count without any
    // repaint.
    EXPECT_TRUE(guitest::PumpUntil([&] { return reads > 0; })) << "the values were not read again";
    int afterX = 0, afterY = 0;
    grid->GetViewStart(&afterX, &afterY);
    EXPECT_EQ(afterY, scrollY);
    EXPECT_TRUE(grid->IsInSelection(12, 0));
    // Row 12 times the new value 1000; with the old value 1 it would be "12".
    EXPECT_EQ(grid->GetCellValue(12, 1), "12000");
    EXPECT_FALSE(guitest::SaveScreenshot(frame.get(), "grouptable-after-update").empty());
}

// Counters of mixed.pcap from its decoded packets.
struct CaptureCounts {
    unsigned packets = 0, arp = 0, ip = 0, tcp = 0, udp = 0, icmp = 0, fragments = 0, vlan = 0;
    uint64_t bytes = 0;
    // By protocol name. Looking up a name that did not occur adds it with 0, so a counter for it
    // shows zero.
    std::map<std::string, unsigned> protocols;
};

TEST(GroupTable, ScreenshotOfCountersOfACapture) {
    CaptureCounts counts;
    for (const PacketInfo& p : kittest::CapturePackets("mixed.pcap")) {
        ++counts.packets;
        counts.bytes += p.wireLength;
        counts.arp += p.etherType == 0x0806;
        counts.ip += p.etherType == 0x0800;
        // The IP protocol number is looked at only for IPv4 packets, which makes TCP, UDP and ICMP
        // parts of the IPv4 count. Each comparison adds 0 or 1.
        counts.tcp += p.etherType == 0x0800 && p.ipProtocol == 6;
        counts.udp += p.etherType == 0x0800 && p.ipProtocol == 17;
        counts.icmp += p.etherType == 0x0800 && p.ipProtocol == 1;
        counts.fragments += p.isFragment != 0;
        ++counts.protocols[p.protocol];
    }
    // Ends the test if the count differs, as the average below divides by it. With these totals
    // the average is 153820 / 331, cut to 464.
    ASSERT_EQ(counts.packets, 331u);
    EXPECT_EQ(counts.bytes, 153820u);  // capinfos: data size

    // Declared before the frame: its grid reads them until it is gone.
    const std::vector<std::function<wxString()>> packetValues = {
        [&] { return FormatCount(counts.packets); },
        [&] { return FormatByteSize(counts.bytes); },
        [&] { return FormatCount(static_cast<unsigned>(counts.bytes / counts.packets)); },
        [&] { return FormatCount(counts.arp); },
        [&] { return FormatCount(counts.ip); },
        [&] { return FormatCount(counts.tcp); },
        [&] { return FormatCount(counts.udp); },
        [&] { return FormatCount(counts.icmp); },
        [&] { return FormatCount(counts.fragments); },
    };
    // Indexed by row without a check, so the names must stand in the order of the labels given to
    // the counter below, and a value may be asked for only in a row that has a label. The same
    // holds for packetValues and its nine labels.
    const std::vector<std::string> applications = {"HTTP", "DNS", "SMTP"};
    guitest::TestFrame frame(wxSize(560, 260), "counters of mixed.pcap");
    auto* grid = new GroupTable(frame.get(), wxID_ANY);
    grid->GetModel()->AddCounter(new FunctionCounter(
        "Packets", 150, 100,
        {"Packets", "Bytes", "Average size", "ARP", "IPv4", "TCP", "UDP", "ICMP", "IP fragments"},
        [&](int row) { return packetValues[row](); }));
    grid->GetModel()->AddCounter(
        new FunctionCounter("Applications", 130, 90, {"HTTP", "DNS", "SMTP"},
                            [&](int row) { return FormatCount(counts.protocols[applications[row]]); }));
    frame->Layout();
    guitest::Settle();
    // The longer counter decides: nine rows for "Packets", although "Applications" fills only
    // three.
    EXPECT_EQ(grid->GetNumberRows(), 9);
    EXPECT_EQ(grid->GetCellValue(0, 1), "331");
    EXPECT_FALSE(guitest::SaveScreenshot(frame.get(), "grouptable-mixed").empty());
}

}  // namespace

// Counters wider than the grid can be scrolled to: the values at the right used
// to vanish without a horizontal scroll bar when the grid was made narrower.
TEST(GroupTable, CountersWiderThanTheGridScrollIntoView) {
    guitest::TestFrame frame(wxSize(400, 300));
    auto* grid = new GroupTable(frame.get(), wxID_ANY);
    GroupTableModel* model = grid->GetModel();
    // Four counters of 120 + 80 pixels make 800, twice the width of the frame.
    for (const char* title : {"Client", "Server", "Global", "HTTP"}) {
        model->AddCounter(NumberedCounter(title, 8, 120, 80));
    }
    frame->Layout();
    guitest::Settle();
    int wide = 0;
    for (int col = 0; col < grid->GetNumberCols(); ++col) {
        wide += grid->GetColSize(col);
    }
    // Without this the grid would need no scrolling and the checks below would show nothing.
    ASSERT_GT(wide, grid->GetGridWindow()->GetClientSize().x);
    int unitX = 0;
    int unitY = 0;
    grid->GetScrollPixelsPerUnit(&unitX, &unitY);
    ASSERT_GT(unitX, 0);
    // The scroll range counts in units, not pixels, so rounding may cost up to one unit at the
    // end. With units of 15 pixels, for example, 800 - 15 = 785 pixels would have to be reached.
    EXPECT_GE((grid->GetScrollRange(wxHORIZONTAL) + 1) * unitX, wide - unitX) << "no horizontal scrolling";
    // Scrolled to its end, the last value column is in view.
    grid->Scroll(grid->GetScrollRange(wxHORIZONTAL), 0);
    guitest::Settle();
    int firstX = 0;
    int firstY = 0;
    // Turns the window's left edge into a position on the unscrolled grid. Adding the width of the
    // window gives the rightmost pixel in view, which must come within one unit of the end of the
    // last column.
    grid->CalcUnscrolledPosition(0, 0, &firstX, &firstY);
    EXPECT_GE(firstX + grid->GetGridWindow()->GetClientSize().x, wide - unitX);
    guitest::SaveScreenshot(frame.get(), "kit_group_table_scrolled");
}
