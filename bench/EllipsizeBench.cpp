// Shortening a text to a width (EllipsizeText) against the reference algorithm it
// replaces, which measures every shorter prefix with "..." from the whole text
// down until one fits, in the same run: a port list of 100, 10,000 and 100,000
// characters cut to 200 pixels, as a rule's detail box cuts its summary. "us" is
// the time of one shortening, "ratio" the reference's time over the new one's.
// The reference at 100,000 characters would take many minutes: past kWhole
// measures it is timed over its first kSampled and the rest counted at the same
// cost a character measured ("estimated" 1 then).
// BM_EllipsizeFits: a port list of 64 to 1,000 characters that fits its width, as
// the packet list's message column shows most messages, against one measure of the
// same text ("measures": its time over one measure's; 1 is the goal).
//
// Needs a display (the toolkit draws text): xvfb-run -a build/bin/EllipsizeBench
#include <benchmark/benchmark.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "GuiStart.h"
#include "gui/kit/DrawHelpers.h"

namespace {

constexpr int kWidth = 200;
constexpr size_t kSampled = 200;
constexpr size_t kWhole = 20000;  // measures the reference may take in full

// The reference: the longest prefix with "..." that fits, found from the longest
// down, at most `measures` measures; the characters measured are added to measured.
wxString ReferenceEllipsize(wxDC& dc, const wxString& text, int maxWidth, size_t measures, double& measured) {
    measured += static_cast<double>(text.length());
    if (dc.GetTextExtent(text).x <= maxWidth) {
        return text;
    }
    wxString candidate;
    for (size_t n = text.length() + 1; n-- > 0 && measures-- > 0;) {
        candidate = text.Left(n) + "...";
        measured += static_cast<double>(candidate.length());
        if (dc.GetTextExtent(candidate).x <= maxWidth) {
            break;
        }
    }
    return candidate;
}

wxString PortList(size_t length) {
    wxString text;
    for (int port = 10000; text.length() < length; ++port) {
        text << port << ",";
    }
    return text.Left(length);
}

// The best of rounds rounds of calls calls, a call's share.
template <class Shorten>
double BestSeconds(int rounds, int calls, const Shorten& shorten) {
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) {
            benchmark::DoNotOptimize(shorten());
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best / calls;
}

// The thread's CPU time of calls calls, a call's share.
template <class Call>
double ThreadSeconds(int calls, const Call& call) {
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const double start = now();
    for (int i = 0; i < calls; ++i) {
        benchmark::DoNotOptimize(call());
    }
    return (now() - start) / calls;
}

void BM_Ellipsize(benchmark::State& state) {
    if (!StartGui("EllipsizeBench")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const auto length = static_cast<size_t>(state.range(0));
    const wxString text = PortList(length);
    wxBitmap bitmap(kWidth, 20);
    wxMemoryDC dc(bitmap);
    const wxString shown = EllipsizeText(dc, text, kWidth);
    double fresh = 0;
    double reference = 0;
    bool estimated = false;
    for (auto _ : state) {
        fresh = BestSeconds(5, 100, [&] { return EllipsizeText(dc, text, kWidth); });
        // Every prefix from the whole text down to the one shown, and the whole text.
        const size_t all = text.length() - (shown.length() - 3) + 2;
        estimated = all > kWhole;
        double sampled = 0;
        wxString referenceShown;
        const double seconds = BestSeconds(1, 1, [&] {
            referenceShown = ReferenceEllipsize(dc, text, kWidth, estimated ? kSampled : all, sampled);
            return referenceShown;
        });
        if (estimated) {
            // Characters the whole reference measures: the whole text and each prefix.
            const double first = static_cast<double>(shown.length());
            const double last = static_cast<double>(text.length()) + 3;
            const double total = static_cast<double>(text.length()) + (first + last) / 2 * (last - first + 1);
            reference = seconds * total / sampled;
        } else {
            reference = seconds;
            if (referenceShown != shown) {
                state.SkipWithError("the reference shows another text");
                return;
            }
        }
        state.SetIterationTime(fresh);
    }
    state.counters["us"] = fresh * 1e6;
    state.counters["us reference"] = reference * 1e6;
    state.counters["ratio"] = reference / fresh;
    state.counters["estimated"] = estimated ? 1 : 0;
}

void BM_EllipsizeFits(benchmark::State& state) {
    if (!StartGui("EllipsizeBench")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const wxString text = PortList(static_cast<size_t>(state.range(0)));
    wxBitmap bitmap(kWidth, 20);
    wxMemoryDC dc(bitmap);
    const int width = dc.GetTextExtent(text).x;
    if (EllipsizeText(dc, text, width) != text) {
        state.SkipWithError("the text does not fit its own width");
        return;
    }
    double fresh = 0;
    double one = 0;
    for (auto _ : state) {
        // Rounds of each in turn, the best of each kept, in the thread's own CPU time:
        // a busy machine slows neither.
        one = 1e9;
        fresh = 1e9;
        for (int round = 0; round < 20; ++round) {
            one = std::min(one, ThreadSeconds(50, [&] { return dc.GetTextExtent(text); }));
            fresh = std::min(fresh, ThreadSeconds(50, [&] { return EllipsizeText(dc, text, width); }));
        }
        state.SetIterationTime(fresh);
    }
    state.counters["us"] = fresh * 1e6;
    state.counters["us one measure"] = one * 1e6;
    state.counters["measures"] = fresh / one;
}

}  // namespace

BENCHMARK(BM_Ellipsize)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EllipsizeFits)
    ->Arg(65)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
