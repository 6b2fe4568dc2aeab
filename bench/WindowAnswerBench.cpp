// How long the main window leaves a window manager's ping unanswered while the
// user starts the first capture of a session (and the next ones) and opens
// Switch Adapter...: a prober on an X connection of its own sends _NET_WM_PING to
// the program's frame every 20 ms, as a window manager does to tell a hung
// window, and times each answer. The toolkit answers from its main loop, so an
// answer waits for whatever the GUI thread is doing. A window manager calls a
// window hung when it has not answered within a few seconds; the program keeps
// every answer within 0.5 s.
//
// Reports, for each action, the longest time a ping waited, against the longest
// wait over the same span of time with the window idle, measured in the same run
// (the reference). The dialogs the actions open are answered as they open (the
// capture options with OK, the save question with No, the switch's warning with
// Yes and the adapter list with Cancel); the capture runs on the loopback device.
//
// A small timing program (not Google Benchmark). Needs root (capture), a display
// and a window manager:
//   xvfb-run -a -s '-screen 0 1280x1024x24' sh -c 'openbox & sleep 1; build-rel/bin/WindowAnswerBench'
//
// Measured (Release, shared 8-core machine under load, openbox; longest ping wait):
// - first Start Capture 650 ms before, 255-271 ms after: the receive thread used to
//   be paused (to attach the capture) only when its wait for packets timed out,
//   up to 250 ms, and the GUI thread waited for it; later starts 250-255 ms before,
//   6-21 ms after; Stop Capture 114-251 ms before, 4 ms after. What is left of
//   the first start is the capture page's views being made (about 150 ms).
// - Switch Adapter... 4-28 ms before and 17-22 ms after on this machine, which has
//   few adapters: the adapter list is now read on a worker behind a busy box, so
//   a machine with many keeps answering as well (idle reference 4-16 ms).
#include <poll.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ProgramStart.h"
#include "gui/base/ProgramKitServices.h"
#include "gui/base/ResourceArchive.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/shell/AdapterDlg.h"
#include "gui/shell/CaptureOptionDlg.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/ShellCommandIds.h"
#include "gui/shell/TarvineRoot.h"
#include "gui/shell/ViewFolderList.h"
#include "probecore/include/ICaptureObj.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IMonitorObj.h"

// Last: Xlib's macros (None, Status, Bool, ...) would clash with the names above.
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kTitle[] = "Tarvine answer bench";

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Pings one X window every 20 ms from a thread of its own and keeps, for each
// ping, when it was sent and when its answer came.
class PingProber {
public:
    PingProber() : m_display(XOpenDisplay(nullptr)) {}
    ~PingProber() {
        Stop();
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }

    // Finds the top-level window titled kTitle and starts pinging it.
    bool Start() {
        if (m_display == nullptr) {
            return false;
        }
        m_root = DefaultRootWindow(m_display);
        m_window = FindTitled(m_root);
        if (m_window == 0) {
            return false;
        }
        m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
        m_ping = XInternAtom(m_display, "_NET_WM_PING", False);
        // The toolkit sends its answer to the root window, as a window manager wants it.
        XSelectInput(m_display, m_root, SubstructureNotifyMask);
        XFlush(m_display);
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    // The longest wait of a ping sent within [from, to] (ms); a ping still
    // unanswered counts until now.
    double LongestWait(Clock::time_point from, Clock::time_point to) {
        std::lock_guard<std::mutex> lock(m_lock);
        const Clock::time_point now = Clock::now();
        double longest = 0;
        for (const auto& [serial, ping] : m_pings) {
            if (ping.sent < from || ping.sent > to) {
                continue;
            }
            const Clock::time_point answered = ping.answered == Clock::time_point{} ? now : ping.answered;
            longest = std::max(longest, Ms(answered - ping.sent));
        }
        return longest;
    }

private:
    struct Ping {
        Clock::time_point sent;
        Clock::time_point answered;
    };

    Window FindTitled(Window window) {
        char* name = nullptr;
        if (XFetchName(m_display, window, &name) != 0 && name != nullptr) {
            const bool found = std::string(name) == kTitle;
            XFree(name);
            if (found) {
                return window;
            }
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(m_display, window, &root, &parent, &children, &count) == 0) {
            return 0;
        }
        Window found = 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            found = FindTitled(children[i]);
        }
        if (children != nullptr) {
            XFree(children);
        }
        return found;
    }

    void Send(long serial) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_window;
        event.xclient.message_type = m_protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(m_ping);
        event.xclient.data.l[1] = serial;  // the answer carries it back
        event.xclient.data.l[2] = long(m_window);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_pings[serial].sent = Clock::now();
        }
        XSendEvent(m_display, m_window, False, NoEventMask, &event);
        XFlush(m_display);
    }

    void Run() {
        long serial = 1;
        Clock::time_point next = Clock::now();
        while (!m_stop) {
            if (Clock::now() >= next) {
                Send(serial++);
                next += std::chrono::milliseconds(20);
            }
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == ClientMessage && event.xclient.message_type == m_protocols &&
                    Atom(event.xclient.data.l[0]) == m_ping) {
                    std::lock_guard<std::mutex> lock(m_lock);
                    const auto found = m_pings.find(event.xclient.data.l[1]);
                    if (found != m_pings.end() && found->second.answered == Clock::time_point{}) {
                        found->second.answered = Clock::now();
                    }
                }
            }
            pollfd wait = {ConnectionNumber(m_display), POLLIN, 0};
            poll(&wait, 1, 2);
        }
    }

    Display* m_display;
    Window m_root = 0;
    Window m_window = 0;
    Atom m_protocols = 0;
    Atom m_ping = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::map<long, Ping> m_pings;  // by serial
};

// Answers the dialogs the actions open, as they are about to show.
class AnswerDialogs : public wxModalDialogHook {
public:
    AnswerDialogs() { Register(); }
    ~AnswerDialogs() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override {
        if (dynamic_cast<AdapterDlg*>(dialog) != nullptr) {
            return wxID_CANCEL;
        }
        if (dynamic_cast<CaptureOptionDlg*>(dialog) != nullptr) {
            return wxID_OK;
        }
        if (auto* message = dynamic_cast<wxMessageDialog*>(dialog);
            message != nullptr && message->GetMessage().Contains("save")) {
            return wxID_NO;
        }
        return wxID_YES;
    }
    void Exit(wxDialog*) override {}
};

void Pump(int ms) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!StartProgram(argc, argv, "tarvine-answer-bench")) {
        return 1;
    }
    {
        IMonitorObj* monitor = IModuleRoot::GetMonitorObj();
        std::vector<AdapterInfo> adapters;
        monitor->GetAdapterList(adapters);
        const auto lo = std::find_if(adapters.begin(), adapters.end(), [](const AdapterInfo& a) { return a.name == "lo"; });
        if (lo == adapters.end() || !monitor->Start(*lo, true)) {
            std::fprintf(stderr, "cannot monitor the loopback device (root?)\n");
            return 1;
        }
        GetGeneralConfig()->SetAdapterName(lo->name);
        auto* frame = new MainFrame(kTitle, wxDefaultPosition, wxSize(1280, 830));
        frame->Show();
        Pump(1500);
        PingProber prober;
        if (!prober.Start()) {
            std::fprintf(stderr, "the frame's window was not found on the display\n");
            return 1;
        }
        AnswerDialogs answers;
        const auto command = [&](int id) {
            wxCommandEvent event(wxEVT_MENU, id);
            frame->GetEventHandler()->ProcessEvent(event);
        };
        struct Action {
            const char* name;
            std::function<void()> run;
        };
        const std::vector<Action> actions = {
            {"idle (reference)", [] {}},
            {"first Start Capture", [&] { command(ID_START_CAPTURE); }},
            {"Stop Capture", [&] { command(ID_STOP_CAPTURE); }},
            {"second Start Capture", [&] { command(ID_START_CAPTURE); }},
            {"Stop Capture", [&] { command(ID_STOP_CAPTURE); }},
            {"Switch Adapter... (cancelled)", [&] { command(ID_SWITCH_ADAPTER); }},
            {"Switch Adapter... again", [&] { command(ID_SWITCH_ADAPTER); }},
            {"idle (reference)", [] {}},
        };
        std::printf("%-32s %10s %16s\n", "action", "took ms", "longest ping ms");
        for (const Action& action : actions) {
            const Clock::time_point start = Clock::now();
            action.run();
            const double took = Ms(Clock::now() - start);
            // What the action queued for later runs in the second after it.
            Pump(1000);
            const double longest = prober.LongestWait(start, Clock::now() - std::chrono::milliseconds(100));
            std::printf("%-32s %10.0f %16.0f%s\n", action.name, took, longest, longest > 500 ? "  over 0.5 s" : "");
        }
        prober.Stop();
        ICaptureObj* capture = IModuleRoot::GetCaptureObj();
        capture->Stop();
        capture->ClearUnsavedData();
        frame->Close(true);
        Pump(300);
        monitor->Stop();
    }
    TarvineRoot::Destroy();
    SetConfigManager(nullptr);
    IModuleRoot::RealseInstance();
    wxEntryCleanup();
    return 0;
}
