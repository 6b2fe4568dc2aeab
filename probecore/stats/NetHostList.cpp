/*
 * Counts the frame's destination IP, then its source, through HostList.
 */
#include "probecore/stats/NetHostList.h"

NetHostList::NetHostList(uint32_t limit) : HostList(limit) {}

bool NetHostList::Process(ConstructFrame& frame) {
    Count(frame.dstIp, frame.srcIp, frame);
    return true;
}
