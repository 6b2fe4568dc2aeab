/*
 * Binds the generic event list to packet events: the class passes itself as the first template
 * argument, so the base can reach these static members without virtual calls.
 */
#pragma once

#include <string>

#include "probecore/config/EventListConfig.h"
#include "probecore/include/IPktEventConfig.h"
#include "probecore/include/ProbeCoreExport.h"

// The packet events, "packetevent.xml" (root "pkt_event_config").
class PROBECORE_API PktEventConfigLocal
    : public EventListConfig<PktEventConfigLocal, IPktEventConfig, PacketEvent> {
public:
    static constexpr const char* kRoot = "pkt_event_config";
    static constexpr const char* kLimitLine = "The number of packet events exceeds the limit (%d)";

    static void CheckRanges(const std::string& path, PacketEvent& event);
};
