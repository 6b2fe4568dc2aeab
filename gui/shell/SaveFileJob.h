#pragma once

// Saves a trace file or the capture buffer (T = ITraceFileObj or ICaptureObj) on
// the worker of RunWithBusyDialog. The caller reads the result after the job; a
// job that never ran leaves it false. Touches only the object, never a window.

#include <wx/string.h>

#include "dissect/TraceFile.h"
#include "gui/kit/JobExecutor.h"

template <class T>
class SaveFileJob : public Runable {
public:
    // object: not owned; outlives the job. fileType: 0 libpcap, 1 Sniffer DOS,
    // 2 ClearSight.
    SaveFileJob(const wxString& path, T* object, int fileType, bool filteredOnly)
        : m_path(path), m_object(object), m_fileType(fileType), m_filteredOnly(filteredOnly) {}

    void Run() override {
        m_result = m_object->SaveAs(m_path.utf8_str(), static_cast<TraceFileType>(m_fileType), m_filteredOnly,
                                    &m_report);
    }

    bool GetResult() const { return m_result; }
    // Why the save failed, or what the saved file left out.
    const SaveReport& GetReport() const { return m_report; }

private:
    wxString m_path;
    T* m_object;
    int m_fileType;
    bool m_filteredOnly;
    bool m_result = false;
    SaveReport m_report;
};
