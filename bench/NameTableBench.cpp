// Name lookups: the views resolve every address they show at every refresh, and both sides
// of every comparison when they sort by name. Each lookup benchmark makes a million lookups.
//
// BM_NameTableLoadChosenKeys: the load of a full IPv4 table whose addresses the standard
// library's hash puts into the first 16 buckets of an index of 2^16 (picked by that
// hash itself), against one of ordinary addresses, in the same run: "chosen/ordinary".
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "ScratchFolder.h"

#include "basekit/Address.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/config/NameResolver.h"
#include "probecore/config/NameTableLocal.h"

namespace {

constexpr int64_t kLookups = 1000000;

uint8_t Octet(unsigned value, unsigned shift) {
    return static_cast<uint8_t>(value >> shift);
}

// A full physical table; the queries alternate between its addresses and unknown ones.
struct FullTable {
    FullTable() {
        for (unsigned i = 0; i < kMaxNameEntries; ++i) {
            const uint8_t mac[6] = {0x02, 0, 0, Octet(i, 16), Octet(i, 8), Octet(i, 0)};
            const std::string text = Address(Address::MAC, mac).ToString();
            table.AddEntry(ENTRY_NAME_PHYSICAL, {std::wstring(text.begin(), text.end()), L"host", 0}, false);
        }
        for (unsigned i = 0; i < 2 * kMaxNameEntries; ++i) {
            queries.push_back(table.GetEntries(ENTRY_NAME_PHYSICAL)[i / 2].entry);
            if (i % 2 != 0) {
                queries.back()[0] = L'f';
            }
        }
    }
    NameTableLocal table;
    std::vector<std::wstring> queries;
};

std::string ProgramFolder() {
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    const std::string exe(path, n > 0 ? size_t(n) : 0);
    return exe.substr(0, exe.rfind('/') + 1);
}

}  // namespace

static void BM_NameTableGetName(benchmark::State& state) {
    static FullTable full;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(full.table.GetName(ENTRY_NAME_PHYSICAL, full.queries[i]));
        i = i + 1 == full.queries.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_NameTableGetName)->Iterations(kLookups);

// The whole resolver over the shipped vendor table beside the program: MAC addresses of
// many vendors, none in the name table, so each call asks the name table and the vendors.
static void BM_NameResolverGetNameMac(benchmark::State& state) {
    static ConfigManagerLocal manager;
    manager.SetBaseDir(ProgramFolder());
    NameResolver::SetConfigManager(&manager);
    const NameResolver resolver;
    std::vector<Address> addresses;
    for (unsigned i = 0; i < 4096; ++i) {
        const uint8_t mac[6] = {0x00,       Octet(i * 2654435761u, 24), Octet(i * 2654435761u, 16), 1, 2,
                                Octet(i, 0)};
        addresses.emplace_back(Address::MAC, mac);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(resolver.GetName(addresses[i]));
        i = (i + 1) % addresses.size();
    }
}
BENCHMARK(BM_NameResolverGetNameMac)->Iterations(kLookups);

namespace {

std::wstring Ipv4Text(uint32_t address) {
    return std::to_wstring(address >> 24) + L'.' + std::to_wstring((address >> 16) & 0xFF) + L'.' +
           std::to_wstring((address >> 8) & 0xFF) + L'.' + std::to_wstring(address & 0xFF);
}

// A table of kMaxNameEntries IPv4 names saved at path; chosen: addresses crowding an
// unkeyed index.
void SaveTable(const std::string& path, bool chosen) {
    NameTableLocal table;
    unsigned added = 0;
    for (uint32_t i = 0; added < kMaxNameEntries; ++i) {
        const std::wstring address = Ipv4Text(0x0A000000u + (chosen ? i : i * 7919u));
        if (chosen && (std::hash<std::wstring>()(address) & 0xFFFF) >= 16) {
            continue;
        }
        table.AddEntry(ENTRY_NAME_IP, {address, L"n" + address, 0}, false);
        ++added;
    }
    table.Save(path);
}

double LoadSeconds(const std::string& path) {
    NameTableLocal table;
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = table.Load(path);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return loaded && table.GetEntries(ENTRY_NAME_IP).size() == kMaxNameEntries ? took.count() : -1.0;
}

}  // namespace

static void BM_NameTableLoadChosenKeys(benchmark::State& state) {
    static const benchsupport::ScratchFolder folder("tarvine-nametable-bench");
    const std::string ordinaryFile = folder.Path() + "ordinary.xml";
    const std::string chosenFile = folder.Path() + "chosen.xml";
    SaveTable(ordinaryFile, false);
    SaveTable(chosenFile, true);
    double ordinarySeconds = 0.0;
    double chosenSeconds = 0.0;
    for (auto _ : state) {
        const double ordinary = LoadSeconds(ordinaryFile);
        const double chosen = LoadSeconds(chosenFile);
        if (ordinary < 0 || chosen < 0) {
            state.SkipWithError("a table did not load whole");
            return;
        }
        ordinarySeconds += ordinary;
        chosenSeconds += chosen;
        state.SetIterationTime(chosen);
    }
    state.counters["ordinary ms"] = 1000 * ordinarySeconds / static_cast<double>(state.iterations());
    state.counters["chosen ms"] = 1000 * chosenSeconds / static_cast<double>(state.iterations());
    state.counters["chosen/ordinary"] = chosenSeconds / ordinarySeconds;
}
BENCHMARK(BM_NameTableLoadChosenKeys)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
