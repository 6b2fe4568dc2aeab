/*
 * Drives the application views and compares what they show with the figures of the engine or of
 * fake records. Tests on a capture go through Open, which loads the page, installs a TestRoot and
 * finds the layered view; Show then navigates and refreshes, and the checks read models, grids and
 * tabs. Where figures must move or records vanish between two refreshes, FakeApp and FakeFlow
 * supply them, and the test sends the updates itself, with UpdateEvent 0 as the refresh and 1 as
 * the reset. On a capture, a reset goes to the engine first and to the page second, so the views
 * hear of it when the records are already gone.
 */
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gui/base/Navigator.h"
#include "gui/base/RootAccess.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "basekit/text/Utf8Codec.h"
#include "gui/hosts/AddressListCtrl.h"
#include "gui/hosts/AppCounters.h"
#include "gui/hosts/AppFlowPanel.h"
#include "gui/hosts/AppGuiObject.h"
#include "gui/hosts/HostCommandIds.h"
#include "gui/hosts/AppOverviewPnl.h"
#include "gui/hosts/ApplicationPanel.h"
#include "gui/hosts/HostPanel.h"
#include "gui/hosts/HttpPageGrid.h"
#include "gui/hosts/LayeredPanel.h"
#include "gui/hosts/NavTreeCtrl.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/GroupTable.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/Notebook.h"
#include "gui/packet/PacketListCtrl.h"
#include "gui/packet/PacketPanel.h"
#include "gui/shell/TraceFilePanel.h"
#include "probecore/include/AppFlow.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/HttpPageRow.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/INameTable.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "tests/gui/hosts/AppFakes.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/ShownRowsRecorder.h"
#include "tests/gui/support/TracePageFixture.h"

// The application views on trace-file pages of the shared captures, through the
// real engine and the real layered view: the "Application" layer's items, an
// application's tabs, its flows with their counters and conversation chart, the
// flow jump into the packet list, the DNS and HTTP pages, and the jumps to hosts.
namespace {

using Names = std::vector<wxString>;
using Path = Navigator::Path;

// The program's root as far as the views ask it: jumps go to the test's page.
class TestRoot : public RootAccess {
public:
    // Installs itself as the root for as long as it lives and clears the root when destroyed, so
    // one instance at a time is the rule. The page has to outlive it.
    explicit TestRoot(PageContext* page) : m_page(page) { Install(this); }
    ~TestRoot() override { Install(nullptr); }
    void AddTimerListener(wxWindow*) override {}
    // Whatever name is asked for, the answer is the one page of the test, so a jump made by name
    // still lands there.
    PageContext* FindPage(const wxString&) const override { return m_page; }
    PageContext* GetMonitorPage() const override { return nullptr; }
    PageContext* GetCurrentPage() const override { return m_page; }
    Navigatable* GetCurrentNavigatable() const override { return m_page->GetNavigatable(); }
    void SelectPage(const wxString&) override {}
    void NavigateCurrentPage(const std::vector<wxString>& path, UpdateEvent& event) override {
        m_page->NavigateAndUpdate(path, event);
    }
    void JumpToHost(const Address& address) override { m_page->JumpToHost(address); }

private:
    PageContext* m_page;
};

// Adds the root, the page panel and the layered view to the base fixture's page, engine and frame,
// together with lookups that the tests share.
class AppViews : public guitest::TracePageFixture {
protected:
    // The root keeps a bare pointer to the page, so it goes before the base class tears its things
    // down.
    void TearDown() override {
        root.reset();
        TracePageFixture::TearDown();
    }

    void Open(const std::string& capture) {
        // A fatal assertion in a helper ends just that helper. The wrapper makes Open stop as well
        // when the load fails, before it uses the page.
        ASSERT_NO_FATAL_FAILURE(LoadPage(capture));
        // Installed ahead of the panel, so that the views find a root from the moment they are
        // built.
        root = std::make_unique<TestRoot>(page.get());
        panel = OpenPagePanel(wxSize(1200, 760), "applications");
        layered = dynamic_cast<LayeredPanel*>(panel->GetNotebook()->GetPage(panel->FindIndex("Layered View")));
        ASSERT_NE(layered, nullptr);
        guitest::Settle();
    }

    // Shows the view of path (innermost first, under "Layered View") and refreshes.
    void Show(const Names& path) {
        Names full = path;
        // The outermost name goes last: {"Overview", "Application"} becomes {"Overview",
        // "Application", "Layered View"}.
        full.push_back("Layered View");
        UpdateEvent refresh(0);
        page->NavigateAndUpdate(full, refresh);
        guitest::Settle();
    }

    // The application of that name, shown through the layer's item of that label.
    ApplicationPanel* ShowApplication(const wxString& label) {
        // The item is chosen by its plain label, without the flow count that the tree may append.
        // The result is null if the page shown is not an application panel, which callers assert.
        Show({label, "Application"});
        return dynamic_cast<ApplicationPanel*>(layered->GetShownPage());
    }

    // Asks the engine's list anew at each call and matches the name exactly. Returns null if no
    // application of that name is listed.
    AppObject* App(const std::wstring& name) const {
        std::vector<ApplicationItem> items;
        engine->GetApplicationList(items);
        for (const ApplicationItem& item : items) {
            if (item.name == name) {
                return engine->GetAppObj(item.id);
            }
        }
        return nullptr;
    }

    std::vector<wxString> TabTexts(Notebook* notebook) const {
        std::vector<wxString> texts;
        for (int i = 0; i < notebook->GetPageCount(); ++i) {
            texts.push_back(notebook->GetPageText(i));
        }
        return texts;
    }

    // Reads the titles from the table's model, in the model's order, so a missing, extra or moved
    // table shows up in one comparison.
    std::vector<wxString> CounterTitles(GroupTable* grid) const {
        std::vector<wxString> titles;
        for (int i = 0; i < grid->GetModel()->GetCounterCount(); ++i) {
            titles.push_back(grid->GetModel()->GetCounterTitle(i));
        }
        return titles;
    }

    PacketPanel* Packets() const {
        return dynamic_cast<PacketPanel*>(panel->GetNotebook()->GetPage(panel->FindIndex("Packets")));
    }

    // Reads through the model and not from the painted list, so the answer does not wait for a
    // repaint. It returns text; the overview's share column holds a number and is read without
    // this helper.
    template <class Model>
    static wxString Cell(Model* model, unsigned row, unsigned column) {
        wxVariant value;
        model->GetValueByRow(value, row, column);
        return value.GetString();
    }

    std::unique_ptr<TestRoot> root;
    // Both pointers are set by Open. Tests that build their own window leave them null.
    TraceFilePanel* panel = nullptr;
    LayeredPanel* layered = nullptr;
};

TEST_F(AppViews, FlowArrowOpensThePacketListFilteredToTheFlow) {
    Open("http.pcap");
    AppObject* http = App(L"HTTP");
    ASSERT_NE(http, nullptr);
    ApplicationPanel* app = ShowApplication("HTTP - World Wide Web");
    ASSERT_NE(app, nullptr) << "the application item shows the application panel";
    EXPECT_EQ(app->GetApplication(), http);
    EXPECT_EQ(TabTexts(app->GetNotebook()), (std::vector<wxString>{"Summary", "Flows", "Visited Pages"}));
    EXPECT_EQ(CounterTitles(app->GetSummary()), (std::vector<wxString>{"General", "HTTP Statistics"}));
    // Statistics are doubles, so they are brought to a whole count before being formatted; the
    // expected text has to take the same way as the shown one.
    EXPECT_EQ(app->GetSummary()->GetCellValue(0, 1),
              FormatCount64(NearestCount(http->GetStatistic(AppObject::APP_PACKETS))));
    guitest::SaveScreenshot(frame->get(), "app_http_summary");

    // The tree item shows the label with the current flows and the active icon.
    NavTreeCtrl* tree = layered->GetTree(LayeredPanel::LAYER_APPLICATION);
    const wxTreeItemId item = tree->GetNavItem(tree->FindIndex("HTTP - World Wide Web"));
    const uint64_t current = NearestCount(http->GetStatistic(AppObject::APP_CURRENT_FLOWS));
    // A count of zero would give the plain label and no active colour, so the checks below need at
    // least one current flow.
    ASSERT_GT(current, 0u);
    EXPECT_EQ(tree->GetItemText(item), wxString::Format("HTTP - World Wide Web (%llu)", (unsigned long long)current));
    EXPECT_EQ(tree->GetItemTextColour(item), *wxBLUE);

    app->GetNotebook()->SetSelection(1);
    AppFlowPanel* flows = app->GetFlowPanel();
    AppFlowModel* model = flows->GetModel();
    // Fatal on purpose, since the loop and the row 0 lookups below depend on the count.
    ASSERT_EQ(model->FlowCount(), current) << "one row per flow record";
    for (unsigned row = 0; row < model->FlowCount(); ++row) {
        EXPECT_EQ(model->GetFlowAt(row), http->GetFlow(row)) << "in the engine's order";
    }
    AppFlow* flow = model->GetFlowAt(0);
    EXPECT_EQ(flows->GetShownFlow(), flow) << "the first flow is shown at once";
    EXPECT_EQ(Cell(model, 0, 0), NameToWxString(flow->GetStringAttr(AppFlow::FLOW_STRING_DESCRIPTION)));
    // This column adds two counters of the flow, so comparing it with either one alone would be
    // wrong.
    EXPECT_EQ(Cell(model, 0, 3), FormatCount64(flow->GetU64Attr(4) + flow->GetU64Attr(5)));
    EXPECT_EQ(CounterTitles(flows->GetStatistics()), (std::vector<wxString>{"Client", "Server", "Global", "HTTP"}));
    EXPECT_EQ(flows->GetStatistics()->GetCellValue(3, 1), wxString::Format("%u", flow->GetIntAttr(0)))
        << "the client's port";

    // The conversation chart holds the flow's packets.
    std::vector<uint32_t> packets;
    engine->GetFlowPackets(flow, packets, 10000);
    // The fifth packet, row 4, is clicked further down, so the flow must have at least five.
    ASSERT_GE(packets.size(), 5u);
    // The conversation has to be the tab in front, or its chart could not take the click below.
    flows->GetDetails()->SetSelection(1);
    auto* chart = dynamic_cast<wxGrid*>(flows->GetChart());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetNumberRows(), int(packets.size()));
    guitest::Settle();
    guitest::SaveScreenshot(frame->get(), "app_http_flow_conversation");

    // A click beside the arrows does nothing; one on the fifth packet's arrow opens
    // the packet list filtered to the flow with that packet selected.
    EXPECT_FALSE(flows->JumpToPacket(4, 0));
    // A click needs the cell on screen, so the chart is scrolled to it before its position is
    // computed.
    chart->MakeCellVisible(4, 2);
    guitest::Settle();
    const wxRect arrow = chart->CellToRect(4, 2);
    int x = 0;
    int y = 0;
    // CellToRect answers in the grid's unscrolled coordinates, while a click needs window ones.
    // With the chart scrolled down by 300 pixels, a cell centre at 500 is clicked at 200.
    chart->CalcScrolledPosition(arrow.x + arrow.width / 2, arrow.y + arrow.height / 2, &x, &y);
    guitest::Click(chart->GetGridWindow(), wxPoint(x, y));
    // The jump follows from the click through the event loop, so events are pumped until the panel
    // reports the packet page.
    guitest::PumpUntil([&] { return panel->GetCurrent() == Path{panel->FindIndex("Packets")}; });
    PacketPanel* pane = Packets();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(panel->GetCurrentIndex(), panel->FindIndex("Packets"));
    EXPECT_EQ(pane->GetFilterLabel()->GetLabel(),
              "Flow - " + NameToWxString(flow->GetStringAttr(AppFlow::FLOW_STRING_DESCRIPTION)));
    // The list holds the flow's packets and nothing else, the same number as the chart has rows,
    // so row 4 means the same packet in both.
    EXPECT_EQ(pane->GetList()->GetItemCount(), long(packets.size()));
    EXPECT_EQ(pane->GetCurrentRow(), 4) << "the fifth packet of the flow";
    guitest::SaveScreenshot(frame->get(), "app_http_flow_jump_packets");
}

TEST_F(AppViews, FlowListJumpsToTheClientAndTheServerHost) {
    Open("http.pcap");
    ApplicationPanel* app = ShowApplication("HTTP - World Wide Web");
    ASSERT_NE(app, nullptr);
    app->GetNotebook()->SetSelection(1);
    AppFlowPanel* flows = app->GetFlowPanel();
    AppFlow* flow = flows->GetModel()->GetFlowAt(0);
    ASSERT_NE(flow, nullptr);
    for (const bool server : {false, true}) {
        // String attribute 1 is the client's end and 2 the server's. It is turned into an Address,
        // so that the comparison below is between addresses and not texts.
        const Address host = FlowAddress(flow->GetStringAttr(server ? 2 : 1));
        // The jump of the round before left the layered view on the hosts page, so each round
        // first returns to the application.
        Show({"HTTP - World Wide Web", "Application"});
        flows->JumpToHost(server);
        guitest::Settle();
        EXPECT_EQ(panel->GetCurrent(), (Path{1, 1, 1})) << "IP Hosts in Net/Transport";
        auto* hosts = dynamic_cast<HostPanel<NET_MATRIX_TRAIT>*>(layered->GetShownPage());
        ASSERT_NE(hosts, nullptr);
        HostListGrid<NET_MATRIX_TRAIT>* grid = hosts->GetHostGrid();
        // Checked before GetSelection is used as a row; a jump that found no host would leave
        // nothing selected.
        ASSERT_TRUE(grid->HasSelection());
        EXPECT_TRUE(grid->GetModel()->GetRowAddress(grid->GetSelection()) == host) << FormatAddress(host);
    }
    guitest::SaveScreenshot(frame->get(), "app_flow_jump_to_server");
}

TEST_F(AppViews, DnsSummaryAndResolvedAddressesFollowTheEngine) {
    Open("dns.pcap");
    AppObject* dns = App(L"DNS");
    ASSERT_NE(dns, nullptr);
    ApplicationPanel* app = ShowApplication("DNS - Name Resolution");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(TabTexts(app->GetNotebook()), (std::vector<wxString>{"Summary", "Flows", "Resolved Addresses"}));
    EXPECT_EQ(CounterTitles(app->GetSummary()), (std::vector<wxString>{"General", "DNS Statistics"}));
    GroupTable* summary = app->GetSummary();
    EXPECT_GE(summary->GetColSize(0), 200) << "the counters' widths, or what the texts need";
    EXPECT_GE(summary->GetColSize(1), 180);
    // Row and statistic run side by side: row 0 shows statistic 1000 and row 16 shows 1016. Column
    // 3 is the value column of the second table, beside the general one.
    for (int row = 0; row < 17; ++row) {
        EXPECT_EQ(summary->GetCellValue(row, 3), FormatCount64(NearestCount(dns->GetStatistic(1000 + row)))) << row;
    }
    EXPECT_NE(summary->GetCellValue(0, 3), "0") << "the capture has queries";
    guitest::SaveScreenshot(frame->get(), "app_dns_summary");

    app->GetNotebook()->SetSelection(2);
    auto* addresses = dynamic_cast<AddressListCtrl*>(app->GetNotebook()->GetPage(2));
    ASSERT_NE(addresses, nullptr);
    std::vector<std::string> table;
    dns->GetStringTable(0, table);
    ASSERT_GE(table.size(), 2u) << "the capture's answers name addresses";
    // The engine's table is flat, two strings to a row: row 3 takes entries 6 and 7. Half the
    // table's size is therefore the row count.
    ASSERT_EQ(addresses->GetItemCount(), long(table.size() / 2));
    for (long row = 0; row < addresses->GetItemCount(); ++row) {
        EXPECT_EQ(addresses->OnGetItemText(row, 0), table[size_t(row) * 2]);
        EXPECT_EQ(addresses->OnGetItemText(row, 1), table[size_t(row) * 2 + 1]);
    }
    guitest::Settle();
    guitest::SaveScreenshot(frame->get(), "app_dns_resolved_addresses");

    // "Add All" puts them into the name table and says how many.
    wxString message;
    // The hook answers the message box in place of a user and keeps its text for the comparison
    // below.
    wxTEST_DIALOG(addresses->AddRowsToNameTable(addresses->GetRows()), guitest::MessageAnswer(&message));
    EXPECT_EQ(message, wxString::Format("%d addresses have been added to the name table.",
                                        int(addresses->GetRows().size())));
    INameTable* names = GetConfigManager()->GetNameTable();
    // Reads the first pair back from the name table, so the message is not the only evidence. The
    // table takes wide strings and the engine gives UTF-8, hence the conversions.
    EXPECT_EQ(names->GetName(ENTRY_NAME_IP, wxString::FromUTF8(table[0]).ToStdWstring()),
              Utf8ToWide(table[1]));

    // To POP3 the third tab is gone: "Flows" comes to the front, one table only.
    app = ShowApplication("POP3 - Incoming Mail");
    // The same panel is re-used for the next application. Tab 2 was in front and no longer exists,
    // so the selection has to move to one that does.
    EXPECT_EQ(TabTexts(app->GetNotebook()), (std::vector<wxString>{"Summary", "Flows"}));
    EXPECT_EQ(app->GetNotebook()->GetSelection(), 1);
    EXPECT_EQ(CounterTitles(app->GetSummary()), (std::vector<wxString>{"General"}));
    // With one table there is room for a wider first column: at least 350, against 200 when two
    // tables share the width.
    EXPECT_GE(app->GetSummary()->GetColSize(0), 350);

    // QQ's accounts come from the packet views; "Flows" stays in front.
    app = ShowApplication("QQ - Tencent IM");
    EXPECT_EQ(TabTexts(app->GetNotebook()), (std::vector<wxString>{"Summary", "Flows", "QQ Accounts"}));
    EXPECT_EQ(app->GetNotebook()->GetSelection(), 1);
    // With "Summary" in front, the next application opens on its summary.
    app->GetNotebook()->SetSelection(0);
    app = ShowApplication("DNS - Name Resolution");
    // Tab 0 was chosen while QQ was shown, and DNS opens on it: the tab in front carries over
    // between applications, even as the number of tabs stays or changes.
    EXPECT_EQ(app->GetNotebook()->GetSelection(), 0);
    EXPECT_EQ(app->GetNotebook()->GetPageCount(), 3);
}

TEST_F(AppViews, VisitedPagesFollowTheEnginesPageTable) {
    Open("http.pcap");
    AppObject* http = App(L"HTTP");
    ApplicationPanel* app = ShowApplication("HTTP - World Wide Web");
    ASSERT_NE(app, nullptr);
    app->GetNotebook()->SetSelection(2);
    auto* pages = dynamic_cast<HttpPageGrid*>(app->GetNotebook()->GetPage(2));
    ASSERT_NE(pages, nullptr);
    // The page count is also one of the application's statistics, which gives a figure to hold the
    // list against that does not come from the list itself.
    const uint64_t count = NearestCount(http->GetStatistic(1004));
    ASSERT_GT(count, 0u);
    ASSERT_EQ(uint64_t(pages->GetItemCount()), count);
    for (long row = 0; row < pages->GetItemCount(); ++row) {
        HttpPageRow record;
        // Each row is read again from the engine's table at the same index, so this also checks
        // that the list keeps the engine's order.
        ASSERT_TRUE(ReadHttpPageRow(http->GetTableItem(1000, uint32_t(row)), record));
        EXPECT_EQ(pages->OnGetItemText(row, 0), wxString::FromUTF8(record.url));
        EXPECT_EQ(pages->OnGetItemText(row, 1), record.client.ToString());
        EXPECT_EQ(pages->OnGetItemText(row, 2), FormatCount(record.subUrls));
    }
    guitest::Settle();
    guitest::SaveScreenshot(frame->get(), "app_http_visited_pages");

    // Opening a page hands its URL to the browser; a reset empties the list.
    std::vector<wxString> opened;
    // Records the URL and returns true for a successful launch, so no browser starts during the
    // test.
    pages->SetLauncher([&](const wxString& url) { return opened.push_back(url), true; });
    pages->OpenUrl(0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].StartsWith("http")) << opened[0];

    // The jump lands on the client's row in the IP hosts.
    HttpPageRow first;
    // Taken before the jump and before the reset below, so the client's address is at hand once
    // the view has changed.
    ASSERT_TRUE(pages->GetRow(0, first));
    pages->JumpToHost(0);
    guitest::Settle();
    auto* hosts = dynamic_cast<HostPanel<NET_MATRIX_TRAIT>*>(layered->GetShownPage());
    ASSERT_NE(hosts, nullptr);
    ASSERT_TRUE(hosts->GetHostGrid()->HasSelection());
    EXPECT_TRUE(hosts->GetHostGrid()->GetModel()->GetRowAddress(hosts->GetHostGrid()->GetSelection()) == first.client);

    // The engine frees the records, then the page hears of it.
    engine->Reset();
    page->Reset();
    // The count must come out as 0 without a look at the freed records.
    EXPECT_EQ(pages->GetItemCount(), 0);
}

TEST_F(AppViews, OverviewRowsShareTheBytesAndOpenTheirApplication) {
    Open("mixed.pcap");
    Show({"Overview", "Application"});
    auto* overview = dynamic_cast<AppOverviewPnl*>(layered->GetShownPage());
    ASSERT_NE(overview, nullptr);
    AppOverviewModel* model = overview->GetModel();
    // The overview has one row for each application row the page keeps, so nothing is left out and
    // nothing is listed twice.
    ASSERT_EQ(model->Rows().size(), page->GetAppRows().size());
    EXPECT_EQ(overview->GetList()->GetColumnCount(), 6u);
    uint64_t total = 0;
    double shares = 0;
    for (unsigned row = 0; row < model->Rows().size(); ++row) {
        const AppOverviewRow* r = model->Rows()[row];
        // The row's byte count was taken at the last refresh. The analysis is over, so it still
        // equals the engine's statistic.
        EXPECT_EQ(r->m_bytes, NearestCount(r->m_app->GetStatistic(AppObject::APP_BYTES)));
        EXPECT_EQ(Cell(model, row, 2), FormatByteSize(r->m_bytes));
        EXPECT_EQ(Cell(model, row, 5), FormatCount64(NearestCount(r->m_app->GetStatistic(AppObject::APP_TOTAL_FLOWS))));
        total += r->m_bytes;
        // The share is a number in the model, not a text, so it is read as a double and can be
        // added up.
        wxVariant share;
        model->GetValueByRow(share, row, 1);
        shares += share.GetDouble();
    }
    EXPECT_EQ(model->GetTotalBytes(), total);
    // With no bytes at all the shares could not add up to 100, so this has to hold before the sum
    // is checked.
    ASSERT_GT(total, 0u);
    // Each share is a row's part of the total in percent: of 400 bytes, rows with 300 and 100 get
    // 75 and 25. The tolerance covers the rounding of the additions.
    EXPECT_NEAR(shares, 100.0, 0.001);
    guitest::SaveScreenshot(frame->get(), "app_overview_mixed");

    // The row of DNS opens the DNS application's page.
    unsigned dnsRow = 0;
    // The bound is tested before the row is read. If no label starts with "DNS", the loop ends at
    // the row count and the assertion below stops the test.
    while (dnsRow < model->Rows().size() && !model->Rows()[dnsRow]->m_label.StartsWith("DNS")) {
        ++dnsRow;
    }
    ASSERT_LT(dnsRow, model->Rows().size());
    overview->OpenRow(model->GetItem(dnsRow));
    guitest::Settle();
    auto* app = dynamic_cast<ApplicationPanel*>(layered->GetShownPage());
    ASSERT_NE(app, nullptr);
    // Compares the objects themselves, so a panel that merely carries a similar label would not
    // pass.
    EXPECT_EQ(app->GetApplication(), App(L"DNS"));
    EXPECT_EQ(layered->GetCurrentIndex(), LayeredPanel::LAYER_APPLICATION);
}

TEST_F(AppViews, FlowRowsFollowTheApplicationsRecordCount) {
    // The records outlive the list that paints them.
    std::vector<std::unique_ptr<apptest::FakeFlow>> records;
    std::vector<std::unique_ptr<apptest::FakeFlow>> after;  // those after a reset
    apptest::FakeApp app;
    guitest::TestFrame testFrame(wxSize(700, 300), "flows");
    // The parent window deletes its children, so the list is created with new and not deleted
    // here.
    auto* list = new DataViewCtrlEx(testFrame.get(), wxID_ANY);
    // The frame's only child fills it at its next size event: until then the list
    // would hold its rows and scroll bars in the toolkit's default 20 pixels.
    testFrame->SendSizeEvent();
    auto* model = new AppFlowModel(list, nullptr);
    list->AssociateModel(model);
    // Associating the model gave the list a reference of its own. Dropping the creator's leaves
    // the list as the owner, and the model lives as long as the list does.
    model->DecRef();
    list->AppendTextColumn("Description", 0);
    for (int i = 0; i < 12; ++i) {
        records.push_back(std::make_unique<apptest::FakeFlow>());
        records.back()->strings[0] = "flow " + std::to_string(i);
        app.flows.push_back(records.back().get());
    }
    // Twelve records exist, but the statistic says five. The rows follow the statistic, which is
    // what lets the test grow and shrink the list.
    app.statistics[AppObject::APP_CURRENT_FLOWS] = 5;
    model->SetApplication(&app);
    EXPECT_EQ(model->FlowCount(), 5u);
    // The model's own flow count and the row count known to the list must agree, or the view would
    // ask for rows that do not exist.
    EXPECT_EQ(model->GetCount(), 5u);
    EXPECT_TRUE(list->HasSelection()) << "row 0 is selected";

    app.statistics[AppObject::APP_CURRENT_FLOWS] = 12;
    model->Refresh();
    EXPECT_EQ(model->GetCount(), 12u) << "5 -> 12 appends 7";
    EXPECT_EQ(model->GetFlowAt(11), records[11].get());

    // A sort, then more records: appended at the end.
    ASSERT_TRUE(model->Sort(0, true));
    EXPECT_EQ(Cell(model, 0, 0), "flow 9");

    // The order is now 9, 8, 7, 6, 5, 4, 3, 2, 11, 10, 1, 0. Cutting the last seven rows would
    // leave flows 9 to 5, none of which is still listed, so the rows have to go by record and not
    // by position.
    app.statistics[AppObject::APP_CURRENT_FLOWS] = 5;
    app.flows.resize(5);
    model->Refresh();
    EXPECT_EQ(model->GetCount(), 5u) << "12 -> 5 removes 7";
    for (unsigned row = 0; row < 5; ++row) {
        const AppFlow* flow = model->GetFlowAt(row);
        EXPECT_NE(std::find(app.flows.begin(), app.flows.end(), flow), app.flows.end()) << "only listed records stay";
    }

    // A null record ends the append; the rest comes at the next refresh.
    app.flows = {records[0].get(), records[1].get(), records[2].get(), records[3].get(), records[4].get(), nullptr,
                 records[6].get()};
    // Five rows exist and seven are announced, so the append starts at index 5, meets the null
    // there and stops: the count stays 5, although index 6 holds a record. Once index 5 is filled,
    // both are added.
    app.statistics[AppObject::APP_CURRENT_FLOWS] = 7;
    model->Refresh();
    EXPECT_EQ(model->GetCount(), 5u);
    app.flows[5] = records[5].get();
    model->Refresh();
    EXPECT_EQ(model->GetCount(), 7u);
    EXPECT_EQ(model->GetFlowAt(6), records[6].get());

    // A reset the list missed, the application holding as many flows again (new
    // records; the old ones stay alive here, as freed ones would not): no row
    // hands out an old record, and the refresh shows the new ones only.
    app.flows.clear();
    for (int i = 0; i < 7; ++i) {
        after.push_back(std::make_unique<apptest::FakeFlow>());
        after.back()->strings[0] = "new flow " + std::to_string(i);
        app.flows.push_back(after.back().get());
    }
    // The count is 7 before and after, so it gives no hint of the reset. The changed generation is
    // what tells the model that its pointers are out of date.
    ++app.generation;
    EXPECT_EQ(model->GetFlowAt(0), nullptr);
    EXPECT_TRUE(model->Sort(0, false)) << "stale rows are not read to be sorted";
    EXPECT_TRUE(model->Refresh()) << "the rows started over";
    ASSERT_EQ(model->GetCount(), 7u);
    for (unsigned row = 0; row < 7; ++row) {
        EXPECT_EQ(model->GetFlowAt(row), after[row].get()) << row;
    }
    // The model has taken over the new generation, so a second refresh with nothing changed does
    // not start the rows over again.
    EXPECT_FALSE(model->Refresh()) << "once";
}

TEST_F(AppViews, TheTreeMarksActivityAndItsGroupNodeOpensTheFirstApplication) {
    Open("http.pcap");
    NavTreeCtrl* tree = layered->GetTree(LayeredPanel::LAYER_APPLICATION);
    // The tree items are kept and asked again after each refresh and after the reset: these change
    // an item's text, icon and colour, not the item.
    const wxTreeItemId http = tree->GetNavItem(tree->FindIndex("HTTP - World Wide Web"));
    const wxTreeItemId qq = tree->GetNavItem(tree->FindIndex("QQ - Tencent IM"));
    Show({"Overview", "Application"});
    // The icon compares the packet count with the one at the refresh before. The first refresh
    // sees the whole capture as new, the second sees no difference.
    EXPECT_EQ(tree->GetItemImage(http), 1) << "packets since the previous refresh";
    EXPECT_EQ(tree->GetItemImage(qq), 0);
    EXPECT_EQ(tree->GetItemText(qq), "QQ - Tencent IM") << "no flows: the plain label";
    EXPECT_NE(tree->GetItemTextColour(qq), *wxBLUE);
    Show({"Overview", "Application"});
    EXPECT_EQ(tree->GetItemImage(http), 0) << "the analysis ended: no new packet";

    // The "Protocols" node shows its first application.
    wxTreeItemIdValue cookie;
    // The group node is the second child of the root, so it is reached as the sibling of the
    // first.
    const wxTreeItemId protocols = tree->GetNextSibling(tree->GetFirstChild(tree->GetRootItem(), cookie));
    tree->SelectItem(protocols);
    guitest::Settle();
    // Selecting the group moves the selection on to its first application, so the tree and the
    // page shown agree.
    EXPECT_EQ(tree->GetSelection(), http);
    auto* app = dynamic_cast<ApplicationPanel*>(layered->GetShownPage());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetApplication(), App(L"HTTP"));

    // The same application again changes nothing, not even the tab in front.
    app->GetNotebook()->SetSelection(2);
    // Null is passed as the first argument: with the application unchanged, the call has to leave
    // the panel as it is, whatever comes with it.
    app->ShowApplication(nullptr, App(L"HTTP"));
    EXPECT_EQ(app->GetNotebook()->GetSelection(), 2);
    EXPECT_EQ(app->GetNotebook()->GetPageCount(), 3);

    // A reset reaches every tab, shown or not: the flows and the pages empty.
    engine->Reset();
    page->Reset();
    // The flows tab is behind the visited pages at this moment, so this covers a tab that is not
    // shown.
    EXPECT_EQ(app->GetFlowPanel()->GetModel()->FlowCount(), 0u);
    EXPECT_EQ(app->GetFlowPanel()->GetShownFlow(), nullptr);
    EXPECT_EQ(app->GetFlowPanel()->GetStatistics()->GetModel()->GetCounterCount(), 0);
    EXPECT_EQ(dynamic_cast<HttpPageGrid*>(app->GetNotebook()->GetPage(2))->GetItemCount(), 0);
    EXPECT_EQ(tree->GetItemText(http), "HTTP - World Wide Web") << "the tree refreshes on a reset too";
    // The item was blue while it had flows; with none left, the colour has to go back along with
    // the label.
    EXPECT_EQ(tree->GetItemTextColour(http), *wxBLACK);
}

TEST_F(AppViews, TheConversationTabStaysInFrontAndTheMenuNamesTheHosts) {
    Open("http.pcap");
    ApplicationPanel* app = ShowApplication("HTTP - World Wide Web");
    ASSERT_NE(app, nullptr);
    AppFlowPanel* flows = app->GetFlowPanel();
    app->GetNotebook()->SetSelection(1);
    // The second flow is used below, as row 1.
    ASSERT_GE(flows->GetModel()->FlowCount(), 2u);
    EXPECT_EQ(flows->GetDetails()->GetPageCount(), 2) << "Statistics and Conversation on a trace-file page";
    flows->GetDetails()->SetSelection(1);
    AppFlow* second = flows->GetModel()->GetFlowAt(1);
    // The conversation is in front while the flow changes, so the chart has to be filled anew for
    // this flow, and the selected tab has to survive it.
    flows->SelectFlow(second);
    EXPECT_EQ(flows->GetShownFlow(), second);
    EXPECT_EQ(flows->GetDetails()->GetSelection(), 1);
    std::vector<uint32_t> packets;
    engine->GetFlowPackets(second, packets, 10000);
    EXPECT_EQ(dynamic_cast<wxGrid*>(flows->GetChart())->GetNumberRows(), int(packets.size()));

    wxMenu menu;
    // The model fills a local menu for row 1, so the entries can be read without popping up a menu
    // that would wait for a user.
    flows->GetModel()->BuildContextMenu(1, &menu);
    const wxMenuItem* client = menu.FindItem(ID_HOSTS_FLOW_JUMP_CLIENT);
    const wxMenuItem* server = menu.FindItem(ID_HOSTS_FLOW_JUMP_SERVER);
    ASSERT_NE(client, nullptr);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(client->GetItemLabelText(), "Jump to Host 10.99.1.10");
    EXPECT_EQ(server->GetItemLabelText(), "Jump to Host 10.99.1.20");

    // Sorting by client copies the keys and keeps equal rows in their order.
    std::vector<AppFlow*> before;
    // Keeps the order before the sort, to compare with afterwards.
    for (unsigned row = 0; row < flows->GetModel()->FlowCount(); ++row) {
        before.push_back(flows->GetModel()->GetFlowAt(row));
    }
    // The flows share one client, so the sort finds nothing but equal keys. An unstable sort could
    // still shuffle them, and rows would then jump about with no visible reason.
    ASSERT_TRUE(flows->GetModel()->Sort(AppFlowModel::COL_CLIENT, false));
    for (unsigned row = 0; row < before.size(); ++row) {
        EXPECT_EQ(flows->GetModel()->GetFlowAt(row), before[row]) << "one client: the order stays";
    }
    guitest::SaveScreenshot(frame->get(), "app_http_second_flow_conversation");
}

TEST_F(AppViews, AFlowPanelNoticesARecycledRecordAndAReset) {
    // A monitor page: no packet index, so no Conversation tab.
    PageContext monitor("::monitor", PAGE_MONITOR, nullptr, nullptr);
    apptest::FakeApp app;
    // Declared ahead of the frame: locals are destroyed in reverse order, so the panel goes before
    // the records it points to.
    apptest::FakeFlow udp;
    udp.strings[0] = "10.0.0.1/5353 <--> 10.0.0.2/53";
    app.flows = {&udp};
    app.statistics[AppObject::APP_CURRENT_FLOWS] = 1;
    AppGuiObjectRegistry registry(nullptr);
    guitest::TestFrame testFrame(wxSize(900, 500), "flow panel");
    auto* flows = new AppFlowPanel(testFrame.get(), &monitor);
    testFrame.Fill(flows);
    flows->SetApplication(registry.Get("DNS"), &app);
    EXPECT_EQ(flows->GetDetails()->GetPageCount(), 1);
    // Without the conversation tab there is no chart, so code that uses GetChart has to allow for
    // null.
    EXPECT_EQ(flows->GetChart(), nullptr);
    ASSERT_EQ(flows->GetShownFlow(), &udp);
    GroupTableModel* statistics = flows->GetStatistics()->GetModel();
    ASSERT_EQ(statistics->GetCounterCount(), 4);
    EXPECT_EQ(flows->GetStatistics()->GetNumberRows(), 8) << "a UDP flow's global table";

    // The engine re-used the record for a TCP conversation: the tables are made again.
    udp.bools[AppFlow::FLOW_BOOL_TCP] = true;
    // The record stays at the same address, so the pointer cannot tell the two conversations
    // apart. The serial, moved from 1 to 2, can.
    udp.serial = 2;
    UpdateEvent refresh(0);
    // The event goes straight to the panel, as this page has no engine or navigation to send it
    // through.
    flows->GetEventHandler()->ProcessEvent(refresh);
    EXPECT_EQ(flows->GetShownFlow(), &udp);
    EXPECT_EQ(flows->GetStatistics()->GetNumberRows(), 10) << "now with the TCP rows";

    // A reset drops the record and the details; the next refresh lists it again.
    ++app.generation;  // the engine's Clear: the flows destroyed, none listed
    app.statistics[AppObject::APP_CURRENT_FLOWS] = 0;
    // Value 1 makes the panel let go of its record, where the refresh above merely brought it up
    // to date.
    UpdateEvent reset(1);
    flows->GetEventHandler()->ProcessEvent(reset);
    EXPECT_EQ(flows->GetShownFlow(), nullptr);
    EXPECT_EQ(flows->GetModel()->FlowCount(), 0u);
    // The same statistics model is still in use but holds no tables: the reset empties it and does
    // not replace it.
    EXPECT_EQ(statistics->GetCounterCount(), 0);
    app.statistics[AppObject::APP_CURRENT_FLOWS] = 1;  // a new flow, at the same address
    flows->GetEventHandler()->ProcessEvent(refresh);
    EXPECT_EQ(flows->GetModel()->FlowCount(), 1u);
    // Address and serial are those of the flow shown before the reset. A panel that still
    // remembered it would take this for no change and leave the tables empty.
    flows->SelectFlow(flows->GetModel()->GetFlowAt(0));
    EXPECT_EQ(statistics->GetCounterCount(), 4) << "the same memory, shown again";
    guitest::SaveScreenshot(testFrame.get(), "app_flow_panel_monitor");
}

TEST_F(AppViews, OverviewRowsShowEachTicksFigures) {
    Open("mixed.pcap");
    Show({"Overview", "Application"});
    auto* overview = dynamic_cast<AppOverviewPnl*>(layered->GetShownPage());
    ASSERT_NE(overview, nullptr);
    AppOverviewModel* model = overview->GetModel();
    ASSERT_FALSE(model->Rows().empty());
    // The first application's figures move on between two ticks, as on a live page.
    apptest::FakeApp live;
    AppOverviewRow* row = model->Rows()[0];
    // Kept so that the row can be given back its engine object at the end of the test.
    AppObject* const engineApp = row->m_app;
    row->m_app = &live;
    live.statistics[AppObject::APP_BYTES] = 1000;
    // This first refresh takes in the 1000 bytes before the recorder is attached, so what the
    // recorder hears comes from the second one.
    Show({"Overview", "Application"});
    auto* recorder = guitest::ShownRowsRecorder::Attach(model);
    live.statistics[AppObject::APP_BYTES] = 987654;
    live.statistics[AppObject::APP_TOTAL_FLOWS] = 42;
    Show({"Overview", "Application"});
    // Correct figures in the model are not enough: unless the view is told of the change, it goes
    // on showing the old ones.
    EXPECT_TRUE(recorder->Told(0)) << "the view was not told that its rows changed";
    EXPECT_EQ(Cell(model, 0, AppOverviewModel::COL_BYTES), FormatByteSize(987654));
    EXPECT_EQ(Cell(model, 0, AppOverviewModel::COL_FLOWS), "42");
    // The fake dies with this function, while the page and its views last until TearDown, so the
    // row must not be left pointing at it.
    row->m_app = engineApp;
}

TEST_F(AppViews, FlowRowsShowEachTicksFiguresAndASortKeepsTheShownFlowSelected) {
    PageContext monitor("::monitor", PAGE_MONITOR, nullptr, nullptr);
    apptest::FakeApp app;
    // Total bytes 100, 400, 200, 300.
    const uint64_t bytes[] = {100, 400, 200, 300};
    std::vector<std::unique_ptr<apptest::FakeFlow>> records;
    for (int i = 0; i < 4; ++i) {
        records.push_back(std::make_unique<apptest::FakeFlow>());
        records.back()->strings[AppFlow::FLOW_STRING_DESCRIPTION] = "flow " + std::to_string(i);
        // Only one direction is filled. The other reads as 0, so the total of each flow is the
        // number in the array.
        records.back()->u64s[AppFlow::FLOW_U64_BYTES_TO_CLIENT] = bytes[i];
        app.flows.push_back(records.back().get());
    }
    app.statistics[AppObject::APP_CURRENT_FLOWS] = 4;
    AppGuiObjectRegistry registry(nullptr);
    guitest::TestFrame testFrame(wxSize(1000, 600), "flow list");
    auto* flows = new AppFlowPanel(testFrame.get(), &monitor);
    testFrame.Fill(flows);
    flows->SetApplication(registry.Get("HTTP"), &app);
    guitest::Settle();
    AppFlowModel* model = flows->GetModel();
    DataViewCtrlEx* list = flows->GetList();
    UpdateEvent tick(0);
    // A refresh before the recorder is attached, so that the first change it hears of is the
    // growth of flow 0 from 100 to 57856 bytes.
    flows->GetEventHandler()->ProcessEvent(tick);

    // A running download: its row shows the bytes of each tick.
    auto* recorder = guitest::ShownRowsRecorder::Attach(model);
    records[0]->u64s[AppFlow::FLOW_U64_BYTES_TO_CLIENT] = 57856;
    flows->GetEventHandler()->ProcessEvent(tick);
    EXPECT_TRUE(recorder->Told(0)) << "the view was not told that its rows changed";
    EXPECT_EQ(Cell(model, 0, AppFlowModel::COL_BYTES), FormatCount64(57856));

    // The user selects the third flow, then sorts by "Total Bytes" (largest first):
    // the highlight moves with the flow the details show.
    list->UnselectAll();
    list->Select(model->GetItem(2));
    // The selection event is sent by hand in place of the user's click, so that the panel shows
    // the details of that flow.
    wxDataViewEvent selected(wxEVT_DATAVIEW_SELECTION_CHANGED, list, model->GetItem(2));
    list->GetEventHandler()->ProcessEvent(selected);
    ASSERT_EQ(flows->GetShownFlow(), records[2].get());
    int x = 0;
    // The widths of the columns in front give the left edge of the "Total Bytes" header. With 200,
    // 120 and 120 pixels before it, the click goes to 460, which is 20 inside the header.
    for (unsigned i = 0; i < AppFlowModel::COL_BYTES; ++i) {
        x += list->GetColumn(i)->GetWidth();
    }
    guitest::Click(list, wxPoint(x + 20, 10));
    guitest::Settle();
    // Fatal, because a click that missed the header would make the checks below fail for a reason
    // that has nothing to do with the selection.
    ASSERT_EQ(model->GetSortColumn(), int(AppFlowModel::COL_BYTES)) << "the header click did not sort";
    ASSERT_EQ(model->GetFlowAt(3), records[2].get()) << "57856, 400, 300, 200";
    // Flow 2, with 200 bytes, moved from row 2 to row 3. A selection kept by row number would now
    // be on the flow with 300 bytes while the details still show flow 2.
    EXPECT_EQ(list->GetSelectedRows(), std::vector<unsigned>{3});
    EXPECT_EQ(model->GetFlowByItem(list->GetSelection()), flows->GetShownFlow());
    // And through the next tick.
    flows->GetEventHandler()->ProcessEvent(tick);
    // The refresh must not lose the selection either, nor put it back on the row where it was
    // before the sort.
    EXPECT_EQ(model->GetFlowByItem(list->GetSelection()), records[2].get());
    guitest::SaveScreenshot(testFrame.get(), "app_flow_list_sorted_selection");
}

TEST_F(AppViews, WithoutAnEngineTheLayerHoldsItsOverviewAndNoApplication) {
    PageContext monitor("::monitor", PAGE_MONITOR, nullptr, nullptr);
    guitest::TestFrame testFrame(wxSize(900, 500), "no engine");
    // A top level with a single page: index 0 is the layered view, other names give -1, and
    // selecting does nothing.
    struct TopLevel : Navigator {
        int GetCurrentIndex() override { return 0; }
        void SelectIndex(int, bool) override {}
        int FindIndex(const wxString& name) override { return name == "Layered View" ? 0 : -1; }
    } top;
    auto* view = new LayeredPanel(testFrame.get(), &top, &monitor);
    testFrame.Fill(view);
    guitest::Settle();
    NavTreeCtrl* tree = view->GetTree(LayeredPanel::LAYER_APPLICATION);
    // The overview is the one item left. The applications come from an engine, and this page has
    // none.
    ASSERT_EQ(tree->GetNavItemCount(), 1);
    auto* overview = dynamic_cast<AppOverviewPnl*>(tree->GetItemPage(0));
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->GetModel()->GetCount(), 0u);
    UpdateEvent refresh(0);
    // Nothing is asserted after these two events: what counts is that a refresh and a reset both
    // get through the view with no engine behind it.
    monitor.SendUpdate(refresh, true);
    UpdateEvent reset(1);
    monitor.SendUpdate(reset, true);
    guitest::SaveScreenshot(testFrame.get(), "app_layer_no_engine");
}

}  // namespace
