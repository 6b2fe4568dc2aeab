#pragma once

// Long GUI operations (loading, saving, finding, filtering) run as a Runable on a
// worker thread while the GUI thread waits inside one call that keeps the event
// loop running: JobExecutor shows the kit's progress panel with Cancel, RunWithBusyDialog
// a busy box without progress. Both return when the job has ended, and false only
// when the worker thread could not be started (the job has then not run).
//
// The job runs on the worker thread and must not touch windows; it reports through
// the ProgressCallback it is given (false once Cancel was pressed), and hands that
// callback and its context on, unchanged, to the engine operations it runs.

#include <wx/event.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>

#include "basekit/ProgressCallback.h"

// A job. Override the operation that matches how it is run: RunWithProgress under
// a JobExecutor, Run under RunWithBusyDialog. Both do nothing by default.
class Runable {
public:
    virtual ~Runable() = default;
    virtual void Run() {}
    virtual void RunWithProgress(ProgressCallback callback, void* context) {}
};

// A worker's progress report (the event's int), queued to the executor.
wxDECLARE_EVENT(EVT_JOB_PROGRESS, wxThreadEvent);

template <class Target, int WithProgress>
class WorkingThread;

class ProgressPanel;

// Runs one job under the kit's progress panel (ProgressPanel: application-modal, a
// wait panel). Lives on the caller's
// stack; Execute is called once, on the GUI thread.
class JobExecutor : public wxEvtHandler {
public:
    // job: not owned; must outlive Execute.
    JobExecutor(Runable* job, const wxString& title, const wxString& message);
    ~JobExecutor() override;

    // Runs the job and returns when it has ended: true, also when it was cancelled
    // (see IsCancelled); false only when the thread could not be started.
    bool Execute();
    // True once the user pressed Cancel during Execute.
    bool IsCancelled() const { return m_cancelled.load(); }

private:
    friend class WorkingThread<JobExecutor, 1>;

    void OnProgress(wxThreadEvent& event);
    void CloseDialog();

    Runable* m_job;
    wxString m_title;
    wxString m_message;
    // Written by the GUI thread, read by the worker at each report.
    std::atomic<bool> m_cancelled{false};
    ProgressPanel* m_dialog = nullptr;  // owned; only while shown
};

// The worker: a joinable thread that runs the target, with or without progress.
template <class Target, int WithProgress>
class WorkingThread : public wxThread {
public:
    explicit WorkingThread(Target* target) : wxThread(wxTHREAD_JOINABLE), m_target(target) {}

    // Worker side of a progress report (the JobExecutor instance only): queues the
    // value to the executor when it differs from the last one queued (a job reports
    // far more often than the shown percentage moves); false, and -1 reported
    // instead, once the thread is to stop or the user cancelled.
    bool ReportProgress(int percent);

    // True once the worker has left the job (any thread); it then only returns.
    bool HasFinished() const { return m_finished.load(); }

protected:
    ExitCode Entry() override;

private:
    // Worker thread, last thing in Entry: says so and wakes the GUI thread's wait.
    void Finish();

    Target* m_target;       // not owned
    int m_lastQueued = -2;  // worker thread only; -2: nothing queued yet
    std::atomic<bool> m_finished{false};
};

// Runs job->Run() on a worker thread while a BusyDialog shows message and every
// other window is disabled; no progress, no cancel. GUI thread. False only when the
// thread could not be started (nothing is shown then).
bool RunWithBusyDialog(Runable* job, const wxString& message);
