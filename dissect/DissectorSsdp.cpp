/*
 * Registers the HTTP decoder under the SSDP names; the constructor adds nothing but the two port
 * entries.
 */
#include "dissect/DissectorSsdp.h"

namespace {

constexpr Dissector::TableEntry kSsdpRegistrations[] = {
    {"tcp.port", 1900, "SSDP"},
    {"udp.port", 1900, "SSDP"},
};

}  // namespace

DissectorSsdp::DissectorSsdp(DissectorRegistry& registry)
    : DissectorHttp(registry, "Simple Service Discovery Protocol", "SSDP") {
    RegisterIn(kSsdpRegistrations);
}
