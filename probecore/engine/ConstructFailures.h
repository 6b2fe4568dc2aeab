#pragma once

#include <cstdint>

// The frames of one packet source whose parse threw in ConstructLogged: the count
// that thins its log lines. Owned by the source and kept as long as it is (its
// receive thread may make a new frame each run period, after each pause and Reset
// All), so that its lines stay thinned and no other source's failures thin them.
// Written on the source's packet thread only.
struct ConstructFailures {
    uint32_t count = 0;
};
