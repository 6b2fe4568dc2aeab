#include "probecore/stats/IpReassFrame.h"

IpReassFrame::~IpReassFrame() = default;
