/*
 * Builds and runs the main window: menus, toolbar, notebook and status bar around the engine
 * objects handed out by IModuleRoot. The constructor restores the stored window state, makes the
 * panes, gives frame and notebook to TarvineRoot, creates the monitor page and then starts the
 * timers. Menu items, tools and accelerator keys share command ids, so one handler serves them,
 * while the update-UI handlers work out which commands are enabled. Switching the adapter and
 * resetting the statistics both run inside ChangeMonitor, which keeps the timers stopped
 * meanwhile. Closing asks about unsaved packets first, then stores the window state, stops timers
 * and engine, and closes the pages.
 */
#include "gui/shell/MainFrame.h"

#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/display.h>
#include <wx/html/helpctrl.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "basekit/VaeLogger.h"
#include "gui/base/BitmapCache.h"
#include "gui/base/DialogSeam.h"
#include "gui/base/Navigator.h"
#include "gui/base/PageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/kit/BrowserStart.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/JobExecutor.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/NativeToolkit.h"
#include "gui/kit/WaitPanel.h"
#include "gui/shell/AboutDialog.h"
#include "gui/shell/AdapterDlg.h"
#include "gui/shell/CapturePanel.h"
#include "gui/shell/MainStatusBar.h"
#include "gui/shell/MonitorPanel.h"
#include "gui/shell/TarvineRoot.h"
#include "gui/shell/ThreadPostAnalysis.h"
#include "gui/shell/TraceFileDropTarget.h"
#include "gui/shell/TraceFilePanel.h"
#include "probecore/include/ICaptureObj.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/ITraceFileObjManager.h"

namespace {

// Lists the machine's adapters off the GUI thread: the capture library and the
// kernel are asked about each one, which takes seconds on a machine with many.
class ListAdaptersJob : public Runable {
public:
    // Monitor and vector are held by reference, so both must outlive the job, and the caller
    // should read the vector only once the job has ended.
    ListAdaptersJob(IMonitorObj& monitor, std::vector<AdapterInfo>& out) : m_monitor(monitor), m_out(out) {}
    void Run() override { m_monitor.GetAdapterList(m_out); }

private:
    IMonitorObj& m_monitor;
    std::vector<AdapterInfo>& m_out;
};

// Warning ids of the general configuration's switches.
constexpr int kWarnResetAll = 0;
constexpr int kWarnSwitchAdapter = 1;

// One menu entry: id 0 is a separator.
struct MenuEntry {
    int id;
    // Label and help are kept untranslated: wxTRANSLATE merely marks them for the catalogue, and
    // AppendEntries looks them up when the menu is built.
    const char* label;
    const char* help;
    const char* bitmap;  // null: none
    wxItemKind kind;
};

// One tool: id 0 is a separator.
struct ToolEntry {
    int id;
    const char* label;
    const char* shortHelp;
    const char* bitmap;
};

// The order here is the order on the toolbar. The texts are only marked for translation, because a
// constexpr table is fixed before a language can be loaded; BuildToolBar translates them.
constexpr ToolEntry kTools[] = {
    {wxID_BACKWARD, wxTRANSLATE("Back"), wxTRANSLATE("Go Back"), "back.png"},
    {wxID_FORWARD, wxTRANSLATE("Forward"), wxTRANSLATE("Go Forward"), "forward.png"},
    {0, nullptr, nullptr, nullptr},
    {wxID_OPEN, wxTRANSLATE("Open"), wxTRANSLATE("Open Trace File"), "open.png"},
    {wxID_SAVEAS, wxTRANSLATE("Save As"), wxTRANSLATE("Save As"), "save_as.png"},
    {0, nullptr, nullptr, nullptr},
    {ID_SWITCH_ADAPTER, wxTRANSLATE("Switch"), wxTRANSLATE("Switch Adapter"), "switch_adapter.png"},
    {ID_RESET_ALL, wxTRANSLATE("Reset"), wxTRANSLATE("Reset Monitor"), "reset.png"},
    {0, nullptr, nullptr, nullptr},
    {ID_START_CAPTURE, wxTRANSLATE("Start"), wxTRANSLATE("Start Capture"), "start.png"},
    {ID_STOP_CAPTURE, wxTRANSLATE("Stop"), wxTRANSLATE("Stop Capture"), "stop.png"},
    {0, nullptr, nullptr, nullptr},
    {ID_GRAPHS, wxTRANSLATE("Graph"), wxTRANSLATE("Graph Manager"), "graph.png"},
    {ID_FILTERS, wxTRANSLATE("Filter"), wxTRANSLATE("Filter Manager"), "filter.png"},
    {ID_EVENTS, wxTRANSLATE("Event"), wxTRANSLATE("Event Manager"), "clock_24.png"},
    {ID_PROTOCOLS, wxTRANSLATE("Protocol"), wxTRANSLATE("Protocol Manager"), "cubes_24.png"},
    {ID_NAME_TABLE, wxTRANSLATE("Name Table"), wxTRANSLATE("Name Table"), "addrbook.png"},
    {ID_OPTIONS, wxTRANSLATE("Options"), wxTRANSLATE("Set Options"), "setting.png"},
    {0, nullptr, nullptr, nullptr},
    {wxID_HELP, wxTRANSLATE("Help"), wxTRANSLATE("Help Topics"), "help.png"},
};

// Returns the bitmap the cache points to, not a copy of it.
const wxBitmap& Picture(const char* name) {
    return *BitmapCache::Instance()->GetBitmap(name);
}

void AppendEntries(wxMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
        // Tested before the texts are looked up, because a separator entry carries null pointers
        // for label and help.
        if (e.id == 0) {
            menu->AppendSeparator();
            continue;
        }
        const wxString help = wxGetTranslation(e.help);
        if (e.bitmap != nullptr) {
            // An entry with a picture needs its item made by hand: the bitmap has to be set before
            // the item joins the menu to show on every platform. The menu owns the item after
            // Append.
            auto* item = new wxMenuItem(menu, e.id, wxGetTranslation(e.label), help, e.kind);
            item->SetBitmap(Picture(e.bitmap));
            menu->Append(item);
        } else {
            menu->Append(e.id, wxGetTranslation(e.label), help, e.kind);
        }
    }
}

// The general configuration's window state; the defaults when none is installed.
WindowsState StoredWindowsState() {
    IGeneralConfig* general = GetGeneralConfig();
    return general != nullptr ? general->GetWindowsState() : WindowsState();
}

// Without an installed configuration the state is dropped silently, and a later StoredWindowsState
// returns the defaults again.
void StoreWindowsState(const WindowsState& state) {
    if (IGeneralConfig* general = GetGeneralConfig()) {
        general->SetWindowsState(state);
    }
}

}  // namespace

// The configured interval is in seconds, so 3 gives 3000 ms. Without a configuration the period is
// 1000 ms.
int RefreshPeriodMs() {
    IGeneralConfig* general = GetGeneralConfig();
    return (general != nullptr ? general->GetUpdateInterval() : 1) * 1000;
}

// Commands are bound by id, so a tool and a menu item with the same id reach the same handler
// without further wiring. Start Capture and Capture Options share one update rule: the options can
// be opened only while a capture object exists and is stopped.
wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_CLOSE(MainFrame::OnCloseWindow)
    EVT_MENU(wxID_OPEN, MainFrame::OnOpen)
    EVT_MENU(wxID_CLOSE, MainFrame::OnClosePage)
    EVT_MENU(wxID_CLOSE_ALL, MainFrame::OnCloseAll)
    EVT_MENU(ID_SHOW_TOOLBAR, MainFrame::OnToolBar)
    EVT_MENU(ID_SHOW_STATUSBAR, MainFrame::OnStatusBar)
    EVT_MENU(wxID_ABOUT, MainFrame::OnAbout)
    EVT_MENU(wxID_EXIT, MainFrame::OnExit)
    EVT_MENU(ID_FILTERS, MainFrame::OnFilters)
    EVT_MENU(ID_GRAPHS, MainFrame::OnGraphs)
    EVT_MENU(ID_EVENTS, MainFrame::OnEvents)
    EVT_MENU(ID_PROTOCOLS, MainFrame::OnProtocols)
    EVT_MENU(ID_NAME_TABLE, MainFrame::OnNameTable)
    EVT_MENU(ID_OPTIONS, MainFrame::OnOptions)
    EVT_MENU_RANGE(ID_RECENT_FILE_FIRST, ID_RECENT_FILE_LAST, MainFrame::OnRecentFile)
    EVT_MENU(ID_DROPPED_FILE, MainFrame::OnDroppedFile)
    EVT_MENU(ID_SWITCH_ADAPTER, MainFrame::OnSwitchAdapter)
    EVT_MENU(ID_RESET_ALL, MainFrame::OnResetAll)
    EVT_MENU(ID_START_CAPTURE, MainFrame::OnStartCapture)
    EVT_MENU(ID_STOP_CAPTURE, MainFrame::OnStopCapture)
    EVT_MENU(ID_CAPTURE_OPTIONS, MainFrame::OnCaptureOptions)
    EVT_MENU(wxID_SAVEAS, MainFrame::OnSaveAs)
    EVT_MENU(wxID_FORWARD, MainFrame::OnGoForward)
    EVT_MENU(wxID_BACKWARD, MainFrame::OnGoBackward)
    EVT_MENU(ID_VISIT_WEB_SITE, MainFrame::OnVisitWebSite)
    EVT_MENU(wxID_HELP, MainFrame::OnHelpTopic)
    EVT_MENU(ID_SAVE_COUNTERS, MainFrame::OnSaveCounters)
    EVT_UPDATE_UI(wxID_CLOSE, MainFrame::OnUpdateClose)
    EVT_UPDATE_UI(wxID_CLOSE_ALL, MainFrame::OnUpdateCloseAll)
    EVT_UPDATE_UI(ID_SHOW_TOOLBAR, MainFrame::OnUpdateToolBar)
    EVT_UPDATE_UI(ID_SHOW_STATUSBAR, MainFrame::OnUpdateStatusBar)
    EVT_UPDATE_UI(ID_START_CAPTURE, MainFrame::OnUpdateStartCapture)
    EVT_UPDATE_UI(ID_STOP_CAPTURE, MainFrame::OnUpdateStopCapture)
    EVT_UPDATE_UI(ID_CAPTURE_OPTIONS, MainFrame::OnUpdateStartCapture)
    EVT_UPDATE_UI(wxID_SAVEAS, MainFrame::OnUpdateSaveAs)
    EVT_UPDATE_UI(ID_SAVE_COUNTERS, MainFrame::OnUpdateSaveCounters)
    EVT_UPDATE_UI(wxID_FORWARD, MainFrame::OnUpdateGoForward)
    EVT_UPDATE_UI(wxID_BACKWARD, MainFrame::OnUpdateGoBackward)
    EVT_IDLE(MainFrame::OnIdle)
    EVT_SIZE(MainFrame::OnSize)
    EVT_COMMAND(ID_POST_ANALYSIS, wxEVT_SLIDER, MainFrame::OnPostAnalysisProgress)
    EVT_AUINOTEBOOK_PAGE_CHANGED(ID_PAGE_NOTEBOOK, MainFrame::OnPageChanged)
    EVT_AUINOTEBOOK_PAGE_CLOSE(ID_PAGE_NOTEBOOK, MainFrame::OnPageClose)
    EVT_AUINOTEBOOK_PAGE_CLOSED(ID_PAGE_NOTEBOOK, MainFrame::OnPageClosed)
wxEND_EVENT_TABLE()

MainFrame::MainFrame(const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE, wxFrameNameStr) {
    m_auiManager = new wxAuiManager(this);
    if (IGeneralConfig* general = GetGeneralConfig()) {
        // Set before the child windows are made, since they inherit the parent's font at creation.
        SetFont(general->GetFont());
    }
    // Resizing the frame here already reaches OnSize. That works this early because OnSize touches
    // nothing but the stored window state; if it used the toolbar, notebook or status bar, it
    // would meet members not yet set.
    PlaceWindow();
    wxIcon icon;
    icon.CopyFromBitmap(Picture("appicon.png"));
    SetIcon(icon);

    wxMenuBar* menuBar = CreateMenus();
    // CreateMenus has to run first, as it makes the submenu that is filled here.
    FillRecentFilesMenu();
    SetMenuBar(menuBar);

    const WindowsState state = StoredWindowsState();
    BuildToolBar();
    m_auiManager->AddPane(m_toolBar, wxAuiPaneInfo()
                                         .Name("toolbar")
                                         .ToolbarPane()
                                         .Top()
                                         .Row(1)
                                         .LeftDockable(false)
                                         .RightDockable(false)
                                         .Show(state.showToolbar));
    BuildNotebook();
    m_auiManager->AddPane(m_notebook, wxAuiPaneInfo().Name("notebook").CenterPane().PaneBorder(false));
    // AddPane merely records the panes; Update lays them out, both in one go.
    m_auiManager->Update();

    m_root = TarvineRoot::Instance();
    m_root->SetMainFrame(this, m_notebook);
    m_root->CreateMonitorPage(IModuleRoot::GetMonitorObj());
    // A stop (Stop Capture, exit) that waits for the file auto-save is writing says so.
    if (ICaptureObj* capture = IModuleRoot::GetCaptureObj()) {
        // The shared pointer owns the panel, so the panel stays up until its last holder lets go.
        // The lambda captures this frame, which is why the destructor replaces it with an empty
        // notice.
        capture->SetStopWaitNotice([this]() -> std::shared_ptr<void> {
            return std::make_shared<WaitPanel>(_("Please wait, saving..."), this);
        });
    }

    // The bar is made in either case, so that OnStatusBar can show it later without building it. A
    // bar that starts hidden is not attached to the frame and so takes no room in its layout.
    m_statusBar = new MainStatusBar(this);
    if (state.showStatbar) {
        SetStatusBar(m_statusBar);
    } else {
        m_statusBar->Hide();
    }

    // Started once the monitor page and the status bar exist. The monitor page has a timer of its
    // own, which runs at the configured refresh period.
    m_root->StartTimer();
    if (PageContext* monitor = m_root->GetMonitorPage()) {
        monitor->StartTimer(RefreshPeriodMs());
    }

    wxAcceleratorEntry keys[3];
    // The View menu shows the two Alt keys as hints as well. Ctrl+Shift+S has no entry in
    // CreateMenus, so this table alone ties the key to ID_SAVE_COUNTERS.
    keys[0].Set(wxACCEL_ALT, WXK_RIGHT, wxID_FORWARD);
    keys[1].Set(wxACCEL_ALT, WXK_LEFT, wxID_BACKWARD);
    keys[2].Set(wxACCEL_CTRL | wxACCEL_SHIFT, 'S', ID_SAVE_COUNTERS);
    SetAcceleratorTable(wxAcceleratorTable(3, keys));
    // The window takes ownership of the drop target and deletes it.
    SetDropTarget(new TraceFileDropTarget(this));
}

MainFrame::~MainFrame() {
    if (ICaptureObj* capture = IModuleRoot::GetCaptureObj()) {
        capture->SetStopWaitNotice({});  // a later stop (the engine's release) has no window to show
    }
    // Every page was closed first (CloseAllPages), which ended every analysis.
    while (!m_postAnalyses.empty()) {
        // EndPostAnalysis has to take the entry off m_postAnalyses, since the loop ends only when
        // the list is empty. The analysis is marked first, so it already counts as having no page
        // when it is ended.
        m_postAnalyses.back()->MarkPageClosed();
        EndPostAnalysis(m_postAnalyses.back());
    }
    // The manager has hooked itself into the frame's event handling and must be unhooked while the
    // frame still exists. It is no child window, so the frame would not delete it.
    m_auiManager->UnInit();
    delete m_auiManager;
}

bool MainFrame::Show(bool show) {
    if (show) {
        LayOutAtOwnSizeWhenFirstShown(this);
    }
    return wxFrame::Show(show);
}

// Places the frame in one of two ways. A stored rectangle that is usable is taken as it is;
// otherwise the constructor's size is shrunk and moved to fit the display, and the frame is
// maximised if that still leaves no usable rectangle. In both ways the stored flag or the
// configuration's switch can ask for a maximised window.
void MainFrame::PlaceWindow() {
    IGeneralConfig* general = GetGeneralConfig();
    const bool alwaysMaximize = general != nullptr && general->IsMaximized();
    // Contains demands the whole rectangle, so one that reaches even partly beyond the work area,
    // for example after a change to a lower resolution, is not used.
    const auto usable = [](const wxRect& rect) {
        return rect.width > 0 && rect.height > 0 && wxGetClientDisplayRect().Contains(rect);
    };
    // A stored rectangle is the one size asked for before the frame is shown: a window
    // manager reads the size at mapping, and one that finds a frame the size of the
    // screen maximises it.
    const WindowsState stored = StoredWindowsState();
    if (usable(stored.mainRect)) {
        SetSize(stored.mainRect);
        // Maximised after the size is set, so that un-maximising returns to the stored rectangle.
        Maximize(stored.maximize || alwaysMaximize);
        return;
    }
    // The first size fits the work area of the display the frame opens on: on a
    // screen lower than the size asked for, the status bar would lie below its edge.
    const int display = wxDisplay::GetFromWindow(this);
    // Display 0 stands in when the frame lies on no display, because wxNOT_FOUND is not a valid
    // index.
    const wxRect work = wxDisplay(display != wxNOT_FOUND ? unsigned(display) : 0u).GetClientArea();
    wxRect first = GetRect();
    // The size is cut before the position is clamped. This keeps the upper bound of std::clamp
    // from falling below the lower one, for which its result is undefined. With a work area 1280
    // wide from x = 0, GetRight() is 1279, so a frame 1000 wide may start at 1279 + 1 - 1000 = 280
    // at most.
    first.width = std::min(first.width, work.width);
    first.height = std::min(first.height, work.height);
    first.x = std::clamp(first.x, work.x, work.GetRight() + 1 - first.width);
    first.y = std::clamp(first.y, work.y, work.GetBottom() + 1 - first.height);
    if (first != GetRect()) {
        SetSize(first);
    }
    // OnSize stored the fitted size as the placement.
    const WindowsState state = StoredWindowsState();
    Maximize(state.maximize || alwaysMaximize);
    if (usable(state.mainRect)) {
        SetSize(state.mainRect);
    } else {
        Maximize(true);
    }
}

// Returns the menu bar unattached, so the constructor can fill the recent files submenu before it
// sets the bar. In a label, the text after the tab is the accelerator, which wxWidgets turns into
// a working key; the ampersand marks the mnemonic letter.
wxMenuBar* MainFrame::CreateMenus() {
    auto* menuBar = new wxMenuBar;

    auto* file = new wxMenu;
    AppendEntries(file, {{wxID_OPEN, wxTRANSLATE("&Open...\tCtrl+O"), wxTRANSLATE("Open an existing packet file"),
                          "open_16.png", wxITEM_NORMAL}});
    // Kept in a member because its entries are filled in later; the File menu owns it once it is
    // appended.
    m_recentFiles = new wxMenu;
    file->AppendSubMenu(m_recentFiles, _("Recent &Files"), _("Open recent opened file"));
    AppendEntries(file, {
                            {wxID_CLOSE, wxTRANSLATE("&Close"), wxTRANSLATE("Closes active packet file"), nullptr,
                             wxITEM_NORMAL},
                            {wxID_CLOSE_ALL, wxTRANSLATE("Close All"), wxTRANSLATE("Closes all openned packet files"),
                             nullptr, wxITEM_NORMAL},
                            {0, nullptr, nullptr, nullptr, wxITEM_SEPARATOR},
                            {wxID_SAVEAS, wxTRANSLATE("&Save As...\tCtrl+S"),
                             wxTRANSLATE("Save the current file/capture buffer."), "saveas_16.png", wxITEM_NORMAL},
                            {0, nullptr, nullptr, nullptr, wxITEM_SEPARATOR},
                            {wxID_EXIT, wxTRANSLATE("E&xit\tCtrl+Q"), wxTRANSLATE("Quit the application"), nullptr,
                             wxITEM_NORMAL},
                        });
    menuBar->Append(file, _("&File"));

    // The translated label, then the accelerator hint, which is not translated.
    auto* view = new wxMenu;
    auto* back = new wxMenuItem(view, wxID_BACKWARD, wxString(_("Go &Backward")) + "\tAlt+Left", _("Go backward"));
    back->SetBitmap(Picture("dissect_back.png"));
    view->Append(back);
    auto* forward = new wxMenuItem(view, wxID_FORWARD, wxString(_("Go &Forward")) + "\tAlt+Right", _("Go forward"));
    forward->SetBitmap(Picture("disscet_forward.png"));
    view->Append(forward);
    // No check mark is set here: OnUpdateToolBar and OnUpdateStatusBar derive the marks from what
    // is really shown.
    AppendEntries(view, {
                            {0, nullptr, nullptr, nullptr, wxITEM_SEPARATOR},
                            {ID_SHOW_TOOLBAR, wxTRANSLATE("&Tool Bar"), wxTRANSLATE("Show/hide tool bar"), nullptr,
                             wxITEM_CHECK},
                            {ID_SHOW_STATUSBAR, wxTRANSLATE("&Status Bar"), wxTRANSLATE("Show/hide status bar"),
                             nullptr, wxITEM_CHECK},
                        });
    menuBar->Append(view, _("&View"));

    auto* monitor = new wxMenu;
    AppendEntries(monitor, {
                               {ID_SWITCH_ADAPTER, wxTRANSLATE("S&witch Adapter..."),
                                wxTRANSLATE("Switch monitor and capture adapter"), "node_card.png", wxITEM_NORMAL},
                               {0, nullptr, nullptr, nullptr, wxITEM_SEPARATOR},
                               {ID_RESET_ALL, wxTRANSLATE("&Reset All...\tF5"),
                                wxTRANSLATE("Reset all monitor statistics"), "clear_16.png", wxITEM_NORMAL},
                           });
    menuBar->Append(monitor, _("&Monitor"));

    auto* capture = new wxMenu;
    AppendEntries(capture, {
                               {ID_START_CAPTURE, wxTRANSLATE("&Start Capture\tF2"), wxTRANSLATE("To start capture"),
                                "start_16.png", wxITEM_NORMAL},
                               {ID_STOP_CAPTURE, wxTRANSLATE("St&op Capture"), wxTRANSLATE("To stop capture"),
                                "stop_16.png", wxITEM_NORMAL},
                               {0, nullptr, nullptr, nullptr, wxITEM_SEPARATOR},
                               {ID_CAPTURE_OPTIONS, wxTRANSLATE("Capture O&ptions..."),
                                wxTRANSLATE("Change capture options"), nullptr, wxITEM_NORMAL},
                           });
    menuBar->Append(capture, _("&Capture"));

    auto* tools = new wxMenu;
    AppendEntries(tools, {
                             {ID_FILTERS, wxTRANSLATE("&Filters...\tCtrl+Alt+F"), wxTRANSLATE("Go to filter management"),
                              "filter_16.png", wxITEM_NORMAL},
                             {ID_EVENTS, wxTRANSLATE("&Events...\tCtrl+Alt+E"), wxTRANSLATE("Go to event management"),
                              "clock_16.png", wxITEM_NORMAL},
                             {ID_NAME_TABLE, wxTRANSLATE("&Name Table..."), wxTRANSLATE("Go to name table"),
                              "addrbook_16.png", wxITEM_NORMAL},
                             {ID_GRAPHS, wxTRANSLATE("&Graphs..."), wxTRANSLATE("Go to graph management"),
                              "chart_pie.png", wxITEM_NORMAL},
                             {ID_PROTOCOLS, wxTRANSLATE("&Protocols...\tCtrl+Alt+P"),
                              wxTRANSLATE("Go to application layer protocol management"), "app_layer.png",
                              wxITEM_NORMAL},
                             {0, nullptr, nullptr, nullptr, wxITEM_SEPARATOR},
                             {ID_OPTIONS, wxTRANSLATE("&Options..."), wxTRANSLATE("Change program options"),
                              "option.png", wxITEM_NORMAL},
                         });
    menuBar->Append(tools, _("&Tools"));

    auto* help = new wxMenu;
    AppendEntries(help, {
                            {wxID_HELP, wxTRANSLATE("&Help Topic...\tF1"), wxTRANSLATE("List help topic"),
                             "help_16.png", wxITEM_NORMAL},
                            {ID_VISIT_WEB_SITE, wxTRANSLATE("&Visit Web Site..."), wxTRANSLATE("Visit tarvine website"),
                             "network_layer.png", wxITEM_NORMAL},
                            {0, nullptr, nullptr, nullptr, wxITEM_SEPARATOR},
                            {wxID_ABOUT, wxTRANSLATE("&About..."), wxTRANSLATE("Show about dialog"), nullptr,
                             wxITEM_NORMAL},
                        });
    menuBar->Append(help, _("&Help"));
    return menuBar;
}

// Without a configuration the submenu is updated from an empty list, not left untouched.
void MainFrame::FillRecentFilesMenu() {
    IGeneralConfig* general = GetGeneralConfig();
    UpdateRecentMenu(general != nullptr ? general->GetRecentFiles() : std::list<std::wstring>());
}

void MainFrame::BuildToolBar() {
    m_toolBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    // One picture sets the bitmap size for the whole bar, so the others should match its
    // dimensions.
    m_toolBar->SetToolBitmapSize(Picture("back.png").GetSize());
    for (const ToolEntry& t : kTools) {
        if (t.id == 0) {
            m_toolBar->AddSeparator();
            continue;
        }
        m_toolBar->AddTool(t.id, wxGetTranslation(t.label), Picture(t.bitmap), wxGetTranslation(t.shortHelp),
                           wxITEM_NORMAL);
    }
    // Has to follow the last AddTool, as it works out the size of the bar; the constructor docks
    // the bar as a pane afterwards.
    m_toolBar->Realize();
}

// The style for a close button on the active tab is just the starting value: OnPageChanged
// switches it off and on as pages change.
void MainFrame::BuildNotebook() {
    // Tabs can be neither moved nor split: the notebook's page order is the root's
    // order of page contexts.
    m_notebook = new wxAuiNotebook(this, ID_PAGE_NOTEBOOK, wxDefaultPosition, wxDefaultSize,
                                   wxAUI_NB_TOP | wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON |
                                       wxAUI_NB_CLOSE_ON_ACTIVE_TAB | wxNO_BORDER);
}

// Reads the stored state first and changes the two bar flags alone, because OnSize already keeps
// the rectangle and the maximised flag current. Starting from a fresh WindowsState would wipe
// those. Toolbar pane and status bar must still exist, hence the early call in OnCloseWindow.
void MainFrame::SaveWindowState() {
    WindowsState state = StoredWindowsState();
    state.showToolbar = m_auiManager->GetPane(m_toolBar).IsShown();
    state.showStatbar = m_statusBar->IsShown();
    StoreWindowsState(state);
}

void MainFrame::NotAvailable(const wxString& what) {
    ShowMessageBox(this, wxString::Format(_("%s is not available in this version of Tarvine yet."), what),
                   "Tarvine", wxOK | wxICON_INFORMATION);
}

// --- closing ---

void MainFrame::OnCloseWindow(wxCloseEvent& event) {
    // Unsaved captured packets are asked about while the answer can still keep the
    // program as it was: Cancel (Esc) leaves it running, the capture included. A
    // close that cannot be refused asks later, with Yes and No only.
    if (event.CanVeto() && !AskSaveCaptureBuffer(true)) {
        event.Veto();
        return;
    }
    SaveWindowState();
    // What feeds the views is silenced before the pages go: the root's timer, the capture, the
    // monitor, then the monitor page's own timer. If CloseAllPages ran earlier, a tick could still
    // reach a page that is being taken down.
    m_root->StopTimer();
    // Stop may wait for an auto-save file and put up the notice installed by the constructor,
    // which uses this frame as its parent, so it has to happen while the frame is still whole.
    if (ICaptureObj* capture = IModuleRoot::GetCaptureObj(); capture != nullptr && !capture->IsStopped()) {
        capture->Stop();
    }
    if (IMonitorObj* monitor = IModuleRoot::GetMonitorObj()) {
        monitor->Stop();
    }
    if (PageContext* page = m_root->GetMonitorPage()) {
        page->StopTimer(false);
    }
    CloseAllPages();
    event.Skip();  // the default handling destroys the frame
}

// Close(false) sends a close event that can be vetoed, so leaving by the menu asks the same
// question in OnCloseWindow as the window's close button does.
void MainFrame::OnExit(wxCommandEvent&) {
    Close(false);
}

// --- monitor and capture ---

void MainFrame::OnSwitchAdapter(wxCommandEvent&) {
    // The cheap refusals come first: a running capture, then the user's No, then a missing engine
    // object. The slow adapter listing and the dialog follow, and the monitor is touched only
    // after the user has confirmed a real change.
    ICaptureObj* capture = IModuleRoot::GetCaptureObj();
    if (capture != nullptr && !capture->IsStopped()) {
        ShowMessageBox(this,
                       _("Switching adapter is not allowed during capturing, please stop capture first!"),
                       "Tarvine", wxOK | wxICON_EXCLAMATION);
        return;
    }
    if (!ShowWarning(this, kWarnSwitchAdapter, _("Switching adapter will reset monitor statistics. Continue?"),
                     wxYES_NO | wxICON_EXCLAMATION, "Tarvine")) {
        return;
    }
    IMonitorObj* monitor = IModuleRoot::GetMonitorObj();
    IGeneralConfig* general = GetGeneralConfig();
    if (monitor == nullptr || general == nullptr) {
        return;
    }
    std::vector<AdapterInfo> adapters;
    ListAdaptersJob listing(*monitor, adapters);
    if (!RunWithBusyDialog(&listing, _("Looking for adapters..."))) {
        monitor->GetAdapterList(adapters);  // no thread to be had: here, as before
    }
    // Read before the dialog opens, these serve twice: as its initial selection and as the measure
    // of whether the user changed something.
    const std::string configuredName = general->GetAdapterName();
    const bool configuredPromiscuous = general->GetPromiscuousMode();
    AdapterDlg dialog(this, adapters, _("Switch Adapter"), configuredName, configuredPromiscuous);
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    const AdapterInfo adapter = dialog.m_adapter;
    const bool promiscuous = dialog.m_promiscuous;
    // Confirming the adapter and mode already in use does nothing, so the statistics survive. A
    // change of the promiscuous mode alone still restarts the monitor.
    if (adapter.name == configuredName && promiscuous == configuredPromiscuous) {
        return;
    }
    // A failed switch keeps the previous adapter in the configuration and the title.
    if (!RestartMonitor(adapter, promiscuous)) {
        return;
    }
    // These writes must stay behind RestartMonitor: when a switch fails, it reads the name of the
    // adapter still in use from this configuration for its log line.
    general->SetAdapterName(adapter.name);
    general->SetAdapterType(adapter.type);
    general->SetPromiscuousMode(promiscuous);
    SetTitle(wxString("Tarvine") + " - " + ProseToWxString(adapter.description));
    m_root->SelectPage(TarvineRoot::kMonitorPageName);
}

// Returns whether the switch succeeded, and keeps a second flag because a failed switch can still
// have cleared the statistics. If the reset count goes from 4 to 5 while SwitchAdapter returns
// false, reset is true and switched false: the views start again from zero, the user sees the
// error and the caller gets false. The monitor is used without a null test here; OnSwitchAdapter
// has made that test.
bool MainFrame::RestartMonitor(const AdapterInfo& adapter, const bool& promiscuous) {
    IMonitorObj* monitor = IModuleRoot::GetMonitorObj();
    bool switched = false;
    bool reset = false;
    ChangeMonitor([&] {
        const uint32_t resets = monitor->GetResetCount();
        switched = monitor->SwitchAdapter(adapter, promiscuous);
        // One that failed once the engine was reset (the receive thread would not
        // start) cleared the statistics all the same.
        reset = monitor->GetResetCount() != resets;
        // True tells ChangeMonitor that the statistics start anew. Returning switched alone would
        // leave old readings in the views after a switch that failed past the reset.
        return switched || reset;
    });
    if (!switched) {
        // Only now: the box's event loop paints the views, which know of the reset by then.
        ShowMessageBox(nullptr,
                       wxString(_("Something wrong during opening adapter")) + ": " +
                           ProseToWxString(adapter.description) + ".\n\n" +
                           ProseToWxString(monitor->GetLastErrorText()),
                       _("Switch Adapter"), wxOK | wxICON_ERROR);
        // What failed and what it left: the new adapter was opened but no receive
        // thread restarted on it (nothing read), or it could not be opened (the old
        // adapter read on).
        if (reset) {
            VaeLogger::AddLine("Restart failed during switching adapter!");
            VaeLogger::AddLineV("The monitor is stopped: %s", monitor->GetLastErrorText().c_str());
        } else {
            VaeLogger::AddLineV("Opening the adapter %s failed during switching adapter!", adapter.name.c_str());
            const IGeneralConfig* general = GetGeneralConfig();
            VaeLogger::AddLineV("The monitor goes on with the adapter %s.",
                                general != nullptr ? general->GetAdapterName().c_str() : "");
        }
    }
    return switched;
}

// Runs change with the root's and the monitor page's timers stopped. change returns true if the
// statistics were cleared; on false the views keep their figures and the timers simply resume.
// Both ways out start the timers again, so a new early return has to do the same or the display
// would stand still. The page may be null, in which case only the root's timer and the status bar
// are handled.
void MainFrame::ChangeMonitor(const std::function<bool()>& change) {
    PageContext* page = m_root->GetMonitorPage();
    m_root->StopTimer();
    if (page != nullptr) {
        // No tick reaches a view while the monitor changes (change may show a message).
        page->StopTimer(false);
    }
    if (!change()) {
        if (page != nullptr) {
            page->StartTimer(RefreshPeriodMs());
        }
        m_root->StartTimer();
        return;
    }
    // The statistics are cleared first: a view that keeps a previous reading takes
    // the reset as "count from 0 again".
    if (page != nullptr) {
        page->Reset();
    }
    // The packets restart at once; start time and duration count from the main
    // window's making whatever the monitor does.
    m_statusBar->UpdateFigures();
    if (page != nullptr) {
        // Refreshed before the timer restarts, so that the cleared figures appear at once and not
        // one refresh period later.
        page->Refresh(true);
        page->StartTimer(RefreshPeriodMs());
    }
    m_root->StartTimer();
}

void MainFrame::OnResetAll(wxCommandEvent&) {
    if (ShowWarning(this, kWarnResetAll, _("Are you sure you want to reset all monitor statistics?"),
                    wxYES_NO | wxICON_EXCLAMATION, "Tarvine")) {
        ResetMonitor();
    }
}

void MainFrame::ResetMonitor() {
    ChangeMonitor([] {
        IMonitorObj* monitor = IModuleRoot::GetMonitorObj();
        if (monitor == nullptr) {
            // With no monitor there is nothing to clear; false makes ChangeMonitor restart the
            // timers and leave the views as they are.
            return false;
        }
        monitor->ResetStatistics();
        return true;
    });
}

void MainFrame::OnStopCapture(wxCommandEvent&) {
    // The capture state is shown afterwards even if there is no capture object. Stop may wait here
    // for an auto-save file, with the constructor's notice on screen.
    if (ICaptureObj* capture = IModuleRoot::GetCaptureObj()) {
        capture->Stop();
    }
    m_root->ShowCaptureState();
}

// --- manager windows, built with their subsystems ---

void MainFrame::OnFilters(wxCommandEvent&) {
    // This handler and the five after it go through DialogSeam, so the frame needs none of the
    // window classes behind them.
    DialogSeam::ShowFilterManager(this);
}

void MainFrame::OnGraphs(wxCommandEvent&) {
    DialogSeam::ShowGraphManager(this);
}

void MainFrame::OnEvents(wxCommandEvent&) {
    DialogSeam::ShowEventManager(this);
}

void MainFrame::OnProtocols(wxCommandEvent&) {
    DialogSeam::ShowProtocolManager(this);
}

void MainFrame::OnNameTable(wxCommandEvent&) {
    DialogSeam::ShowNameTable(this);
}

void MainFrame::OnOptions(wxCommandEvent&) {
    DialogSeam::ShowOptions(this, wxEmptyString);
}

// --- view, navigation, help ---

void MainFrame::OnToolBar(wxCommandEvent& event) {
    // Taken by reference on purpose: Show and Hide on a copy would not reach the manager. The flag
    // by itself moves nothing on screen until Update lays the panes out again.
    wxAuiPaneInfo& pane = m_auiManager->GetPane(m_toolBar);
    if (event.IsChecked()) {
        pane.Show();
    } else {
        pane.Hide();
    }
    m_auiManager->Update();
}

void MainFrame::OnStatusBar(wxCommandEvent& event) {
    // Showing and attaching go together, as do hiding and detaching, because the frame reserves
    // room for the bar that is attached to it. The bar object lives on while detached, and the
    // size event at the end makes the layout take up or give back the room.
    if (event.IsChecked()) {
        m_statusBar->Show();
        SetStatusBar(m_statusBar);
    } else {
        m_statusBar->Hide();
        SetStatusBar(nullptr);
    }
    SendSizeEvent();
}

void MainFrame::OnGoForward(wxCommandEvent&) {
    // The cast gives null both when there is no current object and when it is not a Navigator; the
    // command then does nothing. OnGoBackward follows the same rule.
    if (auto* navigator = dynamic_cast<Navigator*>(m_root->GetCurrentNavigatable())) {
        navigator->GoForward();
    }
}

void MainFrame::OnGoBackward(wxCommandEvent&) {
    if (auto* navigator = dynamic_cast<Navigator*>(m_root->GetCurrentNavigatable())) {
        navigator->GoBackward();
    }
}

void MainFrame::OnHelpTopic(wxCommandEvent&) {
    ShowHelpContents(this);
}

void MainFrame::OnVisitWebSite(wxCommandEvent&) {
    if (!StartBrowser(kWebSiteUrl)) {
        TellBrowserNotStarted(this, kWebSiteUrl);
    }
}

void MainFrame::OnAbout(wxCommandEvent&) {
    AboutDialog dialog(this, _("About Tarvine"));
    dialog.ShowModal();
}

// --- update-UI rules ---

void MainFrame::OnUpdateClose(wxUpdateUIEvent& event) {
    // The monitor page cannot be closed by command, so the entry is off while it is selected, and
    // also when no page is selected. The selection is tested first because wxNOT_FOUND is no valid
    // page index.
    const int selected = m_notebook->GetSelection();
    event.Enable(selected != wxNOT_FOUND && dynamic_cast<MonitorPanel*>(m_notebook->GetPage(selected)) == nullptr);
}

void MainFrame::OnUpdateCloseAll(wxUpdateUIEvent& event) {
    // The monitor page counts as one: with it alone the count is 1 and the command is off, and a
    // second page switches it on.
    event.Enable(m_notebook->GetPageCount() > 1);
}

void MainFrame::OnUpdateSaveAs(wxUpdateUIEvent& event) {
    const int selected = m_notebook->GetSelection();
    wxWindow* page = selected != wxNOT_FOUND ? m_notebook->GetPage(selected) : nullptr;
    ICaptureObj* capture = IModuleRoot::GetCaptureObj();
    // A trace file page can be saved at any time, a capture page only once its capture is stopped
    // and still has unsaved packets. With no page selected the pointer is null, both casts give
    // null and the command is off.
    event.Enable(dynamic_cast<TraceFilePanel*>(page) != nullptr ||
                 (dynamic_cast<CapturePanel*>(page) != nullptr && capture != nullptr && capture->IsStopped() &&
                  capture->HasUnsavedData()));
}

void MainFrame::OnUpdateSaveCounters(wxUpdateUIEvent& event) {
    PageContext* page = m_root->GetCurrentPage();
    // The decision rests on the type of the page context, not on the window's class; with no
    // current page the command is off.
    event.Enable(page != nullptr && page->GetType() == PAGE_TRACE_FILE);
}

void MainFrame::OnUpdateStartCapture(wxUpdateUIEvent& event) {
    ICaptureObj* capture = IModuleRoot::GetCaptureObj();
    // This rule and OnUpdateStopCapture are opposites while a capture object exists, so exactly
    // one of Start and Stop is enabled. Without the object both are off.
    event.Enable(capture != nullptr && capture->IsStopped());
}

void MainFrame::OnUpdateStopCapture(wxUpdateUIEvent& event) {
    ICaptureObj* capture = IModuleRoot::GetCaptureObj();
    event.Enable(capture != nullptr && !capture->IsStopped());
}

void MainFrame::OnUpdateToolBar(wxUpdateUIEvent& event) {
    // Read from the pane itself and not from a flag of the frame, so that the mark cannot drift
    // from what the manager shows.
    event.Check(m_auiManager->GetPane(m_toolBar).IsShown());
}

void MainFrame::OnUpdateStatusBar(wxUpdateUIEvent& event) {
    // OnStatusBar detaches the bar when hiding it, so GetStatusBar can be null and has to be
    // tested before IsShown.
    event.Check(GetStatusBar() != nullptr && GetStatusBar()->IsShown());
}

// Asks the same object that OnGoForward would call: given a navigator, the command is enabled
// exactly when its forward list has an entry. OnUpdateGoBackward does the same with the back list.
void MainFrame::OnUpdateGoForward(wxUpdateUIEvent& event) {
    if (auto* navigator = dynamic_cast<Navigator*>(m_root->GetCurrentNavigatable())) {
        event.Enable(!navigator->GetForwardList().empty());
    }
}

void MainFrame::OnUpdateGoBackward(wxUpdateUIEvent& event) {
    if (auto* navigator = dynamic_cast<Navigator*>(m_root->GetCurrentNavigatable())) {
        event.Enable(!navigator->GetBackList().empty());
    }
}

// --- frame events ---

void MainFrame::OnIdle(wxIdleEvent& event) {
    // Fills field 0 with the hint whenever it is found empty, for instance after a menu's help
    // text was cleared. The test for empty keeps another message from being overwritten and the
    // text from being set again on each idle event. A detached bar is left alone.
    wxStatusBar* bar = GetStatusBar();
    if (bar != nullptr && bar->GetStatusText(0).empty()) {
        bar->SetStatusText(_("For Help, press F1!"), 0);
    }
    event.Skip();
}

// The rectangle is taken only while the frame is not maximised. A frame of 1000 x 700 that is then
// maximised stores maximize = true and keeps 1000 x 700 as mainRect, so there is a normal size to
// return to. The state is read before it is written, which preserves the toolbar and status bar
// flags.
void MainFrame::OnSize(wxSizeEvent&) {
    WindowsState state = StoredWindowsState();
    state.maximize = IsMaximized();
    if (!state.maximize) {
        state.mainRect = GetRect();
    }
    StoreWindowsState(state);
}

void MainFrame::OnPageChanged(wxAuiNotebookEvent& event) {
    // The status bar shows the figures of the page now active.
    CallAfter([this] {
        // The constructor creates the monitor page before the status bar, so a page change must
        // not count on the bar being there.
        if (m_statusBar != nullptr) {
            m_statusBar->UpdateFigures();
        }
    });
    // The monitor tab never shows a close button.
    long style = m_notebook->GetWindowStyleFlag();
    // The notebook has one close-button flag for whichever tab is active, so it is worked out
    // again at each page change: cleared for the monitor page, set for others. Without the second
    // branch the button would stay away after the first visit to the monitor tab.
    if (dynamic_cast<MonitorPanel*>(m_notebook->GetPage(event.GetSelection())) != nullptr) {
        style &= ~wxAUI_NB_CLOSE_ON_ACTIVE_TAB;
    } else {
        style |= wxAUI_NB_CLOSE_ON_ACTIVE_TAB;
    }
    m_notebook->SetWindowStyleFlag(style);
    // Lets other handlers of the page change run as well.
    event.Skip();
}
