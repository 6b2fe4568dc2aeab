/*
 * Checks that the page list kept by the root and the tabs of the notebook stay in step: same
 * pages, same order, same current page. A test loads a trace file or takes the monitor or capture
 * object, passes it to one of the root's Create calls, then reads the result from the page context
 * and from the panel's own grids. The root and the module root are shared through static
 * accessors, so the fixture has to set them up and drop them around each test. An index means the
 * same page in both lists only while every close is done in both.
 */
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/sizer.h>

#include <string>
#include <type_traits>
#include <vector>

#include "gui/base/CapturePageContext.h"
#include "gui/base/MonitorPageContext.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/HostPanel.h"
#include "gui/hosts/LayeredPanel.h"
#include "gui/hosts/NavTreeCtrl.h"
#include "gui/kit/Notebook.h"
#include "gui/shell/CapturePanel.h"
#include "gui/shell/MonitorPanel.h"
#include "gui/shell/TarvineRoot.h"
#include "gui/shell/TraceFilePanel.h"
#include "probecore/include/AdapterInfo.h"
#include "probecore/include/ICaptureObj.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/INetHostList.h"
#include "probecore/include/IPhyHostList.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "tests/CaptureReference.h"
#include "tests/gui/support/GuiTestKit.h"

// The root's pages over the real engine: the module root on the test's folder,
// the monitor on the loopback pseudo adapter, trace files loaded from the shared
// captures, and the main frame's page notebook on a test frame.
namespace {

// GoogleTest builds a new fixture object for each test, so the frame and the notebook pointer
// start fresh. The root and the module root outlive that object, which is why they need explicit
// calls in SetUp and TearDown.
class RootPages : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops a root left from earlier, so that its pages and its old notebook pointer can't
        // leak into this test.
        TarvineRoot::Destroy();
        IModuleRoot::Initialize(guitest::TestHome() + "program");
        // The frame is the parent and wxWidgets destroys children with their parent, so the
        // fixture never deletes this pointer itself.
        notebook = new wxAuiNotebook(frame.get(), 6015);
        root()->SetMainFrame(nullptr, notebook);
        frame->Layout();
    }
    // The timer stops first, so it can't fire into pages that are being taken apart. The pages go
    // next, then the root, and the module root last, because the page contexts point to engines
    // and objects obtained from it.
    void TearDown() override {
        root()->StopTimer();
        while (notebook->GetPageCount() > 0) {
            // Closing from the end keeps the indexes of the remaining pages unchanged. With three
            // pages the loop closes 2, 1 and 0, and the same number is valid for the notebook and
            // for the root.
            const int last = static_cast<int>(notebook->GetPageCount()) - 1;
            notebook->DeletePage(last);
            root()->RemovePage(last);
        }
        TarvineRoot::Destroy();
        IModuleRoot::RealseInstance();
    }
    static TarvineRoot* root() { return TarvineRoot::Instance(); }

    // The live monitor on the loopback pseudo adapter (no packets are read).
    IMonitorObj* StartMonitor() {
        IMonitorObj* monitor = IModuleRoot::GetMonitorObj();
        AdapterInfo loopback;
        loopback.type = AdapterInfo::LOOPBACK;
        loopback.name = "loopback";
        loopback.description = "Loopback";
        // A fatal ASSERT works only in functions returning void, so the helpers that return a
        // pointer use EXPECT: a failure is recorded and the test goes on.
        EXPECT_TRUE(monitor->Start(loopback, false));
        return monitor;
    }

    // A copy of a shared capture at folder/name under the test's folder, loaded.
    ITraceFileObj* Load(const std::string& folder, const std::string& capture, std::string& path) {
        const std::string dir = guitest::TestHome() + folder;
        wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        path = dir + "/" + capture;
        EXPECT_TRUE(wxCopyFile(capturetest::CapturePath(capture), path));
        ITraceFileObj* file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
        EXPECT_EQ(file->Load(path, nullptr, nullptr), 1u) << path;
        return file;
    }

    guitest::TestFrame frame{wxSize(1000, 640), "pages"};
    wxAuiNotebook* notebook = nullptr;
};

// Reads the notebook's side, while PageNames reads the root's side. The texts differ by design: a
// trace tab shows just "http.pcap" where the root holds the full path, and "Monitor" stands for
// "::monitor".
std::vector<wxString> TabTexts(wxAuiNotebook* notebook) {
    std::vector<wxString> texts;
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
        texts.push_back(notebook->GetPageText(i));
    }
    return texts;
}
std::vector<wxString> PageNames() {
    std::vector<wxString> names;
    for (size_t i = 0; i < TarvineRoot::Instance()->GetPageCount(); ++i) {
        names.push_back(TarvineRoot::Instance()->GetPageName(static_cast<int>(i)));
    }
    return names;
}
// The panel must be a NavWithNotebook whose notebook holds the layered view at index 1. A page of
// another type there gives null.
LayeredPanel* Layered(wxWindow* panel) {
    auto* nav = dynamic_cast<NavWithNotebook*>(panel);
    return dynamic_cast<LayeredPanel*>(nav->GetNotebook()->GetPage(1));
}
// The host grid of a page's layered view.
template <class Trait>
HostListGrid<Trait>* HostGrid(wxWindow* panel) {
    // The trait picks the tree: PHY_MATRIX_TRAIT reads the physical layer, any other trait the net
    // layer. The host panel is expected as item page 1 of that tree, and a mismatch in type yields
    // null instead of a grid.
    const int layer = std::is_same_v<Trait, PHY_MATRIX_TRAIT> ? LayeredPanel::LAYER_PHYSICAL : LayeredPanel::LAYER_NET;
    auto* hosts = dynamic_cast<HostPanel<Trait>*>(Layered(panel)->GetTree(layer)->GetItemPage(1));
    return hosts != nullptr ? hosts->GetHostGrid() : nullptr;
}
// The address of the selected row; none without a selection.
template <class Trait>
Address Selected(HostListGrid<Trait>* grid) {
    return grid->HasSelection() ? grid->GetModel()->GetRowAddress(grid->GetSelection()) : Address();
}

// The pages are made in the order first file, monitor, second file. The first file starts at index
// 0, moves to 1 when the monitor page is put in front, and the second file lands at 2.
TEST_F(RootPages, MonitorPageFirstThenTraceFilesInOrder) {
    using Names = std::vector<wxString>;
    std::string first, second;
    ITraceFileObj* firstFile = Load("one", "http.pcap", first);
    ITraceFileObj* secondFile = Load("two", "http.pcap", second);
    wxWindow* firstPanel = root()->CreateTracePage(first, firstFile);
    // The monitor page goes before the trace files opened earlier. A monitor that
    // has not started has no engine yet: the page opens without one.
    IMonitorObj* monitor = IModuleRoot::GetMonitorObj();
    wxWindow* monitorPanel = root()->CreateMonitorPage(monitor);
    root()->CreateTracePage(second, secondFile);
    // Same file name in two folders: same tab text, two pages.
    EXPECT_EQ(TabTexts(notebook), (Names{"Monitor", "http.pcap", "http.pcap"}));
    EXPECT_EQ(PageNames(), (Names{"::monitor", first, second}));
    // The page created last is the selected one.
    EXPECT_EQ(notebook->GetSelection(), 2);

    auto* monitorPage = dynamic_cast<MonitorPageContext*>(root()->GetMonitorPage());
    ASSERT_NE(monitorPage, nullptr);
    EXPECT_EQ(monitorPage, root()->GetPage(0));
    EXPECT_EQ(monitorPage->GetType(), PAGE_MONITOR);
    EXPECT_EQ(monitorPage->GetEngine(), nullptr);
    EXPECT_EQ(monitorPage->GetDissectEngine(), nullptr);
    EXPECT_EQ(monitorPage->GetMonitorObj(), monitor);
    // The panel is held as a wxWindow pointer, so reaching its Navigatable side takes a
    // dynamic_cast across base classes. The pointers compared are then of one type.
    EXPECT_EQ(monitorPage->GetNavigatable(), dynamic_cast<Navigatable*>(monitorPanel));
    EXPECT_TRUE(monitorPanel->IsKindOf(wxCLASSINFO(MonitorPanel)));

    auto* tracePage = dynamic_cast<TracePageContext*>(root()->GetPage(1));
    ASSERT_NE(tracePage, nullptr);
    EXPECT_EQ(tracePage->GetType(), PAGE_TRACE_FILE);
    EXPECT_EQ(tracePage->GetEngine(), firstFile->GetVaEngine());
    EXPECT_EQ(tracePage->GetDissectEngine(), firstFile->GetDissectEngine());
    EXPECT_EQ(tracePage->GetTraceFileObj(), firstFile);
    EXPECT_EQ(tracePage->GetNavigatable(), dynamic_cast<Navigatable*>(firstPanel));
    EXPECT_EQ(root()->FindPage(second)->GetNavigatable(), dynamic_cast<Navigatable*>(notebook->GetPage(2)));

    // The current page follows the notebook, and names select pages.
    notebook->SetSelection(1);
    EXPECT_EQ(root()->GetCurrentPage(), tracePage);
    EXPECT_EQ(root()->GetCurrentNavigatable(), tracePage->GetNavigatable());
    root()->SelectPage("::monitor");
    EXPECT_EQ(root()->GetCurrentPage(), monitorPage);
    // A name that no page has leaves the current page as it was.
    root()->SelectPage("::nothing");
    EXPECT_EQ(root()->GetCurrentPage(), monitorPage);
    guitest::Settle();
    guitest::SaveScreenshot(frame.get(), "shell_root_monitor_and_trace_pages");

    // Closing a page: the notebook page first, then its context.
    notebook->DeletePage(1);
    root()->RemovePage(1);
    EXPECT_EQ(PageNames(), (Names{"::monitor", second}));
    // Index 1 now means the second file in both lists, which shows that the later page moved down
    // on both sides.
    EXPECT_EQ(root()->GetPage(1)->GetNavigatable(), dynamic_cast<Navigatable*>(notebook->GetPage(1)));
}

// Covers both positions of the capture page: index 0 when it is alone, and index 1 between the
// monitor and a trace file that was opened before it.
TEST_F(RootPages, CapturePageOnceBeforeTheTraceFiles) {
    using Names = std::vector<wxString>;
    IMonitorObj* monitor = StartMonitor();
    ICaptureObj* capture = IModuleRoot::GetCaptureObj();
    ASSERT_TRUE(capture->Start());

    // Without a monitor page the capture page goes first.
    ASSERT_NE(root()->CreateCapturePage(capture), nullptr);
    EXPECT_EQ(PageNames(), (Names{"::capture"}));
    // Empties both lists, so the second half starts from no pages and the next CreateCapturePage
    // has to build a new one.
    notebook->DeletePage(0);
    root()->RemovePage(0);

    // With one, right after it and before every trace-file page.
    root()->CreateMonitorPage(monitor);
    std::string path;
    ITraceFileObj* file = Load("one", "dns.pcap", path);
    root()->CreateTracePage(path, file);
    CapturePanel* capturePanel = root()->CreateCapturePage(capture);
    ASSERT_NE(capturePanel, nullptr);
    EXPECT_EQ(TabTexts(notebook), (Names{"Monitor", "Capture", "dns.pcap"}));
    EXPECT_EQ(PageNames(), (Names{"::monitor", "::capture", path}));
    EXPECT_EQ(notebook->GetSelection(), 1);

    // A second call only selects the page it made.
    root()->SelectPage("::monitor");
    // The monitor page was selected just before, so finding "::capture" current afterwards proves
    // that this call switched pages. The same pointer and a count still at 3 prove that nothing
    // was added.
    EXPECT_EQ(root()->CreateCapturePage(capture), capturePanel);
    EXPECT_EQ(notebook->GetPageCount(), 3u);
    EXPECT_EQ(root()->GetCurrentPage()->GetName(), "::capture");

    auto* capturePage = dynamic_cast<CapturePageContext*>(root()->GetCurrentPage());
    ASSERT_NE(capturePage, nullptr);
    EXPECT_EQ(capturePage->GetType(), PAGE_CAPTURE);
    EXPECT_EQ(capturePage->GetEngine(), nullptr);
    // Checked for null first, as two null pointers would pass the equality check that follows.
    EXPECT_NE(capturePage->GetDissectEngine(), nullptr);
    EXPECT_EQ(capturePage->GetDissectEngine(), capture->GetDissectEngine());
    EXPECT_EQ(capturePage->GetCaptureObj(), capture);
    // Without an engine there are no application rows. The monitor page below, which has an
    // engine, must have some.
    EXPECT_TRUE(capturePage->GetAppRows().empty());
    EXPECT_EQ(capturePage->GetNavigatable(), static_cast<Navigatable*>(capturePanel));

    // The started monitor's page reads its engine.
    PageContext* monitorPage = root()->GetMonitorPage();
    ASSERT_NE(monitor->GetVaEngine(), nullptr);
    EXPECT_EQ(monitorPage->GetEngine(), monitor->GetVaEngine());
    EXPECT_FALSE(monitorPage->GetAppRows().empty());
    EXPECT_EQ(monitorPage->GetNetHostRanking()->GetList(), monitor->GetVaEngine()->GetNetHostList());
    guitest::Settle();
    guitest::SaveScreenshot(frame.get(), "shell_root_capture_page");
}

// The http.pcap page is created last and is therefore current, which makes it the target of both
// jumps. The dns.pcap page is there to show that a reset stays within one page.
TEST_F(RootPages, JumpToHostOnTheCurrentPage) {
    std::string path;
    ITraceFileObj* file = Load("jump", "http.pcap", path);
    ASSERT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);
    std::string otherPath;
    ITraceFileObj* other = Load("other", "dns.pcap", otherPath);
    ASSERT_EQ(other->DoPostAnalysis(nullptr, nullptr), 1u);
    root()->CreateTracePage(otherPath, other);
    wxWindow* tracePanel = root()->CreateTracePage(path, file);
    PageContext* page = root()->GetCurrentPage();
    ASSERT_EQ(page, root()->FindPage(path));
    EXPECT_EQ(PageNames(), (std::vector<wxString>{otherPath, path}));
    EXPECT_EQ(TabTexts(notebook), (std::vector<wxString>{"dns.pcap", "http.pcap"}));

    // The page's IP host ranking reads the file's own host list: the capture's two
    // IPv4 endpoints.
    HostRanking<NET_HOST>* ranking = page->GetNetHostRanking();
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking, page->GetNetHostRanking()) << "made once";
    EXPECT_EQ(ranking->GetList(), file->GetVaEngine()->GetNetHostList());
    EXPECT_EQ(ranking->GetList()->GetCount(), 2u);
    std::vector<RankedHost> top;
    ranking->GetTopHosts(top, 10, true);
    // Ten is passed as the limit but two are held, since the list has just two hosts.
    EXPECT_EQ(ranking->HeldCount(), 2u);
    HostRanking<PHY_HOST>* macRanking = page->GetPhyHostRanking();
    EXPECT_EQ(macRanking->GetList(), file->GetVaEngine()->GetPhyHostList());
    EXPECT_EQ(macRanking->GetList()->GetCount(), 3u);

    const Address client(Address::IPV4, "\x0a\x63\x01\x0a");  // 10.99.1.10
    root()->JumpToHost(client);
    HostListGrid<NET_MATRIX_TRAIT>* ipHosts = HostGrid<NET_MATRIX_TRAIT>(tracePanel);
    ASSERT_NE(ipHosts, nullptr);
    EXPECT_TRUE(Selected(ipHosts) == client) << "the jump selected the host's row";
    // IsShownOnScreen is true only if the grid and all its parents are shown, so the jump must
    // also have brought the right layer and tab to the front.
    EXPECT_TRUE(ipHosts->IsShownOnScreen());
    // The third byte is zero, so a length measured as for a C string would stop after two bytes.
    const Address server(Address::MAC, "\x52\x54\x00\x6b\x12\x20");
    root()->JumpToHost(server);
    // A MAC address leads to the physical layer, so the selection is read from that layer's grid
    // and not from the IP grid used above.
    EXPECT_TRUE(Selected(HostGrid<PHY_MATRIX_TRAIT>(tracePanel)) == server);
    guitest::Settle();
    guitest::SaveScreenshot(frame.get(), "shell_root_jump_to_mac_host");

    // The other page's host list, filled by a forced refresh.
    PageContext* otherPage = root()->FindPage(otherPath);
    otherPage->Refresh(true);
    auto* otherHosts = HostGrid<NET_MATRIX_TRAIT>(dynamic_cast<wxWindow*>(otherPage->GetNavigatable()));
    const unsigned otherRows = otherHosts->GetModel()->GetCount();
    // The count must be above zero, or the comparison after the reset could pass with a grid that
    // was empty all along.
    EXPECT_GT(otherRows, 0u);

    // A reset of the file's engine reaches every view of its page, and its
    // rankings read none of the hosts they held.
    file->GetVaEngine()->Reset();
    page->Reset();
    // Removes the hosts ranked before the reset, so whatever the vector holds afterwards comes
    // from the new call.
    top.clear();
    ranking->GetTopHosts(top, 10, true);
    EXPECT_TRUE(top.empty());
    EXPECT_EQ(ranking->HeldCount(), 0u);
    EXPECT_EQ(ipHosts->GetModel()->GetCount(), 0u);
    EXPECT_EQ(otherHosts->GetModel()->GetCount(), otherRows) << "another page's views are not touched";
}

// Compares the page's rows with the engine's application list position by position, so order
// matters as well as content.
TEST_F(RootPages, ApplicationRowsFollowTheEngine) {
    std::string path;
    ITraceFileObj* file = Load("apps", "mixed.pcap", path);
    root()->CreateTracePage(path, file);
    IVaEngine* engine = file->GetVaEngine();
    std::vector<ApplicationItem> items;
    engine->GetApplicationList(items);
    ASSERT_FALSE(items.empty());
    const std::vector<AppOverviewRow*>& rows = root()->FindPage(path)->GetAppRows();
    // Fatal on purpose: the loop indexes rows by the size of items, so unequal sizes would read
    // past the end.
    ASSERT_EQ(rows.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const wxString name(items[i].name);
        // A name alone is the label when the description is empty. Otherwise "HTTP" with a
        // description "web" would give "HTTP - web".
        const wxString label = items[i].description.empty() ? name : name + " - " + wxString(items[i].description);
        EXPECT_EQ(rows[i]->m_label, label);
        EXPECT_EQ(rows[i]->m_app, engine->GetAppObj(items[i].id)) << label;
        EXPECT_EQ(rows[i]->m_bytes + rows[i]->m_packets + rows[i]->m_flows, 0u);
    }
    // The built-in HTTP application carries a description.
    bool described = false;
    for (const AppOverviewRow* row : rows) {
        // The separator is part of the prefix, so neither a bare "HTTP" nor a longer name such as
        // "HTTPS - " matches.
        described = described || row->m_label.StartsWith("HTTP - ");
    }
    EXPECT_TRUE(described);
}

}  // namespace
