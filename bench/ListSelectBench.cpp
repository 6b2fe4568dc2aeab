// Selecting the last row of a virtual report list alone (ListCtrlEx::SelectOnly),
// as a live packet list with Auto scroll does at every tick, at 2,000 rows and at
// 2,000,000 rows in the same run: "ratio" is the time a selection takes at two
// million rows over the time at two thousand, 1 when the cost does not grow with
// the rows. Each selection clears the one before it (the last row and the one
// before it in turn).
//
// Needs a display (the list is a real window): xvfb-run -a build/bin/ListSelectBench
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>

#include "GuiStart.h"
#include "gui/kit/ListCtrlEx.h"

namespace {

class Rows : public ListCtrlEx {
public:
    explicit Rows(wxWindow* parent) : ListCtrlEx(parent, wxID_ANY) {
        InsertColumn(0, "Row", wxLIST_FORMAT_LEFT, 200);
    }

protected:
    wxString OnGetItemText(long, long) const override { return "row"; }
};

// Seconds one SelectOnly of the last row or the one before takes, best of a few
// rounds of kSelections, in a list of rows rows.
double SelectSeconds(long rows) {
    constexpr int kSelections = 200;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(600, 400));
    auto* list = new Rows(frame);
    list->SetItemCount(rows);
    frame->Show();
    for (int i = 0; i < 20; ++i) {
        wxYield();  // lets the frame map and paint once
    }
    list->SelectOnly(rows - 1);
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSelections; ++i) {
            list->SelectOnly(rows - 1 - (i % 2));
        }
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        wxYield();  // the paints the selections asked for, outside the timing
    }
    frame->Destroy();
    wxYield();
    return best / kSelections;
}

void BM_SelectLastRow(benchmark::State& state) {
    if (!StartGui("ListSelectBench")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    double small = 0;
    double large = 0;
    for (auto _ : state) {
        small = SelectSeconds(2000);
        large = SelectSeconds(2000000);
        state.SetIterationTime(large);
    }
    state.counters["us at 2000 rows"] = small * 1e6;
    state.counters["us at 2000000 rows"] = large * 1e6;
    state.counters["ratio"] = large / small;
}

}  // namespace

BENCHMARK(BM_SelectLastRow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
