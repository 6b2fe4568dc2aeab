// The live packet list through restarts of the capture buffer: a capture whose
// 1 MB buffer is saved to a file and emptied about twice a second, with the list
// on screen following the newest packet. Every paint with rows shows rows, and
// no row is read from a buffer emptied under the list.
#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "gui/base/CapturePageContext.h"
#include "gui/packet/PacketListCtrl.h"
#include "gui/packet/PacketPanel.h"
#include "probecore/include/ICaptureObj.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/IGeneralConfig.h"
#include "tests/gui/packet/LiveCapturePane.h"
#include "tests/gui/shell/LiveVeth.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/shell/VethPair.h"

namespace {

// Sits in front of the list's own handlers and looks at each paint's rows just
// after the list made them ready (the cache hint comes inside the paint, before
// any row is drawn): a paint of a list with rows that would draw none of their
// texts is a blank one.
class PaintWatcher : public wxEvtHandler {
public:
    explicit PaintWatcher(PacketListCtrl* list) : m_list(list) {
        Bind(wxEVT_LIST_CACHE_HINT, &PaintWatcher::OnCacheHint, this);
    }

    int paints = 0;
    int blank = 0;
    std::string firstBlank;

private:
    void OnCacheHint(wxListEvent& event) {
        GetNextHandler()->ProcessEvent(event);
        const long count = m_list->GetItemCount();
        if (count == 0) {
            return;
        }
        ++paints;
        const long from = std::max(event.GetCacheFrom(), 0L);
        const long to = std::min(event.GetCacheTo(), count - 1);
        for (long row = from; row <= to; ++row) {
            if (!m_list->GetItemText(row, 1).empty()) {
                return;
            }
        }
        if (blank++ == 0) {
            firstBlank = "rows " + std::to_string(from) + " to " + std::to_string(to) + " of " + std::to_string(count);
        }
    }

    PacketListCtrl* m_list;
};

}  // namespace

TEST(LiveBufferRestart, TheListShowsRowsThroughAutoSaveRestarts) {
    ShellTestEngine engine;
    LIVE_VETH_OR_SKIP(veth, adapter);
    const std::string saved = guitest::TestHome() + "saved";
    std::filesystem::create_directories(saved);
    CaptureConfig options = ShellTestEngine::General().GetCaptureConfig();
    options.bufferSize = 1;
    options.autoSaveEnable = true;
    options.autoSavePath = wxString(saved).ToStdWstring();
    options.autoSavePrefix = L"part_";
    options.autoSaveCount = 1000;
    ASSERT_TRUE(ShellTestEngine::General().SetCaptureConfig(options));
    ASSERT_TRUE(ShellTestEngine::Monitor().Start(adapter, true));
    ICaptureObj* capture = IModuleRoot::GetCaptureObj();
    ASSERT_TRUE(capture->Start());
    {
        LiveCapturePane live(capture, "live restarts");
        PacketPanel* pane = live.pane;
        ASSERT_TRUE(pane->IsAutoScroll());
        PacketListCtrl* list = pane->GetList();
        PaintWatcher watcher(list);
        list->PushEventHandler(&watcher);

        // About 2000 frames of 1000 bytes a second: a full buffer (1032 of them)
        // every half second. The sender keeps the rate by what is due since it
        // started, so a sleep a busy machine stretches sends more at its next turn.
        std::atomic<bool> stop{false};
        std::thread sender([&] {
            const auto start = std::chrono::steady_clock::now();
            long sent = 0;
            while (!stop && sent < 40000) {
                const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start);
                const long due = std::min<long>(2 * elapsed.count() - sent, 64);
                if (due > 0) {
                    veth.Send(static_cast<int>(due), 1000);
                    sent += due;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            }
        });
        const auto files = [&] {
            return std::distance(std::filesystem::directory_iterator(saved), std::filesystem::directory_iterator());
        };
        const bool restarted = guitest::PumpUntil([&] { return files() >= 8 || capture->IsStopped(); });
        stop = true;
        sender.join();
        guitest::Settle();
        list->PopEventHandler();

        EXPECT_TRUE(restarted) << files() << " files saved";
        EXPECT_FALSE(capture->IsStopped());
        // The list paints once a tick with new rows (no more for its header), and the
        // buffer restarts about once a tick: the paints cover the restarts.
        EXPECT_GE(watcher.paints * 2, files()) << watcher.paints << " paints over " << files() << " files";
        EXPECT_EQ(watcher.blank, 0) << "of " << watcher.paints << " paints; the first: " << watcher.firstBlank;
        EXPECT_GT(list->GetItemCount(), 0);
        EXPECT_FALSE(list->GetItemText(list->GetItemCount() - 1, 1).empty()) << "the newest row shows";
    }
    capture->Stop();
    capture->ClearUnsavedData();
    const std::string log = ReadLog();
    EXPECT_EQ(log.find("cannot be read"), std::string::npos) << log;
    EXPECT_EQ(log.find("UpdatePrePktTimestamp failed"), std::string::npos) << log;
}
