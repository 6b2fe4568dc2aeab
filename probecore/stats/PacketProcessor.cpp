/*
 * Gives the statistics processors do-nothing defaults, so each overrides just what it needs.
 */
#include "probecore/stats/PacketProcessor.h"

#include "basekit/VaeLogger.h"

PacketProcessor::~PacketProcessor() = default;

bool PacketProcessor::Process(ConstructFrame& /*frame*/) {
    return false;
}

void PacketProcessor::OnTimer(uint64_t /*now*/, uint64_t /*elapsed*/) {}

void PacketProcessor::Finish() {}

void PacketProcessor::Clear() {}

double PacketProcessor::GetStatistic(uint32_t /*id*/) const {
    return 0.0;
}

double PacketProcessor::UnsupportedCounter(const char* className, uint32_t id, std::atomic_flag& flag) {
    // test_and_set returns the previous state, so of several threads arriving together exactly one
    // logs.
    if (!flag.test_and_set(std::memory_order_relaxed)) {
        VaeLogger::AddLineV("Unsupported counter ID in %s::GetStatistic (id = %u)", className, id);
    }
    return 0.0;
}
