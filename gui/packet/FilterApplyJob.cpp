/*
 * Builds a filter object from the saved data for a single run, has the engine apply it while
 * reporting through the caller's callback, and logs the elapsed milliseconds.
 */
#include "gui/packet/FilterApplyJob.h"

#include <wx/time.h>

#include "basekit/VaeLogger.h"
#include "probecore/include/Filter.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IDissectEngine.h"

FilterApplyJob::FilterApplyJob(IDissectEngine* engine, const FilterData* filter)
    : m_engine(engine), m_filter(filter) {}

void FilterApplyJob::RunWithProgress(ProgressCallback callback, void* context) {
    const wxLongLong start = wxGetLocalTimeMillis();
    // Owned here, so it stays alive until ApplyFilter has returned.
    const std::unique_ptr<Filter> filter = m_filter->CreateFilter();
    m_engine->ApplyFilter(filter.get(), callback, context);
    VaeLogger::AddLineV("ApplyFilter costs %u milliseconds!!",
                        static_cast<unsigned>((wxGetLocalTimeMillis() - start).GetValue()));
}
