#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gui/base/BusyDialog.h"
#include "gui/kit/JobExecutor.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/NumberQuestion.h"
#include "gui/kit/ProgressPanel.h"
#include "gui/kit/WaitPanel.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

using namespace std::chrono_literals;

// The progress dialog shown now, if any.
ProgressPanel* FindProgressDialog() {
    for (wxWindow* top : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<ProgressPanel*>(top); dialog != nullptr && !top->IsBeingDeleted()) {
            return dialog;
        }
    }
    return nullptr;
}

// A job that reports the given values in turn and records what the callback
// answered. After the report of value, afterReport (when set) runs on the worker:
// there the job waits for what the test must see before it goes on.
class ReportingJob : public Runable {
public:
    explicit ReportingJob(std::vector<int> values) : m_values(std::move(values)) {}

    void RunWithProgress(ProgressCallback callback, void* context) override {
        ran = true;
        for (int v : m_values) {
            const bool goOn = callback(context, v);
            answers.push_back(goOn);
            if (!goOn && stopWhenAsked) {
                return;
            }
            if (afterReport) {
                afterReport(v);
            }
        }
    }

    bool stopWhenAsked = true;
    std::function<void(int value)> afterReport;
    std::atomic<bool> ran{false};
    std::vector<bool> answers;  // written by the worker, read after Execute

private:
    std::vector<int> m_values;
};

std::vector<int> ZeroToHundred() {
    std::vector<int> values;
    for (int v = 0; v <= 100; v += 5) {
        values.push_back(v);
    }
    return values;
}

// Counts the progress reports the GUI thread handles; with swallow, every report
// but the closing -1 is taken away before the executor sees it.
class ProgressReports : public wxEventFilter {
public:
    explicit ProgressReports(bool swallow) : m_swallow(swallow) { wxEvtHandler::AddFilter(this); }
    ~ProgressReports() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != EVT_JOB_PROGRESS) {
            return Event_Skip;
        }
        const int value = static_cast<wxThreadEvent&>(event).GetInt();
        values.push_back(value);
        return m_swallow && value != -1 ? Event_Processed : Event_Skip;
    }
    std::vector<int> values;

private:
    bool m_swallow;
};

// Presses the dialog's Cancel with the mouse once it is on screen: from a timer,
// so the events are handled by the executor's wait, which keeps the loop running.
// It clicks only where the button stood still for a tick of a placed dialog (the
// window manager may still move it), and again while the press is not taken and
// the button has moved since, or a second has gone by: a click the server took
// before the window was there is lost, not an answer.
class CancelClicker {
public:
    explicit CancelClicker(std::function<bool()> taken) : m_taken(std::move(taken)) {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        m_timer.Start(50);
    }
    bool clicked = false;

private:
    void Tick() {
        ProgressPanel* dialog = FindProgressDialog();
        auto* cancel = dialog != nullptr ? dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL)) : nullptr;
        if (m_taken() || cancel == nullptr || !guitest::Placed(dialog) || !cancel->IsShownOnScreen()) {
            m_seen = wxRect();
            return;
        }
        const wxRect rect = cancel->GetScreenRect();
        const bool still = rect == m_seen;
        m_seen = rect;
        ++m_ticksSinceClick;
        if (!still || (clicked && rect == m_clickedAt && m_ticksSinceClick < 20)) {
            return;
        }
        clicked = true;
        m_clickedAt = rect;
        m_ticksSinceClick = 0;
        wxUIActionSimulator simulator;
        guitest::MovePointer(simulator, rect.GetPosition() + rect.GetSize() / 2);
        guitest::MouseClick();
    }

    std::function<bool()> m_taken;
    wxTimer m_timer;
    wxRect m_seen;
    wxRect m_clickedAt;
    int m_ticksSinceClick = 0;
};

// A job reporting a percentage that seldom moves (as an engine loop does, every
// few thousand packets) until it is told to stop, or at most limit reports.
class SteadyJob : public Runable {
public:
    explicit SteadyJob(int limit) : m_limit(limit) {}
    void RunWithProgress(ProgressCallback callback, void* context) override {
        for (reports = 0; reports < m_limit; ++reports) {
            // The job's own work, a millisecond a step: the percentage moves every
            // hundred steps, however slowly the GUI thread handles the reports.
            std::this_thread::sleep_for(1ms);
            if (!callback(context, static_cast<unsigned>(reports / 100))) {
                toldToStop = true;
                return;
            }
        }
    }
    int reports = 0;
    bool toldToStop = false;  // written by the worker, read after Execute

private:
    int m_limit;
};

TEST(JobExecutor, FollowsAJobFromZeroToAHundred) {
    ReportingJob job(ZeroToHundred());
    JobExecutor executor(&job, "Loading", "Loading the file, please wait or press [Cancel].");
    int maxSeen = -1;
    // While the job runs, the dialog is there and moves (the GUI thread handles
    // events): the job goes past 50 % only once the dialog has shown more than 0.
    guitest::Gate moved;
    job.afterReport = [&](int value) {
        if (value == 50) {
            moved.Wait("the dialog to follow the job");
        }
    };
    wxTimer probe;
    probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (ProgressPanel* dialog = FindProgressDialog()) {
            maxSeen = std::max(maxSeen, dialog->GetValue());
        }
        if (maxSeen > 0) {
            moved.Open();
        }
    });
    probe.Start(10);
    EXPECT_TRUE(executor.Execute());
    probe.Stop();
    EXPECT_TRUE(job.ran);
    EXPECT_FALSE(executor.IsCancelled());
    EXPECT_EQ(job.answers, std::vector<bool>(job.answers.size(), true));
    EXPECT_GT(maxSeen, 0) << "the dialog never followed the job";
    guitest::Settle();
    EXPECT_EQ(FindProgressDialog(), nullptr) << "a dialog was left behind";
    // The handler is gone: a late report changes nothing and breaks nothing.
    wxThreadEvent late(EVT_JOB_PROGRESS);
    late.SetInt(50);
    executor.ProcessEvent(late);
}

// With no event loop running, as here, the dialog would make a loop of its own and
// free it with itself, inside a yield of that loop. Each dialog must go while an event
// loop that outlives it is active.
TEST(JobExecutor, TheDialogGoesWhileTheLoopItYieldsInLives) {
    class DestroyWatch : public wxEventFilter {
    public:
        DestroyWatch() { wxEvtHandler::AddFilter(this); }
        ~DestroyWatch() override { wxEvtHandler::RemoveFilter(this); }
        int FilterEvent(wxEvent& event) override {
            wxObject* object = event.GetEventObject();
            // Inside its destructor the dialog is a plain window: it is known from
            // before, from any event, as a quick job can end its dialog before the
            // toolkit has shown it (no event of the dialog's own).
            for (wxWindow* top : wxTopLevelWindows) {
                if (dynamic_cast<ProgressPanel*>(top) != nullptr) {
                    dialogs.insert(top);
                }
            }
            if (event.GetEventType() == wxEVT_DESTROY && dialogs.erase(object) != 0) {
                loopsAtDestroy.push_back(wxEventLoopBase::GetActive());
            }
            return Event_Skip;
        }
        std::set<wxObject*> dialogs;
        std::vector<wxEventLoopBase*> loopsAtDestroy;
    } watch;
    ASSERT_EQ(wxEventLoopBase::GetActive(), nullptr);
    for (const std::vector<int>& values : {ZeroToHundred(), std::vector<int>{10, -1, 60}}) {
        ReportingJob job(values);
        JobExecutor executor(&job, "Loading", "Loading the file, please wait or press [Cancel].");
        EXPECT_TRUE(executor.Execute());
    }
    guitest::Settle();
    ASSERT_EQ(watch.loopsAtDestroy.size(), 2u);
    for (wxEventLoopBase* loop : watch.loopsAtDestroy) {
        EXPECT_NE(loop, nullptr) << "the dialog freed the loop it was yielding in";
    }
    EXPECT_EQ(wxEventLoopBase::GetActive(), nullptr);
}

TEST(JobExecutor, AJobThatNeverReportsEndsTheDialogToo) {
    // Silent until the test has looked at the dialog.
    struct Silent : Runable {
        void RunWithProgress(ProgressCallback, void*) override { looked.Wait("a look at the dialog"); }
        guitest::Gate looked;
    } job;
    JobExecutor executor(&job, "Finding", "Finding packet, please wait or press [Cancel].");
    bool dialogAtZero = false;
    wxTheApp->CallAfter([&] {
        ProgressPanel* dialog = FindProgressDialog();
        dialogAtZero = dialog != nullptr && dialog->GetValue() == 0;
        job.looked.Open();
    });
    EXPECT_TRUE(executor.Execute());
    EXPECT_TRUE(dialogAtZero);
    EXPECT_FALSE(executor.IsCancelled());
    guitest::Settle();
    EXPECT_EQ(FindProgressDialog(), nullptr);
}

TEST(JobExecutor, AJobEndingEarlyWithMinusOneClosesTheDialogThen) {
    ReportingJob job({10, -1, 60, 90});
    JobExecutor executor(&job, "Applying", "Applying the filter, please wait or press [Cancel].");
    // The job reports its end only once the dialog was seen at 10, and goes on only
    // once it was seen gone.
    guitest::Gate seenAtTen;
    guitest::Gate seenGone;
    job.afterReport = [&](int value) {
        if (value == 10) {
            seenAtTen.Wait("the dialog at 10");
        } else if (value == -1) {
            seenGone.Wait("the dialog closed");
        }
    };
    std::vector<bool> dialogSeen;
    wxTimer probe;
    probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ProgressPanel* dialog = FindProgressDialog();
        dialogSeen.push_back(dialog != nullptr);
        if (dialog != nullptr && dialog->GetValue() == 10) {
            seenAtTen.Open();
        }
        if (dialog == nullptr && seenAtTen.IsOpen()) {
            seenGone.Open();
        }
    });
    probe.Start(15);
    EXPECT_TRUE(executor.Execute());
    probe.Stop();
    // The later reports found no dialog and were ignored; the job was never told to stop.
    EXPECT_EQ(job.answers, (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(executor.IsCancelled());
    ASSERT_FALSE(dialogSeen.empty());
    EXPECT_TRUE(dialogSeen.front());
    EXPECT_FALSE(dialogSeen.back());
}

// Cancel pressed with the mouse on the real dialog while the job runs.
class CancelTest : public testing::TestWithParam<bool> {};

TEST_P(CancelTest, CancelPressedEndsTheWait) {
    const bool jobObeys = GetParam();
    std::vector<int> values(200, 1);
    ReportingJob job(values);
    job.stopWhenAsked = jobObeys;
    JobExecutor executor(&job, "Loading", "Loading, please wait or press [Cancel].");
    CancelClicker clicker([&executor] { return executor.IsCancelled(); });
    // After its first report the job waits until the press is taken.
    guitest::Gate cancelTaken;
    job.afterReport = [&](int) { cancelTaken.Wait("the Cancel press taken"); };
    wxTimer probe;
    probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (executor.IsCancelled()) {
            cancelTaken.Open();
        }
    });
    probe.Start(10);
    EXPECT_TRUE(executor.Execute());
    probe.Stop();
    EXPECT_TRUE(clicker.clicked);
    EXPECT_TRUE(executor.IsCancelled());
    ASSERT_FALSE(job.answers.empty());
    EXPECT_FALSE(job.answers.back());  // told to stop
    if (jobObeys) {
        // Told at its first report after the press: the wait ends there.
        EXPECT_LE(job.answers.size(), 2u);
    } else {
        // The job that ignores the answer runs to its end; Execute still returns true.
        EXPECT_EQ(job.answers.size(), values.size());
    }
    guitest::Settle();
    EXPECT_EQ(FindProgressDialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(JobExecutor, CancelTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "JobStops" : "JobIgnoresCancel";
                         });

// The dialog's Cancel reaches the running job by itself: the executor does not wait
// for a progress report to be handled to see it.
TEST(JobExecutor, ACancelReachesTheJobWhileNoReportIsHandled) {
    ProgressReports reports(true);
    const int limit = 20000;  // about 20 s: far beyond a click, the bound of a failure
    SteadyJob job(limit);
    JobExecutor executor(&job, "Finding", "Finding packet, please wait or press [Cancel].");
    CancelClicker clicker([&executor] { return executor.IsCancelled(); });
    EXPECT_TRUE(executor.Execute());
    EXPECT_TRUE(clicker.clicked);
    EXPECT_TRUE(executor.IsCancelled());
    EXPECT_TRUE(job.toldToStop) << "the job ran all its " << job.reports << " reports";
    EXPECT_LT(job.reports, limit);
    guitest::Settle();
    EXPECT_EQ(FindProgressDialog(), nullptr);
}

// A job reporting every step of a long loop queues one report per shown percentage,
// not one per call: the GUI thread is never flooded with reports it must handle
// before it sees a Cancel.
TEST(JobExecutor, QueuesAReportOnlyWhenTheShownPercentageMoves) {
    ProgressReports reports(false);
    struct Dense : Runable {
        void RunWithProgress(ProgressCallback callback, void* context) override {
            for (unsigned i = 0; i < 100 * 50; ++i) {
                callback(context, i / 50);
            }
            callback(context, 100);
        }
    } job;
    JobExecutor executor(&job, "Applying", "Applying the filter, please wait or press [Cancel].");
    EXPECT_TRUE(executor.Execute());
    guitest::Settle();
    std::vector<int> expected;
    for (int v = 0; v <= 100; ++v) {
        expected.push_back(v);
    }
    expected.push_back(-1);  // the end of the job, once
    EXPECT_EQ(reports.values, expected);
    EXPECT_FALSE(executor.IsCancelled());
}

// A handler that handles events itself (as the mouse simulator or a nested dialog
// does) may run inside the dialog's own Update; the job's end handled there must
// not delete the dialog under that Update. The handler here yields for every kind
// of event, the job's end among them, with no round trip to the display server, so
// a slow or stuck server cannot hold the test.
TEST(JobExecutor, TheJobsEndHandledInsideTheDialogsUpdateLeavesTheDialogWhole) {
    guitest::TestFrame frame(wxSize(300, 200), "main");
    wxTheApp->SetTopWindow(frame.get());
    int nestedRounds = 0;
    wxTimer nested;
    nested.Bind(wxEVT_TIMER, [&nestedRounds](wxTimerEvent&) {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop != nullptr && loop->IsYielding()) {
            ++nestedRounds;
            loop->YieldFor(wxEVT_CATEGORY_ALL);
        }
    });
    nested.Start(1);
    for (int round = 0; round < 20; ++round) {
        ReportingJob job(ZeroToHundred());
        JobExecutor executor(&job, "Loading", "Loading the file, please wait or press [Cancel].");
        EXPECT_TRUE(executor.Execute());
        EXPECT_FALSE(executor.IsCancelled());
    }
    nested.Stop();
    guitest::Settle();
    EXPECT_GT(nestedRounds, 0) << "no handler ran inside a yield";
    EXPECT_EQ(FindProgressDialog(), nullptr);
}

// The progress panel is one of the kit's wait panels: the rule an answer box hides
// them by (HideWaitPanels) finds it (the toolkit's progress dialog stayed over the
// box), and Esc on the panel cancels the job as Cancel does.
TEST(JobExecutor, TheProgressPanelIsAWaitPanelAndEscCancels) {
    ReportingJob job({10, 20, 30});
    guitest::Gate checked;
    job.afterReport = [&](int value) {
        if (value == 10) {
            checked.Wait("the checks on the panel");
        }
    };
    JobExecutor executor(&job, "Loading", "Loading trace file, please wait or press [Cancel].");
    const auto shownPanel = []() -> ProgressPanel* {
        for (wxWindow* top : wxTopLevelWindows) {
            if (auto* panel = dynamic_cast<ProgressPanel*>(top);
                panel != nullptr && panel->IsShown() && !wxPendingDelete.Member(panel)) {
                return panel;
            }
        }
        return nullptr;
    };
    bool shownBefore = false;
    bool hiddenByTheRule = false;
    wxTheApp->CallAfter([&] {
        guitest::PumpUntil([&] { return shownPanel() != nullptr; });
        ProgressPanel* panel = shownPanel();
        shownBefore = panel != nullptr;
        if (panel != nullptr) {
            HideWaitPanels();
            hiddenByTheRule = !panel->IsShown();
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(panel);
            panel->GetEventHandler()->ProcessEvent(escape);
        }
        checked.Open();
    });
    EXPECT_TRUE(executor.Execute());
    EXPECT_TRUE(shownBefore);
    EXPECT_TRUE(hiddenByTheRule) << "the wait panels' rule does not find the progress panel";
    EXPECT_TRUE(executor.IsCancelled()) << "Esc did not cancel";
    ASSERT_FALSE(job.answers.empty());
    EXPECT_FALSE(job.answers.back());
    guitest::Settle();
    EXPECT_EQ(shownPanel(), nullptr);
}

// An answer box shown while a job runs hides its progress panel and gives it back
// once answered, the other windows held again and its Cancel working; a panel the
// job's end destroyed while the box was up stays gone. Both answer boxes of the kit.
TEST(JobExecutor, AProgressPanelHiddenByAnAnswerBoxComesBackWithItsCancel) {
    guitest::TestFrame frame;
    const struct {
        const char* name;
        std::function<void()> ask;
    } boxes[] = {
        {"message box", [&] { ShowMessageBox(frame.get(), "Export items success!", "Tarvine", wxOK); }},
        {"number question", [&] { AskNumber(frame.get(), "Go to packet", "Packet:", "Tarvine", 1, 1, 10); }},
    };
    for (const auto& box : boxes) {
        for (const bool endsMeanwhile : {false, true}) {
            SCOPED_TRACE(std::string(box.name) + (endsMeanwhile ? ", the job ends meanwhile" : ""));
            ReportingJob job({10, 20, 30});
            guitest::Gate goOn;
            job.afterReport = [&](int value) {
                if (value == 10) {
                    goOn.Wait("the answer box and the panel's Cancel");
                }
            };
            JobExecutor executor(&job, "Loading", "Loading trace file, please wait or press [Cancel].");
            wxWeakRef<ProgressPanel> panel;
            bool hiddenWhileAsked = false;
            guitest::ModalAnswer answer([&](wxDialog& dialog) {
                hiddenWhileAsked = panel && !panel->IsShown();
                if (endsMeanwhile) {
                    goOn.Open();
                    guitest::WaitUntil([&] { return !panel || wxPendingDelete.Member(panel.get()); },
                                       "the ended job's panel destroyed");
                }
                dialog.EndModal(wxID_CANCEL);
            });
            bool backAfter = false;
            bool othersHeld = false;
            wxTheApp->CallAfter([&] {
                guitest::WaitUntil([&] { return FindProgressDialog() != nullptr; }, "the progress panel");
                panel = FindProgressDialog();
                guitest::WaitUntilPlaced(panel.get());  // on screen, as while a job runs
                box.ask();
                if (endsMeanwhile) {
                    return;
                }
                backAfter = panel && panel->IsShown();
                othersHeld = !frame->IsEnabled();
                if (backAfter) {
                    guitest::WaitUntilPlaced(panel.get());
                    guitest::Click(panel->FindWindow(wxID_CANCEL));
                    guitest::WaitUntil([&] { return panel->WasCancelled(); }, "the panel's Cancel clicked");
                }
                goOn.Open();
            });
            EXPECT_TRUE(executor.Execute());
            EXPECT_EQ(answer.Count(), 1);
            EXPECT_TRUE(hiddenWhileAsked) << "the panel lay over the answer box";
            guitest::Settle();
            EXPECT_EQ(FindProgressDialog(), nullptr);
            EXPECT_TRUE(frame->IsEnabled());
            if (endsMeanwhile) {
                EXPECT_FALSE(executor.IsCancelled());
                continue;
            }
            EXPECT_TRUE(backAfter) << "the panel, and its Cancel, stayed hidden";
            EXPECT_TRUE(othersHeld) << "the other windows came back while the job ran";
            EXPECT_TRUE(executor.IsCancelled()) << "the panel's Cancel did not reach the job";
        }
    }
}

TEST(JobExecutor, AThreadThatCannotStartRunsNothingAndShowsNothing) {
    ReportingJob job({0, 100});
    JobExecutor executor(&job, "Loading", "Loading");
    guitest::NoNewThreads failing;
    ASSERT_TRUE(failing.InForce());
    bool dialogShown = false;
    wxTheApp->CallAfter([&] { dialogShown = FindProgressDialog() != nullptr; });
    EXPECT_FALSE(executor.Execute());
    guitest::Settle();
    EXPECT_FALSE(job.ran);
    EXPECT_FALSE(dialogShown);

    struct Plain : Runable {
        bool ran = false;
        void Run() override { ran = true; }
    } plain;
    EXPECT_FALSE(RunWithBusyDialog(&plain, "Please wait, saving..."));
    EXPECT_FALSE(plain.ran);
    for (wxWindow* top : wxTopLevelWindows) {
        EXPECT_EQ(dynamic_cast<BusyDialog*>(top), nullptr);
    }
    // Once threads start again, both run their jobs.
    failing.End();
    EXPECT_TRUE(executor.Execute());
    EXPECT_TRUE(job.ran);
    EXPECT_TRUE(RunWithBusyDialog(&plain, "Please wait, saving..."));
    EXPECT_TRUE(plain.ran);
}

TEST(RunWithBusyDialog, RunsTheJobWithTheOtherWindowsDisabled) {
    guitest::TestFrame frame(wxSize(300, 200), "main");
    // Saves once the test has seen the busy dialog and the disabled frame.
    struct Saving : Runable {
        std::atomic<bool> ran{false};
        guitest::Gate seen;
        void Run() override {
            seen.Wait("the busy dialog over a disabled frame");
            ran = true;
        }
    } job;
    bool frameDisabledMeanwhile = false;
    bool busyShown = false;
    wxTimer probe;
    probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!job.ran) {
            frameDisabledMeanwhile = frameDisabledMeanwhile || !frame->IsEnabled();
            for (wxWindow* top : wxTopLevelWindows) {
                if (auto* busy = dynamic_cast<BusyDialog*>(top); busy != nullptr && busy->IsShownOnScreen()) {
                    if (!busyShown) {
                        guitest::SaveScreenshot(busy, "busy-dialog-during-job");
                    }
                    busyShown = true;
                }
            }
            if (busyShown && frameDisabledMeanwhile) {
                job.seen.Open();
            }
        }
    });
    probe.Start(30);
    EXPECT_TRUE(RunWithBusyDialog(&job, "Please wait, saving..."));
    probe.Stop();
    EXPECT_TRUE(job.ran);
    EXPECT_TRUE(frameDisabledMeanwhile);
    EXPECT_TRUE(busyShown);
    EXPECT_TRUE(frame->IsEnabled());
}

}  // namespace
