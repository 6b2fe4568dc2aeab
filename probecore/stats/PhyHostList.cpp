/*
 * Feeds each frame's MAC pair to the inherited host table, destination first.
 */
#include "probecore/stats/PhyHostList.h"

PhyHostList::PhyHostList(uint32_t limit) : HostList(limit) {}

bool PhyHostList::Process(ConstructFrame& frame) {
    Count(frame.dstMac, frame.srcMac, frame);
    return true;
}
