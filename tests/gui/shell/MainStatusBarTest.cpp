#include <gtest/gtest.h>
#include <wx/regex.h>
#include <wx/aui/auibook.h>
#include <wx/tooltip.h>

#include <thread>

#include "gui/base/BitmapCache.h"
#include "gui/kit/LedGaugeBar.h"
#include "gui/shell/AdapterDlg.h"
#include "gui/shell/CaptureStatusPnl.h"
#include "gui/shell/MainStatusBar.h"
#include "gui/shell/StaticBitmapEx.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/shell/CaptureOptionDlg.h"
#include "gui/shell/ShellCommandIds.h"
#include "gui/shell/TarvineRoot.h"
#include "gui/base/PageContext.h"
#include "tests/gui/shell/LiveFrameTest.h"
#include "tests/gui/shell/LiveVeth.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/shell/VethPair.h"
#include "tests/gui/support/ScreenSize.h"

namespace {

TEST(MainStatusBarText, DurationAndUtilization) {
    EXPECT_EQ(MainStatusBar::DurationText(wxTimeSpan(0, 0, 0)), "Duration: 00:00:00");
    EXPECT_EQ(MainStatusBar::DurationText(wxTimeSpan(1, 2, 3)), "Duration: 01:02:03");
    EXPECT_EQ(MainStatusBar::DurationText(wxTimeSpan(26, 0, 59)), "Duration: 26:00:59");
    // Spans in ns: milliseconds below a minute, so a short trace does not read 0.
    EXPECT_EQ(MainStatusBar::DurationText(uint64_t(0)), "Duration: 00:00:00.000");
    EXPECT_EQ(MainStatusBar::DurationText(uint64_t(250999999)), "Duration: 00:00:00.250");
    EXPECT_EQ(MainStatusBar::DurationText(uint64_t(59999000000)), "Duration: 00:00:59.999");
    EXPECT_EQ(MainStatusBar::DurationText(uint64_t(3723000000000)), "Duration: 01:02:03");
    EXPECT_EQ(MainStatusBar::UtilizationText(0), "Utilization: 0.00%");
    EXPECT_EQ(MainStatusBar::UtilizationText(1234), "Utilization: 12.34%");
    EXPECT_EQ(MainStatusBar::UtilizationText(10000), "Utilization: 100.00%");
    // Packets the kernel dropped follow the count, only when there are any.
    const struct {
        uint64_t packets;
        uint64_t drops;
        const char* text;
    } packets[] = {
        {0, 0, "Packets: 0"},
        {1234567, 0, "Packets: 1,234,567"},
        {93998383, 1115251, "Packets: 93,998,383 (dropped: 1,115,251)"},
        {0, 7, "Packets: 0 (dropped: 7)"},
    };
    for (const auto& p : packets) {
        EXPECT_EQ(MainStatusBar::PacketsText(p.packets, p.drops), p.text);
    }
}

// The whole stop text of a full buffer was cut in the help field of a 1280-pixel
// window: the bar tells the first sentence, whole at that width, and the capture
// page's panel the rest.
TEST(MainStatusBarText, CaptureStopNotesAreWholeAtASmallScreensWidth) {
    guitest::TestFrame frame(wxSize(1280, 200), "Tarvine");
    auto* bar = new MainStatusBar(frame.get());
    frame->SetStatusBar(bar);
    frame->SetSize(wxSize(1280, 200));
    frame->SendSizeEvent();
    guitest::Settle();
    wxRect help;
    bar->GetFieldRect(0, help);
    for (CaptureStopReason reason : {CaptureStopReason::BufferFull, CaptureStopReason::FileCount,
                                     CaptureStopReason::SaveFailed}) {
        const wxString note = MainStatusBar::CaptureStopNote(reason);
        ASSERT_FALSE(note.empty());
        EXPECT_TRUE(CaptureStopText(reason).StartsWith(note.BeforeLast('.'))) << note;
        EXPECT_LT(bar->GetTextExtent(note).x + 8, help.width) << note;
    }
    EXPECT_EQ(MainStatusBar::CaptureStopNote(CaptureStopReason::BufferFull),
              "The capture stopped by itself: its buffer is full.");
    EXPECT_TRUE(MainStatusBar::CaptureStopNote(CaptureStopReason::None).empty());
    EXPECT_TRUE(MainStatusBar::CaptureStopNote(CaptureStopReason::User).empty());
}

// A count of ten digits with separators and a dropped count beside it, on frames
// as wide as the screens people use: the packet field holds the whole text as the
// bar draws it (its font's extent and the margins within the field's rectangle),
// and no control of the bar (the gauge, the link dot) lies over the field.
TEST(MainStatusBarText, ATenDigitCountWithDropsFitsItsFieldAtEveryWidth) {
    const struct {
        int width;
        uint64_t packets;
        uint64_t drops;
    } kCases[] = {
        {1280, 9876543210, 0},          {1280, 9876543210, 3887733}, {1280, 4294967295, 9999999999},
        {1600, 9876543210, 3887733},    {1600, 4315612345, 0},       {1600, 9999999999, 9999999999},
        {1920, 9876543210, 1234567890}, {1920, 1000000000, 1},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(testing::Message() << row.width << " wide, " << row.packets << " (" << row.drops << ")");
        // A frame as wide as its screen: the program keeps every window within it.
        guitest::ScreenOfSize screen(wxSize(row.width, row.width * 5 / 8));
        if (!screen.Resizable()) {
            GTEST_SKIP() << "the X server cannot show a screen " << row.width << " wide";
        }
        guitest::TestFrame frame(wxSize(row.width, 200), "Tarvine");
        auto* bar = new MainStatusBar(frame.get());
        frame->SetStatusBar(bar);
        // The manager fits a new window to the screen; a size asked for once it is
        // placed is kept, on a screen as wide as the frame or not.
        frame->SetSize(wxSize(row.width, 200));
        guitest::WaitUntilPlaced(frame.get());
        frame->SendSizeEvent();
        guitest::Settle();
        ASSERT_EQ(frame->GetSize().x, row.width);
        ASSERT_EQ(bar->GetSize().x, frame->GetClientSize().x);
        // From the first count on, as a capture's count grows and drops come.
        for (const uint64_t packets : {uint64_t(0), uint64_t(431564), row.packets}) {
            bar->ShowPackets(packets, packets == row.packets ? row.drops : 0);
            guitest::Settle();
        }
        const wxString text = bar->GetStatusText(3);
        EXPECT_EQ(text, MainStatusBar::PacketsText(row.packets, row.drops));
        wxRect field;
        ASSERT_TRUE(bar->GetFieldRect(3, field));
        // The bar draws a field's text from its left edge in, with a margin a side.
        EXPECT_LE(bar->GetTextExtent(text).x + 8, field.width) << text;
        for (wxWindow* child : bar->GetChildren()) {
            EXPECT_FALSE(child->GetRect().Intersects(field))
                << child->GetClassInfo()->GetClassName() << " at " << child->GetRect().x << ".."
                << child->GetRect().GetRight() << " over the field " << field.x << ".." << field.GetRight();
        }
        // Every field keeps its room: the help field is what gives way.
        for (int other = 4; other <= 5; ++other) {
            wxRect rect;
            ASSERT_TRUE(bar->GetFieldRect(other, rect));
            EXPECT_GT(rect.x, field.GetRight());
        }
        if (row.width == 1600 && row.drops != 0 && row.packets == 9876543210) {
            guitest::SaveScreenshot(bar, "main-status-bar-ten-digits-1600");
        }
    }
}

bool Shows(wxStaticBitmapEx* dot, const char* picture) {
    return dot->GetBitmap().IsSameAs(*BitmapCache::Instance()->GetBitmap(picture));
}

wxString ToolTip(wxWindow* window) {
    return window->GetToolTip() != nullptr ? window->GetToolTip()->GetTip() : wxString();
}

// The bar on a frame, with the real engine behind it.
class MainStatusBarTest : public testing::Test {
protected:
    MainStatusBarTest() : m_frame(wxSize(900, 200), "Tarvine") {
        m_bar = new MainStatusBar(m_frame.get());
        m_frame->SetStatusBar(m_bar);
        m_frame->SendSizeEvent();
        guitest::Settle();
    }
    ~MainStatusBarTest() override { TarvineRoot::Instance()->StopTimer(); }
    void SetUp() override { SKIP_WITHOUT_MONITOR(); }

    // The root's timer delivers one tick at once.
    void Tick() {
        TarvineRoot::Instance()->StartTimer();
        TarvineRoot::Instance()->StopTimer();
        guitest::Settle();
    }

    // Every text field holds its text with a margin a side.
    void ExpectNothingCutOff() {
        for (int field = 1; field <= 3; ++field) {
            wxRect rect;
            m_bar->GetFieldRect(field, rect);
            EXPECT_LE(m_bar->GetTextExtent(m_bar->GetStatusText(field)).x + 8, rect.width) << m_bar->GetStatusText(field);
        }
    }

    ShellTestEngine m_engine;
    guitest::TestFrame m_frame;
    MainStatusBar* m_bar = nullptr;
};

TEST_F(MainStatusBarTest, FieldsBeforeTheFirstTickThenALoopbackMonitor) {
    ASSERT_EQ(m_bar->GetFieldsCount(), 6);
    // The last fixed field keeps 6 pixels beside the grip while not maximized; the
    // duration's and start time's fields are at least 130 and 180 and as wide as
    // their texts need within the field's borders.
    const std::vector<int> widths = m_bar->GetWidths();
    EXPECT_EQ(widths, (std::vector<int>{-1, widths[1], widths[2], 130, 150, 36}));
    EXPECT_GE(widths[1], 130);
    EXPECT_LE(widths[1], 140);
    EXPECT_GE(widths[2], 180);
    EXPECT_EQ(m_bar->GetStatusText(1), "Duration: 00:00:00");
    EXPECT_TRUE(m_bar->GetStatusText(2).StartsWith("Start Time: ")) << m_bar->GetStatusText(2);
    wxDateTime start;
    wxString::const_iterator end;
    EXPECT_TRUE(start.ParseFormat(m_bar->GetStatusText(2).Mid(12), wxDefaultDateTimeFormat, &end));
    EXPECT_LE(std::abs((wxDateTime::Now() - start).GetSeconds().ToLong()), 5);
    EXPECT_EQ(m_bar->GetStatusText(3), "Packets: 0");
    EXPECT_TRUE(Shows(m_bar->GetLinkDot(), "dot_red.png"));

    // The gauge and the dot sit in their fields, vertically centred.
    wxRect field;
    m_bar->GetFieldRect(4, field);
    const wxRect gauge = m_bar->GetGauge()->GetRect();
    EXPECT_EQ(gauge.GetSize(), wxSize(140, 12));
    EXPECT_EQ(gauge.x, field.x + 3);
    EXPECT_NEAR(gauge.y + gauge.height / 2.0, field.y + field.height / 2.0, 1.0);
    EXPECT_EQ(m_bar->GetGauge()->GetRange(), 10000);
    m_bar->GetFieldRect(5, field);
    const wxRect dot = m_bar->GetLinkDot()->GetRect();
    EXPECT_EQ(dot.x, field.x + 5);
    EXPECT_NEAR(dot.y + dot.height / 2.0, field.y + field.height / 2.0, 1.0);
    EXPECT_LE(dot.GetRight(), field.GetRight());

    // The loopback adapter is always up and carries nothing.
    ASSERT_TRUE(ShellTestEngine::Monitor().Start(AdapterDlg::LoopbackAdapter(), true));
    Tick();
    EXPECT_TRUE(Shows(m_bar->GetLinkDot(), "dot_green.png"));
    EXPECT_EQ(ToolTip(m_bar->GetLinkDot()), "Link Up");
    EXPECT_EQ(m_bar->GetGauge()->GetValue(), 0);
    EXPECT_EQ(ToolTip(m_bar->GetGauge()), "Utilization: 0.00%");
    EXPECT_EQ(m_bar->GetStatusText(3), "Packets: 0");
    m_bar->SetStatusText("For Help, press F1!", 0);
    guitest::Settle();
    ExpectNothingCutOff();
    guitest::SaveScreenshot(m_bar, "main-status-bar-loopback");
}

TEST_F(MainStatusBarTest, LiveAdapterCountsPacketsAndFillsTheGauge) {
    LIVE_VETH_OR_SKIP(veth, listed);
    // 100 bit/s: a second of this traffic is more than the link can carry.
    AdapterInfo adapter = listed;
    adapter.linkSpeed = 1;
    ASSERT_TRUE(ShellTestEngine::Monitor().Start(adapter, true));
    int sent = 0;
    const bool full = guitest::PumpUntil(
        [&] {
            sent += veth.Send(100, 600);
            // The traffic's pace while the gauge is watched, no wait for the bar.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return ShellTestEngine::Monitor().GetUtilization() == 10000 && sent >= 1000;
        });
    ASSERT_TRUE(full) << "utilisation " << ShellTestEngine::Monitor().GetUtilization();
    ASSERT_TRUE(guitest::PumpUntil([&] { return ShellTestEngine::Monitor().GetTotalPackets() >= 1000u; }));
    Tick();

    const wxString packets = m_bar->GetStatusText(3);
    EXPECT_TRUE(wxRegEx("^Packets: [1-9][0-9]{0,2}(,[0-9]{3})+$").Matches(packets)) << packets;
    wxString digits = packets.Mid(9);
    digits.Replace(",", "");
    unsigned long count = 0;
    EXPECT_TRUE(digits.ToULong(&count));
    EXPECT_GE(count, 1000u);
    EXPECT_EQ(m_bar->GetGauge()->GetValue(), 10000);
    EXPECT_EQ(ToolTip(m_bar->GetGauge()), "Utilization: 100.00%");
    EXPECT_TRUE(Shows(m_bar->GetLinkDot(), "dot_green.png"));
    // Every segment lit: the last one is bright red.
    const wxBitmap gauge = guitest::PaintToBitmap(wxSize(140, 12), [&](wxDC& dc) { m_bar->GetGauge()->Render(dc); });
    const int segments = LedGaugeBar::SegmentCount(140, 3);
    EXPECT_EQ(guitest::PixelAt(gauge, (segments - 1) * 3 + 1, 6), LedGaugeBar::SegmentColour(segments - 1, segments, true));
    m_bar->SetStatusText("For Help, press F1!", 0);
    guitest::Settle();
    ExpectNothingCutOff();
    guitest::SaveScreenshot(m_bar, "main-status-bar-live");
}

// A burst into the capture buffer of a paused receive thread overflows it: the
// packet field says how many the kernel dropped, and a reset clears that again.
TEST_F(MainStatusBarTest, KernelDropsShowInThePacketField) {
    LIVE_VETH_OR_SKIP(veth, adapter);
    IMonitorObj& monitor = ShellTestEngine::Monitor();
    ASSERT_TRUE(monitor.Start(adapter, true));
    Tick();
    EXPECT_EQ(m_bar->GetStatusText(3), "Packets: 0");
    monitor.Pause();
    const int sent = veth.Send(16000, 1400);  // well over the 8 MiB buffer
    monitor.Resume();
    ASSERT_TRUE(guitest::PumpUntil([&] { return monitor.GetKernelDrops() > 0; })) << sent << " sent";
    Tick();
    const wxString text = m_bar->GetStatusText(3);
    EXPECT_TRUE(wxRegEx("^Packets: [0-9,]+ \\(dropped: [1-9][0-9,]*\\)$").Matches(text)) << text;
    guitest::Settle();
    ExpectNothingCutOff();
    guitest::SaveScreenshot(m_bar, "main-status-bar-drops");

    // A reset clears the drops with the packets. The far end's own late answers to
    // the flood (ICMP, ARP) may still bring a frame or two after it.
    ASSERT_TRUE(WaitForMonitorToSettle(monitor));
    monitor.ResetStatistics();
    Tick();
    EXPECT_EQ(monitor.GetKernelDrops(), 0u);
    EXPECT_TRUE(wxRegEx("^Packets: [0-3]$").Matches(m_bar->GetStatusText(3))) << m_bar->GetStatusText(3);
    monitor.Stop();
}

// A flood the receive thread cannot keep up with while a capture runs: the
// kernel drops frames the capture never sees, and the bar says so whatever page is
// current, each page with its own count: the capture page the capture's packets
// and the frames it lacks, the monitor page the monitor's packets and drops.
class StatusBarDropsOnEveryPage : public LiveFrameTest {
protected:
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        m_frame->GetEventHandler()->ProcessEvent(event);
    }
    wxString PacketField() {
        m_frame->GetMainStatusBar()->UpdateFigures();
        return m_frame->GetMainStatusBar()->GetStatusText(3);
    }
};

TEST_F(StatusBarDropsOnEveryPage, DroppedFramesShowOnTheCapturePageAndTheMonitorPage) {
    wxTEST_DIALOG(Command(ID_START_CAPTURE), wxExpectDismissableModal<CaptureOptionDlg>(wxID_OK));
    ASSERT_FALSE(Capture().IsStopped());
    guitest::Settle();
    ASSERT_NE(TarvineRoot::Instance()->GetCurrentPage(), nullptr);
    ASSERT_EQ(TarvineRoot::Instance()->GetCurrentPage()->GetType(), PAGE_CAPTURE);
    EXPECT_TRUE(wxRegEx("^Packets: [0-9,]+$").Matches(PacketField())) << PacketField();

    IMonitorObj& monitor = ShellTestEngine::Monitor();
    monitor.Pause();
    const int sent = m_veth->Send(16000, 1400);  // well over the 8 MiB buffer
    monitor.Resume();
    CaptureStatistics statistics;
    ASSERT_TRUE(guitest::WaitUntil([&] { return Capture().GetStatistics(statistics).kernelDrops > 0; },
                                   "the capture to count the kernel's drops"))
        << sent << " sent";
    ASSERT_TRUE(guitest::WaitUntil([&] { return monitor.GetKernelDrops() > 0; }, "the monitor's drops"));
    Command(ID_STOP_CAPTURE);  // the figures stand still from here
    Capture().GetStatistics(statistics);
    EXPECT_EQ(PacketField(), MainStatusBar::PacketsText(statistics.packetsCaptured,
                                                        statistics.kernelDrops + statistics.packetsDropped));
    EXPECT_TRUE(wxRegEx("^Packets: [0-9,]+ \\(dropped: [1-9][0-9,]*\\)$").Matches(PacketField())) << PacketField();
    // The kernel's drops while the capture ran are the monitor's too.
    EXPECT_LE(statistics.kernelDrops, monitor.GetKernelDrops());

    m_frame->GetNotebook()->SetSelection(0);
    guitest::Settle();
    ASSERT_EQ(TarvineRoot::Instance()->GetCurrentPage()->GetType(), PAGE_MONITOR);
    EXPECT_TRUE(wxRegEx("^Packets: [0-9,]+ \\(dropped: [1-9][0-9,]*\\)$").Matches(PacketField())) << PacketField();
    guitest::SaveScreenshot(m_frame->GetMainStatusBar(), "main-status-bar-monitor-drops");
}

}  // namespace
