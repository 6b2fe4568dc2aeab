#pragma once

// The program's one top-level window: menus, toolbar, the notebook of pages (the
// monitor page first) and the main status bar, and every command of the program.
// The pages and their contexts live in TarvineRoot, whose notebook is this
// frame's. The window's placement and the shown state of the toolbar and the
// status bar persist in the general configuration. Closing the frame stops the
// timers, a running capture and the monitor and deletes every page; it cannot be
// vetoed. GUI thread only.

#include <wx/frame.h>

#include <functional>

struct AdapterInfo;
class MainStatusBar;
class TarvineRoot;
class wxAuiManager;
class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxAuiToolBar;
class wxMenu;
class wxMenuBar;

// Command ids of the frame's menus, tools and accelerators; the toolkit's standard
// ids where one exists.
enum MainFrameId {
    ID_RECENT_FILE_FIRST = 5051,
    ID_RECENT_FILE_LAST = 5070,
    ID_RECENT_EMPTY = 6000,
    ID_SWITCH_ADAPTER = 6001,
    ID_SHOW_TOOLBAR = 6002,
    ID_SHOW_STATUSBAR = 6003,
    ID_RESET_ALL = 6004,
    ID_START_CAPTURE = 6005,
    ID_STOP_CAPTURE = 6006,
    ID_CAPTURE_OPTIONS = 6007,
    ID_FILTERS = 6008,
    ID_GRAPHS = 6009,
    ID_PROTOCOLS = 6010,
    ID_OPTIONS = 6011,
    ID_EVENTS = 6012,
    ID_NAME_TABLE = 6013,
    ID_VISIT_WEB_SITE = 6014,
    ID_PAGE_NOTEBOOK = 6015,
    ID_DROPPED_FILE = 6016,
    ID_SAVE_COUNTERS = 6017,
    ID_POST_ANALYSIS = 6018,
};

class MainFrame : public wxFrame {
public:
    // Builds the window with the monitor page and starts the root's and the monitor
    // page's timers; shows nothing (start-up shows it).
    MainFrame(const wxString& title, const wxPoint& pos, const wxSize& size);
    ~MainFrame() override;

    // Stores whether the toolbar and the status bar are shown.
    void SaveWindowState();
    // Deletes every page from the last to the first, the monitor page included,
    // with its context; the close sequence's last step.
    void CloseAllPages();

    // Switch Adapter and Reset All: the monitor moved to adapter (or cleared), its
    // page reset and refreshed, the timers restarted.
    void RestartMonitor(const AdapterInfo& adapter, const bool& promiscuous);
    void ResetMonitor();

    wxAuiNotebook* GetNotebook() const { return m_notebook; }
    wxAuiToolBar* GetAuiToolBar() const { return m_toolBar; }
    MainStatusBar* GetMainStatusBar() const { return m_statusBar; }
    wxMenu* GetRecentFilesMenu() const { return m_recentFiles; }
    wxAuiManager* GetAuiManager() const { return m_auiManager; }

private:
    void PlaceWindow();
    wxMenuBar* CreateMenus();
    void FillRecentFilesMenu();
    void BuildToolBar();
    void BuildNotebook();
    // Deletes notebook page index and its context; closes the page's trace file.
    void ClosePage(size_t index);
    // The monitor's timers stopped and its page reset around change, then the page
    // refreshed and the timers started again.
    void ChangeMonitor(const std::function<void()>& change);
    // Tells the user that the command's window is not part of this build.
    void NotAvailable(const wxString& what);

    void OnCloseWindow(wxCloseEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnRecentFile(wxCommandEvent& event);
    void OnDroppedFile(wxCommandEvent& event);
    void OnClosePage(wxCommandEvent& event);
    void OnCloseAll(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnSaveCounters(wxCommandEvent& event);
    void OnPostAnalysisProgress(wxCommandEvent& event);
    void OnToolBar(wxCommandEvent& event);
    void OnStatusBar(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnFilters(wxCommandEvent& event);
    void OnGraphs(wxCommandEvent& event);
    void OnEvents(wxCommandEvent& event);
    void OnProtocols(wxCommandEvent& event);
    void OnNameTable(wxCommandEvent& event);
    void OnOptions(wxCommandEvent& event);
    void OnSwitchAdapter(wxCommandEvent& event);
    void OnResetAll(wxCommandEvent& event);
    void OnStartCapture(wxCommandEvent& event);
    void OnStopCapture(wxCommandEvent& event);
    void OnCaptureOptions(wxCommandEvent& event);
    void OnGoForward(wxCommandEvent& event);
    void OnGoBackward(wxCommandEvent& event);
    void OnVisitWebSite(wxCommandEvent& event);
    void OnHelpTopic(wxCommandEvent& event);

    void OnUpdateClose(wxUpdateUIEvent& event);
    void OnUpdateCloseAll(wxUpdateUIEvent& event);
    void OnUpdateSaveAs(wxUpdateUIEvent& event);
    void OnUpdateSaveCounters(wxUpdateUIEvent& event);
    void OnUpdateStartCapture(wxUpdateUIEvent& event);
    void OnUpdateStopCapture(wxUpdateUIEvent& event);
    void OnUpdateToolBar(wxUpdateUIEvent& event);
    void OnUpdateStatusBar(wxUpdateUIEvent& event);
    void OnUpdateGoForward(wxUpdateUIEvent& event);
    void OnUpdateGoBackward(wxUpdateUIEvent& event);

    void OnIdle(wxIdleEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPageChanged(wxAuiNotebookEvent& event);
    void OnPageClose(wxAuiNotebookEvent& event);
    void OnPageClosed(wxAuiNotebookEvent& event);

    wxAuiManager* m_auiManager = nullptr;  // owned
    wxAuiToolBar* m_toolBar = nullptr;
    wxAuiNotebook* m_notebook = nullptr;
    TarvineRoot* m_root = nullptr;
    wxMenu* m_recentFiles = nullptr;  // owned by the menu bar
    MainStatusBar* m_statusBar = nullptr;  // a child; lives while detached too

    wxDECLARE_EVENT_TABLE();
};
