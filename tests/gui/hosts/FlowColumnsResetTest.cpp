// The flow list's column widths through a burst of Reset All: a reset empties the
// list until the next tick lists the flows again, and neither the empty list nor
// the refilled one moves a column edge (the widths used to go back to the ones
// the columns were added with while the list was empty: Description narrowed,
// Client widened).
#include <gtest/gtest.h>
#include <wx/sizer.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/base/PageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/AppFlowPanel.h"
#include "gui/hosts/AppGuiObject.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "probecore/include/AppFlow.h"
#include "probecore/include/AppObject.h"
#include "tests/gui/hosts/AppFakes.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/TracePageFixture.h"

namespace {

std::vector<int> Widths(DataViewCtrlEx* list) {
    std::vector<int> widths;
    for (unsigned i = 0; i < list->GetColumnCount(); ++i) {
        widths.push_back(list->GetColumn(i)->GetWidth());
    }
    return widths;
}

std::string Text(const std::vector<int>& widths) {
    std::string text;
    for (int width : widths) {
        text += std::to_string(width) + " ";
    }
    return text;
}

class FlowColumns : public guitest::TracePageFixture {};

TEST_F(FlowColumns, ABurstOfResetsLeavesTheColumnWidths) {
    PageContext monitor("::monitor", PAGE_MONITOR, nullptr, nullptr);
    apptest::FakeApp app;
    // Long descriptions and short addresses: the fitted widths differ from the
    // ones the columns were added with.
    std::vector<std::unique_ptr<apptest::FakeFlow>> records;
    for (int i = 0; i < 6; ++i) {
        records.push_back(std::make_unique<apptest::FakeFlow>());
        apptest::FakeFlow& flow = *records.back();
        flow.strings[AppFlow::FLOW_STRING_DESCRIPTION] =
            "10.0.0." + std::to_string(i + 1) + "/49152 <--> 10.0.1.1/8080 a download of a long file name";
        flow.strings[AppFlow::FLOW_STRING_CLIENT_IP] = std::string("\x0a\x00\x00", 3) + char(i + 1);
        flow.strings[AppFlow::FLOW_STRING_SERVER_IP] = std::string("\x0a\x00\x01\x01", 4);
        flow.u64s[AppFlow::FLOW_U64_BYTES_TO_CLIENT] = 1000 * (i + 1);
        app.flows.push_back(&flow);
    }
    app.statistics[AppObject::APP_CURRENT_FLOWS] = double(app.flows.size());
    AppGuiObjectRegistry registry(nullptr);
    guitest::TestFrame testFrame(wxSize(1000, 600), "flow columns");
    auto* flows = new AppFlowPanel(testFrame.get(), &monitor);
    testFrame.Fill(flows);
    flows->SetApplication(registry.Get("HTTP"), &app);
    DataViewCtrlEx* list = flows->GetList();
    const auto send = [&](int reason) {
        UpdateEvent event(reason);
        flows->GetEventHandler()->ProcessEvent(event);
    };
    // The columns fitted to the rows on screen, as ticks come: the widths the user sees.
    std::vector<int> settled;
    ASSERT_TRUE(guitest::PumpUntil(
        [&] {
            send(0);
            const std::vector<int> now = Widths(list);
            const bool same = now == settled;
            settled = now;
            return list->IsShownOnScreen() && list->GetModel() != nullptr && same && now[0] > 200;
        }))
        << Text(settled);
    const std::vector<int> seen = Widths(list);
    ASSERT_EQ(seen.size(), 7u);
    ASSERT_LT(seen[1], 170) << "the client column fitted to its addresses: " << Text(seen);

    for (int burst = 0; burst < 5; ++burst) {
        SCOPED_TRACE(burst);
        // Reset All: the engine's flows are destroyed, the page says so.
        ++app.generation;
        app.statistics[AppObject::APP_CURRENT_FLOWS] = 0;
        send(1);
        guitest::Settle();
        EXPECT_EQ(flows->GetModel()->FlowCount(), 0u);
        EXPECT_EQ(Widths(list), seen) << "the empty list: " << Text(Widths(list)) << "against " << Text(seen);
        send(0);
        guitest::Settle();
        EXPECT_EQ(Widths(list), seen) << "still empty a tick later";
        // The next tick lists the flows again.
        app.statistics[AppObject::APP_CURRENT_FLOWS] = double(app.flows.size());
        send(0);
        guitest::Settle();
        EXPECT_EQ(flows->GetModel()->FlowCount(), app.flows.size());
        EXPECT_EQ(Widths(list), seen) << "refilled: " << Text(Widths(list)) << "against " << Text(seen);
    }
    // A resize of the empty list still gives the description the room left.
    ++app.generation;
    app.statistics[AppObject::APP_CURRENT_FLOWS] = 0;
    send(1);
    testFrame->SetSize(wxSize(1200, 600));
    guitest::PumpUntil([&] { return Widths(list)[0] > seen[0]; });
    const std::vector<int> wider = Widths(list);
    EXPECT_GT(wider[0], seen[0]) << Text(wider);
    EXPECT_EQ(std::vector<int>(wider.begin() + 1, wider.end()), std::vector<int>(seen.begin() + 1, seen.end()))
        << Text(wider);
}

}  // namespace
