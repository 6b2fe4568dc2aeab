#pragma once

#include <cstdint>
#include <string_view>

#include "basekit/Address.h"
#include "probecore/include/ProbeCoreExport.h"

// Reading DNS messages for the DNS application: bounded by the message, never past it.

// The number of bytes the encoded name at offset occupies, without building its text:
// labels up to a zero byte (which counts), or up to a compression pointer (both of
// its bytes count), or up to a reserved label type (that byte counts). A name that
// runs to the end of the message occupies the rest of it; nothing is counted past
// the end. 0 when offset is not inside the message.
PROBECORE_API int32_t DnsSkipName(const uint8_t* message, int32_t length, int32_t offset);

// The IPv4 address a reverse-lookup name stands for: exactly four decimal labels of
// 0 to 255 followed by "in-addr.arpa" (letter case ignored), read in reverse order
// ("7.2.0.192.in-addr.arpa" is 192.0.2.7). False for any other name.
PROBECORE_API bool ParseReverseName(std::string_view name, Address& address);
