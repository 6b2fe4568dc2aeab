#include "gui/kit/JobExecutor.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include <functional>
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
// paint and Cancel works (wxThread::Wait alone blocks the event loop on Unix);
// afterEvents runs after each round of event handling.
void WaitPumping(wxThread& thread, const std::function<void()>& afterEvents = {}) {
    while (thread.IsRunning()) {
        if (wxTheApp != nullptr) {
            wxTheApp->Yield(true);
        }
        if (afterEvents) {
            afterEvents();
        }
        wxMilliSleep(10);
    }
    thread.Wait();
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
    WaitPumping(thread, [this] { TakeCancel(); });
    // The reports still queued, the last -1 among them, are handled while bound
    // (through the application: the handler's own call asserts when none is left).
    wxTheApp->ProcessPendingEvents();
    YieldAllButInput();

    Unbind(EVT_JOB_PROGRESS, &JobExecutor::OnProgress, this);
    CloseDialog();
    return true;
}

void JobExecutor::TakeCancel() {
    if (m_dialog != nullptr && m_dialog->WasCancelled()) {
        m_cancelled = true;
    }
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
        // Handled inside the dialog's own Update (a handler there handled events
        // itself): the dialog goes once that Update has returned, not under it.
        if (m_inUpdate) {
            m_closeAfterUpdate = true;
        } else {
            CloseDialog();
        }
        wxWakeUpIdle();
        return;
    }
    if (m_dialog == nullptr || m_inUpdate) {
        return;
    }
    m_inUpdate = true;
    const bool goOn = m_dialog->Update(value, wxEmptyString);
    m_inUpdate = false;
    if (!goOn) {
        m_cancelled = true;
    }
    if (m_closeAfterUpdate) {
        m_closeAfterUpdate = false;
        CloseDialog();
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
    YieldAllButInput();
    wxWakeUpIdle();
    return true;
}

void FailNextJobThreadStart() {
    g_failNextThread = true;
}
