// Matches per second of a compiled 10-rule filter over the large capture
// (LargeCapture.h), beside the same pass without the filter in the same run: read
// and ConstructFrame::Construct; then read, construct and Filter::Match. The
// filter's own rate is packets / (time with it - time without it).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "LargeCapture.h"
#include "basekit/DataBuffer.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/Filter.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/RuleData.h"

using namespace benchcapture;

namespace {

// Ten rules of every kind, as a user's display filter might hold; few frames pass
// any of them, so most frames are tested by all ten.
std::unique_ptr<Filter> TenRules() {
    FilterData data;
    auto* ports = new RuleDataPort;
    ports->SetPorts1(PORT_LIST, "8080,8443");
    data.AddRuleData(ports);
    auto* range = new RuleDataPort;
    range->SetDirection(PAIR_FIRST_TO_SECOND);
    range->SetPorts1(PORT_RANGE, "6000-6100");
    data.AddRuleData(range);
    auto* pair = new RuleDataAddress;
    pair->SetAddress1(ADDRESS_IPV4, "10.99.2.10");
    pair->SetAddress2(ADDRESS_IPV4, "10.99.2.20");
    data.AddRuleData(pair);
    auto* mac = new RuleDataAddress;
    mac->SetDirection(PAIR_FIRST_TO_SECOND);
    mac->SetAddress1(ADDRESS_MAC, "02:00:00:00:00:01");
    data.AddRuleData(mac);
    auto* proto = new RuleDataProto;
    proto->SetProtoType(PROTOCOL_ETHERNET);
    proto->SetProtoValue(0x88CC);
    data.AddRuleData(proto);
    auto* agent = new RuleDataPattern;
    agent->SetPattern(PATTERN_TEXT, L"user-agent: wget", ENCODE_ASCII, true);
    agent->SetOffset(FROM_APPLICATION, 0, 0);
    data.AddRuleData(agent);
    auto* hex = new RuleDataPattern;
    hex->SetPattern(PATTERN_HEX, L"de ad be ef", ENCODE_ASCII, false);
    data.AddRuleData(hex);
    auto* ttl = new RuleDataValue;
    ttl->SetOffset(FROM_NETWORK, 8);
    ttl->SetOptorValue(OP_GREATER, 200, false);
    data.AddRuleData(ttl);
    auto* length = new RuleDataLength;
    length->SetMinLength(1519);
    data.AddRuleData(length);
    auto* errors = new RuleDataError;
    errors->SetErrors(0xFF);
    data.AddRuleData(errors);
    return data.CreateFilter();
}

void BM_Filter(benchmark::State& state, bool match) {
    auto file = Open(LargeFile(TRACE_FILE_LIBPCAP));
    if (file == nullptr || file->BuildIndex(nullptr, nullptr) != RESULT_OK) {
        state.SkipWithError("no capture");
        return;
    }
    const std::unique_ptr<Filter> filter = TenRules();
    DataBuffer buffer;
    ConstructFrame frame;
    ConstructFailures failures;
    uint64_t packets = 0;
    uint64_t passed = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
            FrameData record;
            if (file->GetPacket(i, &buffer, &record) != RESULT_OK) {
                continue;
            }
            ++packets;
            frame.SetPacket(record, i);
            frame.ConstructLogged(4, failures);
            if (match) {
                passed += filter->Match(frame);
            }
        }
    }
    benchmark::DoNotOptimize(passed);
    SetPacketRate(state, packets);
    state.counters["passed"] = static_cast<double>(passed);
}

BENCHMARK_CAPTURE(BM_Filter, construct, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, construct_and_match, true)->Unit(benchmark::kMillisecond);

}  // namespace
