// The start-up cost of a name data file of NameResolver::kMaxDataFileBytes whatever its
// shape: each refused or partly read one against a sound file of as many entries (the
// reference). CPU time is what counts: one load a run of the benchmark, the data
// files read from a configuration folder of the benchmark's own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/config/NameResolver.h"

namespace {

// As many pieces as the largest data file holds, between head and tail.
std::string Filled(const std::string& head, const std::function<std::string(size_t)>& piece,
                   const std::string& tail) {
    std::string text = head;
    for (size_t i = 0;; ++i) {
        const std::string next = piece(i);
        if (text.size() + next.size() + tail.size() > NameResolver::kMaxDataFileBytes) {
            break;
        }
        text += next;
    }
    return text + tail;
}

std::string Octets(size_t i) {
    return std::to_string(10 + (i >> 16) % 200) + "." + std::to_string((i >> 8) & 0xff) + "." +
           std::to_string(i & 0xff);
}

const std::string kHead = "<?xml version=\"1.0\"?>\n<wellknownip>\n<ip entry=\"192.0.2.1\" name=\"Doc\"/>\n";

// A folder of its own for the configuration, removed at exit.
ConfigManagerLocal& Manager() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/tarvine-datafile-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    static ConfigManagerLocal manager;
    static const bool set = [] {
        manager.SetBaseDir(folder);
        std::atexit([] { std::filesystem::remove_all(folder); });
        return true;
    }();
    (void)set;
    return manager;
}

// Loads the data files with text as "wellknownip.xml", once a run.
void LoadAs(benchmark::State& state, const std::string& text) {
    ConfigManagerLocal& manager = Manager();
    std::ofstream(manager.GetConfigDir() + "wellknownip.xml", std::ios::binary | std::ios::trunc) << text;
    for (auto _ : state) {
        NameResolver::SetConfigManager(&manager);
        benchmark::DoNotOptimize(manager.GetUnreadFiles().size());
        // Freeing the tables is the exit's cost, not the start's.
        state.PauseTiming();
        NameResolver::SetConfigManager(nullptr);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The reference: a sound file of distinct entries, as large as a data file may be.
void BM_DataFileSoundEntries(benchmark::State& state) {
    LoadAs(state, Filled(kHead, [](size_t i) { return "<ip entry=\"" + Octets(i) + "\" name=\"n\"/>\n"; },
                         "</wellknownip>\n"));
}
BENCHMARK(BM_DataFileSoundEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DataFileDistinctElementsInOneEntry(benchmark::State& state) {
    LoadAs(state, Filled(kHead + "<ip entry=\"192.0.2.2\" name=\"x\">",
                         [](size_t i) { return "<e" + std::to_string(i) + "/>"; }, "</ip></wellknownip>\n"));
}
BENCHMARK(BM_DataFileDistinctElementsInOneEntry)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DataFileDistinctAttributesOfOneTag(benchmark::State& state) {
    LoadAs(state, Filled(kHead + "<ip entry=\"192.0.2.2\" name=\"x\"",
                         [](size_t i) { return " a" + std::to_string(i) + "=\"\""; }, "/></wellknownip>\n"));
}
BENCHMARK(BM_DataFileDistinctAttributesOfOneTag)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DataFileDistinctAttributePerEntry(benchmark::State& state) {
    LoadAs(state, Filled(kHead,
                         [](size_t i) {
                             return "<ip entry=\"" + Octets(i) + "\" name=\"n\" a" + std::to_string(i) + "=\"\"/>";
                         },
                         "</wellknownip>\n"));
}
BENCHMARK(BM_DataFileDistinctAttributePerEntry)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DataFileDistinctElementsAsEntries(benchmark::State& state) {
    LoadAs(state, Filled(kHead, [](size_t i) { return "<e" + std::to_string(i) + "/>"; }, "</wellknownip>\n"));
}
BENCHMARK(BM_DataFileDistinctElementsAsEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

// Entries without a name: each is left out and counted, the first few named.
void BM_DataFileEntriesWithoutNames(benchmark::State& state) {
    LoadAs(state, Filled(kHead, [](size_t i) { return "<ip entry=\"" + Octets(i) + "\"/>\n"; }, "</wellknownip>\n"));
}
BENCHMARK(BM_DataFileEntriesWithoutNames)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
