// The utilisation a live monitor shows counts what each frame costs the wire:
// 60-byte frames at 2,000 a second go out of a veth pair the test makes while the
// monitor watches it. A packet socket hands a frame without its 4 bytes of check
// sequence; with them and 20 of preamble and inter-frame gap it takes 84 bytes of
// the link. Every closed second's utilisation reads 84 bytes a frame over the
// link's capacity, as the monitor's tick gives it and as the Utilisation Trend
// draws it.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gui/base/MonitorPageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/overview/ComponentTrend.h"
#include "probecore/include/IMonitorObj.h"
#include "tests/gui/overview/ChartPixels.h"
#include "tests/gui/shell/LiveVeth.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/shell/VethPair.h"

namespace {

constexpr int kSmallestFrame = 60;
constexpr double kWireBytesPerFrame = 84.0;
constexpr int kFramesPerSecond = 2000;
constexpr int kSlotsPerSecond = 20;

void RefreshTrend(wxWindow* trend) {
    UpdateEvent event(0);
    trend->GetEventHandler()->ProcessEvent(event);
}

// The wire bytes a frame that utilisation (hundredths of a percent) of a stretch
// of elapsed ns on a link of linkSpeed units of 100 bit/s stands for, when the
// stretch carried packets frames.
double BytesPerFrame(double hundredths, uint64_t elapsed, uint32_t linkSpeed, uint64_t packets) {
    const double capacityBytes = double(linkSpeed) * 100.0 / 8.0 * double(elapsed) / 1e9;
    return hundredths / 10000.0 * capacityBytes / double(packets);
}

}  // namespace

TEST(LiveUtilisation, SmallFramesCostTheWireTheirLengthCheckSequencePreambleAndGap) {
    ShellTestEngine engine;
    LIVE_VETH_OR_SKIP(veth, adapter);
    ASSERT_GT(adapter.linkSpeed, 0u) << "a veth pair says its speed";
    // No frames of the kernel's own (IPv6's solicitations): every frame is 60 bytes.
    std::ofstream("/proc/sys/net/ipv6/conf/" + veth.Name() + "/disable_ipv6") << "1\n";
    IMonitorObj& monitor = ShellTestEngine::Monitor();
    ASSERT_TRUE(monitor.Start(adapter, true));
    {
        MonitorPageContext page("::monitor", PAGE_MONITOR, monitor.GetVaEngine(), nullptr);
        page.SetMonitorObj(&monitor);
        guitest::TestFrame frame(wxSize(1000, 400), "live utilisation");
        auto* trend = new ComponentUtilTrend(frame.get(), &page, nullptr);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(trend, 1, wxEXPAND);
        frame.get()->SetSizer(sizer);
        frame.get()->Layout();
        ASSERT_TRUE(guitest::PumpUntil([&] { return monitor.GetLastTick().serial != 0; }));
        const MonitorTick start = monitor.GetLastTick();

        // Six seconds at a steady rate, in slots 50 ms apart; the page's refresh
        // once a second.
        using Clock = std::chrono::steady_clock;
        const auto from = Clock::now();
        for (int i = 0; i < 6 * kSlotsPerSecond; ++i) {
            std::this_thread::sleep_until(from + std::chrono::milliseconds(1000 / kSlotsPerSecond * i));
            const int n = kFramesPerSecond / kSlotsPerSecond;
            ASSERT_EQ(veth.Send(n, kSmallestFrame), n);
            if (i % kSlotsPerSecond == kSlotsPerSecond / 2) {
                RefreshTrend(trend);
            }
        }
        // The second the frames end in closes, and the idle one after it.
        const uint64_t closing = monitor.GetLastTick().serial;
        ASSERT_TRUE(guitest::PumpUntil([&] {
            guitest::Pump(100);
            RefreshTrend(trend);
            return monitor.GetLastTick().serial >= closing + 2;
        }));
        std::vector<MonitorTick> ticks;
        monitor.GetTicksSince(start.serial, ticks);
        ASSERT_FALSE(ticks.empty());

        trend->UpdatePlot();
        const wxBitmap picture = charttest::Rendered(trend);
        guitest::SaveBitmap(picture, "live_utilisation_trend_small_frames");
        const wxImage image = picture.ConvertToImage();
        const wxColour colour = trend->GetSamples().GetColour();
        const wxRect area = trend->GetPlotArea();
        ASSERT_GT(area.width, 1);
        const ValueAxis& axis = trend->GetValueAxis();
        const int zeroRow = axis.RowOf(0);
        const double top = axis.GetScale().top;
        const double percentPerRow = top / double(zeroRow - axis.RowOf(top));
        const double to = double(trend->GetTo());
        const double span = double(trend->GetSpan());
        auto columnOf = [&](double seconds) {
            return int(
                std::lround(double(area.x) + area.width - 1 - (to - seconds) * (area.width - 1) / span));
        };

        uint64_t previous = start.packets;
        int drawnRead = 0;
        for (size_t i = 0; i < ticks.size(); ++i) {
            const MonitorTick& tick = ticks[i];
            const uint64_t packets = tick.packets - previous;
            previous = tick.packets;
            if (packets == 0) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "the second ending at " << tick.end << " ns, " << packets
                                            << " frames over " << tick.elapsed << " ns");
            EXPECT_NEAR(BytesPerFrame(tick.utilization, tick.elapsed, adapter.linkSpeed, packets),
                        kWireBytesPerFrame, 0.01)
                << "the monitor's figure";
            // The drawn level in the middle of the second, where the second spans
            // several columns: the highest row of the curve (its 2-pixel pen covers
            // the row above the value's too). The riser of its step toward a
            // neighbouring second of a higher rate may cover that column too, up to
            // that second's level: the drawn level lies between the second's own and
            // the higher of its neighbours'.
            const int x = columnOf((double(tick.end) - double(tick.elapsed) / 2) / 1e9);
            if (x <= area.x || x >= area.x + area.width - 1) {
                continue;
            }
            int row = -1;
            for (int y = std::max(area.y - 2, 0); y < std::min(area.y + area.height + 2, image.GetHeight());
                 ++y) {
                if (charttest::IsColour(image, x, y, colour)) {
                    row = y;
                    break;
                }
            }
            ASSERT_GE(row, 0) << "column " << x << " draws the second";
            const double drawn = (double(zeroRow) - (row + 1)) * percentPerRow;
            // Read within two rows; only where two rows tell 84 bytes from 88.
            const double tolerance =
                BytesPerFrame(2 * percentPerRow * 100, tick.elapsed, adapter.linkSpeed, packets);
            if (tolerance >= 2.0) {
                continue;
            }
            double highest = tick.utilization;
            for (const size_t neighbour : {i - 1, i + 1}) {
                if (neighbour < ticks.size()) {
                    highest = std::max(highest, ticks[neighbour].utilization);
                }
            }
            ++drawnRead;
            const double drawnBytes = BytesPerFrame(drawn * 100, tick.elapsed, adapter.linkSpeed, packets);
            EXPECT_GE(drawnBytes, kWireBytesPerFrame - tolerance) << "column " << x << " draws " << drawn << " %";
            EXPECT_LE(drawnBytes, kWireBytesPerFrame * highest / tick.utilization + tolerance)
                << "column " << x << " draws " << drawn << " %, the higher neighbour " << highest / 100 << " %";
        }
        EXPECT_GE(drawnRead, 3) << "seconds read from the trend's pixels";
        trend->Destroy();
        guitest::Settle();
    }
    monitor.Stop();
}
