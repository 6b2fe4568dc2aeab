#pragma once

// The program's one top-level window: menus, toolbar, the notebook of pages (the
// monitor page first) and the main status bar, and every command of the program.
// The pages and their contexts live in TarvineRoot, whose notebook is this
// frame's. The window's placement and the shown state of the toolbar and the
// status bar persist in the general configuration. Closing the frame stops the
// timers, a running capture and the monitor and deletes every page; it cannot be
// vetoed. GUI thread only.

#include <wx/frame.h>

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "gui/shell/ShellCommandIds.h"

struct AdapterInfo;
class ICaptureObj;
class ITraceFileObj;
class ThreadPostAnalysis;
struct TraceFileRefusal;
class MainStatusBar;
class TarvineRoot;
class wxAuiManager;
class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxAuiToolBar;
class wxMenu;
class wxMenuBar;

// The period of the pages' refresh timers: the configured interval, in ms.
int RefreshPeriodMs();

class MainFrame : public wxFrame {
public:
    // Builds the window with the monitor page and starts the root's and the monitor
    // page's timers; shows nothing (start-up shows it).
    MainFrame(const wxString& title, const wxPoint& pos, const wxSize& size);
    ~MainFrame() override;

    // The first show lays the frame out at its own size (LayOutAtOwnSizeWhenFirstShown).
    bool Show(bool show = true) override;

    // Stores whether the toolbar and the status bar are shown.
    void SaveWindowState();
    // Deletes every page from the last to the first, the monitor page included,
    // with its context; the close sequence's last step.
    void CloseAllPages();

    // Switch Adapter and Reset All: the monitor moved to adapter (or cleared), its
    // page reset and refreshed, the timers restarted. RestartMonitor: false (shown
    // and logged, after the page was told of any reset) when the adapter could not
    // be opened or watched.
    bool RestartMonitor(const AdapterInfo& adapter, const bool& promiscuous);
    void ResetMonitor();

    // Opens one trace file: selects its page when it is open already, else loads it
    // under a progress dialog, gives it a page and starts its post analysis.
    // Reports failures itself.
    void OpenTraceFile(const wxString& path);
    // The load-failure message for a result code of ITraceFileObj::Load: the
    // reader's reason (ITraceFileObj::GetLoadRefusal) when it gave one, else the
    // code's own words.
    void ShowOpenError(int code, const wxString& path, const TraceFileRefusal& why);
    // Starts the post analysis of the page named pageName; false (logged) when the
    // thread cannot be started.
    bool StartPostAnalysis(ITraceFileObj* object, const wxString& pageName);
    // The recent-files submenu from files (most recent first).
    void UpdateRecentMenu(const std::list<std::wstring>& files);
    void AddRecentFile(const wxString& path);
    void RemoveRecentFile(const wxString& path);
    // Asks for a file and saves object there (T: ICaptureObj or ITraceFileObj);
    // false when cancelled or failed (the failure is shown). ownType: the format the
    // dialog proposes (the page's own; libpcap for the capture buffer).
    template <class T>
    bool SaveToFile(const wxString& defaultName, T* object, int32_t ownType = 0);
    // Before unsaved captured packets are lost: true when the caller may go on.
    bool AskSaveCaptureBuffer(bool withCancel);
    // True when the capture page may close (the capture is then stopped).
    bool ConfirmCloseCapturePage();
    // Post analyses still running (the tests watch them end).
    size_t GetPostAnalysisCount() const { return m_postAnalyses.size(); }

    wxAuiNotebook* GetNotebook() const { return m_notebook; }
    wxAuiToolBar* GetAuiToolBar() const { return m_toolBar; }
    MainStatusBar* GetMainStatusBar() const { return m_statusBar; }
    wxMenu* GetRecentFilesMenu() const { return m_recentFiles; }
    wxAuiManager* GetAuiManager() const { return m_auiManager; }

private:
    void PlaceWindow();
    wxMenuBar* CreateMenus();
    void FillRecentFilesMenu();
    // Closes the page at index if it is not the monitor page and, for the capture
    // page, the user confirmed: the notebook page, then its context and file.
    bool CloseUserPage(size_t index);
    ThreadPostAnalysis* FindPostAnalysis(const wxString& pageName) const;
    // Tells the post analysis of the page at index, if one runs, that its page is
    // closing; ClosePage joins it later.
    void StopPostAnalysisOf(size_t index);
    // Joins and deletes a post-analysis thread that has ended or been told its
    // page closed.
    void EndPostAnalysis(ThreadPostAnalysis* thread);
    void BuildToolBar();
    void BuildNotebook();
    // Deletes notebook page index and its context; closes the page's trace file.
    void ClosePage(size_t index);
    // Runs change with the root's and the monitor page's timers stopped; when change
    // reports that it cleared the monitor's statistics, the page's views then get
    // the reset (so that a view's next reading counts from the cleared totals, never
    // from the old ones). Then the page is refreshed and the timers started again.
    void ChangeMonitor(const std::function<bool()>& change);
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
    std::vector<ThreadPostAnalysis*> m_postAnalyses;  // owned; joined before deletion
    unsigned m_nextPageSerial = 1;  // identifies a trace page to its post analysis

    wxDECLARE_EVENT_TABLE();
};
