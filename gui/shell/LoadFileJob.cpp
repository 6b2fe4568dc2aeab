/*
 * Passes the stored path, as UTF-8, to the object's own load.
 */
#include "gui/shell/LoadFileJob.h"

#include "probecore/include/ITraceFileObj.h"

void LoadFileJob::RunWithProgress(ProgressCallback callback, void* context) {
    m_object->Load(std::string(m_path.utf8_str()), callback, context);
}
