#include "probecore/engine/PacketEventFilter.h"

#include <atomic>

#include "basekit/VaeLogger.h"

PacketEventFilter::~PacketEventFilter() = default;

std::unique_ptr<PacketEventFilter> CompilePacketEventFilter(const std::vector<RuleData*>& /*rules*/) {
    // Compiled rules are not part of this library yet: packet events are kept and
    // logged as such, and match nothing.
    static std::atomic_flag logged = ATOMIC_FLAG_INIT;
    if (!logged.test_and_set()) {
        VaeLogger::AddLine("Packet events can't be compiled: compiled filters are not available");
    }
    return nullptr;
}
