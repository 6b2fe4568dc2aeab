/*
 * Counts source first, so a new record's A is the sender.
 */
#include "probecore/stats/NetMatrixList.h"

NetMatrixList::NetMatrixList(uint32_t limit) : MatrixList(limit) {}

bool NetMatrixList::Process(ConstructFrame& frame) {
    Count(frame.srcIp, frame.dstIp, frame);
    return true;
}
