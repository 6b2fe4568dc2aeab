#pragma once

#include <cstdint>

#include "basekit/Address.h"
#include "probecore/include/SharedValues.h"

// One QQ account seen on the network. Written by the engine's packet thread; the GUI
// thread reads it through AppObject::GetTableItem (1000, i) without a lock: every
// field but lastTime is fixed before the record is listed.
struct QQAccount {
    uint32_t number = 0;
    Address client;              // the client address of the flow that showed it first
    uint32_t clientVersion = 0;  // a 16-bit value, of that flow
    uint64_t firstTime = 0;      // ns
    Relaxed<uint64_t> lastTime;  // ns
};
