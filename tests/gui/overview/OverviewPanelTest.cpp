// The overview page: the component registry, the layout rules, the layer summary
// and the page over a real trace file (loading, adding, deleting, resetting,
// minimising, saving through the real component configuration).
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gui/base/PageType.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/FlatButton.h"
#include "gui/kit/GuiConfig.h"
#include "gui/overview/AddComponentDlg.h"
#include "gui/overview/ComponentSummary.h"
#include "gui/overview/ComponentTopHost.h"
#include "gui/overview/OverviewComponent.h"
#include "gui/overview/OverviewLayout.h"
#include "gui/overview/OverviewPanel.h"
#include "probecore/include/IComponentConfig.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/PhysicalSummary.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

using guitest::kCaptures;

// Reduces a layout to its type numbers, row by row, so that two matrices holding different
// ComponentData objects can be compared with EXPECT_EQ. The row split is kept: the same components
// spread over other rows compare unequal. The data is only read and stays with whoever owns the
// matrix.
std::vector<std::vector<int>> TypeMatrix(const ComponentMatrix& matrix) {
    std::vector<std::vector<int>> types;
    for (const auto& row : matrix) {
        std::vector<int> line;
        for (const ComponentData* data : row) {
            line.push_back(data->GetType());
        }
        types.push_back(line);
    }
    return types;
}

// The components of a layout this program makes, and the rows holding any.
size_t MadeCount(const ComponentMatrix& matrix, bool rows) {
    // With rows set, the result is the number of rows holding at least one component the program
    // can make, otherwise the number of such components. A row with two made kinds and one unmade,
    // followed by a row with none, gives 1 with rows and 2 without.
    size_t count = 0;
    for (const auto& row : matrix) {
        size_t made = 0;
        for (const ComponentData* data : row) {
            const ComponentRegistry::Entry* entry = ComponentRegistry::Instance().Find(data->GetType());
            // The conditional applies to the whole && expression, so an unregistered type and a
            // registered one without a factory both add 0.
            made += entry != nullptr && entry->factory ? 1 : 0;
        }
        count += rows ? (made > 0 ? 1 : 0) : made;
    }
    return count;
}

// Clicks the title bar's flat button of id, as the mouse would.
void ClickTitleButton(wxWindow* panel, int id) {
    wxWindow* button = panel->FindWindow(id);
    // A missing button fails here too, since the cast of a null pointer is null. The assertion
    // returns from this helper only; the calling test runs on.
    ASSERT_NE(dynamic_cast<FlatButton*>(button), nullptr);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    // ProcessEvent runs the handler before it returns, so a message box opened by the click
    // appears within this call. The test of the component limit relies on that when it wraps the
    // call in wxTEST_DIALOG.
    button->GetEventHandler()->ProcessEvent(click);
}

}  // namespace

TEST(ComponentRegistry, EntriesInOrderWithTheirPages) {
    const auto& entries = ComponentRegistry::Instance().Entries();
    // Pairs of type number and page mask. A page kind is offered an entry when their bits overlap:
    // mask 5 holds bits 1 and 4, mask 1 only the first. The numbers 4 and 7 are gaps that Find
    // must answer with null.
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {1, 1}, {2, 1}, {3, 1},
                                                       {5, 5}, {6, 5}, {8, 5}, {9, 5}};
    // Has to stop the test on a mismatch, because the loop below indexes expected with the
    // positions of entries.
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].type, expected[i].first) << i;
        EXPECT_EQ(entries[i].pageMask, expected[i].second) << i;
    }
    EXPECT_EQ(ComponentRegistry::Instance().Find(8)->name, "Layered Summary");
    EXPECT_EQ(ComponentRegistry::Instance().Find(4), nullptr);
    EXPECT_EQ(ComponentRegistry::Instance().Find(7), nullptr);
    // The capture page offers nothing; a kind the program cannot make is not offered.
    EXPECT_TRUE(ComponentRegistry::Instance().List(PAGE_CAPTURE).empty());
    for (int page : {PAGE_MONITOR, PAGE_TRACE_FILE}) {
        // The list must satisfy both conditions for each item: a factory exists and the mask
        // includes this page. An entry that is registered without a factory can still be found
        // with Find, but is not listed.
        for (const ComponentTypeItem& item : ComponentRegistry::Instance().List(page)) {
            const ComponentRegistry::Entry* entry = ComponentRegistry::Instance().Find(item.type);
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(entry->factory);
            EXPECT_NE(entry->pageMask & page, 0);
        }
    }
    // Unknown and unmade kinds give no component and leave the data to the caller.
    ComponentData unknown(static_cast<ComponentType>(4));
    // The data is a local object, so a Create that took ownership of a kind it refuses would end
    // up deleting something that was never allocated with new.
    EXPECT_EQ(ComponentRegistry::Instance().Create(nullptr, nullptr, &unknown), nullptr);
    EXPECT_EQ(ComponentRegistry::Instance().Create(nullptr, nullptr, static_cast<ComponentType>(7)), nullptr);
}

TEST(OverviewLayout, CarriedComponentsGoBackToTheirColumns) {
    // The expected rows below are compared by pointer, so each case checks where these very
    // objects end up, not merely which types appear.
    ComponentData a(COMPONENT_DASHBOARD), b(COMPONENT_GRAPH), c(COMPONENT_TOP_IP_HOSTS), d(COMPONENT_EVENT_TREND);
    struct Case {
        // The inputs are the components on screen in a row and those set aside with the column
        // they had. For shown {a, c} and b carried from column 1, b goes in at index 1 and pushes
        // c to index 2, giving {a, b, c}.
        std::vector<ComponentData*> shown;
        std::vector<CarriedComponent> carried;
        std::vector<ComponentData*> expected;
    } cases[] = {
        {{&a, &b}, {}, {&a, &b}},
        {{}, {{0, &a}, {1, &b}}, {&a, &b}},
        {{&b}, {{0, &a}}, {&a, &b}},
        {{&a}, {{1, &b}, {2, &c}}, {&a, &b, &c}},
        {{&a, &c}, {{1, &b}}, {&a, &b, &c}},
        // Columns past the row's end go last (the row shrank by a delete).
        {{&a}, {{5, &d}}, {&a, &d}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(MergeCarried(cases[i].shown, cases[i].carried), cases[i].expected) << i;
    }
}

TEST(LayerSummary, FormatsAndLinks) {
    // The argument counts hundredths of a percent: 1234 is 12.34%, and two decimals are kept even
    // for zero.
    EXPECT_EQ(FormatUtilization(1234), "12.34%");
    EXPECT_EQ(FormatUtilization(0), "0.00%");
    // Halves round up. This case tells that apart from rounding to the nearest even number, which
    // would turn 2.5 into 2. A negative count is shown as 0.
    EXPECT_EQ(FormatFlowCount(2.5), "3");
    EXPECT_EQ(FormatFlowCount(2.4), "2");
    EXPECT_EQ(FormatFlowCount(-1), "0");
    // Paths list tab titles from the innermost outwards, so "IP Hosts" lies in "Net/Transport",
    // which lies in "Layered View". Layer is -1 unless the link opens the events for one layer,
    // and an unknown id such as 5999 gives an empty path, meaning there is nowhere to go.
    const struct {
        int id;
        std::vector<wxString> path;
        int layer;
    } cases[] = {
        {SUMMARY_ACTIVE_FLOWS, {"Application", "Layered View"}, -1},
        {SUMMARY_APP_EVENTS, {"Events"}, 0},
        {SUMMARY_NET_EVENTS, {"Events"}, 1},
        {SUMMARY_PHY_EVENTS, {"Events"}, 2},
        {SUMMARY_NET_HOSTS, {"IP Hosts", "Net/Transport", "Layered View"}, -1},
        {SUMMARY_TCP_RETRIES, {"Overview", "Net/Transport", "Layered View"}, -1},
        {SUMMARY_PHY_HOSTS, {"MAC Hosts", "Physical", "Layered View"}, -1},
        {SUMMARY_TOTAL_BYTES, {"Overview", "Physical", "Layered View"}, -1},
        {5999, {}, -1},
    };
    for (const auto& c : cases) {
        const SummaryLink link = SummaryLinkOf(c.id);
        EXPECT_EQ(link.path, c.path) << c.id;
        EXPECT_EQ(link.layer, c.layer) << c.id;
    }
}

TEST(AddComponentDialog, RowsAndColumns) {
    guitest::TestFrame frame;
    std::vector<ComponentTypeItem> types = {{COMPONENT_TOP_IP_HOSTS, "Top IP Hosts"},
                                            {COMPONENT_LAYERED_SUMMARY, "Layered Summary"}};
    {
        // The last argument holds the number of components in each existing row. With no rows, the
        // only choices left are a new row and its last column.
        AddComponentDlg empty(frame.get(), types, {});
        EXPECT_EQ(empty.GetRowChoice()->GetCount(), 1u);
        EXPECT_EQ(empty.GetRowChoice()->GetString(0), "New Row");
        EXPECT_EQ(empty.GetColumnChoice()->GetCount(), 1u);
        EXPECT_EQ(empty.GetColumnChoice()->GetString(0), "Last");
        EXPECT_EQ(empty.GetSelectedType(), COMPONENT_TOP_IP_HOSTS);
    }
    // Two rows with one and two components: the row list has both plus "New Row", and the column
    // list starts out for the first row.
    AddComponentDlg dialog(frame.get(), types, {1, 2});
    EXPECT_EQ(dialog.GetRowChoice()->GetCount(), 3u);
    EXPECT_EQ(dialog.GetColumnChoice()->GetCount(), 2u);  // "1", "Last"
    dialog.GetRowChoice()->SetSelection(1);
    // SetSelection sends no event in wxWidgets, so the choice event is delivered by hand. Without
    // it the dialog would not learn of the new row, and the column list would keep the two entries
    // of the first row instead of "1", "2" and "Last".
    wxCommandEvent choose(wxEVT_CHOICE, AddComponentDlg::ID_ROW_CHOICE);
    choose.SetEventObject(dialog.GetRowChoice());
    dialog.GetRowChoice()->GetEventHandler()->ProcessEvent(choose);
    ASSERT_EQ(dialog.GetColumnChoice()->GetCount(), 3u);
    EXPECT_EQ(dialog.GetColumnChoice()->GetString(2), "Last");
    EXPECT_EQ(dialog.GetColumn(), 0);
    dialog.GetTypeChoice()->SetSelection(1);
    EXPECT_EQ(dialog.GetSelectedType(), COMPONENT_LAYERED_SUMMARY);
}

// Fixture for an overview panel over a real capture. A test calls Load, which builds the page
// context, and then Open, which puts a panel on that context. Close must come before the context
// is replaced or released, and before a second Open, which would otherwise overwrite the pointer
// to the first panel.
class TraceOverview : public ::testing::Test {
protected:
    void SetUp() override {
        // The root has to be initialised first, because the configuration manager given to the GUI
        // on the next line comes from it.
        IModuleRoot::Initialize(guitest::TestHome() + "program");
        SetConfigManager(IModuleRoot::GetConfigManager());
    }
    void TearDown() override {
        // The teardown runs against the order of construction. Closing the panel can store its
        // layout, which needs both the page context and the configuration manager, so these go
        // afterwards. The GUI's pointer to the manager is cleared before the root that provides it
        // is released.
        Close();
        page.reset();
        SetConfigManager(nullptr);
        IModuleRoot::RealseInstance();
    }
    IComponentConfig* Config() const { return IModuleRoot::GetConfigManager()->GetComponentConfig(); }

    // A shared capture, or a file the test wrote into its home.
    void Load(const std::string& capture) {
        const std::string path = guitest::TestHome() + capture;
        // A file already in the test home is used as it is. That lets a test write its own capture
        // there under a name that does not exist among the shared ones.
        if (!wxFileExists(path)) {
            ASSERT_TRUE(wxCopyFile(kCaptures + capture, path));
        }
        file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
        // Both calls report success as 1. A failed assertion leaves only Load, so page then still
        // holds its earlier value, which is null in the first call of a test.
        ASSERT_EQ(file->Load(path, nullptr, nullptr), 1u) << path;
        ASSERT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);
        page = std::make_unique<TracePageContext>(path, PAGE_TRACE_FILE, file->GetVaEngine(),
                                                  file->GetDissectEngine());
        page->SetTraceFileObj(file);
    }
    OverviewPanel* Open() {
        // The frame is the parent and owns the panel; the member is only a pointer to it. Settle
        // lets the pending layout finish before a test measures or reads anything.
        panel = new OverviewPanel(frame.get(), page.get());
        frame.Fill(panel);
        guitest::Settle();
        return panel;
    }
    void Close() {
        // The check makes a second call harmless: tests close the page midway, and TearDown closes
        // it again.
        if (panel != nullptr) {
            // wxWidgets deletes the frame's previous sizer here, so nothing goes on laying out the
            // panel destroyed next.
            frame->SetSizer(nullptr);
            panel->Destroy();
            panel = nullptr;
            guitest::Settle();
        }
    }
    ComponentSummary* Summary(size_t row = 0) const {
        // A missing row or column throws from at() and fails the test, while a first component of
        // another kind gives null, which callers must check.
        return dynamic_cast<ComponentSummary*>(panel->GetFrames().at(row).at(0)->GetComponent());
    }

    // Declared first, so it is destroyed last, after TearDown has removed the panel and the
    // context.
    guitest::TestFrame frame{wxSize(900, 600)};
    ITraceFileObj* file = nullptr;
    std::unique_ptr<TracePageContext> page;
    OverviewPanel* panel = nullptr;
};

TEST_F(TraceOverview, DefaultLayoutShowsTheSummaryAndCarriesTheRest) {
    Load("dns.pcap");
    Open();
    // Rows are counted by what can be made: a default row whose kinds all lack a factory gets no
    // frame, so the plain row count of the default layout could be too high.
    ASSERT_EQ(panel->GetFrames().size(), MadeCount(Config()->GetDefaultComponents(PAGE_TRACE_FILE), true));
    // [Layered Summary], [Top MAC Hosts, Top IP Hosts], then the graphs' row.
    ASSERT_EQ(panel->GetFrames()[1].size(), 2u);
    EXPECT_NE(dynamic_cast<ComponentTopHost<PHY_HOST>*>(panel->GetFrames()[1][0]->GetComponent()), nullptr);
    EXPECT_NE(dynamic_cast<ComponentTopHost<NET_HOST>*>(panel->GetFrames()[1][1]->GetComponent()), nullptr);
    ComponentSummary* summary = Summary();
    ASSERT_NE(summary, nullptr);
    PhysicalSummary physical;
    file->GetVaEngine()->GetPhysicalSummary(physical);
    ASSERT_EQ(physical.totalPackets, 32u);
    auto* packets = dynamic_cast<FlatButton*>(summary->GetBox(2)->FindWindow(SUMMARY_TOTAL_PACKETS));
    ASSERT_NE(packets, nullptr);
    EXPECT_EQ(packets->GetLabel(), FormatCount64(32));
    // A figure consists of two buttons: the value carries the summary id itself, and its label
    // carries the id plus kSummaryLabelOffset.
    auto* label = dynamic_cast<FlatButton*>(summary->GetBox(2)->FindWindow(SUMMARY_TOTAL_BYTES + kSummaryLabelOffset));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabel(), "Total Bytes:");
    guitest::SaveScreenshot(frame.get(), "overview_trace_file");
    // The kinds this page cannot show yet stay in the layout it would save.
    ComponentMatrix collected = panel->CollectMatrix();
    // Compared with the full default layout, not with the frames: kinds without a frame must be
    // merged back into their places, or saving the page would drop them.
    EXPECT_EQ(TypeMatrix(collected), TypeMatrix(Config()->GetDefaultComponents(PAGE_TRACE_FILE)));
    // CollectMatrix hands the caller data it must release.
    IComponentConfig::ReleaseComponentMatrix(collected);
    EXPECT_FALSE(panel->IsModified());
}

TEST_F(TraceOverview, AddDeleteResetAndTheLimit) {
    Load("dns.pcap");
    Open();
    // New rows until the page is full; the seventeenth is refused.
    for (size_t i = panel->GetComponentCount(); i < kMaxOverviewComponents; ++i) {
        // A row index equal to the number of rows asks for a new one. The loop starts at the
        // current count, so a page that opens with 3 components gets 13 more to reach 16.
        ASSERT_TRUE(panel->AddComponent(COMPONENT_LAYERED_SUMMARY, panel->GetFrames().size(), 0)) << i;
    }
    EXPECT_TRUE(panel->IsModified());
    const size_t rows = panel->GetFrames().size();
    // The target row exists, so only the limit can refuse this. Both counts are checked afterwards
    // because a refused call must leave the layout untouched.
    EXPECT_FALSE(panel->AddComponent(COMPONENT_LAYERED_SUMMARY, 0, 0));
    EXPECT_EQ(panel->GetComponentCount(), kMaxOverviewComponents);
    EXPECT_EQ(panel->GetFrames().size(), rows);
    wxString message;
    wxTEST_DIALOG(ClickTitleButton(panel, ID_OVERVIEW_ADD), guitest::MessageAnswer(&message));
    EXPECT_EQ(message, "Too many components (should not more than 16)!");
    // Inserting before the first component of the first row.
    CollapsePanel* first = panel->GetFrames()[0][0];
    // Makes room first: the page is full, and the insertion on the next line would be refused at
    // 16 components.
    panel->DeleteComponent(panel->GetFrames()[1][0]);
    ASSERT_TRUE(panel->AddComponent(COMPONENT_LAYERED_SUMMARY, 0, 0));
    ASSERT_EQ(panel->GetFrames()[0].size(), 2u);
    // The same frame object must have moved to column 1; inserting shifts the row and does not
    // rebuild it.
    EXPECT_EQ(panel->GetFrames()[0][1], first);
    // Deleting the only component of a row removes the row.
    const size_t before = panel->GetFrames().size();
    // The last row was added by the loop above and holds a single component.
    panel->DeleteComponent(panel->GetFrames().back()[0]);
    guitest::Settle();
    EXPECT_EQ(panel->GetFrames().size(), before - 1);
    panel->ResetLayout();
    guitest::Settle();
    ComponentMatrix collected = panel->CollectMatrix();
    EXPECT_EQ(TypeMatrix(collected), TypeMatrix(Config()->GetDefaultComponents(PAGE_TRACE_FILE)));
    IComponentConfig::ReleaseComponentMatrix(collected);
    EXPECT_EQ(panel->GetComponentCount(), MadeCount(Config()->GetDefaultComponents(PAGE_TRACE_FILE), false));
}

TEST_F(TraceOverview, MinimisedStaysMinimisedAfterReopening) {
    Load("dns.pcap");
    Open();
    CollapsePanel* frame0 = panel->GetFrames()[0][0];
    frame0->SetMinimized(true);
    EXPECT_FALSE(frame0->GetComponent()->GetWindow()->IsShown());
    // Minimising counts as a change, which is what makes the page store its layout on Close.
    EXPECT_TRUE(panel->IsModified());
    Close();
    EXPECT_FALSE(Config()->GetComponents(PAGE_TRACE_FILE)[0][0]->IsShown());
    // Written to disk and read back by a fresh configuration.
    IModuleRoot::GetConfigManager()->SaveAll();
    // Reloading replaces what the configuration holds in memory, so the reopened page can only
    // have learned of the minimised state from disk.
    IModuleRoot::GetConfigManager()->LoadAll();
    Open();
    CollapsePanel* again = panel->GetFrames()[0][0];
    EXPECT_TRUE(again->GetBar()->IsCollapsed());
    EXPECT_FALSE(again->GetComponent()->GetWindow()->IsShown());
    // The component exists although it was opened minimised; restoring only has to show its
    // window.
    again->SetMinimized(false);
    EXPECT_TRUE(again->GetComponent()->GetWindow()->IsShown());
}

TEST_F(TraceOverview, UntouchedPageLeavesTheStoredLayout) {
    Load("dns.pcap");
    const ComponentMatrix* before = &Config()->GetComponents(PAGE_TRACE_FILE);
    // Taken as a copy before the page opens. The pointer above refers to the live layout, so
    // reading it afterwards would compare the stored matrix with itself.
    const auto types = TypeMatrix(*before);
    Open();
    Close();
    EXPECT_EQ(&Config()->GetComponents(PAGE_TRACE_FILE), before);
    EXPECT_EQ(TypeMatrix(Config()->GetComponents(PAGE_TRACE_FILE)), types);
}

TEST_F(TraceOverview, StoredLayoutBeyondTheLimitLoadsSixteenAndKeepsTheRest) {
    Load("dns.pcap");
    ComponentMatrix stored;
    for (int i = 0; i < 18; ++i) {
        stored.push_back({new ComponentData(COMPONENT_LAYERED_SUMMARY)});
    }
    // The components are handed over to the configuration, and the test does not release them
    // itself.
    Config()->SetComponents(PAGE_TRACE_FILE, stored);
    Open();
    EXPECT_EQ(panel->GetComponentCount(), kMaxOverviewComponents);
    ComponentMatrix collected = panel->CollectMatrix();
    // Sixteen rows have frames and the two beyond the limit are carried, so 16 + 2 = 18 come back
    // and saving loses none.
    EXPECT_EQ(collected.size(), 18u);
    IComponentConfig::ReleaseComponentMatrix(collected);
}

// Whether window lies wholly inside the client area of the scrolled panel.
bool WhollyVisible(wxScrolledWindow* panel, wxWindow* window) {
    const wxRect shown(panel->GetClientSize());
    // ScreenToClient gives the position relative to the part now in view, so scrolling is already
    // accounted for. A window of height 300 at y 350 fails in a client area 600 high, since it
    // would end at 650. Width counts as well, so a row reaching past the right edge also fails.
    const wxRect rect(panel->ScreenToClient(window->GetScreenPosition()), window->GetSize());
    return shown.Contains(rect);
}

// Where frame lies against the client area, for a failure's message.
std::string Placement(wxScrolledWindow* panel, wxWindow* frame) {
    std::ostringstream out;
    out << "frame at " << panel->ScreenToClient(frame->GetScreenPosition()).y << " height " << frame->GetSize().y
        << ", client height " << panel->GetClientSize().y << ", virtual height " << panel->GetVirtualSize().y;
    return out.str();
}

// Scrolls the panel as far down as it goes, as the wheel would.
void ScrollToBottom(wxScrolledWindow* panel) {
    int unitsX = 0;
    int unitsY = 0;
    panel->GetScrollPixelsPerUnit(&unitsX, &unitsY);
    // Scroll counts in units, not pixels, and -1 keeps the horizontal position. The target is past
    // the end on purpose, as wxWidgets limits it to the last position: a virtual height of 1205 in
    // units of 10 gives 121. The max avoids a division by zero when no vertical scroll unit is
    // set.
    panel->Scroll(-1, panel->GetVirtualSize().y / std::max(unitsY, 1) + 1);
    guitest::Settle();
}

// A component added in a new bottom row used to lie partly below the scrolled
// area; one added to a full row used to widen every row and the title bar, so Add
// and Reset went off screen.
TEST_F(TraceOverview, ScrolledAreaCoversEveryRowAfterEveryChange) {
    Load("dns.pcap");
    Open();
    const size_t rows = panel->GetFrames().size();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(panel->AddComponent(COMPONENT_TOP_IP_HOSTS, panel->GetFrames().size(), 0));
        guitest::Settle();
        CollapsePanel* added = panel->GetFrames().back().front();
        // Checked after every single addition, so a virtual size that lags one change behind is
        // caught at the row where it happens.
        ScrollToBottom(panel);
        EXPECT_TRUE(WhollyVisible(panel, added)) << "row " << panel->GetFrames().size() << ": " << Placement(panel, added);
    }
    EXPECT_EQ(panel->GetFrames().size(), rows + 3);
    guitest::SaveScreenshot(frame.get(), "overview_new_rows_scrolled");

    // Four more components in the second row: Add and Reset stay on screen.
    panel->Scroll(0, 0);
    for (int i = 0; i < 4; ++i) {
        // Each one goes in at column 0 of the row that starts with the two top-host components,
        // which makes six side by side.
        ASSERT_TRUE(panel->AddComponent(COMPONENT_TOP_MAC_HOSTS, 1, 0));
    }
    guitest::Settle();
    for (int id : {ID_OVERVIEW_ADD, ID_OVERVIEW_RESET}) {
        EXPECT_TRUE(WhollyVisible(panel, panel->FindWindow(id))) << id;
    }
    guitest::SaveScreenshot(frame.get(), "overview_full_row");
    // Deleting, collapsing and resetting keep the last row reachable too.
    panel->GetFrames().back().front()->SetMinimized(true);
    // The first row holds only the summary, so the whole row goes and the later ones move up.
    // Together with the minimised last frame this shrinks the content, the opposite case to the
    // additions above.
    panel->DeleteComponent(panel->GetFrames()[0][0]);
    guitest::Settle();
    ScrollToBottom(panel);
    EXPECT_TRUE(WhollyVisible(panel, panel->GetFrames().back().front()))
        << Placement(panel, panel->GetFrames().back().front());
    panel->ResetLayout();
    guitest::Settle();
    ScrollToBottom(panel);
    EXPECT_TRUE(WhollyVisible(panel, panel->GetFrames().back().front()))
        << Placement(panel, panel->GetFrames().back().front());
    for (int id : {ID_OVERVIEW_ADD, ID_OVERVIEW_RESET}) {
        // The buttons are inside the scrolled panel and move with its content, so after
        // ScrollToBottom the page must return to the top before they can be in view.
        panel->Scroll(0, 0);
        EXPECT_TRUE(WhollyVisible(panel, panel->FindWindow(id))) << id;
    }
}

// The top-host list with no host to rank used to stay blank; it says "No Data."
// as the pie does, and the notice goes once hosts are listed.
TEST_F(TraceOverview, TopHostListWithoutHostsSaysNoData) {
    struct Case {
        const char* capture;
        bool hosts;
    };
    // Two frames of a local experimental EtherType: MAC hosts, no IP host.
    {
        // This local stream hides the fixture's member of the same name. The enclosing block
        // matters: leaving it closes the stream, so the capture is completely written before Load
        // reads it.
        std::ofstream file(guitest::TestHome() + "no-ip.pcap", std::ios::binary);
        // The pcap file header as six 32-bit words. The version 2.4 shares one word, with the
        // major number in the low half, as a little-endian machine lays it out; the last two words
        // are the snapshot length and the link type, 1 for Ethernet.
        const uint32_t header[6] = {0xa1b2c3d4, 0x00040002, 0, 0, 65535, 1};
        file.write(reinterpret_cast<const char*>(header), sizeof header);
        for (uint32_t i = 0; i < 2; ++i) {
            // Seconds, microseconds, captured length and original length, so the frames are one
            // millisecond apart. Both lengths must equal the 60 bytes written below, or the reader
            // would look for the next record in the wrong place.
            const uint32_t record[4] = {1700000000, 1000 * i, 60, 60};
            file.write(reinterpret_cast<const char*>(record), sizeof record);
            // Destination, source and EtherType take 6 + 6 + 2 bytes; the remaining 46 are
            // zero-initialised padding.
            unsigned char frame[60] = {0x02, 0, 0, 0, 0, 1, 0x02, 0, 0, 0, 0, 2, 0x88, 0xb5};
            file.write(reinterpret_cast<const char*>(frame), sizeof frame);
        }
    }
    for (const Case& c : {Case{"no-ip.pcap", false}, Case{"dns.pcap", true}}) {
        SCOPED_TRACE(c.capture);
        Load(c.capture);
        Open();
        auto* top = dynamic_cast<ComponentTopHost<NET_HOST>*>(panel->GetFrames().at(1).at(1)->GetComponent());
        ASSERT_NE(top, nullptr);
        // The view is stored with the layout on Close, so the second capture may open with the
        // list already shown. Toggling without this check would then switch back to the pie.
        if (!top->IsListShown()) {
            top->ToggleView();
        }
        UpdateEvent refresh(0);
        // Delivers one page update directly, so the rows and the notice are brought up to date
        // without waiting for a timer.
        top->GetEventHandler()->ProcessEvent(refresh);
        guitest::Settle();
        ASSERT_NE(top->GetGrid(), nullptr);
        ASSERT_NE(top->GetNoDataNotice(), nullptr);
        EXPECT_EQ(top->GetGrid()->GetModel()->Table().Count() > 0, c.hosts);
        // The notice is shown exactly when the table is empty, so the two captures check both
        // directions.
        EXPECT_EQ(top->GetNoDataNotice()->IsShown(), !c.hosts);
        EXPECT_EQ(top->GetNoDataNotice()->GetLabel(), "No Data.");
        if (!c.hosts) {
            guitest::SaveScreenshot(frame.get(), "overview_top_hosts_no_data");
            const wxRect notice = top->GetNoDataNotice()->GetRect();
            EXPECT_FALSE(notice.Intersects(top->GetGrid()->GetRect())) << "the notice lies above the list";
            // A notice narrower than its best size would have its text cut off even though it
            // counts as shown.
            EXPECT_GE(notice.width, top->GetNoDataNotice()->GetBestSize().x);
        }
        // The panel works on the page context, so it has to be gone before the context is released
        // for the next capture.
        Close();
        page.reset();
    }
}
