#pragma once

// The filter a packet suggests: an address rule between its source and
// destination (the highest-layer addresses, either direction) and, for a TCP or
// UDP packet that is not an IP fragment, a child port rule between its ports.
// No windows.

#include <memory>

class FilterData;
struct PacketInfo;

// Named "Untitled"; the caller owns it.
std::unique_ptr<FilterData> MakePacketFilter(const PacketInfo& info);
