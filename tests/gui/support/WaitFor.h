#pragma once

// Waits on what a GUI test means, not on the clock.
//
// A test that acts (shows a window, clicks, posts to a worker) waits for the
// consequence it is about: Settle() when the consequence is the toolkit's own
// work on the events the action made (layout, size, paint, queued events, idle
// handlers); WaitUntil() when it comes from elsewhere (a worker thread, a product
// timer, the window manager). Neither assumes how fast the machine is: a deadline
// is only a guard against a hang, long enough for valgrind on a loaded machine.
// A test about time itself (a timer's period, a delay the product promises) is
// the one place for a fixed pause, with a comment saying so.

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/window.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace guitest {

// How long a wait may last before the test is taken to hang: 30 s, ten times that
// under valgrind (about twenty times slower, and in the toolkit's code more).
std::chrono::milliseconds HangGuard();

// Handles the events until condition() holds; blocks in the event loop between
// checks (woken by any event, and every few milliseconds for what another thread
// sets without one). Past deadline it fails the test, naming what it waited for,
// and returns false. Safe inside a modal loop.
bool WaitUntil(const std::function<bool()>& condition, const std::string& what,
               std::chrono::milliseconds deadline = HangGuard());

// WaitUntil without the failure: the caller tells what a false answer means.
bool HandleEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline);

// Waits, handling no event, until condition() holds: for a test that must keep
// the GUI thread's timers and handlers from running meanwhile. What another thread
// sets is read every millisecond (it tells nobody). Fails the test as WaitUntil.
bool WaitHandlingNothing(const std::function<bool()>& condition, const std::string& what);

// Handles everything the toolkit has to do now: the events queued, the X server's
// answers to what was sent (a round trip), the idle handlers, and the next frame
// of each shown window (its sizes, layout and paint), in rounds until a round
// finds nothing to do. What follows from a programmatic change or a simulated
// click is done on return; a product timer or a worker thread is not waited for
// (WaitUntil). A shown window whose frame does not come within the hang guard
// fails the test, named.
void Settle();

// Lets the toolkit's double-click time pass (GTK's setting, and a little more), so
// that the next click counts as a click of its own. A pause about time itself: the
// toolkit tells a double click from two clicks by the time between them.
void WaitPastDoubleClickTime();

// A gate a test's worker (a job, a capture feeder) waits at until the test has
// seen what it must see first: the worker's steps follow the GUI's, whatever the
// machine's speed. Open from any thread.
class Gate {
public:
    void Open();
    bool IsOpen() const;
    // Blocks the calling thread (never the GUI thread) until the gate opens; past
    // the hang guard it fails the test, naming what, opens the gate (a worker that
    // waits again goes on at once: the test has failed) and returns false.
    bool Wait(const std::string& what);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// Counts the events of one type that match, from its construction on. It filters
// every event before any handler sees it (wxEventFilter), so a handler that does
// not skip hides none; a wait that sees the count sees the event handled.
class EventCount : public wxEventFilter {
public:
    using Match = std::function<bool(wxEvent&)>;
    explicit EventCount(wxEventType type, Match matches = {});
    ~EventCount() override;
    EventCount(const EventCount&) = delete;
    EventCount& operator=(const EventCount&) = delete;

    int Count() const { return m_count; }
    // Waits until count events have come in all (WaitUntil).
    bool WaitFor(int count, const std::string& what);
    // Waits until n more come than have come by now.
    bool WaitForMore(int n, const std::string& what) { return WaitFor(m_count + n, what); }

    int FilterEvent(wxEvent& event) override;

private:
    wxEventType m_type;
    Match m_matches;
    int m_count = 0;
};

// Matches the events whose object is object (a paint, a show or a size of a window).
EventCount::Match From(wxObject* object);
// Matches the ticks of the timers that owner handles (wxTimer's owner).
EventCount::Match TimerOf(wxEvtHandler* owner);

// Asks for a paint of the whole window and waits until it is done: what is drawn
// then shows what the window holds now.
bool WaitForPaint(wxWindow* window);

}  // namespace guitest
