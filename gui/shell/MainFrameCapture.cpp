// The capture commands of the main frame: start, options, and the questions that
// guard the capture buffer.

#include <wx/intl.h>

#include <string>
#include <vector>

#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/shell/CaptureOptionDlg.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/TarvineRoot.h"
#include "probecore/include/ICaptureObj.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IModuleRoot.h"

namespace {
// Warning id of the general configuration's switches.
constexpr int kWarnCloseCapturePage = 2;

// Auto-save numbers its files from 1 at every start: asks before a capture replaces
// files of those names (full paths) already in its folder, count the number of files
// it may write. True for Replace, which removes just these files as the capture
// starts; Cancel and Esc start nothing.
bool AskReplaceAutoSaveFiles(wxWindow* parent, const std::vector<std::wstring>& files, int count) {
    // The list must not be empty, since its first entry supplies the folder shown for all of them.
    // A file directly under the root, such as "/x.pcap", leaves an empty folder name, which the
    // text below shows as "/".
    const wxString first(files.front());
    const wxString folder = first.BeforeLast('/');
    wxString names;
    for (const std::wstring& file : files) {
        names += "\n" + wxString(file).AfterLast('/');
    }
    const size_t listed = files.size();
    const wxString text =
        wxString::Format(wxPLURAL("The folder %s already holds %zu file this capture would write:",
                                  "The folder %s already holds %zu files this capture would write:", listed),
                         folder.empty() ? wxString("/") : folder, listed) +
        "\n" + names + "\n\n" +
        wxString::Format(wxPLURAL("Replace removes this file as the capture starts. Every other file in the folder "
                                  "stays, an earlier capture's files numbered above %d among them; a file saved "
                                  "later under one of this capture's names is kept, and the capture stops at it.",
                                  "Replace removes these files as the capture starts. Every other file in the folder "
                                  "stays, an earlier capture's files numbered above %d among them; a file saved "
                                  "later under one of this capture's names is kept, and the capture stops at it.",
                                  listed),
                         count) +
        "\n\n" + wxPLURAL("Replace it?", "Replace them?", listed);
    // Of the answers, just the button relabelled Replace arrives as wxID_YES; anything else counts
    // as a refusal.
    return ShowMessageBox(parent, text, _("Capture"), wxYES | wxCANCEL | wxICON_EXCLAMATION, _("&Replace")) ==
           wxID_YES;
}
}  // namespace

// The questions come in a fixed order: the unsaved buffer, the options if configured, the files to
// be replaced. Giving up at any of them starts nothing, but the answer to the first has already
// taken effect by then: the old packets are saved or marked as discarded even if the options
// dialog is cancelled.
void MainFrame::OnStartCapture(wxCommandEvent&) {
    ICaptureObj* capture = IModuleRoot::GetCaptureObj();
    IGeneralConfig* general = GetGeneralConfig();
    if (capture == nullptr || general == nullptr || !AskSaveCaptureBuffer(true)) {
        return;
    }
    if (general->GetCaptureConfig().showDialog) {
        CaptureOptionDlg dialog(this, _("Capture Options"));
        if (dialog.ShowModal() != wxID_OK) {
            return;
        }
    }
    // Queried after the options dialog, so that settings changed there can count. The same list is
    // shown to the user and passed to Start, so the capture is told to replace just the files the
    // user agreed to.
    const std::vector<std::wstring> existing = capture->GetExistingAutoSaveFiles();
    if (!existing.empty() &&
        !AskReplaceAutoSaveFiles(this, existing, general->GetCaptureConfig().autoSaveCount)) {
        return;
    }
    if (capture->Start(existing)) {
        // The page is created after a successful start, so a failed one adds no page.
        m_root->CreateCapturePage(capture);
        m_root->ShowCaptureState();
        return;
    }
    // The only cause the capture object has: its buffer could not be allocated.
    const wxString text =
        wxString::Format(_("There is not enough memory to start capture: a capture buffer of %d megabytes could not "
                           "be allocated."),
                         static_cast<int>(general->GetCaptureConfig().bufferSize));
    ShowMessageBox(this, text, _("Capture Failed"), wxOK | wxICON_ERROR);
}

void MainFrame::OnCaptureOptions(wxCommandEvent&) {
    CaptureOptionDlg dialog(this, _("Capture Options"));
    dialog.ShowModal();
}

// True means the buffer may be lost: it held nothing unsaved, was saved, or was given up with No.
// Yes returns the result of SaveToFile, so a cancelled or failed save holds the caller back just
// as Cancel does.
bool MainFrame::AskSaveCaptureBuffer(bool withCancel) {
    ICaptureObj* capture = IModuleRoot::GetCaptureObj();
    if (capture == nullptr || !capture->HasUnsavedData()) {
        return true;
    }
    const int answer = ShowMessageBox(this, _("Would you like to save the capture buffer?"), _("Capture"),
                                      (withCancel ? wxYES_NO | wxCANCEL : wxYES_NO) | wxICON_QUESTION);
    if (answer == wxID_CANCEL) {
        return false;
    }
    // Cancel has returned by now and left the capture running. For Yes and No it is stopped first,
    // so that the buffer is not saved or given up while packets still arrive. It stays stopped if
    // the save is then abandoned.
    if (!capture->IsStopped()) {
        capture->Stop();
    }
    if (answer == wxID_YES) {
        return SaveToFile(wxString("capture"), capture);
    }
    // Without this, HasUnsavedData would stay true and the next guard would ask about the same
    // packets again.
    capture->ClearUnsavedData();
    return true;
}

// At most one of the two questions is put. Unsaved packets lead to the save question, which stops
// the capture itself; the warning below is for a running capture with nothing unsaved.
bool MainFrame::ConfirmCloseCapturePage() {
    ICaptureObj* capture = IModuleRoot::GetCaptureObj();
    if (capture == nullptr) {
        return true;
    }
    if (capture->HasUnsavedData()) {
        return AskSaveCaptureBuffer(true);
    }
    if (capture->IsStopped()) {
        return true;
    }
    if (!ShowWarning(this, kWarnCloseCapturePage, _("Closing capture page will stop the capture, continue?"),
                     wxYES_NO | wxICON_EXCLAMATION, "Tarvine")) {
        return false;
    }
    capture->Stop();
    return true;
}
