// A large trace in the program's window: the real main frame opens a capture of
// about two million packets, shows its packet list, scrolls it, finds in it, and
// closes it again, ten times over, while the process's resident memory is read.
// A small timing program (not Google Benchmark): each figure is one user action,
// timed from its start until its result is on the screen.
//
// Reports, against a bare libpcap pcap_next_ex loop over the same file timed in
// the same run (the reference):
// - open to first rows: the load under its progress dialog, the page, the packet
//   list navigated to and its first rows fetched and painted; the post analysis
//   runs on in the background and its end is reported apart;
// - scroll per page: a page down of the list (fetch and paint of its rows), over
//   the first pages and over pages spread across the file;
// - find: a text that is in no summary, searched from the first row to the last;
// - cancel: a running filter, find and post analysis (the page closed while it
//   runs), from the mouse click on Cancel (or the page's close) to the job's end;
// - resident memory before the first open and after every close, with what the
//   allocator holds in use and free; the bound on the heap in use after each close.
//
// The capture: TARVINE_BENCH_FILE, else the real capture bench/make-capture.sh
// leaves at /tmp/tarvine-bench-real.pcap, else mixed.pcap repeated to 2000000
// packets cut to 96 bytes (LargeCapture.h). TARVINE_WINDOW_CYCLES: cycles (10).
//
// Needs a display: xvfb-run -a build-rel/bin/WindowBench
//
// Measured (Release, the real 2,000,000-packet capture, shared 8-core machine under
// load; five runs each, interleaved with the build before this bench's mends):
// - open to first rows 451-683 ms, 3.6-5.7x the libpcap read (before: 2.1-2.8 s,
//   16-19x: a thousand analysis reports, each repainting the page's tab, held the
//   window until the analysis ended); open to analysed 9.1-13.9x (before 16-19x);
// - page down and a jump about 11 ms, the end 9-13 ms; a find 0.63-0.74 s (4.6-6x);
// - cancel: find 8-21 ms median to the dialog gone, 42 ms at most, 46-82 ms to the
//   window back (before the same on a quiet machine, 348 and 403 ms at most under
//   load); filter 5.5-15 ms median, 57 ms at most (before 23-117, 216 ms at most),
//   58-77 ms median to the window back, the pane's filter reset included (before
//   117-243); a post analysis told to stop 1 ms after the close is handled, its
//   page gone in 55-88 ms median, 100 ms at most (before: the close was handled
//   only after the analysis had ended, 1.7-2.6 s later);
// - resident after ten open/close cycles within -4..+6 MiB of the first close
//   (133-159 MiB; before: +19 to +192 MiB, up to 350 MiB), about 20 MiB above the
//   start: the views' and the toolkit's one-time caches (the heap in use after a
//   close stays 25 MiB against 21 MiB before the first open, the same every cycle).
#include <dlfcn.h>
#include <malloc.h>
#include <pcap/pcap.h>

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "LargeCapture.h"
#include "ProgramStart.h"
#include "gui/base/ProgramKitServices.h"
#include "gui/base/ResourceArchive.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/ProgressPanel.h"
#include "gui/packet/PacketListCtrl.h"
#include "gui/packet/PacketPanel.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/ShellCommandIds.h"
#include "gui/shell/TarvineRoot.h"
#include "gui/shell/ViewFolderList.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/RuleData.h"

namespace {

using Clock = std::chrono::steady_clock;

// Heap in use a close may leave above the first close's, in MiB. The bound is on
// what is in use, not on resident memory: the allocator keeps freed memory for its
// worker threads' arenas, so resident memory moves by tens of MiB from run to run
// while what is in use stays flat.
constexpr double kHeapSlackMiB = 6;

double Ms(Clock::time_point from, Clock::time_point to = Clock::now()) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string CaptureFile() {
    if (const char* given = std::getenv("TARVINE_BENCH_FILE")) {
        return given;
    }
    const std::string real = "/tmp/tarvine-bench-real.pcap";
    return std::filesystem::exists(real) ? real : benchcapture::MakePcap("mixed.pcap", 2000000, 96);
}

// The reference: milliseconds of a bare libpcap loop over path, its packets into packets.
double LibpcapRead(const std::string& path, uint64_t& packets) {
    static const benchcapture::Libpcap libpcap;
    char error[PCAP_ERRBUF_SIZE];
    const Clock::time_point start = Clock::now();
    pcap_t* handle = libpcap.open != nullptr ? libpcap.open(path.c_str(), error) : nullptr;
    if (handle == nullptr) {
        std::fprintf(stderr, "no libpcap, or %s does not open\n", path.c_str());
        std::exit(1);
    }
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    uint64_t sum = 0;
    packets = 0;
    while (libpcap.next(handle, &header, &data) == 1) {
        sum += header->caplen != 0 ? data[header->caplen - 1] : 0;
        ++packets;
    }
    libpcap.close(handle);
    benchmark::DoNotOptimize(sum);
    return Ms(start);
}

// Resident memory of this process in MiB.
double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return 0;
}

// What the allocator holds: in use, and free but kept (MiB).
struct Heap {
    double used;
    double kept;
};
Heap HeapNow() {
    const struct mallinfo2 info = mallinfo2();
    return {static_cast<double>(info.uordblks + info.hblkhd) / (1 << 20),
            static_cast<double>(info.fordblks) / (1 << 20)};
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        if (done()) {
            return true;
        }
        if (Clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Pump(int ms) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    PumpUntil([&] { return Clock::now() >= end; });
}

// Message boxes (a find that found nothing) answered OK without being shown.
class AnswerMessages : public wxModalDialogHook {
public:
    AnswerMessages() { Register(); }
    ~AnswerMessages() override { Unregister(); }

protected:
    int Enter(wxDialog*) override { return wxID_OK; }
    void Exit(wxDialog*) override {}
};

template <class T>
T* FindChild(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) {
            return found;
        }
        if (T* found = FindChild<T>(child)) {
            return found;
        }
    }
    return nullptr;
}

ProgressPanel* ShownProgressDialog() {
    for (wxWindow* top : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<ProgressPanel*>(top);
        if (dialog != nullptr && !top->IsBeingDeleted() && dialog->IsShownOnScreen()) {
            return dialog;
        }
    }
    return nullptr;
}

// A mouse click at a screen point from another X client on a thread of its own, as
// a user's click comes: the GUI thread goes on with its own work meanwhile (the
// toolkit's simulator would handle events inside the handler that clicks).
class OutsideClick {
public:
    OutsideClick() {
        void* x11 = dlopen("libX11.so.6", RTLD_NOW);
        void* xtest = dlopen("libXtst.so.6", RTLD_NOW);
        if (x11 == nullptr || xtest == nullptr) {
            return;
        }
        m_open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
        m_close = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
        m_flush = reinterpret_cast<Close>(dlsym(x11, "XFlush"));
        m_motion = reinterpret_cast<Motion>(dlsym(xtest, "XTestFakeMotionEvent"));
        m_button = reinterpret_cast<Button>(dlsym(xtest, "XTestFakeButtonEvent"));
    }
    ~OutsideClick() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    bool Usable() const { return m_open && m_close && m_flush && m_motion && m_button; }
    void At(wxPoint point) {
        m_thread = std::thread([this, point] {
            void* display = m_open(nullptr);
            if (display == nullptr) {
                return;
            }
            m_motion(display, -1, point.x, point.y, 0);
            m_flush(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            m_button(display, 1, 1, 0);
            m_button(display, 1, 0, 0);
            m_flush(display);
            m_close(display);
        });
    }

private:
    using Open = void* (*)(const char*);
    using Close = int (*)(void*);
    using Motion = int (*)(void*, int, int, int, unsigned long);
    using Button = int (*)(void*, unsigned, int, unsigned long);
    Open m_open = nullptr;
    Close m_close = nullptr;
    Close m_flush = nullptr;
    Motion m_motion = nullptr;
    Button m_button = nullptr;
    std::thread m_thread;
};

// Clicks Cancel of the progress dialog once it has been on screen for afterMs; the
// time the program received the click and the time the dialog hid are kept.
class CancelClick {
public:
    explicit CancelClick(int afterMs) : m_afterMs(afterMs) {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        m_timer.Start(5);
    }
    bool clicked = false;
    Clock::time_point at;    // the click received
    Clock::time_point gone;  // the dialog hidden
    // Milliseconds from the click to the dialog's hiding and to now; false without
    // a click (the job ended first).
    bool Latency(double& hidden, double& returned) const {
        if (!clicked || at == Clock::time_point()) {
            return false;
        }
        hidden = gone != Clock::time_point() ? Ms(at, gone) : -1;
        returned = Ms(at);
        return true;
    }

private:
    void Tick() {
        ProgressPanel* dialog = ShownProgressDialog();
        auto* cancel = dialog != nullptr ? dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL)) : nullptr;
        if (clicked || cancel == nullptr || !cancel->IsShownOnScreen() || !m_click.Usable()) {
            return;
        }
        if (!m_seen) {
            m_seen = true;
            m_shown = Clock::now();
            // The click as the program receives it: the button's release handled.
            dialog->Bind(
                wxEVT_BUTTON,
                [this](wxCommandEvent& event) {
                    at = Clock::now();
                    event.Skip();
                },
                wxID_CANCEL);
            // The dialog hides when the job was told to stop (its -1 handled).
            dialog->Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
                if (!event.IsShown() && gone == Clock::time_point()) {
                    gone = Clock::now();
                }
                event.Skip();
            });
            return;
        }
        if (Ms(m_shown) < m_afterMs) {
            return;
        }
        clicked = true;
        m_timer.Stop();
        m_click.At(cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2);
    }
    int m_afterMs;
    bool m_seen = false;
    Clock::time_point m_shown;
    OutsideClick m_click;
    wxTimer m_timer;
};

struct Figures {
    double loadMs = 0;
    double openMs = 0;
    double analysisMs = 0;
    double firstPagesUs = 0;
    double spreadPagesUs = 0;
    double endMs = 0;
    double findMs = 0;
    uint64_t rows = 0;
};

class WindowRun {
public:
    explicit WindowRun(std::string path) : m_path(std::move(path)) {
        m_frame = new MainFrame("Tarvine", wxDefaultPosition, wxSize(1280, 830));
        m_frame->Show();
        PumpUntil([&] { return m_frame->IsShownOnScreen(); });
        Pump(300);
    }
    ~WindowRun() {
        m_frame->Close(true);
        Pump(200);
    }

    // Closes of CloseDuringAnalysis handled only after the analysis had ended.
    int endedFirst = 0;

    // Opens the file and shows its first rows; false when it did not open.
    bool Open(Figures& figures) {
        const Clock::time_point start = Clock::now();
        m_frame->OpenTraceFile(m_path);
        figures.loadMs = Ms(start);
        wxAuiNotebook* book = m_frame->GetNotebook();
        if (book->GetPageCount() < 2) {
            return false;
        }
        UpdateEvent event(0);
        TarvineRoot::Instance()->NavigateCurrentPage({_("Packets")}, event);
        m_pane = FindChild<PacketPanel>(book->GetCurrentPage());
        m_list = m_pane != nullptr ? m_pane->GetList() : nullptr;
        if (m_list == nullptr || !ShowRow(0)) {
            return false;
        }
        figures.openMs = Ms(start);
        figures.rows = static_cast<uint64_t>(m_list->GetItemCount());
        if (!PumpUntil([&] { return m_frame->GetPostAnalysisCount() == 0; }, 600000)) {
            return false;
        }
        figures.analysisMs = Ms(start);
        return true;
    }

    // Pages down from the top, then pages spread over the file, then the end.
    void Scroll(Figures& figures, int pages) {
        const long perPage = std::max(1, m_list->GetCountPerPage());
        const long count = m_list->GetItemCount();
        Clock::time_point start = Clock::now();
        for (int i = 1; i <= pages; ++i) {
            ShowRow(std::min(count - 1, perPage * (i + 1) - 1));
        }
        figures.firstPagesUs = Ms(start) * 1000 / pages;
        start = Clock::now();
        for (int i = 1; i <= pages; ++i) {
            ShowRow(count / (pages + 1) * i);
        }
        figures.spreadPagesUs = Ms(start) * 1000 / pages;
        start = Clock::now();
        ShowRow(count - 1);
        figures.endMs = Ms(start);
        ShowRow(0);
    }

    // A text in no summary, from the first row to the last.
    double FindNothing() {
        m_list->SelectOnly(0);
        PacketFindOptions& options = m_pane->GetFindOptions();
        options.pattern = "no such summary text";
        options.scope = PacketFindOptions::SCOPE_SUMMARY;
        AnswerMessages answer;
        const Clock::time_point start = Clock::now();
        m_pane->DoFind();
        return Ms(start);
    }

    // A find or a filter cancelled with a click afterMs into it: from the click to
    // the dialog's hiding (the job told to stop) and to the command's return, into
    // the two lists; nothing when the job ended before the click.
    void CancelFind(int afterMs, std::vector<double>& hidden, std::vector<double>& returned) {
        m_list->SelectOnly(0);
        m_pane->GetFindOptions().pattern = "no such summary text";
        AnswerMessages answer;
        CancelClick click(afterMs);
        m_pane->DoFind();
        Keep(click, hidden, returned);
    }
    void CancelFilter(int afterMs, std::vector<double>& hidden, std::vector<double>& returned) {
        FilterData filter;
        filter.SetName(L"web");
        auto* ports = new RuleDataPort;
        ports->SetDirection(PAIR_EITHER);
        ports->SetPorts1(PORT_LIST, "80");
        ports->SetPorts2(PORT_ANY, "");
        filter.AddRuleData(ports);
        CancelClick click(afterMs);
        m_pane->ApplyFilter(&filter);
        Keep(click, hidden, returned);
        Pump(50);
    }

    // Closes the shown page: milliseconds the close took.
    double Close() {
        m_pane = nullptr;
        m_list = nullptr;
        // As the menu's Close does it, on the selected page.
        wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
        const Clock::time_point start = Clock::now();
        m_frame->ProcessWindowEvent(close);
        const double ms = Ms(start);
        Pump(100);
        return ms;
    }
    // Opens the file anew and, afterMs into its post analysis, asks the page to
    // close through the event queue from another thread, as a click would come,
    // behind whatever the GUI thread has queued: milliseconds until the analysis
    // stopped and the page went, and into told until the close began (the analysis
    // is told to stop there and stops at its next report, within 2000 packets).
    // endedFirst counts the closes the GUI thread came to only after the analysis'
    // end.
    double CloseDuringAnalysis(int afterMs, std::vector<double>& told) {
        // Whether the analysis' end was handled before the close.
        class EndFirst : public wxEventFilter {
        public:
            EndFirst() { wxEvtHandler::AddFilter(this); }
            ~EndFirst() override { wxEvtHandler::RemoveFilter(this); }
            int FilterEvent(wxEvent& event) override {
                if (event.GetEventType() == wxEVT_SLIDER && event.GetId() == ID_POST_ANALYSIS &&
                    static_cast<wxCommandEvent&>(event).GetInt() == -1 && !closed) {
                    ended = true;
                }
                if (event.GetEventType() == wxEVT_MENU && event.GetId() == wxID_CLOSE && !closed) {
                    closed = true;
                    handled = Clock::now();
                }
                return Event_Skip;
            }
            bool ended = false;
            bool closed = false;
            Clock::time_point handled;  // the close's handling began: the analysis is told to stop
        } order;
        m_frame->OpenTraceFile(m_path);
        wxAuiNotebook* book = m_frame->GetNotebook();
        const size_t pages = book->GetPageCount();
        std::atomic<int64_t> queuedAt{0};
        wxEvtHandler* frame = m_frame->GetEventHandler();
        std::thread closer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            queuedAt = Clock::now().time_since_epoch().count();
            frame->QueueEvent(new wxCommandEvent(wxEVT_MENU, wxID_CLOSE));
        });
        PumpUntil([&] { return book->GetPageCount() < pages && m_frame->GetPostAnalysisCount() == 0; });
        const Clock::time_point end = Clock::now();
        closer.join();
        Pump(100);
        const Clock::time_point queued{Clock::duration(queuedAt.load())};
        if (order.ended) {
            ++endedFirst;
        }
        told.push_back(Ms(queued, order.handled));
        return Ms(queued, end);
    }

private:
    static void Keep(const CancelClick& click, std::vector<double>& hidden, std::vector<double>& returned) {
        double toHidden = 0;
        double toReturn = 0;
        if (click.Latency(toHidden, toReturn)) {
            hidden.push_back(toHidden);
            returned.push_back(toReturn);
        }
    }

    // Scrolls row into view and waits until its text was fetched for the paint.
    bool ShowRow(long row) {
        m_list->EnsureVisible(row);
        m_list->Update();  // paints now when the toolkit can
        const auto fetched = [&] { return m_list->GetCache().Contains(static_cast<int32_t>(row)); };
        return fetched() || PumpUntil(fetched, 10000);
    }

    std::string m_path;
    MainFrame* m_frame = nullptr;
    PacketPanel* m_pane = nullptr;
    PacketListCtrl* m_list = nullptr;
};

double Median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Max(const std::vector<double>& values) {
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (!StartProgram(argc, argv, "tarvine-window-bench")) {
        return 1;
    }

    const std::string path = CaptureFile();
    const char* cyclesText = std::getenv("TARVINE_WINDOW_CYCLES");
    const int cycles = cyclesText != nullptr ? std::max(1, std::atoi(cyclesText)) : 10;
    uint64_t packets = 0;
    std::vector<double> reference;
    for (int i = 0; i < 3; ++i) {
        reference.push_back(LibpcapRead(path, packets));
    }
    std::printf("capture %s: %llu packets; libpcap read %.0f ms (best of 3)\n", path.c_str(),
                static_cast<unsigned long long>(packets), *std::min_element(reference.begin(), reference.end()));

    std::vector<double> resident;
    std::vector<double> heapUsed;
    std::vector<Figures> runs;
    std::vector<double> closes, analysisCancels, analysisTold;
    std::vector<double> findHidden, findReturned, filterHidden, filterReturned;
    {
        WindowRun run(path);
        const double before = ResidentMiB();
        const Heap heapBefore = HeapNow();
        std::printf("resident before the first open: %.1f MiB (heap in use %.1f, free kept %.1f)\n", before,
                    heapBefore.used, heapBefore.kept);
        std::printf("%5s %8s %8s %9s %8s %8s %8s %8s %8s %8s %9s %9s %9s\n", "cycle", "load ms", "open ms", "analysis", "page us",
                    "jump us", "end ms", "find ms", "close ms", "open MiB", "closed MiB", "heap used", "heap free");
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            Figures figures;
            if (!run.Open(figures)) {
                std::fprintf(stderr, "the capture did not open in the window\n");
                return 1;
            }
            reference.push_back(LibpcapRead(path, packets));
            run.Scroll(figures, 100);
            figures.findMs = run.FindNothing();
            const double open = ResidentMiB();
            // Cancels in the later cycles, so the first ones show the plain figures.
            if (cycle > cycles / 2) {
                run.CancelFind(150, findHidden, findReturned);
                run.CancelFilter(150, filterHidden, filterReturned);
            }
            closes.push_back(run.Close());
            if (cycle > cycles / 2) {
                analysisCancels.push_back(run.CloseDuringAnalysis(200, analysisTold));
            }
            Pump(200);
            resident.push_back(ResidentMiB());
            const Heap heap = HeapNow();
            heapUsed.push_back(heap.used);
            std::printf("%5d %8.0f %8.0f %9.0f %8.0f %8.0f %8.1f %8.0f %8.1f %8.1f %9.1f %9.1f %9.1f\n", cycle,
                        figures.loadMs, figures.openMs,
                        figures.analysisMs, figures.firstPagesUs, figures.spreadPagesUs, figures.endMs, figures.findMs,
                        closes.back(), open, resident.back(), heap.used, heap.kept);
            runs.push_back(figures);
        }
        const double best = *std::min_element(reference.begin(), reference.end());
        auto medianOf = [&](double Figures::*field) {
            std::vector<double> values;
            for (const Figures& f : runs) {
                values.push_back(f.*field);
            }
            return Median(values);
        };
        std::printf("\nmedians over %d cycles, against the libpcap read of the same file (%.0f ms, best of %zu):\n",
                    cycles, best, reference.size());
        std::printf("  open to first rows  %8.0f ms  %5.2fx\n", medianOf(&Figures::openMs),
                    medianOf(&Figures::openMs) / best);
        std::printf("  open to analysed    %8.0f ms  %5.2fx\n", medianOf(&Figures::analysisMs),
                    medianOf(&Figures::analysisMs) / best);
        std::printf("  page down           %8.0f us  (first 100 pages)\n", medianOf(&Figures::firstPagesUs));
        std::printf("  page jump           %8.0f us  (100 pages spread over the file)\n",
                    medianOf(&Figures::spreadPagesUs));
        std::printf("  jump to the end     %8.1f ms\n", medianOf(&Figures::endMs));
        std::printf("  find (no match)     %8.0f ms  %5.2fx\n", medianOf(&Figures::findMs),
                    medianOf(&Figures::findMs) / best);
        std::printf("  close               %8.1f ms\n", Median(closes));
        std::printf("  cancel find         %8.1f ms median, %.1f ms max to the dialog gone; %.1f, %.1f ms to "
                    "the window back (click to end, %zu runs)\n",
                    Median(findHidden), Max(findHidden), Median(findReturned), Max(findReturned), findHidden.size());
        std::printf("  cancel filter       %8.1f ms median, %.1f ms max to the dialog gone; %.1f, %.1f ms to "
                    "the window back (%zu runs)\n",
                    Median(filterHidden), Max(filterHidden), Median(filterReturned), Max(filterReturned),
                    filterHidden.size());
        std::printf("  cancel analysis     %8.1f ms median, %.1f ms max to the analysis told to stop; %.1f, %.1f ms "
                    "to the page gone (close queued 200 ms into it, %zu runs, %d handled only after its end)\n",
                    Median(analysisTold), Max(analysisTold), Median(analysisCancels), Max(analysisCancels),
                    analysisTold.size(), run.endedFirst);
        std::printf("  resident after close: first %.1f MiB, last %.1f MiB, max %.1f MiB; before the first open %.1f\n",
                    resident.front(), resident.back(), Max(resident), before);
        std::printf("  growth over %d cycles: %.1f MiB after the first close, %.1f MiB above the start\n", cycles,
                    resident.back() - resident.front(), resident.back() - before);
        // The bound a closed trace keeps to: what stays in use after the first close
        // (the views' and the toolkit's one-time caches), and no more after each
        // later one.
        const double bound = heapUsed.front() + kHeapSlackMiB;
        std::printf("  bound: heap in use after every close <= %.1f MiB (first close + %.0f MiB): %s\n", bound,
                    kHeapSlackMiB, Max(heapUsed) <= bound ? "held" : "EXCEEDED");
    }
    TarvineRoot::Destroy();
    SetConfigManager(nullptr);
    IModuleRoot::RealseInstance();
    wxEntryCleanup();
    return 0;
}


