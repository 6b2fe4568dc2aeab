#pragma once

// Replays an opened trace file through its engine after the load, while its page
// already shows the packets, and reports progress to the main frame as queued
// command events (wxEVT_SLIDER, id ID_POST_ANALYSIS): the event's int is the
// percentage (0..99, then -1 when done) and its extra long the page's serial
// number, which the frame looks up again on the GUI thread.
//
// Joinable: the frame owns the thread and joins it after the -1 report or when the
// page closes. Closing the page: the GUI thread calls MarkPageClosed before it
// closes the trace-file object; the next report then stops the replay (the
// object's close waits for it under the object's lock) and nothing more is posted.

#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>
#include <mutex>

class ITraceFileObj;
class wxEvtHandler;

class ThreadPostAnalysis : public wxThread {
public:
    // frame: gets the reports; object: replayed. Neither owned; both outlive the
    // thread (the frame joins it before either goes). pageName: the page's context
    // name, read by the GUI thread only.
    ThreadPostAnalysis(wxEvtHandler* frame, ITraceFileObj* object, unsigned serial, const wxString& pageName);

    unsigned GetSerial() const { return m_serial; }
    const wxString& GetPageName() const { return m_pageName; }

    // GUI thread: no report is posted after this returns.
    void MarkPageClosed();
    bool IsPageClosed() const { return m_closed.load(); }

    // Worker thread: posts percent to the frame when it differs from the last one
    // posted (the replay reports every few thousand packets; each post costs the GUI
    // thread a repaint of the page's tab); false once the page was closed (the
    // replay then stops).
    bool ReportProgress(int percent);

protected:
    ExitCode Entry() override;

private:
    wxEvtHandler* m_frame;
    ITraceFileObj* m_object;
    const unsigned m_serial;
    const wxString m_pageName;
    std::atomic<bool> m_closed{false};
    int m_lastPosted = -2;  // worker thread only; -2: nothing posted yet
    std::mutex m_postLock;  // a report is posted entirely before or after MarkPageClosed
};

// The engine's progress callback: context is the ThreadPostAnalysis.
bool PostAnalysisProgress(void* context, unsigned percent);
