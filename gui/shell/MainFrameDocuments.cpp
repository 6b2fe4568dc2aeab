// The document side of the main frame: opening trace files (dialog, recent files,
// drops), loading them under a progress dialog, their pages and post analysis,
// closing pages, Save As and Save Counters.

#include <wx/aui/auibook.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "basekit/VaeLogger.h"
#include "gui/base/PageContext.h"
#include "gui/base/SaveTraceFile.h"
#include "gui/base/ShowSaveAsDialog.h"
#include "gui/base/TracePageContext.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/JobExecutor.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/OutputFile.h"
#include "gui/kit/SaveReportText.h"
#include "gui/shell/CapturePanel.h"
#include "gui/shell/LoadFileJob.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/MonitorPanel.h"
#include "gui/shell/TarvineRoot.h"
#include "gui/shell/ThreadPostAnalysis.h"
#include "probecore/include/ICaptureObj.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"

namespace {

// Default names of capture buffers saved with Save As: capture_1, capture_2, ...
int g_captureSaveCounter = 1;

// The file manager knows a trace file by this UTF-8 key. ClosePage derives the key again from the
// page name, so that name must stay the canonical path under which OpenTraceFile obtained the
// object.
std::string ToKey(const wxString& path) {
    return std::string(path.utf8_str());
}

// These two overloads give the SaveToFile template one name to call for either kind of object.
IDissectEngine* DissectEngineOf(ICaptureObj* object) {
    return object->GetDissectEngine();
}

IDissectEngine* DissectEngineOf(ITraceFileObj* object) {
    return object->GetDissectEngine();
}

// Where a loaded trace file is damaged, for the user; empty for a whole file.
wxString LoadDamageText(const TraceFileDamage& damage, const wxString& path, uint32_t opened) {
    const wxString quoted = "\"" + path + "\"";
    // Widened so that the argument matches %llu whatever the width of the field's own type.
    const unsigned long long offset = damage.offset;
    wxString what;
    switch (damage.kind) {
        case TraceFileDamageKind::CutShort:
            what = wxString::Format(_("The file %s is cut short: it ends inside the packet record at byte %llu."),
                                    quoted, offset);
            break;
        case TraceFileDamageKind::BadLength:
            what = wxString::Format(_("The file %s is damaged: the packet record at byte %llu has an impossible "
                                      "length."),
                                    quoted, offset);
            break;
        case TraceFileDamageKind::BadRecord:
            what = wxString::Format(_("The file %s is damaged: the packet record at byte %llu is not valid."), quoted,
                                    offset);
            break;
        case TraceFileDamageKind::BadTime:
            what = wxString::Format(_("The file %s is damaged: the packet record at byte %llu has an impossible "
                                      "time."),
                                    quoted, offset);
            break;
        // Returns before the sentence about the opened packets is added; OpenTraceFile takes the
        // empty text to mean that there is nothing to report.
        case TraceFileDamageKind::None:
            return wxString();
    }
    // The count both picks the wording and is printed: 1 gives "The 1 packet before it was
    // opened", while 0 and 5 take the plural form in English.
    return what + "\n\n" + wxString::Format(wxPLURAL("The %u packet before it was opened; nothing after it.",
                                                              "The %u packets before it were opened; nothing after it.",
                                                              opened),
                                                     opened);
}

// The load-failure message of a result code; quoted: the path in double quotes.
wxString OpenErrorText(uint32_t code, const wxString& quoted) {
    switch (code) {
        case RESULT_FILE_NOT_FOUND:
            return _("The file ") + quoted + _(" doesn't exist.");
        case RESULT_FILE_CORRUPT:
            return _("The file ") + quoted + _(" corrupts.");
        case RESULT_UNKNOWN_FORMAT:
            return _("The file ") + quoted + _(" is not a recognized file type.");
        case RESULT_ACCESS_DENIED:
            return _("The file ") + quoted + _(" cannot be opened: permission denied.");
        case RESULT_IS_DIRECTORY:
            return quoted + _(" is a directory, not a trace file.");
        case RESULT_NOT_REGULAR_FILE:
            return quoted + _(" is not a regular file (a pipe, socket or device), not a trace file.");
        // Any code without its own case ends here, so ShowOpenError has a text to show for every
        // value.
        default:
            return _("An unknown error occurred while opening the file ") + quoted + ".";
    }
}

// Why a reader refused a file, for the user; empty when it gave no reason.
wxString RefusalText(const TraceFileRefusal& why, const wxString& path) {
    const wxString quoted = "\"" + path + "\"";
    // What the two numbers mean depends on the kind. For PcapVersion they are the major and minor
    // version, so 2 and 1 read "version 2.1"; for HeaderCutShort they are the byte reached and the
    // header's size.
    const unsigned long long first = why.first;
    const unsigned long long second = why.second;
    switch (why.kind) {
        case TraceFileRefusalKind::Pcapng:
            return wxString::Format(_("The file %s is a pcapng file: pcapng files are not read."), quoted);
        case TraceFileRefusalKind::ModifiedPcap:
            return wxString::Format(_("The file %s is a modified libpcap file: modified libpcap files are not read."),
                                    quoted);
        case TraceFileRefusalKind::PcapVersion:
            return wxString::Format(_("The file %s is a libpcap version %llu.%llu file: versions before 2.3 are not "
                                      "read."),
                                    quoted, first, second);
        case TraceFileRefusalKind::ClearSightVersion:
            return wxString::Format(_("The file %s is a ClearSight version %llu file: only versions 1 to 7 are read."),
                                    quoted, first);
        case TraceFileRefusalKind::SnifferCompressed:
            return wxString::Format(_("The file %s is a compressed Sniffer file: compressed Sniffer files are not "
                                      "read."),
                                    quoted);
        case TraceFileRefusalKind::HeaderCutShort:
            return wxString::Format(_("The file %s is cut short: it ends inside its header, at byte %llu of %llu."),
                                    quoted, first, second);
        case TraceFileRefusalKind::NoVersionRecord:
            return wxString::Format(_("The file %s is damaged: its first record is of type %llu, not the version "
                                      "record."),
                                    quoted, first);
        case TraceFileRefusalKind::BadNetwork:
            return wxString::Format(_("The file %s is damaged: its version record gives network type %llu, which the "
                                      "format does not have."),
                                    quoted, first);
        case TraceFileRefusalKind::BadTimeUnit:
            return wxString::Format(_("The file %s is damaged: its version record gives time unit %llu, which the "
                                      "format does not have."),
                                    quoted, first);
        case TraceFileRefusalKind::BadDate:
            // The arguments are swapped on purpose: first holds the month and second the day, but
            // the sentence names the day first. With first 2 and second 30 it reads "day 30 of
            // month 2".
            return wxString::Format(_("The file %s is damaged: its version record gives day %llu of month %llu as its "
                                      "date, a day its year does not have."),
                                    quoted, second, first);
        case TraceFileRefusalKind::AreaStartInHeader:
            return wxString::Format(_("The file %s is damaged: its record area starts at byte %llu, inside its "
                                      "%llu-byte header."),
                                    quoted, first, second);
        case TraceFileRefusalKind::AreaStartTooFar:
            return wxString::Format(_("The file %s is damaged: its record area starts at byte %llu, beyond byte "
                                      "%llu."),
                                    quoted, first, second);
        case TraceFileRefusalKind::FirstRecordOutsideArea:
            return wxString::Format(_("The file %s is damaged: its oldest record, at byte %llu, lies before its "
                                      "record area at byte %llu."),
                                    quoted, first, second);
        case TraceFileRefusalKind::OutOfMemory:
            return wxString::Format(_("The file %s cannot be opened: there is not enough memory to read it."),
                                    quoted);
        // Leaves the switch for the empty result, on which ShowOpenError falls back to the text of
        // the result code.
        case TraceFileRefusalKind::None:
            break;
    }
    return wxString();
}

}  // namespace

// --- opening ---

void MainFrame::OnOpen(wxCommandEvent&) {
    wxFileDialog dialog(this, _("Open File"), wxEmptyString, wxEmptyString, wxEmptyString, wxFD_OPEN);
    dialog.SetWildcard(wxString(_("All supported files|*.enc;*.pcap;*.dmp;*.adc")) +
                       "|NAI sniffer DOS file (*.enc)|*.enc"
                       "|Libpcap, Tcpdump, Ethereal...(*.pcap)|*.pcap"
                       "|Libpcap, Tcpdump, Ethereal...(*.dmp)|*.dmp"
                       "|All files (*.*)|*.*");
    dialog.Centre(wxBOTH);
    IGeneralConfig* general = GetGeneralConfig();
    if (general != nullptr) {
        dialog.SetDirectory(wxString(general->GetDefaultPath()));
    }
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    // Lets pending events, such as repainting what the dialog covered, run before the load begins;
    // wxSafeYield keeps user input disabled meanwhile.
    wxSafeYield();
    if (general != nullptr) {
        // Stored before the load, so the folder is remembered even when the file then fails to
        // open.
        general->SetDefaultPath(dialog.GetDirectory().ToStdWstring());
    }
    OpenTraceFile(dialog.GetPath());
}

void MainFrame::OnRecentFile(wxCommandEvent& event) {
    if (IGeneralConfig* general = GetGeneralConfig()) {
        // UpdateRecentMenu gives out ids in list order from ID_RECENT_FILE_FIRST, so the
        // difference is the position in the recent list: the second entry has ID_RECENT_FILE_FIRST
        // + 1 and yields 1. This holds just as long as the menu is rebuilt whenever the list
        // changes.
        OpenTraceFile(wxString(general->GetRecentFile(static_cast<unsigned>(event.GetId() - ID_RECENT_FILE_FIRST))));
    }
}

void MainFrame::OnDroppedFile(wxCommandEvent& event) {
    OpenTraceFile(event.GetString());
}

// Once GetTraceFileObj has returned an object, each way out either leaves it with a page or closes
// it under the same key. A new exit must do the same, or the file would still be registered as
// open with no page to show it.
void MainFrame::OpenTraceFile(const wxString& openedPath) {
    ITraceFileObjManager* files = IModuleRoot::GetTraceFileObjManager();
    IGeneralConfig* general = GetGeneralConfig();
    if (files == nullptr || general == nullptr) {
        return;
    }
    // The page is named with the canonical path, like the engine's key, so that one
    // file under two spellings is opened once and found again.
    const wxString path = CanonicalPath(openedPath);
    const std::string key = ToKey(path);
    // Tested before the limit, so a file that is already open can still be brought to the front
    // when no further one may be opened.
    if (files->IsFileOpened(key)) {
        m_root->SelectPage(path);
        return;
    }
    // The limit is the number that may be open at once: with a limit of 4, a fifth file is refused
    // while four are open.
    if (static_cast<int>(files->GetTraceFileCount()) >= general->GetMaxTraceFiles()) {
        ShowMessageBox(
            this,
            _("The number of openned trace files reaches the limit, please close some trace files first!"),
            "Tarvine", wxOK | wxICON_ERROR);
        return;
    }
    ITraceFileObj* object = files->GetTraceFileObj(key);
    if (object == nullptr) {
        return;
    }
    LoadFileJob job(path, object);
    JobExecutor executor(&job, _("Loading"), _("Loading trace file, please wait or press [Cancel]."));
    // A false result means that no loading thread could be started. Cancellation and load errors
    // do not show here and are tested separately below.
    if (!executor.Execute()) {
        VaeLogger::AddLine("Can't create thread for loading trace file!");
        files->CloseTraceFileObj(key);
        ShowMessageBox(
            this,
            wxString::Format(_("The file \"%s\" cannot be opened: no thread could be started to load it."),
                             path),
            "Tarvine", wxOK | wxICON_ERROR);
        return;
    }
    // The user chose this, so there is no message, and the recent list keeps its entry.
    if (executor.IsCancelled()) {
        files->CloseTraceFileObj(key);
        return;
    }
    // The value 1 is the one result treated as a successful load; anything else takes the failure
    // path.
    const int code = static_cast<int>(object->GetLastError());
    if (code != 1) {
        // The refusal is read from the object, so this must come before CloseTraceFileObj gives
        // the object up.
        ShowOpenError(code, path, object->GetLoadRefusal());
        // The recent list holds the path as it was opened.
        RemoveRecentFile(openedPath);
        // The entry may be stored under either spelling, because a successful open adds the
        // canonical path. Removing both keeps a file that failed to open from being offered again.
        if (path != openedPath) {
            RemoveRecentFile(path);
        }
        files->CloseTraceFileObj(key);
        return;
    }
    VaeLogger::AddLineV("Open trace file: %s", key.c_str());
    m_root->CreateTracePage(path, object);
    m_root->SelectPage(path);
    AddRecentFile(path);
    // The page has to exist by now, because progress reports look it up by name to write the
    // percentage on its tab.
    if (StartPostAnalysis(object, path)) {
        // The page refreshes periodically while the analysis runs; OnPostAnalysisProgress stops
        // this timer when the analysis reports its end.
        if (PageContext* page = m_root->FindPage(path)) {
            page->StartTimer(RefreshPeriodMs());
        }
        // A damaged file opens with what came before the damage; the user is told.
        IDissectEngine* packets = object->GetDissectEngine();
        const wxString damage =
            LoadDamageText(object->GetLoadDamage(), path, packets != nullptr ? packets->GetPacketCount() : 0);
        if (!damage.empty()) {
            ShowMessageBox(this, damage, "Tarvine", wxOK | wxICON_WARNING);
        }
        return;
    }
    // Without its analysis the page must not go on using the object: the page and
    // its context go first, then the object.
    const int index = m_root->FindPageIndex(path);
    if (index >= 0) {
        m_notebook->DeletePage(static_cast<size_t>(index));
        m_root->RemovePage(index);
    }
    files->CloseTraceFileObj(key);
    ShowMessageBox(this, _("The analysis of the trace file could not be started; the file was closed."),
                   "Tarvine", wxOK | wxICON_ERROR);
}

void MainFrame::ShowOpenError(int code, const wxString& path, const TraceFileRefusal& why) {
    const wxString quoted = "\"" + path + "\"";
    // The reader's reason is preferred because it is more specific than the result code, which is
    // used when no reason was given.
    wxString text = RefusalText(why, path);
    if (text.empty()) {
        text = OpenErrorText(static_cast<uint32_t>(code), quoted);
    }
    ShowMessageBox(this, text, _("Open file failed"), wxOK | wxICON_ERROR);
}

// --- post analysis ---

bool MainFrame::StartPostAnalysis(ITraceFileObj* object, const wxString& pageName) {
    // The serial differs for each analysis and the page name need not: a file that is closed and
    // opened again has the same name. Matching reports by serial keeps a late one from the old
    // thread off the new page.
    auto* thread = new ThreadPostAnalysis(this, object, m_nextPageSerial++, pageName);
    if (thread->Create() != wxTHREAD_NO_ERROR) {
        delete thread;
        VaeLogger::AddLine("Can't create thread for post analysis!");
        return false;
    }
    // Listed before it runs. If Run fails, the last entry is still this thread, so pop_back
    // removes the right one and no deleted pointer stays in the list.
    m_postAnalyses.push_back(thread);
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        m_postAnalyses.pop_back();
        delete thread;
        VaeLogger::AddLine("Can't create thread for post analysis!");
        return false;
    }
    return true;
}

// Returns null when no analysis is listed under the name, which is normal for the monitor and
// capture pages and for a trace file whose analysis has ended.
ThreadPostAnalysis* MainFrame::FindPostAnalysis(const wxString& pageName) const {
    for (ThreadPostAnalysis* thread : m_postAnalyses) {
        if (thread->GetPageName() == pageName) {
            return thread;
        }
    }
    return nullptr;
}

void MainFrame::EndPostAnalysis(ThreadPostAnalysis* thread) {
    // Blocks the GUI thread until the analysis thread has returned, so call this just for one that
    // has reported its end or has been told that its page closed; otherwise the window would
    // freeze for the rest of the analysis.
    thread->Wait();
    delete thread;
    m_postAnalyses.erase(std::remove(m_postAnalyses.begin(), m_postAnalyses.end(), thread), m_postAnalyses.end());
}

// The event carries the thread's serial in its extra long and the progress in its int: zero or
// more is a percentage, a negative value means that the analysis has ended.
void MainFrame::OnPostAnalysisProgress(wxCommandEvent& event) {
    const unsigned serial = static_cast<unsigned>(event.GetExtraLong());
    ThreadPostAnalysis* thread = nullptr;
    for (ThreadPostAnalysis* candidate : m_postAnalyses) {
        if (candidate->GetSerial() == serial) {
            thread = candidate;
        }
    }
    // A report of a page that closed meanwhile.
    if (thread == nullptr || thread->IsPageClosed()) {
        return;
    }
    const wxString pageName = thread->GetPageName();
    // Looked up for each report, since indices shift as other pages are closed.
    const int index = m_root->FindPageIndex(pageName);
    if (index < 0) {
        return;
    }
    const wxString name = wxFileName(pageName).GetFullName();
    const int percent = event.GetInt();
    if (percent >= 0) {
        // For /tmp/a.pcap at 42 the tab reads "42%  a.pcap"; the doubled percent sign prints a
        // single one.
        m_notebook->SetPageText(static_cast<size_t>(index), wxString::Format("%d%%  ", percent) + name);
        return;
    }
    // The end of the analysis: the refresh timer started by OpenTraceFile stops, and the tab goes
    // back to the plain file name.
    m_root->GetPage(index)->StopTimer(true);
    m_notebook->SetPageText(static_cast<size_t>(index), name);
    // Deletes the thread, so nothing may use it after this. Reports still queued with its serial
    // find no match above and are dropped.
    EndPostAnalysis(thread);
}

// --- recent files ---

void MainFrame::UpdateRecentMenu(const std::list<std::wstring>& files) {
    // The first item is removed each time because the others move up, until the menu is empty.
    while (m_recentFiles->GetMenuItemCount() > 0) {
        m_recentFiles->Destroy(m_recentFiles->FindItemByPosition(0));
    }
    if (files.empty()) {
        m_recentFiles->Append(ID_RECENT_EMPTY, _("Recent file"), wxEmptyString);
        // A disabled placeholder keeps the submenu from being empty and cannot be chosen.
        m_recentFiles->Enable(ID_RECENT_EMPTY, false);
        return;
    }
    // Ids follow the list order, which OnRecentFile relies on to turn an id back into a position.
    // Entries beyond ID_RECENT_FILE_LAST are left out, as they would run past the range reserved
    // for them.
    int id = ID_RECENT_FILE_FIRST;
    for (const std::wstring& path : files) {
        if (id > ID_RECENT_FILE_LAST) {
            break;
        }
        m_recentFiles->Append(id++, wxString(path), wxEmptyString);
    }
}

void MainFrame::AddRecentFile(const wxString& path) {
    if (IGeneralConfig* general = GetGeneralConfig()) {
        general->AddRecentFile(path.ToStdWstring());
        // Rebuilt from the stored list instead of adding one item, so that the ids keep matching
        // the positions after the configuration has reordered or shortened the list.
        UpdateRecentMenu(general->GetRecentFiles());
    }
}

void MainFrame::RemoveRecentFile(const wxString& path) {
    if (IGeneralConfig* general = GetGeneralConfig()) {
        general->RemoveRecentFile(path.ToStdWstring());
        UpdateRecentMenu(general->GetRecentFiles());
    }
}

// --- closing pages ---

void MainFrame::ClosePage(size_t index) {
    // Callers have already removed the notebook page, but the root still has its entry at the same
    // index. The name must be read before RemovePage below drops that entry, because the analysis
    // and the file key are both found by it.
    const wxString name = m_root->GetPageName(static_cast<int>(index));
    // The analysis stops at its next report; the object's close waits for it.
    ThreadPostAnalysis* analysis = FindPostAnalysis(name);
    if (analysis != nullptr) {
        analysis->MarkPageClosed();
    }
    if (ITraceFileObjManager* files = IModuleRoot::GetTraceFileObjManager()) {
        // The monitor and capture pages have fixed names and no trace file object behind them.
        if (name != TarvineRoot::kMonitorPageName && name != TarvineRoot::kCapturePageName) {
            files->CloseTraceFileObj(ToKey(name));
        }
    }
    if (analysis != nullptr) {
        // The thread is joined before the page's context is removed, so no analysis outlives the
        // context of its page.
        EndPostAnalysis(analysis);
    }
    m_root->RemovePage(static_cast<int>(index));
}

// False means that the page stays open: it is the monitor page, or the user declined to close the
// capture page. Otherwise the analysis is told first, then the window goes, then ClosePage removes
// the rest.
bool MainFrame::CloseUserPage(size_t index) {
    wxWindow* page = m_notebook->GetPage(index);
    if (dynamic_cast<MonitorPanel*>(page) != nullptr) {
        return false;
    }
    // The question is put for a capture page alone, and a yes to it has already stopped the
    // capture.
    if (dynamic_cast<CapturePanel*>(page) != nullptr && !ConfirmCloseCapturePage()) {
        return false;
    }
    StopPostAnalysisOf(index);
    m_notebook->DeletePage(index);
    ClosePage(index);
    return true;
}

void MainFrame::StopPostAnalysisOf(size_t index) {
    // Before the page's windows go (tens of milliseconds for a trace page): the
    // analysis stops at its next report, while they are destroyed.
    if (ThreadPostAnalysis* analysis = FindPostAnalysis(m_root->GetPageName(static_cast<int>(index)))) {
        // This just sets the mark and does not wait. ClosePage marks the analysis again, which
        // covers CloseAllPages, as that does not pass through here.
        analysis->MarkPageClosed();
    }
}

void MainFrame::OnClosePage(wxCommandEvent&) {
    const int selected = m_notebook->GetSelection();
    if (selected != wxNOT_FOUND) {
        CloseUserPage(static_cast<size_t>(selected));
    }
}

void MainFrame::OnCloseAll(wxCommandEvent&) {
    // Counting down keeps the remaining indices valid: with three pages the order is 2, 1, 0, and
    // closing 2 does not move 1 or 0. A page that refuses to close simply stays while the loop
    // goes on.
    for (size_t i = m_notebook->GetPageCount(); i-- > 0;) {
        CloseUserPage(i);
    }
}

// For a close that comes from the notebook itself. The notebook deletes the page once this handler
// lets it pass, so the handler just asks and marks the analysis, and OnPageClosed does the rest.
void MainFrame::OnPageClose(wxAuiNotebookEvent& event) {
    wxWindow* page = m_notebook->GetPage(event.GetSelection());
    if (dynamic_cast<MonitorPanel*>(page) != nullptr ||
        (dynamic_cast<CapturePanel*>(page) != nullptr && !ConfirmCloseCapturePage())) {
        // The monitor page is vetoed without a question, the capture page when the user declines.
        event.Veto();
        return;
    }
    StopPostAnalysisOf(static_cast<size_t>(event.GetSelection()));
}

void MainFrame::OnPageClosed(wxAuiNotebookEvent& event) {
    // The notebook page is gone by now, but its index still fits the root's list, where ClosePage
    // removes the matching entry.
    ClosePage(event.GetSelection());
}

// Unlike CloseUserPage, this spares no page and offers no way to cancel. Going from last to first
// keeps the root's indices in step with the notebook's.
void MainFrame::CloseAllPages() {
    for (size_t i = m_notebook->GetPageCount(); i-- > 0;) {
        if (dynamic_cast<CapturePanel*>(m_notebook->GetPage(i)) != nullptr) {
            // Captured packets are never lost silently: a Yes whose save was cancelled
            // or failed asks again, until they are saved or No discards them.
            while (!AskSaveCaptureBuffer(false)) {
            }
        }
        m_notebook->DeletePage(i);
        ClosePage(i);
    }
}

// --- saving ---

void MainFrame::OnSaveAs(wxCommandEvent&) {
    PageContext* page = m_root->GetCurrentPage();
    if (page == nullptr) {
        return;
    }
    if (page->GetType() == PAGE_TRACE_FILE) {
        if (auto* trace = dynamic_cast<TracePageContext*>(page)) {
            // The proposed name is the file's name without folder and extension. A negative type,
            // for a name that gives none, is raised to 0, the same value SaveToFile takes by
            // default.
            SaveToFile(wxFileName(page->GetName()).GetName(), trace->GetTraceFileObj(),
                       std::max(0, SaveAsTypeOfName(page->GetName())));
        }
        return;
    }
    if (page->GetType() == PAGE_CAPTURE) {
        ICaptureObj* capture = IModuleRoot::GetCaptureObj();
        // A running capture, or one with nothing unsaved, is passed over without a message. The
        // proposed number rises after a successful save alone, so if capture_1 is cancelled,
        // capture_1 is offered again.
        if (capture != nullptr && capture->IsStopped() && capture->HasUnsavedData() &&
            SaveToFile(wxString::Format("capture_%d", g_captureSaveCounter), capture)) {
            ++g_captureSaveCounter;
        }
    }
}

// Asks about filtering first, then for the path and format, then saves. Giving up at either
// question returns false before anything is written.
template <class T>
bool MainFrame::SaveToFile(const wxString& defaultName, T* object, int32_t ownType) {
    bool filteredOnly = false;
    IDissectEngine* source = DissectEngineOf(object);
    // The question is worth asking just when the filter hides something: with 40 of 100 packets
    // shown it is put, with all 100 shown it is skipped and everything is saved.
    if (source != nullptr && source->IsFiltered() && source->GetFilteredCount() != source->GetPacketCount()) {
        const wxString question = wxString(_("There is a filter applied. Do you want to save only filtered packets?")) +
                                  "\n\n" + _("Click \"Yes\" to save only filtered packets.") + "\n" +
                                  _("Click \"No\" to save all packets.");
        // Cancel, and Esc with it, saves nothing.
        const int answer =
            ShowMessageBox(this, question, _("Save As"), wxYES_NO | wxCANCEL | wxICON_QUESTION);
        if (answer != wxID_YES && answer != wxID_NO) {
            return false;
        }
        filteredOnly = answer == wxID_YES;
    }
    wxString path;
    int32_t fileType = 0;
    if (!ShowSaveAsDialog(defaultName, path, fileType, ownType)) {
        return false;
    }
    // The lambda writes to the target it is handed, not to the chosen path, so where the data goes
    // first is up to SaveTraceFile. It holds the object by plain pointer, which must stay valid
    // during the call.
    return SaveTraceFile(
        this, path, fileType,
        [object, filteredOnly](const char* target, TraceFileType type, SaveReport* report) {
            return object->SaveAs(target, type, filteredOnly, report);
        },
        "Save capture buffer/trace file");
}

// The template's body is in this file, while the capture commands see just its declaration. These
// instantiations let their calls link; a further object type would need its own line here and an
// overload of DissectEngineOf.
template bool MainFrame::SaveToFile<ICaptureObj>(const wxString&, ICaptureObj*, int32_t);
template bool MainFrame::SaveToFile<ITraceFileObj>(const wxString&, ITraceFileObj*, int32_t);

void MainFrame::OnSaveCounters(wxCommandEvent&) {
    PageContext* page = m_root->GetCurrentPage();
    if (page == nullptr || page->GetType() != PAGE_TRACE_FILE) {
        return;
    }
    IGeneralConfig* general = GetGeneralConfig();
    // The whole file name is kept and ".txt" added, so counters of a.pcap are proposed as
    // a.pcap.txt and do not clash with those of a.enc.
    wxFileDialog dialog(this, "Save Counters", general != nullptr ? wxString(general->GetDefaultPath()) : wxString(),
                        wxFileName(page->GetName()).GetFullName() + ".txt", "Text file(*.txt)|*.txt",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    if (general != nullptr) {
        general->SetDefaultPath(dialog.GetDirectory().ToStdWstring());
    }
    // Through a file beside the target: a failure leaves an existing file whole.
    OutputFile file(dialog.GetPath());
    if (!file.IsOpen()) {
        // Copied at once, because the logging calls below may change errno before the message is
        // built.
        const int error = errno;
        VaeLogger::AddLine("Create dump file failed!");
        VaeLogger::AddLineV("%s: %s", ToKey(dialog.GetPath()).c_str(), strerror(error));
        ShowMessageBox(this, wxString(_("Save to file failed!")) + "\n\n" + wxSysErrorMsgStr(error),
                       "Tarvine", wxOK | wxICON_ERROR);
        return;
    }
    IVaEngine* engine = page->GetEngine();
    // The registry comes from the engine, so a registry that is not null also proves the engine
    // valid inside the loop. If either is absent, the loop is skipped.
    IRegisterMgr* registry = engine != nullptr ? engine->GetRegisterMgr() : nullptr;
    bool written = true;
    if (registry != nullptr) {
        std::vector<std::pair<uint32_t, std::wstring>> statistics;
        registry->GetStatistics(statistics);
        for (const auto& [id, name] : statistics) {
            // One line per statistic, such as "name = 12.5". The %g format keeps six significant
            // digits, so 1234567 is written as 1.23457e+06.
            const wxString line = wxString(registry->GetStatisticFullName(static_cast<StatisticId>(id))) + " = " +
                                  wxString::Format("%g", engine->GetStatistic(id)) + "\r\n";
            // Once a write fails, written stays false and the short circuit skips the remaining
            // writes.
            written = written && file.Write(line);
        }
    }
    // Commit is reached just when every line was written, so a partly written file does not
    // replace an existing one.
    written = written && file.Commit();
    if (!written) {
        const int error = errno;
        VaeLogger::AddLine("Write dump file failed!");
        VaeLogger::AddLineV("%s: %s", ToKey(dialog.GetPath()).c_str(), strerror(error));
        ShowMessageBox(this, wxString(_("Save to file failed!")) + "\n\n" + wxSysErrorMsgStr(error),
                       "Tarvine", wxOK | wxICON_ERROR);
    }
}
