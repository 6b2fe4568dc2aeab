// The merge of a file's entries by key (MergeByKey) with keys a file chose against
// ordinary ones: IPv4 addresses as a name table spells them, the chosen ones picked
// so that an unsalted std::hash puts them all within a few hundred slots of the key table;
// the ordinary ones run through the address space. Each iteration merges the
// ordinary keys and then the chosen ones into an empty list; "chosen/ordinary" is
// the ratio of the two times in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "probecore/config/MergeByKey.h"

namespace {

constexpr size_t kKeys = 20000;

std::wstring Ipv4Text(uint32_t address) {
    return std::to_wstring(address >> 24) + L'.' + std::to_wstring((address >> 16) & 0xFF) + L'.' +
           std::to_wstring((address >> 8) & 0xFF) + L'.' + std::to_wstring(address & 0xFF);
}

// The slots of the key table a merge of kKeys entries makes (KeyPositions).
size_t TableSlots() {
    size_t slots = 16;
    while (slots < 2 * kKeys) {
        slots *= 2;
    }
    return slots;
}

std::vector<std::wstring> OrdinaryKeys() {
    std::vector<std::wstring> keys;
    for (uint32_t i = 0; keys.size() < kKeys; ++i) {
        keys.push_back(Ipv4Text(0x0A000000u + i * 7919u));
    }
    return keys;
}

// Addresses whose unsalted hash falls within the table's first 256 slots.
std::vector<std::wstring> ChosenKeys() {
    const size_t mask = TableSlots() - 1;
    std::vector<std::wstring> keys;
    for (uint32_t i = 0; keys.size() < kKeys; ++i) {
        std::wstring key = Ipv4Text(0x0A000000u + i);
        if ((std::hash<std::wstring_view>()(key) & mask) < 256) {
            keys.push_back(std::move(key));
        }
    }
    return keys;
}

double MergeSeconds(const std::vector<std::wstring>& keys) {
    std::vector<std::wstring> list;
    std::vector<std::wstring> from = keys;
    ImportCounts counts;
    const auto start = std::chrono::steady_clock::now();
    MergeByKey(
        list, from, kKeys, counts, [](const std::wstring& key) -> const std::wstring& { return key; },
        [](const std::wstring&) { return true; }, [](std::wstring&, std::wstring&) {}, [](std::wstring&) {},
        [] {});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(list.data());
    if (counts.added != kKeys) {
        return -1.0;
    }
    return took.count();
}

}  // namespace

static void BM_MergeChosenKeys(benchmark::State& state) {
    static const std::vector<std::wstring> ordinary = OrdinaryKeys();
    static const std::vector<std::wstring> chosen = ChosenKeys();
    double ordinarySeconds = 0.0;
    double chosenSeconds = 0.0;
    for (auto _ : state) {
        const double reference = MergeSeconds(ordinary);
        const double seconds = MergeSeconds(chosen);
        if (reference < 0 || seconds < 0) {
            state.SkipWithError("a merge lost keys");
            return;
        }
        ordinarySeconds += reference;
        chosenSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ordinary ms"] = ordinarySeconds * 1e3 / double(state.iterations());
    state.counters["chosen ms"] = chosenSeconds * 1e3 / double(state.iterations());
    state.counters["chosen/ordinary"] = chosenSeconds / ordinarySeconds;
}
BENCHMARK(BM_MergeChosenKeys)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
