/*
 * Keeps the list of page contexts in step with the notebook, so that one index serves both, and
 * passes the one-second tick on to the listeners. SetMainFrame has to come before the Create*Page
 * methods, which list the context, add its panel to the notebook and then tie the two together.
 * Lookups by name or by selection end in GetPage, which answers a bad index with null. The list
 * owns the contexts, while the panels are children of the notebook.
 */
#include "gui/shell/TarvineRoot.h"

#include <algorithm>

#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "gui/base/BitmapCache.h"
#include "gui/base/CapturePageContext.h"
#include "gui/base/MonitorPageContext.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/shell/CapturePanel.h"
#include "gui/shell/MonitorPanel.h"
#include "gui/shell/TraceFilePanel.h"
#include "probecore/include/ICaptureObj.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/ITraceFileObj.h"

const wxString TarvineRoot::kMonitorPageName = "::monitor";
const wxString TarvineRoot::kCapturePageName = "::capture";

namespace {

TarvineRoot* g_root = nullptr;

}  // namespace

TarvineRoot* TarvineRoot::Instance() {
    if (!g_root) {
        g_root = new TarvineRoot;
    }
    return g_root;
}

void TarvineRoot::Destroy() {
    // g_root is cleared only after the delete, so a destructor that asks for Instance() gets the
    // root being deleted and does not start a new one.
    delete g_root;
    g_root = nullptr;
}

TarvineRoot::TarvineRoot() {
    RootAccess::Install(this);
    Bind(wxEVT_TIMER, &TarvineRoot::OnTimer, this);
}

TarvineRoot::~TarvineRoot() {
    // Access is withdrawn and the timer stopped before the contexts go, so that no tick or lookup
    // through RootAccess meets a deleted one.
    RootAccess::Install(nullptr);
    m_timer.Stop();
    for (PageContext* page : m_pages) {
        delete page;
    }
}

void TarvineRoot::SetMainFrame(MainFrame* frame, wxAuiNotebook* notebook) {
    m_frame = frame;
    m_notebook = notebook;
}

void TarvineRoot::StartTimer() {
    m_timer.SetOwner(this, wxID_ANY);
    m_timer.Start(1000, wxTIMER_CONTINUOUS);
    m_timer.Notify();  // every listener gets its first tick now
}

void TarvineRoot::StopTimer() {
    m_timer.Stop();
}

void TarvineRoot::AddTimerListener(wxWindow* window) {
    wxCriticalSectionLocker locker(m_lock);
    m_listeners.emplace_back(window);
}

void TarvineRoot::ShowCaptureState() {
    const int index = FindPageIndex(kCapturePageName);
    auto* page = dynamic_cast<CapturePageContext*>(GetPage(index));
    // A context is listed shortly before its notebook page exists, hence the check against the
    // page count. Without a capture page the index is -1 and page is null.
    if (m_notebook == nullptr || page == nullptr || index >= int(m_notebook->GetPageCount())) {
        return;
    }
    ICaptureObj* capture = page->GetCaptureObj();
    const bool recording = capture != nullptr && !capture->IsStopped();
    // The picture is set only when the state flips, so a tick without a change leaves the tab
    // alone.
    if (recording == m_captureTabRecording) {
        return;
    }
    m_captureTabRecording = recording;
    const wxBitmap dot = *BitmapCache::Instance()->GetBitmap("capture.png");
    m_notebook->SetPageBitmap(index, recording ? dot : dot.ConvertToDisabled());
}

void TarvineRoot::OnTimer(wxTimerEvent& event) {
    ShowCaptureState();
    wxCriticalSectionLocker locker(m_lock);
    // The count is taken first, so a listener added during this tick waits for the next one.
    // Access by index still holds if that addition moves the vector's storage, and the critical
    // section lets the same thread enter again.
    const size_t count = m_listeners.size();
    for (size_t i = 0; i < count; ++i) {
        // A destroyed listener's reference is null: it is skipped.
        if (wxWindow* listener = m_listeners[i]) {
            listener->GetEventHandler()->ProcessEvent(event);
        }
    }
}

PageContext* TarvineRoot::GetPage(int index) const {
    // The lower bound also catches the -1 of a failed search or of a notebook with nothing
    // selected.
    return index >= 0 && index < static_cast<int>(m_pages.size()) ? m_pages[index] : nullptr;
}

PageContext* TarvineRoot::FindPage(const wxString& name) const {
    return GetPage(FindPageIndex(name));
}

int TarvineRoot::FindPageIndex(const wxString& name) const {
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i]->GetName() == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

PageContext* TarvineRoot::GetMonitorPage() const {
    return FindPage(kMonitorPageName);
}

PageContext* TarvineRoot::GetCurrentPage() const {
    return m_notebook ? GetPage(m_notebook->GetSelection()) : nullptr;
}

Navigatable* TarvineRoot::GetCurrentNavigatable() const {
    PageContext* page = GetCurrentPage();
    return page ? page->GetNavigatable() : nullptr;
}

void TarvineRoot::SelectPage(const wxString& name) {
    const int index = FindPageIndex(name);
    if (index >= 0 && m_notebook && index < static_cast<int>(m_notebook->GetPageCount())) {
        m_notebook->SetSelection(index);
    }
}

wxString TarvineRoot::GetPageName(int index) const {
    PageContext* page = GetPage(index);
    return page ? page->GetName() : wxString();
}

void TarvineRoot::InsertPage(int index, PageContext* page) {
    // With two pages listed, an index of 5 becomes 2, which appends, and -1 becomes 0.
    index = std::clamp(index, 0, static_cast<int>(m_pages.size()));
    m_pages.insert(m_pages.begin() + index, page);
}

void TarvineRoot::RemovePage(int index) {
    if (index < 0 || index >= static_cast<int>(m_pages.size())) {
        return;
    }
    // Later contexts move down by one, as the notebook's pages did when the caller deleted the
    // page; skipping either half would pair tabs with the wrong contexts.
    delete m_pages[index];
    m_pages.erase(m_pages.begin() + index);
}

wxWindow* TarvineRoot::CreateMonitorPage(IMonitorObj* monitor) {
    wxCHECK_MSG(m_notebook, nullptr, "the main frame sets its notebook first");
    // Without a monitor (the engine library has none) the page still opens, empty.
    IVaEngine* engine = monitor ? monitor->GetVaEngine() : nullptr;
    auto* page = new MonitorPageContext(kMonitorPageName, PAGE_MONITOR, engine, nullptr);
    page->SetMonitorObj(monitor);
    auto* panel = new MonitorPanel(m_notebook, page);
    // Listed before the notebook page exists: the page change its insertion sends
    // already finds the context.
    InsertPage(0, page);
    m_notebook->InsertPage(0, panel, _("Monitor"), true, *BitmapCache::Instance()->GetBitmap("monitor.png"));
    page->SetNavigatable(panel);
    return panel;
}

// When the page already exists, capture is only tested for null and the existing page is selected.
CapturePanel* TarvineRoot::CreateCapturePage(ICaptureObj* capture) {
    wxCHECK_MSG(m_notebook && capture, nullptr, "the main frame sets its notebook first");
    int index = FindPageIndex(kCapturePageName);
    if (index < 0) {
        auto* page =
            new CapturePageContext(kCapturePageName, PAGE_CAPTURE, nullptr, capture->GetDissectEngine());
        page->SetCaptureObj(capture);
        auto* panel = new CapturePanel(m_notebook, page);
        // The capture page goes before the trace files: with the monitor and two trace pages open
        // it takes index 1, and they move to 2 and 3.
        index = GetMonitorPage() ? 1 : 0;
        InsertPage(index, page);
        m_notebook->InsertPage(index, panel, _("Capture"), true,
                               *BitmapCache::Instance()->GetBitmap("capture.png"));
        // Matches the picture the new tab was just given. A false left over from an earlier
        // capture page would keep ShowCaptureState from greying the dot at the first stop.
        m_captureTabRecording = true;
        page->SetNavigatable(panel);
    }
    m_notebook->SetSelection(index);
    return wxDynamicCast(m_notebook->GetPage(index), CapturePanel);
}

wxWindow* TarvineRoot::CreateTracePage(const wxString& path, ITraceFileObj* traceFile) {
    wxCHECK_MSG(m_notebook && traceFile, nullptr, "the main frame sets its notebook first");
    auto* page =
        new TracePageContext(path, PAGE_TRACE_FILE, traceFile->GetVaEngine(), traceFile->GetDissectEngine());
    page->SetTraceFileObj(traceFile);
    auto* panel = new TraceFilePanel(m_notebook, page);
    // The list's size is the append position, the same place AddPage uses. The context goes in
    // first because the new page is selected at once.
    InsertPage(static_cast<int>(m_pages.size()), page);
    m_notebook->AddPage(panel, wxFileName(path).GetFullName(), true,
                        *BitmapCache::Instance()->GetBitmap("tracefile.png"));
    page->SetNavigatable(panel);
    return panel;
}

void TarvineRoot::NavigateCurrentPage(const std::vector<wxString>& path, UpdateEvent& event) {
    if (PageContext* page = GetCurrentPage()) {
        page->NavigateAndUpdate(path, event);
    }
}

void TarvineRoot::JumpToHost(const Address& address) {
    UpdateEvent event(0);
    event.m_address = address;
    NavigateCurrentPage(HostViewPath(address), event);
}
