#include "gui/kit/JobExecutor.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include "gui/kit/ActiveEventLoop.h"
#include "gui/kit/KitServices.h"
#include "gui/kit/ProgressPanel.h"

wxDEFINE_EVENT(EVT_JOB_PROGRESS, wxThreadEvent);

namespace {

// Creates the thread; false when it cannot be started.
template <class Thread>
bool CreateThread(Thread& thread) {
    return thread.Create(0) == wxTHREAD_NO_ERROR;
}

// Waits on the GUI thread for the worker to end while the event loop runs, so the
// dialogs paint, Cancel is heard and the queued reports are handled (wxThread::Wait
// alone blocks the event loop on Unix). Each turn blocks until the toolkit has an
// event; the worker's end wakes the loop (WorkingThread::Entry). loop is active.
template <class Thread>
void WaitWhileDispatching(wxEventLoopBase& loop, Thread& thread) {
    while (!thread.HasFinished()) {
        loop.Dispatch();
    }
    thread.Wait();  // the worker has left its body: joins at once
}

// Handles what is pending but user input, which waits for the caller, then the
// idle work (a closed dialog is deleted there, while the active loop lives);
// nothing without an active loop, as wxSafeYield. wxSafeYield would do the same by
// disabling and enabling every window, which on a large page costs the user tens
// of milliseconds after each job.
void YieldAllButInput() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop == nullptr || wxTheApp == nullptr) {
        return;
    }
    loop->YieldFor(wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT);
    wxTheApp->ProcessIdle();
}

}  // namespace

template <class Target, int WithProgress>
void WorkingThread<Target, WithProgress>::Finish() {
    m_finished = true;
    wxWakeUpIdle();
}

template <>
bool WorkingThread<JobExecutor, 1>::ReportProgress(int percent) {
    bool goOn = true;
    if (TestDestroy() || m_target->m_cancelled.load()) {
        goOn = false;
        percent = -1;
    }
    if (percent == m_lastQueued) {
        return goOn;
    }
    m_lastQueued = percent;
    auto* event = new wxThreadEvent(EVT_JOB_PROGRESS, wxID_ANY);
    event->SetInt(percent);
    m_target->QueueEvent(event);  // the queue owns it
    return goOn;
}

// The ProgressCallback handed to the job: context is the worker thread.
static bool ProgressTrampoline(void* context, unsigned percent) {
    return static_cast<WorkingThread<JobExecutor, 1>*>(context)->ReportProgress(static_cast<int>(percent));
}

template <>
wxThread::ExitCode WorkingThread<JobExecutor, 1>::Entry() {
    m_target->m_job->RunWithProgress(ProgressTrampoline, this);
    // Closes the dialog even when the job never reported -1.
    ReportProgress(-1);
    Finish();
    return 0;
}

template <>
wxThread::ExitCode WorkingThread<Runable, 0>::Entry() {
    m_target->Run();
    Finish();
    return 0;
}

JobExecutor::JobExecutor(Runable* job, const wxString& title, const wxString& message)
    : m_job(job), m_title(title), m_message(message) {}

JobExecutor::~JobExecutor() {
    CloseDialog();
}

bool JobExecutor::Execute() {
    WorkingThread<JobExecutor, 1> thread(this);
    if (!CreateThread(thread)) {
        return false;
    }
    // The wait dispatches on an active loop, active before the dialog is made.
    ActiveEventLoop loop;
    m_cancelled = false;
    // Cancel reaches the job at its next report even when no report is handled
    // meanwhile.
    m_dialog = new ProgressPanel(m_title, m_message, [this] { m_cancelled = true; });
    Bind(EVT_JOB_PROGRESS, &JobExecutor::OnProgress, this);

    thread.Run();
    WaitWhileDispatching(loop.Get(), thread);
    // The reports still queued, the last -1 among them, are handled while bound
    // (through the application: the handler's own call asserts when none is left).
    wxTheApp->ProcessPendingEvents();
    YieldAllButInput();

    Unbind(EVT_JOB_PROGRESS, &JobExecutor::OnProgress, this);
    CloseDialog();
    return true;
}

void JobExecutor::CloseDialog() {
    if (m_dialog != nullptr) {
        m_dialog->Destroy();
        m_dialog = nullptr;
    }
}

void JobExecutor::OnProgress(wxThreadEvent& event) {
    const int value = event.GetInt();
    if (value == -1) {
        CloseDialog();
        wxWakeUpIdle();
        return;
    }
    if (m_dialog != nullptr && !m_dialog->SetProgress(value)) {
        m_cancelled = true;
    }
}

bool RunWithBusyDialog(Runable* job, const wxString& message) {
    WorkingThread<Runable, 0> thread(job);
    if (!CreateThread(thread)) {
        return false;
    }
    ActiveEventLoop loop;
    wxWindow* busy = GetKitServices().ShowBusyBox(message);
    thread.Run();
    WaitWhileDispatching(loop.Get(), thread);
    if (busy != nullptr) {
        busy->Destroy();
    }
    YieldAllButInput();
    // The idle work left goes to the loop active before.
    loop.End();
    wxWakeUpIdle();
    return true;
}
