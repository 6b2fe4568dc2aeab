#include "gui/base/ImportFileJob.h"

#include <wx/intl.h>

#include <memory>

#include "basekit/VaeLogger.h"
#include "gui/base/SharedHelpers.h"
#include "gui/kit/JobExecutor.h"

namespace {

// Reads the file on the worker; touches no window and nothing of the component.
class ImportFileJob : public Runable {
public:
    explicit ImportFileJob(ExchangeConfig::FileImport& file) : m_file(file) {}

    void RunWithProgress(ProgressCallback callback, void* context) override { m_file.Read(callback, context); }

private:
    ExchangeConfig::FileImport& m_file;
};

}  // namespace

ImportOutcome ImportExchangeFile(const std::string& path, ExchangeConfig& component, ImportCounts& counts) {
    const std::unique_ptr<ExchangeConfig::FileImport> file = component.NewImport(path);
    ImportFileJob job(*file);
    const wxString name = ProseToWxString(path.substr(path.rfind('/') + 1));
    JobExecutor executor(&job, _("Importing"),
                         wxString::Format(_("Importing %s, please wait or press [Cancel]."), name));
    if (!executor.Execute()) {
        VaeLogger::AddLine("Can't create thread for importing, the file is read on the window's thread");
        file->Read(nullptr, nullptr);
    }
    // A Cancel pressed after the read ended still means: leave the list as it was.
    if (executor.IsCancelled() || file->IsCancelled()) {
        return ImportOutcome::cancelled;
    }
    return file->Apply(counts) ? ImportOutcome::merged : ImportOutcome::failed;
}
