// Internet checksum over full-size Ethernet payloads: run for every IPv4, TCP
// and UDP header the engine and the dissectors see.
#include <benchmark/benchmark.h>

#include <vector>

#include "basekit/VaeUtil.h"

static void BM_CheckSum1500(benchmark::State& state) {
    std::vector<uint8_t> payload(1500);
    for (size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<uint8_t>(i * 31 + 7);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(VaeUtil::CalcCheckSum(payload.data(), static_cast<uint32_t>(payload.size())));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payload.size()));
}
BENCHMARK(BM_CheckSum1500);

static void BM_CheckSumPseudoHeader(benchmark::State& state) {
    std::vector<uint8_t> segment(1480, 0x5a);
    const uint8_t src[4] = {10, 0, 0, 1}, dst[4] = {10, 0, 0, 2}, proto[4] = {0, 6, 0x05, 0xc8};
    const vec_t pieces[] = {{src, 4}, {dst, 4}, {proto, 4}, {segment.data(), 1480}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(VaeUtil::CalcCheckSum(pieces, 4));
    }
}
BENCHMARK(BM_CheckSumPseudoHeader);
