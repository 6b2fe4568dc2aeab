/*
 * Runs a copy of http.pcap through the real engine and checks two views of its first HTTP flow
 * against the packet list the engine returns for that flow. The fixture starts the module root,
 * loads and analyses the file, then builds the page context from the file's engines; teardown
 * undoes this in reverse, windows first. One test sets the flow directly on a sequence chart's
 * model, the other sends it to a packet pane as an update event through the page. Packet indexes
 * are zero-based throughout, while the displayed numbers start at 1.
 */
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/base/PageType.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/GuiConfig.h"
#include "gui/packet/FlowSequenceModel.h"
#include "gui/packet/PacketListCtrl.h"
#include "gui/packet/PacketPanel.h"
#include "gui/packet/SequenceChart.h"
#include "probecore/include/AppFlow.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/StatisticId.h"
#include "tests/CaptureReference.h"
#include "tests/gui/support/GuiTestKit.h"

// A flow of a post-analysed trace file shown as a sequence chart, and the flow
// jump of the packet pane, over the real engine.
namespace {

class FlowViews : public ::testing::Test {
protected:
    void SetUp() override {
        IModuleRoot::Initialize(guitest::TestHome() + "program");
        // The configuration manager belongs to the module root, so this must follow Initialize,
        // and TearDown clears it before the root is released.
        SetConfigManager(IModuleRoot::GetConfigManager());
        const std::string path = guitest::TestHome() + "http.pcap";
        ASSERT_TRUE(wxCopyFile(capturetest::CapturePath("http.pcap"), path));
        file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
        ASSERT_EQ(file->Load(path, nullptr, nullptr), 1u);
        ASSERT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);
        page = std::make_unique<TracePageContext>(path, PAGE_TRACE_FILE, file->GetVaEngine(),
                                                  file->GetDissectEngine());
    }
    void TearDown() override {
        // Runs even when an assertion in SetUp failed, so page may still be null here. The child
        // windows go first because they were built with the raw page pointer.
        if (frame.get() != nullptr) {
            frame->DestroyChildren();
        }
        guitest::Settle();
        page.reset();
        SetConfigManager(nullptr);
        IModuleRoot::RealseInstance();
    }
    // The HTTP application's flows with their packet lists.
    std::vector<const AppFlow*> HttpFlows() {
        std::vector<const AppFlow*> flows;
        AppObject* http = file->GetVaEngine()->GetAppObj(kAppHttp);
        // An empty result makes the callers' ASSERT_FALSE stop the test before they read flows[0].
        if (http == nullptr) {
            return flows;
        }
        // No count is asked for: the loop ends at the first index for which GetFlow returns null.
        for (uint32_t i = 0; AppFlow* flow = http->GetFlow(i); ++i) {
            flows.push_back(flow);
        }
        return flows;
    }

    guitest::TestFrame frame{wxSize(1000, 700), "flow"};
    // Obtained from the module root's manager and not deleted here; it is not used after the root
    // is released.
    ITraceFileObj* file = nullptr;
    std::unique_ptr<TracePageContext> page;
};

TEST_F(FlowViews, SequenceChartOfAnHttpFlow) {
    const std::vector<const AppFlow*> flows = HttpFlows();
    ASSERT_FALSE(flows.empty());
    const AppFlow* flow = flows[0];
    std::vector<uint32_t> packets;
    file->GetVaEngine()->GetFlowPackets(flow, packets, 0);
    ASSERT_GE(packets.size(), 4u);

    auto* model = new FlowSequenceModel(page.get());
    auto* chart = new SequenceChart(frame.get(), model, 6001);
    frame.Fill(chart);
    // No flow: no rows, every title empty.
    EXPECT_EQ(chart->GetNumberRows(), 0);
    EXPECT_EQ(model->GetColLabelValue(0), "");

    model->SetFlow(flow);
    chart->ForceRefresh();
    guitest::Settle();
    ASSERT_EQ(chart->GetNumberRows(), int(packets.size()));
    EXPECT_EQ(model->GetColLabelValue(0), "No.");
    EXPECT_EQ(model->GetColLabelValue(2), "10.99.1.10");  // the client, unresolved
    EXPECT_EQ(model->GetColLabelValue(3), "10.99.1.20");
    for (int row = 0; row < chart->GetNumberRows(); ++row) {
        // Rows follow the engine's packet order, and the number shown is the index plus one: a
        // packet with index 3 reads "4".
        EXPECT_EQ(model->GetPacketIndex(row), packets[size_t(row)]);
        EXPECT_EQ(model->GetValue(row, 0), wxString::Format("%u", packets[size_t(row)] + 1)) << row;
        // The message text sits in column 2 for both directions, so the server's column stays
        // empty even on rows that run right to left.
        EXPECT_EQ(model->GetValue(row, 3), "");
        EXPECT_EQ(model->GetMessageText(row, 2), model->GetValue(row, 2));
    }
    // The SYN goes to the server (left to right), the SYN-ACK comes back.
    EXPECT_TRUE(model->IsLeftToRight(0));
    EXPECT_FALSE(model->IsLeftToRight(1));
    // The first row's times are measured from itself.
    EXPECT_EQ(model->GetValue(0, 4), model->GetValue(0, 5));
    // One row past the end gives 0, which is also the index of the capture's first packet, so the
    // value alone does not mark a missing row.
    EXPECT_EQ(model->GetPacketIndex(int(packets.size())), 0u);
    // Each plain column holds its texts with room on both sides: the right-aligned
    // times used to run into the next column ("0.000000 2026-12-12 10:12:02.196291").
    const wxFont font = chart->GetDefaultCellFont();
    // Columns 2 and 3 are left out because they are the two hosts' columns, where the messages are
    // drawn.
    for (int col : {0, 1, 4, 5, 6}) {
        for (int row = 0; row < chart->GetNumberRows(); ++row) {
            int width = 0;
            chart->GetTextExtent(model->GetValue(row, col), &width, nullptr, nullptr, nullptr, &font);
            // The margin is one average character per side: a 60-pixel text with 7-pixel
            // characters needs a column of at least 74.
            EXPECT_GE(chart->GetColSize(col), width + 2 * chart->GetCharWidth())
                << "column " << col << " row " << row << " \"" << model->GetValue(row, col) << "\"";
        }
    }
    guitest::SaveScreenshot(frame.get(), "flow_sequence_chart_http");

    // A shorter flow deletes rows, none shows none.
    model->SetFlow(nullptr);
    // Checked without a ForceRefresh, so SetFlow itself has to bring the grid's row count up to
    // date.
    EXPECT_EQ(chart->GetNumberRows(), 0);
    model->SetFlow(flow);
    EXPECT_EQ(chart->GetNumberRows(), int(packets.size()));
}

TEST_F(FlowViews, FlowJumpShowsTheFlowsPacketsAndSelectsTheClickedOne) {
    const std::vector<const AppFlow*> flows = HttpFlows();
    ASSERT_FALSE(flows.empty());
    std::vector<uint32_t> packets;
    file->GetVaEngine()->GetFlowPackets(flows[0], packets, 0);
    ASSERT_GE(packets.size(), 3u);

    auto* pane = new PacketPanel(frame.get(), page.get(), false);
    frame.Fill(pane);
    guitest::Settle();

    // Refreshes and resets do not touch the pane.
    UpdateEvent refresh(0);
    page->SendUpdate(refresh, true);
    UpdateEvent reset(1);
    page->SendUpdate(reset, true);
    // The whole capture has 100 packets; the same total stands after the slash in the count text
    // once the flow filter is on.
    EXPECT_EQ(pane->GetList()->GetItemCount(), 100);

    UpdateEvent jump(0);
    jump.SetAction(2, "Flow - 10.99.1.10:53468");
    jump.m_flow = const_cast<AppFlow*>(flows[0]);
    // The event carries the packet's index in the capture, not its row. The pane has to find it in
    // the filtered list, where packets[2] lands on row 2.
    jump.m_packetIndex = int(packets[2]);
    page->SendUpdate(jump, true);
    guitest::Settle();
    EXPECT_EQ(pane->GetFilterLabel()->GetLabel(), "Flow - 10.99.1.10:53468");
    EXPECT_EQ(pane->GetList()->GetItemCount(), long(packets.size()));
    EXPECT_EQ(pane->GetCountText()->GetValue(), wxString::Format("%zu/100", packets.size()));
    EXPECT_EQ(pane->GetCurrentRow(), 2);
    guitest::SaveScreenshot(frame.get(), "packet_page_flow_jump");
}

}  // namespace
