#include "gui/kit/JobExecutor.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include <memory>
#include <optional>

#include "gui/kit/KitServices.h"

wxDEFINE_EVENT(EVT_JOB_PROGRESS, wxThreadEvent);

namespace {

bool g_failNextThread = false;

// Creates the thread; false when it cannot be started (or a test says so).
template <class Thread>
bool CreateThread(Thread& thread) {
    if (g_failNextThread) {
        g_failNextThread = false;
        return false;
    }
    return thread.Create(0) == wxTHREAD_NO_ERROR;
}

// Waits for the thread on the GUI thread while handling events, so the dialogs
// paint and Cancel works (wxThread::Wait alone blocks the event loop on Unix).
void WaitPumping(wxThread& thread) {
    while (thread.IsRunning()) {
        if (wxTheApp != nullptr) {
            wxTheApp->Yield(true);
        }
        wxMilliSleep(10);
    }
    thread.Wait();
}

}  // namespace

template <>
bool WorkingThread<JobExecutor, 1>::ReportProgress(int percent) {
    bool goOn = true;
    if (TestDestroy() || m_target->m_cancelled.load()) {
        goOn = false;
        percent = -1;
    }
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
    return 0;
}

template <>
wxThread::ExitCode WorkingThread<Runable, 0>::Entry() {
    m_target->Run();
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
    // With no event loop running (start-up, tests) the dialog would make a loop of
    // its own and free it with itself; deleted inside one of the yields below, it
    // would free the very loop that yield still writes into. A loop of ours, active
    // for the whole wait, outlives the dialog instead.
    std::optional<wxEventLoop> ownLoop;
    std::optional<wxEventLoopActivator> activeLoop;
    if (wxEventLoopBase::GetActive() == nullptr) {
        activeLoop.emplace(&ownLoop.emplace());
    }
    // Auto-hidden: without it the dialog would run a modal loop of its own at 100 %
    // and wait for a click, blocking the GUI thread inside Update.
    m_dialog = new wxProgressDialog(m_title, m_message, 100, nullptr,
                                    wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    m_cancelled = false;
    Bind(EVT_JOB_PROGRESS, &JobExecutor::OnProgress, this);

    thread.Run();
    WaitPumping(thread);
    // The reports still queued, the last -1 among them, are handled while bound
    // (through the application: the handler's own call asserts when none is left).
    wxTheApp->ProcessPendingEvents();
    wxSafeYield(nullptr, false);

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
    if (m_dialog != nullptr && !m_dialog->Update(value, wxEmptyString)) {
        m_cancelled = true;
    }
}

bool RunWithBusyDialog(Runable* job, const wxString& message) {
    WorkingThread<Runable, 0> thread(job);
    if (!CreateThread(thread)) {
        return false;
    }
    wxWindow* busy = GetKitServices().ShowBusyBox(message);
    thread.Run();
    WaitPumping(thread);
    if (busy != nullptr) {
        busy->Destroy();
    }
    wxSafeYield(nullptr, false);
    wxWakeUpIdle();
    return true;
}

void FailNextJobThreadStart() {
    g_failNextThread = true;
}
