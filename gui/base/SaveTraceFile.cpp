/*
 * Writes packets to a trace file through a function the caller supplies and reports the outcome to
 * the user. SaveTraceFile first checks that the target is not an open trace file, then hands a
 * TraceSaveJob to RunWithBusyDialog, and finally reads the job's result and report to choose a
 * message. The job carries the input to the worker and the answer back, so its result means
 * something only once the run has returned true.
 */
#include "gui/base/SaveTraceFile.h"

#include <wx/intl.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "basekit/VaeLogger.h"
#include "gui/kit/JobExecutor.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/SaveReportText.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/ITraceFileObjManager.h"

namespace {

// Runs the save on the worker; touches no window.
class TraceSaveJob : public Runable {
public:
    TraceSaveJob(const wxString& path, int32_t type, const TraceSaveFunction& save)
        : m_path(path.utf8_string()), m_type(static_cast<TraceFileType>(type)), m_save(save) {}

    void Run() override { m_result = m_save(m_path.c_str(), m_type, &m_report); }

    bool GetResult() const { return m_result; }
    const SaveReport& GetReport() const { return m_report; }

private:
    std::string m_path;
    TraceFileType m_type;
    // Held by reference, so the caller's function must outlive the job; the job lives on
    // SaveTraceFile's stack, within that lifetime.
    const TraceSaveFunction& m_save;
    bool m_result = false;
    SaveReport m_report;
};

}  // namespace

wxString CanonicalPath(const wxString& path) {
    const std::string text = path.utf8_string();
    // With a null buffer realpath allocates the result, which is why it is freed here. It returns
    // null for a path that does not exist, as with a new file.
    if (char* resolved = realpath(text.c_str(), nullptr)) {
        const wxString result = wxString::FromUTF8(resolved);
        free(resolved);
        return result;
    }
    // The error_code overload reports failure in ec instead of throwing; the normal form then
    // turns /a/b/../c into /a/c by text alone, without following links.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(text, ec);
    return ec ? path : wxString::FromUTF8(absolute.lexically_normal().string());
}

bool SaveTraceFile(wxWindow* parent, const wxString& path, int32_t type, const TraceSaveFunction& save,
                   const char* logWhat) {
    // Writing over an open trace file would pull the file from under its page.
    ITraceFileObjManager* files = IModuleRoot::GetTraceFileObjManager();
    if (files != nullptr && files->IsFileOpened(CanonicalPath(path).utf8_string())) {
        SaveReport refused;
        refused.refusal = SaveRefusal::SameFile;
        ShowMessageBox(parent, SaveFailureText(refused), "Tarvine", wxOK | wxICON_ERROR);
        return false;
    }
    TraceSaveJob job(path, type, save);
    if (!RunWithBusyDialog(&job, _("Please wait, saving..."))) {
        VaeLogger::AddLineV("%s: the saving thread could not be started", logWhat);
        ShowMessageBox(
            parent,
            wxString(_("Save to file failed!")) + "\n\n" + _("The saving thread could not be started."),
            "Tarvine", wxOK | wxICON_ERROR);
        return false;
    }
    if (job.GetResult()) {
        // Frames the format cannot hold are left out of the file: the user is told.
        const wxString omitted = SaveOmissionText(job.GetReport());
        if (!omitted.empty()) {
            ShowMessageBox(parent, omitted, "Tarvine", wxOK | wxICON_WARNING);
        }
        return true;
    }
    VaeLogger::AddLineV("%s failed, file name=%s, fileType = %d", logWhat, path.utf8_str().data(), int(type));
    ShowMessageBox(parent, SaveFailureText(job.GetReport()), "Tarvine", wxOK | wxICON_ERROR);
    return false;
}
