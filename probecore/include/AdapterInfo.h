#pragma once

#include <cstdint>
#include <string>

#include "basekit/Address.h"

// One capture adapter as the live monitor lists and opens it.
struct AdapterInfo {
    // type values
    static constexpr int LOOPBACK = 1;  // the pseudo adapter: monitoring with no packets read
    static constexpr int NETWORK = 2;

    std::string name;         // the capture library's device name
    std::string description;  // display text
    int type = NETWORK;
    Address ipAddress;  // the first address (IPv4 or IPv6), or empty
    Address netmask;    // the IPv4 netmask of it, or empty
    Address macAddress;
    uint32_t linkSpeed = 0;  // 100 bit/s units; 0 unknown
    uint32_t linkUp = 0;     // non-zero: carrier present
    uint32_t maxFrameSize = 0;  // bytes; 0 unknown
};
