// The host views' refresh over a live-sized engine: 5000 IP hosts and 20 000
// conversations made by the real engine from synthetic UDP frames, then the
// GUI-side work of one tick timed: the host list's refresh (only records past
// the rows are fetched), the formatting of one screen of rows (the repaint that
// replaces a model reset), the conversations of a selected host, and the sorts
// (by name: every distinct host resolved once per sort).
//
// Counters: fetched = records read from the engine per tick, resolved = names
// asked of the resolver per sort.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "UdpHostTraffic.h"
#include "gui/hosts/HostCells.h"
#include "gui/hosts/RecordRows.h"
#include "probecore/include/INetHostList.h"
#include "probecore/include/INetMatrixList.h"
#include "probecore/include/NameResolver.h"

namespace {

constexpr uint32_t kHosts = 5000;
constexpr uint32_t kPairs = 20000;
constexpr int kScreenRows = 30;

// 20 000 distinct pairs: host a with a + 1 .. a + 4.
class Traffic : public UdpHostTraffic {
public:
    Traffic() : UdpHostTraffic(kHosts + 1000, kPairs + 4000) {
        for (uint32_t k = 0; k < kPairs; ++k) {
            const uint32_t a = k % kHosts;
            Send(a, (a + 1 + k / kHosts) % kHosts);
        }
    }
};

Traffic& Shared() {
    static Traffic traffic;
    return traffic;
}

AddressNamer Namer(NameResolver* resolver, int64_t* calls) {
    return [resolver, calls](const Address& address) {
        ++*calls;
        return resolver->GetName(address);
    };
}

// One tick of the host list: refresh, then format the rows on screen.
void BM_HostListTick(benchmark::State& state) {
    Traffic& traffic = Shared();
    const INetHostList* list = traffic.Engine().GetNetHostList();
    HostRows<NET_HOST> rows(list);
    rows.Refresh();
    int64_t calls = 0;
    const AddressNamer names = Namer(traffic.Engine().GetNameResolver(), &calls);
    const bool moved = state.range(0) != 0;
    int64_t fetched = 0;
    uint32_t next = 0;
    for (auto _ : state) {
        if (moved) {
            state.PauseTiming();
            traffic.Send(next % kHosts, (next + 7) % kHosts);  // traffic of known hosts
            ++next;
            state.ResumeTiming();
        }
        const RowsRefresh refreshed = rows.Refresh();
        fetched += static_cast<int64_t>(refreshed.appended);
        if (refreshed.changed) {
            for (int row = 0; row < kScreenRows; ++row) {
                for (int column = 0; column < HostRows<NET_HOST>::kColumnCount; ++column) {
                    benchmark::DoNotOptimize(HostCellText(*rows.Row(row), column, names));
                }
            }
        }
    }
    state.counters["rows"] = static_cast<double>(rows.Count());
    state.counters["fetched"] =
        benchmark::Counter(static_cast<double>(fetched), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HostListTick)->Arg(0)->Arg(1)->ArgName("moved");

// The conversations of one selected host after the matrix moved: one scan of the
// engine's 20 000 pairs.
void BM_ConversationsTick(benchmark::State& state) {
    Traffic& traffic = Shared();
    MatrixRows<NET_MATRIX> rows(traffic.Engine().GetNetMatrixList());
    uint8_t bytes[4];
    UdpHostTraffic::HostAddress(42, bytes);
    rows.SetHost(Address(Address::IPV4, bytes));
    for (auto _ : state) {
        state.PauseTiming();
        traffic.Send(42, 43);
        state.ResumeTiming();
        benchmark::DoNotOptimize(rows.Refresh());
    }
    state.counters["pairs"] = static_cast<double>(rows.Count());
}
BENCHMARK(BM_ConversationsTick);

// Sorting the 5000 hosts by a counter and by resolved name.
void BM_HostSort(benchmark::State& state) {
    Traffic& traffic = Shared();
    HostRows<NET_HOST> rows(traffic.Engine().GetNetHostList());
    rows.Refresh();
    int64_t calls = 0;
    const AddressNamer names = Namer(traffic.Engine().GetNameResolver(), &calls);
    const int column = static_cast<int>(state.range(0));
    bool descending = false;
    for (auto _ : state) {
        rows.Sort(column, descending = !descending, column == 0 ? &names : nullptr);
    }
    state.counters["rows"] = static_cast<double>(rows.Count());
    state.counters["resolved"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HostSort)->Arg(0)->Arg(1)->ArgName("column");

// The conversation list of a busy host sorted by name: the host itself, in every
// row, is resolved once.
void BM_ConversationSortByName(benchmark::State& state) {
    Traffic& traffic = Shared();
    MatrixRows<NET_MATRIX> rows(traffic.Engine().GetNetMatrixList());
    uint8_t bytes[4];
    UdpHostTraffic::HostAddress(7, bytes);
    rows.SetHost(Address(Address::IPV4, bytes));
    int64_t calls = 0;
    const AddressNamer names = Namer(traffic.Engine().GetNameResolver(), &calls);
    for (auto _ : state) {
        rows.Sort(1, false, &names);
    }
    state.counters["pairs"] = static_cast<double>(rows.Count());
    state.counters["resolved"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ConversationSortByName);

// A tick that brings one new host: one record fetched, whatever the rows held.
void BM_HostListNewHost(benchmark::State& state) {
    Traffic& traffic = Shared();
    HostRows<NET_HOST> rows(traffic.Engine().GetNetHostList());
    rows.Refresh();
    int64_t fetched = 0;
    uint32_t next = kHosts;
    for (auto _ : state) {
        state.PauseTiming();
        if (next < kHosts + 900) {
            traffic.Send(next++, 0);
        } else {
            traffic.Send(0, 1);
        }
        state.ResumeTiming();
        fetched += static_cast<int64_t>(rows.Refresh().appended);
    }
    state.counters["rows"] = static_cast<double>(rows.Count());
    state.counters["fetched"] =
        benchmark::Counter(static_cast<double>(fetched), benchmark::Counter::kAvgIterations);
}
// Last: it adds hosts to the shared engine.
BENCHMARK(BM_HostListNewHost)->Iterations(900);

}  // namespace
