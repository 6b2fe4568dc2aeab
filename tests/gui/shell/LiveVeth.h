#pragma once

// What the live tests share: the adapter of a test veth pair as the monitor
// lists it.

#include <string>

#include "probecore/include/AdapterInfo.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/shell/VethPair.h"

// The listed adapter of veth; empty, with why set, when the pair could not be
// made or the capture library does not list it.
inline AdapterInfo VethAdapter(const VethPair& veth, std::string& why) {
    if (!veth.Ok()) {
        why = veth.Why();
        return AdapterInfo();
    }
    AdapterInfo adapter = ListedAdapter(veth.Name());
    if (adapter.name.empty()) {
        why = "the capture library does not list " + veth.Name();
    }
    return adapter;
}

// In a test body: a test veth pair named veth and its listed adapter named
// adapter, or the test skipped (no monitor, no pair, not listed).
#define LIVE_VETH_OR_SKIP(veth, adapter)                    \
    SKIP_WITHOUT_MONITOR();                                 \
    VethPair veth;                                          \
    std::string veth##Why;                                  \
    const AdapterInfo adapter = VethAdapter(veth, veth##Why); \
    if (adapter.name.empty()) {                             \
        GTEST_SKIP() << veth##Why;                          \
    }
