#include "probecore/engine/PacketScreen.h"

#include <algorithm>

void PacketScreen::AddPorts(const std::vector<uint64_t>& ports) {
    if (m_ports.size() < ports.size()) {
        m_ports.resize(ports.size(), 0);
    }
    for (size_t i = 0; i < ports.size(); ++i) {
        m_ports[i] |= ports[i];
    }
    // A set without ports adds nothing, and keeps the test off the bits.
    if (std::all_of(m_ports.begin(), m_ports.end(), [](uint64_t word) { return word == 0; })) {
        m_ports.clear();
    }
}

void PacketScreen::Add(const PacketScreen& other) {
    m_any = m_any || other.m_any;
    m_errorMask |= other.m_errorMask;
    AddPorts(other.m_ports);
}
