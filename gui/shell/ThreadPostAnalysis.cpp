/*
 * Runs a trace file's post analysis on a joinable worker thread and queues its progress to the
 * frame as slider events that carry the serial. The analysis calls PostAnalysisProgress, which
 * leads to ReportProgress; that returns false once the thread is told to end or the page is
 * closed.
 */
#include "gui/shell/ThreadPostAnalysis.h"

#include <wx/event.h>
#include <wx/time.h>

#include "basekit/VaeLogger.h"
#include "gui/shell/MainFrame.h"
#include "probecore/include/ITraceFileObj.h"

ThreadPostAnalysis::ThreadPostAnalysis(wxEvtHandler* frame, ITraceFileObj* object, unsigned serial,
                                       const wxString& pageName)
    : wxThread(wxTHREAD_JOINABLE), m_frame(frame), m_object(object), m_serial(serial), m_pageName(pageName) {}

void ThreadPostAnalysis::MarkPageClosed() {
    std::lock_guard<std::mutex> hold(m_postLock);
    m_closed = true;
}

bool ThreadPostAnalysis::ReportProgress(int percent) {
    if (TestDestroy() || m_closed.load()) {
        return false;
    }
    if (percent == m_lastPosted) {
        return true;
    }
    m_lastPosted = percent;
    // Checked again under the lock MarkPageClosed takes, so once that call has returned no further
    // event is queued for the page.
    std::lock_guard<std::mutex> hold(m_postLock);
    if (m_closed.load()) {
        return false;
    }
    auto* event = new wxCommandEvent(wxEVT_SLIDER, ID_POST_ANALYSIS);
    event->SetInt(percent);
    event->SetExtraLong(static_cast<long>(m_serial));
    m_frame->QueueEvent(event);
    return true;
}

wxThread::ExitCode ThreadPostAnalysis::Entry() {
    const wxLongLong start = wxGetLocalTimeMillis();
    m_object->DoPostAnalysis(PostAnalysisProgress, this);
    const wxLongLong elapsed = wxGetLocalTimeMillis() - start;
    VaeLogger::AddLineV("DoPostAnalysis costs %u milliseconds!!", static_cast<unsigned>(elapsed.GetValue()));
    // Marks the end with a value outside the percentages, so the repeat check does not swallow it.
    ReportProgress(-1);
    return 0;
}

bool PostAnalysisProgress(void* context, unsigned percent) {
    return static_cast<ThreadPostAnalysis*>(context)->ReportProgress(static_cast<int>(percent));
}
