// Name lookups: the views resolve every address they show at every refresh, and both sides
// of every comparison when they sort by name. Each benchmark makes a million lookups.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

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
