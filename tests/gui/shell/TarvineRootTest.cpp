#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/stopwatch.h>

#include <memory>
#include <vector>

#include "gui/base/PageContext.h"
#include "gui/shell/TarvineRoot.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// A fresh root for each test, deleted (with its page contexts) after it.
struct FreshRoot {
    FreshRoot() { TarvineRoot::Destroy(); }
    ~FreshRoot() { TarvineRoot::Destroy(); }
    TarvineRoot* operator->() const { return TarvineRoot::Instance(); }
};

// A window that counts the root's ticks.
class TickCounter : public wxWindow {
public:
    explicit TickCounter(wxWindow* parent) : wxWindow(parent, wxID_ANY) {
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ++ticks; });
    }
    int ticks = 0;
};

}  // namespace

TEST(TarvineRoot, TimerTicksAtOnceThenEverySecond) {
    FreshRoot root;
    guitest::TestFrame frame;
    auto* first = new TickCounter(frame.get());
    auto* gone = new TickCounter(frame.get());
    root->AddTimerListener(first);
    root->AddTimerListener(gone);
    gone->Destroy();
    guitest::Settle();

    wxStopWatch watch;
    root->StartTimer();
    EXPECT_EQ(first->ticks, 1) << "the first tick comes at once";
    EXPECT_TRUE(root->IsTimerRunning());
    // About time: a while within the period passes without a second tick.
    guitest::Pump(300);
    if (watch.Time() < 800) {
        EXPECT_EQ(first->ticks, 1) << "no second tick within the period";
    }
    ASSERT_TRUE(guitest::PumpUntil([&] { return first->ticks == 2; }));

    // Starting again restarts the period and ticks at once.
    root->StartTimer();
    EXPECT_EQ(first->ticks, 3);
    root->StopTimer();
    EXPECT_FALSE(root->IsTimerRunning());
    // About time: more than a period passes without a tick.
    guitest::Pump(1300);
    EXPECT_EQ(first->ticks, 3) << "stopped";
}

TEST(TarvineRoot, PageRegistryLookups) {
    FreshRoot root;
    root->InsertPage(0, new PageContext("/data/b.pcap", PAGE_TRACE_FILE, nullptr, nullptr));
    root->InsertPage(0, new PageContext("::monitor", PAGE_MONITOR, nullptr, nullptr));
    root->InsertPage(1, new PageContext("::capture", PAGE_CAPTURE, nullptr, nullptr));
    root->InsertPage(99, new PageContext("/data/B.pcap", PAGE_TRACE_FILE, nullptr, nullptr));

    struct Case {
        wxString name;
        int index;
    };
    const Case cases[] = {
        {"::monitor", 0}, {"::capture", 1}, {"/data/b.pcap", 2}, {"/data/B.pcap", 3},
        {"::Monitor", -1}, {"/data/b.pcap ", -1}, {"", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(root->FindPageIndex(c.name), c.index) << c.name;
        EXPECT_EQ(root->FindPage(c.name), root->GetPage(c.index)) << c.name;
        EXPECT_EQ(root->GetPageName(c.index), c.index >= 0 ? c.name : wxString()) << c.name;
    }
    EXPECT_EQ(root->GetPage(-1), nullptr);
    EXPECT_EQ(root->GetPage(4), nullptr);
    EXPECT_EQ(root->GetMonitorPage(), root->GetPage(0));
    EXPECT_EQ(root->GetCurrentPage(), nullptr) << "no notebook, nothing selected";
    EXPECT_EQ(root->GetCurrentNavigatable(), nullptr);

    root->RemovePage(1);
    root->RemovePage(7);  // out of range: nothing
    EXPECT_EQ(root->GetPageCount(), 3u);
    EXPECT_EQ(root->FindPageIndex("/data/b.pcap"), 1);
    EXPECT_EQ(root->FindPage("::capture"), nullptr);

    // Without a page nothing happens (and nothing crashes).
    root->JumpToHost(Address(Address::IPV4, "\x0a\x00\x00\x01"));
}
