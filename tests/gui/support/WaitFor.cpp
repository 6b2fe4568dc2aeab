#include "tests/gui/support/WaitFor.h"

#include <gtest/gtest.h>
#include <valgrind/valgrind.h>
#include <wx/app.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/toplevel.h>

#include <dlfcn.h>

#include <memory>
#include <thread>
#include <vector>

namespace guitest {

namespace {

// GLib and GDK, loaded with wx, looked up at run time as the rest of the kit does
// (their headers are not needed).
struct Toolkit {
    using IterationFn = int (*)(void* context, int mayBlock);
    using TimeoutFn = unsigned (*)(unsigned ms, int (*tick)(void*), void* data);
    using RemoveFn = int (*)(unsigned id);
    using DisplayFn = void* (*)();
    using SyncFn = void (*)(void* display);

    using ClockFn = void* (*)(void* widget);
    using MappedFn = int (*)(void* widget);
    using RequestFn = void (*)(void* clock, int phase);
    using ConnectFn = unsigned long (*)(void* instance, const char* signal, void (*handler)(void*, void*),
                                        void* data, void* destroy, int flags);
    using DisconnectFn = void (*)(void* instance, unsigned long id);
    using ConnectedFn = int (*)(void* instance, unsigned long id);
    using RefFn = void* (*)(void* object);
    using UnrefFn = void (*)(void* object);

    IterationFn iteration = reinterpret_cast<IterationFn>(dlsym(RTLD_DEFAULT, "g_main_context_iteration"));
    TimeoutFn timeout = reinterpret_cast<TimeoutFn>(dlsym(RTLD_DEFAULT, "g_timeout_add"));
    RemoveFn remove = reinterpret_cast<RemoveFn>(dlsym(RTLD_DEFAULT, "g_source_remove"));
    DisplayFn display = reinterpret_cast<DisplayFn>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    SyncFn sync = reinterpret_cast<SyncFn>(dlsym(RTLD_DEFAULT, "gdk_display_sync"));

    ClockFn clock = reinterpret_cast<ClockFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_frame_clock"));
    MappedFn mapped = reinterpret_cast<MappedFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    RequestFn request = reinterpret_cast<RequestFn>(dlsym(RTLD_DEFAULT, "gdk_frame_clock_request_phase"));
    ConnectFn connect = reinterpret_cast<ConnectFn>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
    DisconnectFn disconnect = reinterpret_cast<DisconnectFn>(dlsym(RTLD_DEFAULT, "g_signal_handler_disconnect"));
    ConnectedFn connected = reinterpret_cast<ConnectedFn>(dlsym(RTLD_DEFAULT, "g_signal_handler_is_connected"));
    RefFn ref = reinterpret_cast<RefFn>(dlsym(RTLD_DEFAULT, "g_object_ref"));
    UnrefFn unref = reinterpret_cast<UnrefFn>(dlsym(RTLD_DEFAULT, "g_object_unref"));

    bool Complete() const { return iteration && timeout && remove && display && sync; }
    bool HasFrames() const { return clock && mapped && request && connect && disconnect && connected && ref && unref; }
};

const Toolkit& Gtk() {
    static const Toolkit toolkit;
    return toolkit;
}

// A source that only wakes the loop: what another thread sets without an event
// (an atomic counter) is seen within a few milliseconds.
int KeepWaking(void*) {
    return 1;
}

constexpr unsigned kWakeupMs = 5;
// Rounds of a Settle() that still find work, and passes of a round: a window asking
// for idle time on every pass (an animation) ends it here rather than holding the
// test.
constexpr int kSettleRounds = 200;
constexpr int kDispatchesPerRound = 1000;

// One pass over what is ready now, without blocking; true when anything was done.
bool HandleReady() {
    bool any = false;
    if (wxTheApp->HasPendingEvents()) {
        wxTheApp->ProcessPendingEvents();
        any = true;
    }
    if (Gtk().Complete()) {
        for (int n = 0; n < kDispatchesPerRound && Gtk().iteration(nullptr, 0) != 0; ++n) {
            any = true;
        }
    } else {
        any = wxTheApp->Yield(true) || any;
    }
    // Idle handlers: deferred layout, the deletion of destroyed windows, update-UI.
    any = wxTheApp->ProcessIdle() || any;
    return any;
}

// Paints now what is invalid in each shown top-level window, instead of at the
// toolkit's next frame.
void PaintInvalid() {
    for (wxWindow* top : wxTopLevelWindows) {
        if (top->IsShownOnScreen() && !top->IsBeingDeleted()) {
            top->Update();
        }
    }
}

// GDK_FRAME_CLOCK_PHASE_AFTER_PAINT: the last phase of a frame.
constexpr int kAfterPaint = 1 << 6;

void CountFrame(void*, void* frames) {
    ++*static_cast<int*>(frames);
}

// What a failed wait names a window by: its class and its title or name.
std::string Named(wxWindow* window) {
    const auto* top = dynamic_cast<wxTopLevelWindow*>(window);
    const wxString title = top != nullptr ? top->GetTitle() : wxString();
    return wxString(window->GetClassInfo()->GetClassName()).utf8_string() + " \"" +
           (title.empty() ? window->GetName() : title).utf8_string() + "\"";
}

// Lets each mapped top-level window's frame clock run one frame: the sizes,
// layouts and paints the toolkit has queued for its next frame are done then
// (it times its frames by the screen's rate, a clock the test cannot see). A
// window whose frame does not come within the hang guard fails the test, named:
// the toolkit holds a window's clock while the window manager has not answered
// a resize, and what the test reads of it then (its size, layout, pixels) is not
// what it asked for. False then.
bool WaitForNextFrames() {
    const Toolkit& gtk = Gtk();
    if (!gtk.Complete() || !gtk.HasFrames()) {
        PaintInvalid();
        return true;
    }
    // One frame of each window, unless the window goes or is unmapped meanwhile.
    struct Watched {
        wxWeakRef<wxWindow> window;
        void* clock;
        unsigned long id = 0;
        int frames = 0;
    };
    std::vector<std::unique_ptr<Watched>> watched;
    for (wxWindow* top : wxTopLevelWindows) {
        void* widget = top->GetHandle();
        if (widget == nullptr || top->IsBeingDeleted() || !top->IsShownOnScreen() || gtk.mapped(widget) == 0) {
            continue;
        }
        if (void* clock = gtk.clock(widget)) {
            auto w = std::make_unique<Watched>();
            w->window = top;
            w->clock = gtk.ref(clock);
            w->id = gtk.connect(clock, "after-paint", CountFrame, &w->frames, nullptr, 0);
            gtk.request(clock, kAfterPaint);
            watched.push_back(std::move(w));
        }
    }
    const auto waiting = [&](const Watched& w) {
        const bool gone = !w.window || w.window->IsBeingDeleted() || w.window->GetHandle() == nullptr ||
                          gtk.mapped(w.window->GetHandle()) == 0;
        return w.frames == 0 && !gone;
    };
    const auto framed = [&] {
        for (const auto& w : watched) {
            if (waiting(*w)) {
                return false;
            }
        }
        return true;
    };
    const bool framedAll = watched.empty() || HandleEventsUntil(framed, HangGuard());
    if (!framedAll) {
        std::string windows;
        for (const auto& w : watched) {
            if (waiting(*w)) {
                windows += (windows.empty() ? "" : ", ") + Named(w->window);
            }
        }
        ADD_FAILURE() << "waited " << HangGuard().count() << " ms in vain for the toolkit's next frame of "
                      << windows << " (its clock held: a resize the window manager did not answer?)";
        PaintInvalid();
    }
    for (const auto& w : watched) {
        // A clock whose window was destroyed meanwhile has dropped its handlers.
        if (gtk.connected(w->clock, w->id) != 0) {
            gtk.disconnect(w->clock, w->id);
        }
        gtk.unref(w->clock);
    }
    return framedAll;
}

}  // namespace

std::chrono::milliseconds HangGuard() {
    using namespace std::chrono_literals;
    return RUNNING_ON_VALGRIND ? 300s : 30s;
}

bool HandleEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    const unsigned wakeup = Gtk().Complete() ? Gtk().timeout(kWakeupMs, KeepWaking, nullptr) : 0;
    bool held = false;
    for (;;) {
        HandleReady();
        if ((held = condition()) || std::chrono::steady_clock::now() >= end) {
            break;
        }
        // Blocks until an event, a queued call or the wake-up comes.
        if (Gtk().Complete()) {
            Gtk().iteration(nullptr, 1);
        } else {
            wxTheApp->Yield(true);
        }
    }
    if (wakeup != 0) {
        Gtk().remove(wakeup);
    }
    return held;
}

bool WaitUntil(const std::function<bool()>& condition, const std::string& what,
               std::chrono::milliseconds deadline) {
    if (HandleEventsUntil(condition, deadline)) {
        return true;
    }
    ADD_FAILURE() << "waited " << deadline.count() << " ms in vain for " << what;
    return false;
}

bool WaitHandlingNothing(const std::function<bool()>& condition, const std::string& what) {
    const auto end = std::chrono::steady_clock::now() + HangGuard();
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            ADD_FAILURE() << "waited " << HangGuard().count() << " ms in vain for " << what;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void WaitPastDoubleClickTime() {
    using SettingsFn = void* (*)();
    using GetFn = void (*)(void* object, const char* name, ...);
    static const auto settings = reinterpret_cast<SettingsFn>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    static const auto get = reinterpret_cast<GetFn>(dlsym(RTLD_DEFAULT, "g_object_get"));
    int doubleClickMs = 400;  // GTK's default
    if (settings != nullptr && get != nullptr && settings() != nullptr) {
        get(settings(), "gtk-double-click-time", &doubleClickMs, nullptr);
    }
    Settle();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(doubleClickMs + 50);
    HandleEventsUntil([&] { return std::chrono::steady_clock::now() >= end; }, HangGuard());
}

void Gate::Open() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
    }
    m_opened.notify_all();
}

bool Gate::IsOpen() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

bool Gate::Wait(const std::string& what) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_opened.wait_for(lock, HangGuard(), [this] { return m_open; })) {
        return true;
    }
    m_open = true;
    ADD_FAILURE() << "a worker waited " << HangGuard().count() << " ms in vain for " << what;
    return false;
}

void Settle() {
    for (int round = 0; round < kSettleRounds; ++round) {
        // The server's answers to everything sent so far (configure, map, expose,
        // the events of a simulated click) are in the queue after the round trip.
        if (Gtk().Complete() && Gtk().display() != nullptr) {
            Gtk().sync(Gtk().display());
        }
        bool any = false;
        for (int pass = 0; pass < kSettleRounds && HandleReady(); ++pass) {
            any = true;
        }
        // A window without a frame has failed the test: the rounds would wait again.
        if ((!any && round > 0) || !WaitForNextFrames()) {
            return;
        }
    }
}

EventCount::EventCount(wxEventType type, Match matches) : m_type(type), m_matches(std::move(matches)) {
    wxEvtHandler::AddFilter(this);
}

EventCount::~EventCount() {
    wxEvtHandler::RemoveFilter(this);
}

int EventCount::FilterEvent(wxEvent& event) {
    if (event.GetEventType() == m_type && (!m_matches || m_matches(event))) {
        ++m_count;
    }
    return Event_Skip;
}

bool EventCount::WaitFor(int count, const std::string& what) {
    return WaitUntil([&] { return m_count >= count; }, what);
}

EventCount::Match From(wxObject* object) {
    return [object](wxEvent& event) { return event.GetEventObject() == object; };
}

EventCount::Match TimerOf(wxEvtHandler* owner) {
    return [owner](wxEvent& event) {
        auto* tick = dynamic_cast<wxTimerEvent*>(&event);
        return tick != nullptr && tick->GetTimer().GetOwner() == owner;
    };
}

bool WaitForPaint(wxWindow* window) {
    EventCount paints(wxEVT_PAINT, From(window));
    window->Refresh();
    return WaitUntil(
        [&] {
            PaintInvalid();
            return paints.Count() > 0;
        },
        "a paint of " + window->GetName().utf8_string());
}

}  // namespace guitest
