/*
 * Feeds each frame's MAC pair to the inherited conversation table, source first.
 */
#include "probecore/stats/PhyMatrixList.h"

PhyMatrixList::PhyMatrixList(uint32_t limit) : MatrixList(limit) {}

bool PhyMatrixList::Process(ConstructFrame& frame) {
    Count(frame.srcMac, frame.dstMac, frame);
    return true;
}
