/*
 * Checks the capture status figures from the text formatting up to the finished view. The first
 * two tests work on plain values and a statistics struct, without an engine or a window. The last
 * one starts the engine, puts the view in a frame and waits for a timer tick before it reads the
 * gauges and the table.
 */
#include <gtest/gtest.h>

#include <wx/sizer.h>

#include <cmath>

#include "gui/base/SharedHelpers.h"
#include "gui/kit/GroupTable.h"
#include "gui/shell/CaptureStatusCounter.h"
#include "gui/shell/CaptureStatusPnl.h"
#include "probecore/include/ICaptureObj.h"
#include "tests/gui/shell/ShellTestKit.h"

namespace {

TEST(FormatScaledCountTest, ScalesByThousandsAndRoundsUp) {
    struct Case {
        uint64_t value;
        const char* text;
    };
    // Two decimals, rounded up: 1234 is 1.234 K and becomes "1.24 K". A unit is left only above
    // 1000 of it, so 1000000 is still "1000.00 K", and one past 1000 T gives "N/A".
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1000"},
        {1001, "1.01 K"},
        {1234, "1.24 K"},
        {1000000, "1000.00 K"},
        {123456789, "123.46 M"},
        {5123000000ULL, "5.13 G"},
        {2341000000000ULL, "2.35 T"},
        {1000000000000000ULL, "1000.00 T"},
        {1000000000000001ULL, "N/A"},
        {UINT64_MAX, "N/A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatScaledCount(c.value), c.text) << c.value;
    }
}

TEST(CaptureStatusCounterTest, RowsShowTheStatistics) {
    CaptureStatistics s;
    // The counter keeps the pointer and reads through it on each call: the fields set further down
    // show up without telling it, and s has to outlive it.
    CaptureStatusCounter counter(&s);
    ASSERT_EQ(counter.GetLabelCount(), 9);
    EXPECT_EQ(counter.GetLabel(2), "Packets Rejected");
    // Before any capture.
    EXPECT_EQ(counter.GetValue(0), "0");
    EXPECT_EQ(counter.GetValue(5), "N/A");
    // Rows run from 0 to 8, so 9 and -1 are just outside on either side and give empty text.
    EXPECT_EQ(counter.GetValue(9), "");
    EXPECT_EQ(counter.GetValue(-1), "");

    s.packetsSeen = 1234567;
    s.packetsCaptured = 1000000;
    s.bytesSeen = 2048;
    s.bytesCaptured = 1000;
    s.bufferInUse = 1048576;
    s.duration = 61500000000ULL;  // 1 min 1.5 s
    s.lastFileName = L"/tmp/run_3.pcap";
    EXPECT_EQ(counter.GetValue(0), "1,234,567");
    EXPECT_EQ(counter.GetValue(1), "1,000,000");
    // Derived, not stored: 1234567 seen less 1000000 captured.
    EXPECT_EQ(counter.GetValue(2), "234,567");
    EXPECT_EQ(counter.GetValue(3), FormatByteSize(2048));
    EXPECT_EQ(counter.GetValue(4), "1000 B");
    EXPECT_EQ(counter.GetValue(5), "/tmp/run_3.pcap");
    EXPECT_FALSE(counter.GetValue(6).empty());
    EXPECT_TRUE(counter.GetValue(7).Contains("01")) << counter.GetValue(7);
    EXPECT_EQ(counter.GetValue(8), FormatByteSize(1048576));
}

// A capture that never started: the view shows zeros on the real capture object.
TEST(CaptureStatusPnlTest, BeforeAnyCaptureEverythingIsZero) {
    ShellTestEngine engine;
    if (!ShellTestEngine::HasMonitor()) {
        GTEST_SKIP() << "the engine library has no monitor and capture objects yet";
    }
    guitest::TestFrame frame(wxSize(700, 560));
    // Created before the view, so the first tick cannot be missed.
    guitest::EventCount ticks(wxEVT_TIMER);
    // The frame is its parent and destroys it, hence no delete here.
    auto* view = new CaptureStatusPnl(frame.get(), IModuleRoot::GetCaptureObj());
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(view, 1, wxEXPAND);
    frame->Layout();
    ticks.WaitFor(1, "a tick of the view's timer");
    guitest::Settle();
    EXPECT_EQ(view->GetBufferGauge()->GetText(), "0.0%");
    EXPECT_EQ(view->GetRateGauge()->GetText(), "0");
    EXPECT_EQ(view->GetRateGauge()->GetValue(), 0.0);
    EXPECT_EQ(view->GetRateGauge()->GetLabels().size(), 7u);
    EXPECT_EQ(view->GetBufferGauge()->GetLabels().size(), 11u);
    EXPECT_EQ(view->GetTable()->GetCellValue(0, 1), "0");
    EXPECT_EQ(view->GetTable()->GetCellValue(5, 1), "N/A");
    // The gauge clamps: a half-full buffer points up, a million packets fills it.
    view->GetBufferGauge()->SetValue(0.5, "50.0%");
    EXPECT_EQ(view->GetBufferGauge()->GetValue(), 0.5);
    // log10(2000000) is about 6.30, and divided by 6 about 1.05, just over the top of the gauge.
    view->GetRateGauge()->SetValue(std::log10(2e6) / 6, "2.01 M");
    EXPECT_EQ(view->GetRateGauge()->GetValue(), 1.0);
    // The logarithm of a zero rate is minus infinity, which has to land on 0.
    view->GetRateGauge()->SetValue(-INFINITY, "0");
    EXPECT_EQ(view->GetRateGauge()->GetValue(), 0.0);
}

}  // namespace
