#include "probecore/stats/PortMap.h"

PortMap::PortMap() {
    // Ports are 0-65535, so keys above them are free to reserve.
    m_ports.set_empty_key(0x10000);
    m_ports.set_deleted_key(0x10001);
}

void PortMap::Set(uint16_t port, uint16_t appId, uint16_t transMask) {
    m_ports[port] = Entry{appId, transMask};
}

uint16_t PortMap::Lookup(uint16_t port, uint16_t mask) const {
    const auto it = m_ports.find(port);
    if (it == m_ports.end() || (it->second.transMask & mask) == 0) {
        return kNoApp;
    }
    return it->second.appId;
}
