#pragma once

// Loads one trace file on the job thread of a JobExecutor. The frame made the
// object beforehand (ITraceFileObjManager::GetTraceFileObj, GUI thread: the
// manager is not shared with the job); the object keeps the load's result
// (ITraceFileObj::GetLastError), which the frame reads after the job. Touches only
// the object, never a window.

#include <wx/string.h>

#include "gui/kit/JobExecutor.h"

class ITraceFileObj;

class LoadFileJob : public Runable {
public:
    // object: not owned; outlives the job.
    LoadFileJob(const wxString& path, ITraceFileObj* object) : m_path(path), m_object(object) {}

    void RunWithProgress(ProgressCallback callback, void* context) override;

private:
    wxString m_path;
    ITraceFileObj* m_object;
};
