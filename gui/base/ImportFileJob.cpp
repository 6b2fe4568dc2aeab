#include "gui/base/ImportFileJob.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <utility>

#include "basekit/VaeLogger.h"
#include "gui/kit/JobExecutor.h"

namespace {

std::function<void()> g_importReadHook;  // GUI thread sets it; read by the worker it starts

// Reads the file on the worker; touches no window.
class ImportFileJob : public Runable {
public:
    explicit ImportFileJob(const ImportReader& read) : m_read(read) {}

    void RunWithProgress(ProgressCallback callback, void* context) override {
        if (g_importReadHook) {
            g_importReadHook();
        }
        m_file = m_read(callback, context);
    }

    std::unique_ptr<ParsedImport> TakeFile() { return std::move(m_file); }

private:
    const ImportReader& m_read;
    std::unique_ptr<ParsedImport> m_file;  // written by the worker, read after Execute
};

}  // namespace

std::unique_ptr<ParsedImport> ReadImportFile(const wxString& path, const ImportReader& read) {
    ImportFileJob job(read);
    JobExecutor executor(&job, _("Importing"),
                         wxString::Format(_("Importing %s, please wait or press [Cancel]."),
                                          wxFileName(path).GetFullName()));
    if (!executor.Execute()) {
        VaeLogger::AddLine("Can't create thread for importing, the file is read on the window's thread");
        return read(nullptr, nullptr);
    }
    std::unique_ptr<ParsedImport> file = job.TakeFile();
    // A Cancel pressed after the read ended still means: leave the list as it was.
    if (executor.IsCancelled() || file == nullptr || file->IsCancelled()) {
        return nullptr;
    }
    return file;
}

void SetImportReadHook(std::function<void()> hook) {
    g_importReadHook = std::move(hook);
}
