#pragma once

#include <cstdint>

// Idle limits of the host, conversation and ARP tables, in ns of frame time.

// A host or conversation record may be reused after this long without a frame.
constexpr uint64_t kRecycleIdle = 30000000000ULL;

// now - then, 0 when now is earlier (frame times may step back; ages never wrap).
constexpr uint64_t Age(uint64_t then, uint64_t now) {
    return now > then ? now - then : 0;
}

// True when a record last seen at lastSeen may be reused at now: idle for at
// least kRecycleIdle (exactly 30 s is enough).
constexpr bool IdleLongEnough(uint64_t lastSeen, uint64_t now) {
    return Age(lastSeen, now) >= kRecycleIdle;
}
