#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/dir.h>
#include <wx/display.h>
#include <wx/menu.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/base/PageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/shell/AdapterDlg.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/MainStatusBar.h"
#include "gui/shell/MonitorPanel.h"
#include "probecore/include/ICaptureObj.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "tests/CaptureReference.h"
#include "tests/gui/shell/LiveVeth.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/shell/VethPair.h"

namespace {

// Threads of this process now.
size_t ThreadCount() {
    wxDir dir("/proc/self/task");
    size_t n = 0;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_DIRS); more; more = dir.GetNext(&name)) {
        ++n;
    }
    return n;
}

// Waits for a child process for at most timeoutMs; kills it when it is still
// running then. Its exit status, -1 when it did not exit by itself.
int MainFrameTestWaitChild(pid_t child, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    // waitpid has no time-out: the child's end is looked for every 20 ms.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs one test of this program again in a child process on an X server of its
// own, whose one screen is geometry ("1280x800x24"): how a test sees a screen size
// other than its display's. The child's exit status; -2 when no server started.
// The server gets 10 s to start, the child 120 s; both are ended after.
int RunTestOnOwnScreen(const std::string& test, const std::string& geometry) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        return -2;
    }
    const pid_t server = fork();
    if (server == 0) {
        // -displayfd: the server picks a free display and writes its number there.
        dup2(ready[1], 3);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", geometry.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (server > 0 && poll(&wait, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(ready[0]);
    if (number.empty()) {
        if (server > 0) {
            kill(server, SIGTERM);
            MainFrameTestWaitChild(server, 5000);
        }
        return -2;
    }
    // The child's environment: this one on the new display (a display ctest gave
    // would win over DISPLAY).
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "DISPLAY=", 8) != 0 && std::strncmp(*entry, "CTEST_RESOURCE_GROUP", 20) != 0) {
            environment.emplace_back(*entry);
        }
    }
    environment.push_back("DISPLAY=:" + number);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {const_cast<char*>("test"), filter.data(), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        execve("/proc/self/exe", argv, envp.data());
        _exit(127);
    }
    const int status = child > 0 ? MainFrameTestWaitChild(child, 120000) : -1;
    kill(server, SIGTERM);
    MainFrameTestWaitChild(server, 5000);
    return status;
}

// The main frame on the real engine, the monitor on the loopback adapter unless
// a test starts it on another.
class MainFrameTest : public testing::Test {
protected:
    MainFrameTest() : m_engine(std::make_unique<ShellTestEngine>()) {}
    ~MainFrameTest() override {
        Close();
        m_engine.reset();
    }

    MainFrame* Open(bool startLoopback = true) {
        if (startLoopback && ShellTestEngine::HasMonitor()) {
            EXPECT_TRUE(ShellTestEngine::Monitor().Start(AdapterDlg::LoopbackAdapter(), true));
        }
        m_frame = new MainFrame("Tarvine - Tarvine loopback adapter", wxDefaultPosition, wxSize(1280, 830));
        m_frame->Show();
        guitest::WaitUntilPlaced(m_frame);
        guitest::Settle();
        return m_frame;
    }

    void Close() {
        if (m_frame) {
            m_frame->Close();
            guitest::PumpUntil([&] { return !m_frame; });
        }
    }

    // The state of a menu entry once the update-UI rules have run.
    bool MenuEnabled(int id) {
        m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return m_frame->GetMenuBar()->IsEnabled(id);
    }
    bool MenuChecked(int id) {
        m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return m_frame->GetMenuBar()->IsChecked(id);
    }
    // The toolbar runs the same rules when idle.
    bool ToolEnabled(int id) {
        guitest::Settle();
        return m_frame->GetAuiToolBar()->GetToolEnabled(id);
    }

    void Command(int id, int checked = -1) {
        wxCommandEvent event(wxEVT_MENU, id);
        if (checked >= 0) {
            event.SetInt(checked);
        }
        m_frame->GetEventHandler()->ProcessEvent(event);
        guitest::Settle();
    }

    std::unique_ptr<ShellTestEngine> m_engine;
    wxWeakRef<MainFrame> m_frame;
};

TEST_F(MainFrameTest, MenusToolsAndTheMonitorPage) {
    Open();
    wxMenuBar* menus = m_frame->GetMenuBar();
    ASSERT_EQ(menus->GetMenuCount(), 6u);
    const char* titles[] = {"&File", "&View", "&Monitor", "&Capture", "&Tools", "&Help"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(menus->GetMenuLabel(i), titles[i]);
    }
    // Entries with their accelerators, help texts and pictures.
    struct Entry {
        int id;
        const char* label;
        const char* help;
        bool picture;
    };
    const Entry entries[] = {
        {wxID_OPEN, "&Open...\tCtrl+O", "Open an existing packet file", true},
        {wxID_CLOSE_ALL, "Close All", "Closes all openned packet files", false},
        {wxID_BACKWARD, "Go &Backward\tAlt+Left", "Go backward", true},
        {wxID_FORWARD, "Go &Forward\tAlt+Right", "Go forward", true},
        {ID_RESET_ALL, "&Reset All...\tF5", "Reset all monitor statistics", true},
        {ID_START_CAPTURE, "&Start Capture\tF2", "To start capture", true},
        {ID_FILTERS, "&Filters...\tCtrl+Alt+F", "Go to filter management", true},
        {ID_PROTOCOLS, "&Protocols...\tCtrl+Alt+P", "Go to application layer protocol management", true},
        {wxID_HELP, "&Help Topic...\tF1", "List help topic", true},
        {wxID_ABOUT, "&About...", "Show about dialog", false},
    };
    for (const Entry& e : entries) {
        wxMenuItem* item = menus->FindItem(e.id);
        ASSERT_NE(item, nullptr) << e.label;
        EXPECT_EQ(item->GetItemLabel(), e.label);
        EXPECT_EQ(item->GetHelp(), e.help) << e.label;
        EXPECT_EQ(item->GetBitmapBundle().IsOk(), e.picture) << e.label;
    }
    EXPECT_TRUE(menus->FindItem(ID_SHOW_TOOLBAR)->IsCheckable());
    // An empty recent-files menu holds one disabled placeholder.
    wxMenu* recent = m_frame->GetRecentFilesMenu();
    ASSERT_EQ(recent->GetMenuItemCount(), 1u);
    EXPECT_EQ(recent->FindItemByPosition(0)->GetId(), ID_RECENT_EMPTY);
    EXPECT_FALSE(recent->IsEnabled(ID_RECENT_EMPTY));

    // Tools in order, separators as 0.
    const std::vector<int> tools = {wxID_BACKWARD, wxID_FORWARD, 0, wxID_OPEN, wxID_SAVEAS, 0,
                                    ID_SWITCH_ADAPTER, ID_RESET_ALL, 0, ID_START_CAPTURE, ID_STOP_CAPTURE, 0,
                                    ID_GRAPHS, ID_FILTERS, ID_EVENTS, ID_PROTOCOLS, ID_NAME_TABLE, ID_OPTIONS, 0,
                                    wxID_HELP};
    wxAuiToolBar* bar = m_frame->GetAuiToolBar();
    ASSERT_EQ(bar->GetToolCount(), tools.size());
    for (size_t i = 0; i < tools.size(); ++i) {
        wxAuiToolBarItem* tool = bar->FindToolByIndex(static_cast<int>(i));
        if (tools[i] == 0) {
            EXPECT_EQ(tool->GetKind(), wxITEM_SEPARATOR) << i;
        } else {
            EXPECT_EQ(tool->GetId(), tools[i]) << i;
            EXPECT_TRUE(tool->GetBitmapBundle().IsOk()) << i;
            EXPECT_FALSE(tool->GetShortHelp().empty()) << i;
        }
    }

    // The monitor page first, selected, without a close button on its tab.
    wxAuiNotebook* notebook = m_frame->GetNotebook();
    ASSERT_EQ(notebook->GetPageCount(), 1u);
    EXPECT_EQ(notebook->GetPageText(0), "Monitor");
    EXPECT_EQ(TarvineRoot::Instance()->GetPageName(0), "::monitor");
    EXPECT_FALSE(notebook->HasFlag(wxAUI_NB_CLOSE_ON_ACTIVE_TAB));
    EXPECT_TRUE(TarvineRoot::Instance()->IsTimerRunning());
    EXPECT_TRUE(TarvineRoot::Instance()->GetMonitorPage()->IsTimerRunning());

    // Field 0 offers help once idle; the status bar is the main one.
    ASSERT_EQ(m_frame->GetStatusBar(), m_frame->GetMainStatusBar());
    guitest::PumpUntil([&] { return !m_frame->GetStatusBar()->GetStatusText(0).empty(); });
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "For Help, press F1!");
    guitest::Settle();
    guitest::SaveScreenshot(m_frame, "main-frame-loopback");
}

TEST_F(MainFrameTest, CommandsFollowThePageAndTheCapture) {
    SKIP_WITHOUT_MONITOR();
    Open();
    // Only the monitor page: nothing to close or save; no capture runs.
    EXPECT_FALSE(MenuEnabled(wxID_CLOSE));
    EXPECT_FALSE(MenuEnabled(wxID_CLOSE_ALL));
    EXPECT_FALSE(MenuEnabled(wxID_SAVEAS));
    EXPECT_TRUE(MenuEnabled(ID_START_CAPTURE));
    EXPECT_TRUE(MenuEnabled(ID_CAPTURE_OPTIONS));
    EXPECT_FALSE(MenuEnabled(ID_STOP_CAPTURE));
    EXPECT_FALSE(MenuEnabled(wxID_BACKWARD));
    EXPECT_FALSE(MenuEnabled(wxID_FORWARD));
    EXPECT_TRUE(ToolEnabled(ID_START_CAPTURE));
    EXPECT_FALSE(ToolEnabled(ID_STOP_CAPTURE));
    EXPECT_FALSE(ToolEnabled(wxID_SAVEAS));

    // A capture runs: start and options off, stop on; Stop Capture ends it.
    ICaptureObj* capture = IModuleRoot::GetCaptureObj();
    ASSERT_TRUE(capture->Start());
    EXPECT_FALSE(MenuEnabled(ID_START_CAPTURE));
    EXPECT_FALSE(MenuEnabled(ID_CAPTURE_OPTIONS));
    EXPECT_TRUE(MenuEnabled(ID_STOP_CAPTURE));
    EXPECT_FALSE(ToolEnabled(ID_START_CAPTURE));
    EXPECT_TRUE(ToolEnabled(ID_STOP_CAPTURE));
    Command(ID_STOP_CAPTURE);
    EXPECT_TRUE(capture->IsStopped());
    EXPECT_TRUE(MenuEnabled(ID_START_CAPTURE));
    EXPECT_FALSE(MenuEnabled(ID_STOP_CAPTURE));
}

TEST_F(MainFrameTest, BackAndForwardFollowThePagesHistory) {
    Open();
    auto* monitor = dynamic_cast<MonitorPanel*>(m_frame->GetNotebook()->GetPage(0));
    ASSERT_NE(monitor, nullptr);
    EXPECT_FALSE(MenuEnabled(wxID_BACKWARD));
    // Two moves of the user's: the second leaves the first to go back to.
    monitor->SelectIndex(1, true);
    monitor->SelectIndex(2, true);
    guitest::Settle();
    ASSERT_EQ(monitor->GetCurrentIndex(), 2);
    EXPECT_TRUE(MenuEnabled(wxID_BACKWARD));
    EXPECT_FALSE(MenuEnabled(wxID_FORWARD));
    EXPECT_TRUE(ToolEnabled(wxID_BACKWARD));
    Command(wxID_BACKWARD);
    EXPECT_EQ(monitor->GetCurrentIndex(), 1);
    EXPECT_TRUE(MenuEnabled(wxID_FORWARD));
    EXPECT_TRUE(ToolEnabled(wxID_FORWARD));
    Command(wxID_FORWARD);
    EXPECT_EQ(monitor->GetCurrentIndex(), 2);
    EXPECT_FALSE(MenuEnabled(wxID_FORWARD));
}

TEST_F(MainFrameTest, TraceFilePageCanBeClosedAndShowsItsCloseButton) {
    Open();
    const std::string path = capturetest::CapturePath("dns.pcap");
    ITraceFileObj* file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
    if (file == nullptr) {
        GTEST_SKIP() << "the engine library opens no trace files yet";
    }
    ASSERT_EQ(file->Load(path, nullptr, nullptr), 1u);
    TarvineRoot::Instance()->CreateTracePage(path, file);
    guitest::Settle();
    wxAuiNotebook* notebook = m_frame->GetNotebook();
    ASSERT_EQ(notebook->GetPageCount(), 2u);
    EXPECT_EQ(notebook->GetSelection(), 1);
    EXPECT_TRUE(notebook->HasFlag(wxAUI_NB_CLOSE_ON_ACTIVE_TAB));
    guitest::Settle();
    guitest::SaveScreenshot(m_frame, "main-frame-trace-page");
    EXPECT_TRUE(MenuEnabled(wxID_CLOSE));
    EXPECT_TRUE(MenuEnabled(wxID_CLOSE_ALL));
    EXPECT_TRUE(MenuEnabled(wxID_SAVEAS));
    wxUpdateUIEvent counters(ID_SAVE_COUNTERS);
    m_frame->GetEventHandler()->ProcessEvent(counters);
    EXPECT_TRUE(counters.GetEnabled());

    // Back on the monitor page: its tab has no close button; Close is off there.
    notebook->SetSelection(0);
    guitest::Settle();
    EXPECT_FALSE(notebook->HasFlag(wxAUI_NB_CLOSE_ON_ACTIVE_TAB));
    EXPECT_FALSE(MenuEnabled(wxID_CLOSE));
    wxUpdateUIEvent noCounters(ID_SAVE_COUNTERS);
    m_frame->GetEventHandler()->ProcessEvent(noCounters);
    EXPECT_FALSE(noCounters.GetEnabled());

    // Close All leaves the monitor page and closes the file.
    Command(wxID_CLOSE_ALL);
    EXPECT_EQ(notebook->GetPageCount(), 1u);
    EXPECT_EQ(TarvineRoot::Instance()->GetPageCount(), 1u);
    EXPECT_FALSE(IModuleRoot::GetTraceFileObjManager()->IsFileOpened(path));
}

TEST_F(MainFrameTest, PlacementAndBarsPersistAcrossRuns) {
    WindowsState state;
    state.maximize = false;
    state.mainRect = wxRect(60, 40, 900, 600);
    ShellTestEngine::General().SetWindowsState(state);
    Open();
    EXPECT_EQ(m_frame->GetRect(), state.mainRect);
    EXPECT_TRUE(MenuChecked(ID_SHOW_TOOLBAR));
    EXPECT_TRUE(MenuChecked(ID_SHOW_STATUSBAR));

    // Hide both bars; the status bar lives on detached.
    Command(ID_SHOW_STATUSBAR, 0);
    Command(ID_SHOW_TOOLBAR, 0);
    EXPECT_EQ(m_frame->GetStatusBar(), nullptr);
    EXPECT_FALSE(m_frame->GetMainStatusBar()->IsShown());
    EXPECT_FALSE(m_frame->GetAuiManager()->GetPane(m_frame->GetAuiToolBar()).IsShown());
    EXPECT_FALSE(MenuChecked(ID_SHOW_TOOLBAR));
    EXPECT_FALSE(MenuChecked(ID_SHOW_STATUSBAR));
    m_frame->SetSize(wxRect(80, 50, 1000, 640));
    guitest::WaitUntilPlaced(m_frame);
    guitest::SaveScreenshot(m_frame, "main-frame-without-bars");
    Close();

    // A new run reads the stored state from its files.
    m_engine.reset();
    m_engine = std::make_unique<ShellTestEngine>();
    const WindowsState stored = ShellTestEngine::General().GetWindowsState();
    EXPECT_FALSE(stored.maximize);
    EXPECT_EQ(stored.mainRect, wxRect(80, 50, 1000, 640));
    EXPECT_FALSE(stored.showStatbar);
    EXPECT_FALSE(stored.showToolbar);
    Open();
    EXPECT_EQ(m_frame->GetRect(), wxRect(80, 50, 1000, 640));
    EXPECT_EQ(m_frame->GetStatusBar(), nullptr);
    EXPECT_FALSE(MenuChecked(ID_SHOW_STATUSBAR));
    EXPECT_FALSE(MenuChecked(ID_SHOW_TOOLBAR));
    EXPECT_FALSE(m_frame->GetAuiManager()->GetPane(m_frame->GetAuiToolBar()).IsShown());

    // Shown again: attached, current at once, and stored at close.
    Command(ID_SHOW_STATUSBAR, 1);
    Command(ID_SHOW_TOOLBAR, 1);
    EXPECT_EQ(m_frame->GetStatusBar(), m_frame->GetMainStatusBar());
    EXPECT_TRUE(m_frame->GetMainStatusBar()->GetStatusText(1).StartsWith("Duration: "));
    Close();
    EXPECT_TRUE(ShellTestEngine::General().GetWindowsState().showStatbar);
    EXPECT_TRUE(ShellTestEngine::General().GetWindowsState().showToolbar);
}

TEST_F(MainFrameTest, RectangleOutsideTheDisplayIsNotUsed) {
    WindowsState state;
    state.maximize = false;
    const wxRect display = wxGetClientDisplayRect();
    state.mainRect = wxRect(display.GetRight() - 100, 10, 900, 600);
    ShellTestEngine::General().SetWindowsState(state);
    Open();
    EXPECT_NE(m_frame->GetPosition(), state.mainRect.GetPosition());
}

// The program opens its main window at 1280x830 when no placement is stored; on a
// 1280x800 screen the frame fits the work area, status bar included.
// Under a window manager that reports frame borders the frame was first laid out
// over 2x1 pixels (its menu bar squeezed below its width), and views painted into
// an empty client area through a buffer of their own, which the toolkit refused
// (its criticals, caught as each test ends). Shown, then sized down to nothing
// and up again with a trace page open (420x320: where a walk-through once saw the
// scroll bars' criticals).
TEST_F(MainFrameTest, UnderAWindowManagerAnySizeIsLaidOutAndDrawnWithoutComplaint) {
    if (!guitest::WindowManagerRuns()) {
        GTEST_SKIP() << "no window manager (openbox) runs";
    }
    MainFrame* frame = Open(false);
    frame->Maximize(false);
    frame->OpenTraceFile(capturetest::CapturePath("dns.pcap"));
    ASSERT_TRUE(guitest::PumpUntil([&] { return frame->GetPostAnalysisCount() == 0; }));
    for (const wxSize size : {wxSize(420, 320), wxSize(320, 120), wxSize(1200, 900), wxSize(640, 60), wxSize(1000, 700)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        frame->SetSize(size);
        guitest::Settle();
        frame->Refresh();
        frame->Update();
        const wxSize client = frame->GetClientSize();
        EXPECT_GE(client.x, 0);
        EXPECT_GE(client.y, 0);
    }
}

TEST_F(MainFrameTest, FirstSizeFitsA1280x800Screen) {
    if (wxGetDisplaySize() != wxSize(1280, 800)) {
        const int status = RunTestOnOwnScreen("MainFrameTest.FirstSizeFitsA1280x800Screen", "1280x800x24");
        if (status == -2) {
            GTEST_SKIP() << "no X server of its own for a 1280x800 screen";
        }
        EXPECT_EQ(status, 0) << "the test failed on a 1280x800 screen (its output is above)";
        return;
    }
    Open();
    guitest::Settle();
    const wxRect work = wxDisplay(0u).GetClientArea();
    guitest::SaveScreenshot(m_frame, "main-frame-first-size-1280x800");
    EXPECT_TRUE(work.Contains(m_frame->GetScreenRect()))
        << m_frame->GetScreenRect().width << "x" << m_frame->GetScreenRect().height << " at ("
        << m_frame->GetScreenRect().x << "," << m_frame->GetScreenRect().y << ") on a work area of " << work.width
        << "x" << work.height;
    ASSERT_NE(m_frame->GetStatusBar(), nullptr);
    EXPECT_TRUE(work.Contains(m_frame->GetStatusBar()->GetScreenRect()))
        << "the status bar lies at y " << m_frame->GetStatusBar()->GetScreenRect().y << " to "
        << m_frame->GetStatusBar()->GetScreenRect().GetBottom();
}

TEST_F(MainFrameTest, OptionsCommandOpensTheOptionsDialog) {
    Open();
    wxString title;
    wxWindow* parent = nullptr;
    guitest::ModalAnswer answer([&](wxDialog& dialog) {
        title = dialog.GetTitle();
        parent = dialog.GetParent();
        dialog.EndModal(wxID_CANCEL);
    });
    Command(ID_OPTIONS);
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(title, "Options");
    EXPECT_EQ(parent, m_frame);
}

TEST_F(MainFrameTest, NameTableCommandOpensOneWindow) {
    Open();
    Command(ID_NAME_TABLE);
    wxWindow* opened = wxWindow::FindWindowByLabel("Name Table");
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, m_frame);
    Command(ID_NAME_TABLE);
    EXPECT_EQ(wxWindow::FindWindowByLabel("Name Table"), opened) << "the open window is brought forward";
    opened->Destroy();
    guitest::Settle();
}

TEST_F(MainFrameTest, ProtocolsCommandOpensOneProtocolManager) {
    Open();
    Command(ID_PROTOCOLS);
    wxWindow* opened = wxWindow::FindWindowByLabel("Application Protocol Manager");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetParent(), m_frame);
    Command(ID_PROTOCOLS);
    EXPECT_EQ(wxWindow::FindWindowByLabel("Application Protocol Manager"), opened) << "raised, not made again";
    opened->Destroy();
    guitest::Settle();
}

TEST_F(MainFrameTest, ManagerWindowsOpenOnceAndAreRaisedAgain) {
    Open();
    const struct {
        int command;
        const char* title;
    } kManagers[] = {{ID_FILTERS, "Filter Manager"}, {ID_EVENTS, "Event Manager"}};
    for (const auto& manager : kManagers) {
        SCOPED_TRACE(manager.title);
        const auto count = [&] {
            int found = 0;
            for (wxWindow* window : wxTopLevelWindows) {
                found += !window->IsBeingDeleted() && window->GetLabel() == manager.title ? 1 : 0;
            }
            return found;
        };
        Command(manager.command);
        Command(manager.command);
        EXPECT_EQ(count(), 1);
        for (wxWindow* window : wxTopLevelWindows) {
            if (window->GetLabel() == manager.title) {
                EXPECT_EQ(window->GetParent(), static_cast<wxWindow*>(m_frame.get()));
                window->Destroy();
            }
        }
        guitest::Settle();
    }
}

TEST_F(MainFrameTest, GraphManagerOpensOnceOverTheFrame) {
    Open();
    Command(ID_GRAPHS);
    wxWindow* opened = wxWindow::FindWindowByLabel("Graph Manager");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetParent(), static_cast<wxWindow*>(m_frame.get()));
    Command(ID_GRAPHS);
    EXPECT_EQ(wxWindow::FindWindowByLabel("Graph Manager"), opened) << "the open window is brought forward";
    opened->Destroy();
    guitest::Settle();
}

TEST_F(MainFrameTest, AboutBoxAndResetAll) {
    Open();
    int shown = 0;
    {
        guitest::ModalAnswer answer([&](wxDialog& dialog) {
            ++shown;
            EXPECT_EQ(dialog.GetTitle(), "About Tarvine");
            guitest::PressButton(&dialog, wxID_OK);
        });
        Command(wxID_ABOUT);
    }
    EXPECT_EQ(shown, 1);

    // Reset All asks first; Yes resets the monitor page and restarts its timers.
    {
        guitest::ModalAnswer answer([&](wxDialog& dialog) {
            EXPECT_NE(dynamic_cast<MessageDialogEx*>(&dialog), nullptr);
            guitest::PressButton(&dialog, wxID_YES);
        });
        Command(ID_RESET_ALL);
        EXPECT_EQ(answer.Count(), 1);
    }
    EXPECT_TRUE(TarvineRoot::Instance()->IsTimerRunning());
    EXPECT_TRUE(TarvineRoot::Instance()->GetMonitorPage()->IsTimerRunning());
}

// A view of the monitor page that notes the monitor's packet total whenever the
// page tells it to reset.
class ResetProbe : public wxWindow {
public:
    explicit ResetProbe(wxWindow* parent) : wxWindow(parent, wxID_ANY) {
        Bind(wxEVT_PAGE_UPDATE, [this](UpdateEvent& event) {
            if (event.m_reason == 1) {
                totalsAtReset.push_back(ShellTestEngine::Monitor().GetTotalPackets());
            }
        });
    }
    std::vector<uint64_t> totalsAtReset;
};

// Reset All under traffic: the monitor's statistics are cleared before the page's
// views hear of the reset, so a view that keeps a previous reading takes the reset
// as "from 0" and never measures against the old totals.
TEST_F(MainFrameTest, ResetAllClearsTheStatisticsBeforeTheViewsHearOfIt) {
    LIVE_VETH_OR_SKIP(veth, adapter);
    ASSERT_TRUE(ShellTestEngine::Monitor().Start(adapter, true));
    Open(false);
    auto* panel = guitest::FindChild<MonitorPanel>(m_frame);
    ASSERT_NE(panel, nullptr);
    auto* probe = new ResetProbe(panel);
    TarvineRoot::Instance()->GetMonitorPage()->RegisterView(probe);
    uint64_t sent = 0;
    ASSERT_TRUE(guitest::PumpUntil(
        [&] {
            sent += uint64_t(veth.Send(50, 200));
            return ShellTestEngine::Monitor().GetTotalPackets() >= 300;
        }));
    // Every frame sent taken before the reset, however late a loaded machine runs
    // the capture thread: a frame still queued would count after it.
    ASSERT_TRUE(guitest::PumpUntil([&] { return ShellTestEngine::Monitor().GetTotalPackets() >= sent; }))
        << ShellTestEngine::Monitor().GetTotalPackets() << " of " << sent;
    ASSERT_TRUE(WaitForMonitorToSettle(ShellTestEngine::Monitor()));
    const uint64_t before = ShellTestEngine::Monitor().GetTotalPackets();
    {
        guitest::ModalAnswer answer([&](wxDialog& dialog) { guitest::PressButton(&dialog, wxID_YES); });
        Command(ID_RESET_ALL);
        EXPECT_EQ(answer.Count(), 1);
    }
    ASSERT_EQ(probe->totalsAtReset.size(), 1u);
    EXPECT_LT(probe->totalsAtReset[0], before) << "the views were reset before the statistics";
    // Nothing is sent during the reset; the far end's own late answers (ARP, ICMP)
    // may still bring a frame or two while it runs.
    EXPECT_LE(probe->totalsAtReset[0], 3u) << "the views saw the totals of before the reset";
    EXPECT_TRUE(TarvineRoot::Instance()->IsTimerRunning());
    EXPECT_TRUE(TarvineRoot::Instance()->GetMonitorPage()->IsTimerRunning());
    // Traffic again: the status bar counts from the reset.
    veth.Send(20, 200);
    EXPECT_TRUE(
        guitest::PumpUntil([&] { return m_frame->GetStatusBar()->GetStatusText(3) != "Packets: 0"; }));
    EXPECT_LT(ShellTestEngine::Monitor().GetTotalPackets(), before);
}

TEST_F(MainFrameTest, SwitchAdapterStoresTheChoiceAndRetitles) {
    SKIP_WITHOUT_MONITOR();
    VethPair veth;
    if (!veth.Ok()) {
        GTEST_SKIP() << veth.Why();
    }
    ShellTestEngine::General().SetAdapterName("Loopback adapter");
    ShellTestEngine::General().SetAdapterType(AdapterInfo::LOOPBACK);
    Open();
    int dialogs = 0;
    bool listed = false;
    {
        guitest::ModalAnswer answer([&](wxDialog& dialog) {
            ++dialogs;
            if (dynamic_cast<MessageDialogEx*>(&dialog) != nullptr) {
                guitest::PressButton(&dialog, wxID_YES);
                return;
            }
            auto* adapters = dynamic_cast<AdapterDlg*>(&dialog);
            ASSERT_NE(adapters, nullptr);
            EXPECT_EQ(dialog.GetTitle(), "Switch Adapter");
            auto* tree = guitest::FindChild<wxTreeCtrl>(&dialog);
            // The configured adapter is preselected; choose the veth end.
            EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "Tarvine loopback adapter");
            wxTreeItemIdValue cookie;
            const wxTreeItemId group = tree->GetFirstChild(tree->GetRootItem(), cookie);
            wxTreeItemIdValue inner;
            for (wxTreeItemId item = tree->GetFirstChild(group, inner); item.IsOk();
                 item = tree->GetNextChild(group, inner)) {
                tree->SelectItem(item);
                if (adapters->m_adapter.name == veth.Name()) {
                    listed = true;
                    break;
                }
            }
            guitest::PressButton(&dialog, listed ? wxID_OK : wxID_CANCEL);
        });
        Command(ID_SWITCH_ADAPTER);
    }
    EXPECT_EQ(dialogs, 2);
    if (!listed) {
        GTEST_SKIP() << "the capture library does not list " << veth.Name();
    }
    EXPECT_EQ(ShellTestEngine::General().GetAdapterName(), veth.Name());
    EXPECT_EQ(ShellTestEngine::General().GetAdapterType(), AdapterInfo::NETWORK);
    EXPECT_TRUE(m_frame->GetTitle().StartsWith("Tarvine - ")) << m_frame->GetTitle();
    EXPECT_NE(m_frame->GetTitle(), "Tarvine - Tarvine loopback adapter");
    EXPECT_TRUE(TarvineRoot::Instance()->IsTimerRunning());
}

TEST_F(MainFrameTest, ClosingOnALiveAdapterStopsEverythingItStarted) {
    LIVE_VETH_OR_SKIP(veth, adapter);
    // A first frame lets the toolkit start the helper threads it keeps.
    Open();
    Close();
    const size_t threadsBefore = ThreadCount();
    ASSERT_TRUE(ShellTestEngine::Monitor().Start(adapter, true));
    Open(false);
    m_frame->SetTitle("Tarvine - " + adapter.description);
    // Traffic on the pair: the status bar counts it.
    const bool counted = guitest::PumpUntil(
        [&] {
            veth.Send(20, 200);
            wxStatusBar* bar = m_frame->GetStatusBar();
            return bar->GetStatusText(3) != "Packets: 0";
        });
    EXPECT_TRUE(counted);
    guitest::Settle();
    guitest::SaveScreenshot(m_frame, "main-frame-live");

    Close();
    EXPECT_FALSE(TarvineRoot::Instance()->IsTimerRunning());
    EXPECT_EQ(TarvineRoot::Instance()->GetPageCount(), 0u);
    // The receive thread is joined: no thread the frame's run started is left.
    EXPECT_TRUE(guitest::PumpUntil([&] { return ThreadCount() <= threadsBefore; }))
        << ThreadCount() << " threads, " << threadsBefore << " before";
}

}  // namespace
