#pragma once

// The object through which the program's windows find each other: the main frame
// and its page notebook, the page contexts (one per notebook page, in notebook
// order: the monitor page, the capture page when there is one, then one page per
// opened trace file), the program's one-second timer with its listeners, and
// "Jump to Host" on the current page. The main frame drives it. GUI thread only.

#include <wx/event.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <vector>

#include "basekit/Address.h"
#include "gui/base/RootAccess.h"

class CapturePanel;
class ICaptureObj;
class IMonitorObj;
class ITraceFileObj;
class MainFrame;
class Navigatable;
class PageContext;
class UpdateEvent;
class wxAuiNotebook;

class TarvineRoot : public wxEvtHandler, public RootAccess {
public:
    // Page-context names of the two fixed pages; a trace-file page is named by its
    // file's full path.
    static const wxString kMonitorPageName;  // "::monitor"
    static const wxString kCapturePageName;  // "::capture"

    // The single root, created on first call.
    static TarvineRoot* Instance();
    // Deletes the root and every page context still listed. The program calls it at
    // exit, after the main frame is gone; a later Instance() starts a new root.
    static void Destroy();

    // Stores the main frame and its page notebook; neither is owned. The notebook's
    // pages and this root's page list are kept in step by the Create*Page and
    // RemovePage calls.
    void SetMainFrame(MainFrame* frame, wxAuiNotebook* notebook);
    MainFrame* GetMainFrame() const { return m_frame; }
    wxAuiNotebook* GetNotebook() const { return m_notebook; }

    // Starts (or restarts) the one-second timer and gives every listener one tick
    // at once.
    void StartTimer();
    void StopTimer();
    bool IsTimerRunning() const { return m_timer.IsRunning(); }
    // Gives the Capture tab the picture of its capture's state: the recording dot
    // while it captures, the dot greyed once it stopped (by the user or by itself).
    // Each tick calls it, and the start and stop commands.
    void ShowCaptureState();
    // The window gets every tick as a wxEVT_TIMER through its event handler, until
    // it is destroyed (held weakly).
    void AddTimerListener(wxWindow* window) override;

    // Null for an index out of range.
    PageContext* GetPage(int index) const;
    size_t GetPageCount() const { return m_pages.size(); }
    // The first context of that name (compared exactly), or null / -1.
    PageContext* FindPage(const wxString& name) const override;
    int FindPageIndex(const wxString& name) const;
    PageContext* GetMonitorPage() const override;
    // The context of the notebook's selected page; null when none is selected.
    PageContext* GetCurrentPage() const override;
    // The navigator of the current page; null without a page or a navigator.
    Navigatable* GetCurrentNavigatable() const override;
    // Selects the notebook page of the context with that name; nothing when none.
    void SelectPage(const wxString& name) override;
    // Empty for an index out of range.
    wxString GetPageName(int index) const;
    // Takes ownership of page and lists it at index (clamped to the list).
    void InsertPage(int index, PageContext* page);
    // Deletes the context at index and unlists it; nothing for an index out of range.
    // The caller deletes the notebook page first.
    void RemovePage(int index);

    // Builds the monitor page as notebook page 0, selected; returns its MonitorPanel.
    // monitor may be null (or not started): the page then has no engine.
    wxWindow* CreateMonitorPage(IMonitorObj* monitor);
    // Builds the capture page once (index 1 after the monitor page, else 0), then
    // selects it; returns its panel. Call after a capture has started, so that the
    // capture buffer's packet source exists.
    CapturePanel* CreateCapturePage(ICaptureObj* capture);
    // Appends a page for a loaded trace file, selected, tab text the file's name;
    // returns its TraceFilePanel.
    wxWindow* CreateTracePage(const wxString& path, ITraceFileObj* traceFile);

    // Shows the view of path (innermost name first) on the current page, then sends
    // event to that page's views on screen. Nothing without a current page.
    void NavigateCurrentPage(const std::vector<wxString>& path, UpdateEvent& event) override;
    // Takes the current page to the host list of the address's kind, which selects
    // the host.
    void JumpToHost(const Address& address) override;

private:
    TarvineRoot();
    ~TarvineRoot() override;

    void OnTimer(wxTimerEvent& event);

    wxTimer m_timer;
    // Whether the Capture tab shows the recording dot (it is made with it).
    bool m_captureTabRecording = true;
    std::vector<wxWeakRef<wxWindow>> m_listeners;
    wxCriticalSection m_lock;  // guards m_listeners
    std::vector<PageContext*> m_pages;
    MainFrame* m_frame = nullptr;
    wxAuiNotebook* m_notebook = nullptr;
};
