#pragma once

// The rows of the ICMP analysis view: one per counter of the engine's ICMP
// counter block (IVaEngine::GetIcmpCounters), in its order. A message type is a
// top-level row; a code row belongs to the type row above it. Names go through
// the translation catalog.

#include <wx/intl.h>

#include <cstddef>

struct IcmpRow {
    const char* name;
    bool code;  // a code of the last type row above
};

inline constexpr IcmpRow kIcmpRows[] = {
    {wxTRANSLATE("Echo (ping) reply"), false},
    {wxTRANSLATE("Destination unreachable"), false},
    {wxTRANSLATE("Network unreachable"), true},
    {wxTRANSLATE("Host unreachable"), true},
    {wxTRANSLATE("Protocol unreachable"), true},
    {wxTRANSLATE("Port unreachable"), true},
    {wxTRANSLATE("Fragmentation needed"), true},
    {wxTRANSLATE("Source route failed"), true},
    {wxTRANSLATE("Destination network unknown"), true},
    {wxTRANSLATE("Destination host unknown"), true},
    {wxTRANSLATE("Source host isolated"), true},
    {wxTRANSLATE("Network administratively prohibited"), true},
    {wxTRANSLATE("Host administratively prohibited"), true},
    {wxTRANSLATE("Network unreachable for TOS"), true},
    {wxTRANSLATE("Host unreachable for TOS"), true},
    {wxTRANSLATE("Communication administratively filtered"), true},
    {wxTRANSLATE("Host precedence violation"), true},
    {wxTRANSLATE("Precedence cutoff in effect"), true},
    {wxTRANSLATE("Source quench (flow control)"), false},
    {wxTRANSLATE("Redirect"), false},
    {wxTRANSLATE("Redirect for network"), true},
    {wxTRANSLATE("Redirect for host"), true},
    {wxTRANSLATE("Redirect for TOS and network"), true},
    {wxTRANSLATE("Redirect for TOS and host"), true},
    {wxTRANSLATE("Echo (ping) request"), false},
    {wxTRANSLATE("Router advertisement"), false},
    {wxTRANSLATE("Router solicitation"), false},
    {wxTRANSLATE("Time-to-live exceeded"), false},
    {wxTRANSLATE("Time to live exceeded in transit"), true},
    {wxTRANSLATE("Fragment reassembly time exceeded"), true},
    {wxTRANSLATE("Parameter problem"), false},
    {wxTRANSLATE("IP header bad"), true},
    {wxTRANSLATE("Required option missing"), true},
    {wxTRANSLATE("Timestamp request"), false},
    {wxTRANSLATE("Timestamp reply"), false},
    {wxTRANSLATE("Information request"), false},
    {wxTRANSLATE("Information reply"), false},
    {wxTRANSLATE("Address mask request"), false},
    {wxTRANSLATE("Address mask reply"), false},
};
inline constexpr size_t kIcmpRowCount = std::size(kIcmpRows);
static_assert(kIcmpRowCount == 39, "one row per counter of the engine's ICMP block");
