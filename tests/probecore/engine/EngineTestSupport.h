#pragma once

// The engine facade, configuration and trace-file object tests: a configuration
// manager loaded from the shipped defaults in a folder of its own, and small
// libpcap files written byte by byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../TestClock.h"
#include "../config/ConfigTestSupport.h"
#include "FrameBytes.h"
#include "dissect/TraceFileBytes.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/include/IGraphConfig.h"
#include "probecore/include/IPktEventConfig.h"
#include "probecore/include/IStatEventConfig.h"

namespace enginetest {

using frametest::Bytes;

using testclock::kSecond;

// A configuration manager over a fresh folder holding the shipped data files:
// every component as the shipped default files make it, but for the shipped graphs and packet and statistic
// events, which are switched off unless defaults is set. Tests change the
// components through their interfaces.
class TestConfig {
public:
    explicit TestConfig(bool defaults = false) {
        // The shipped files, where the manager looks for them beside a program.
        const std::filesystem::path shipped = std::string(TARVINE_TEST_DIR) + "/../probecore/config/data";
        std::filesystem::create_directories(m_dir.Path() + "config");
        for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
            if (entry.path().extension() == ".dft" || entry.path().extension() == ".xml") {
                std::filesystem::copy_file(entry.path(), m_dir.Path() + "config/" + entry.path().filename().string());
            }
        }
        m_manager.SetBaseDir(m_dir.Path());
        m_manager.LoadAll();
        if (!defaults) {
            m_manager.GetGraphConfig()->EnableAllGraphs(false);
            m_manager.GetPktEventConfig()->EnableAllEvents(false);
            m_manager.GetStatEventConfig()->EnableAllEvents(false);
        }
    }
    ConfigManagerLocal& operator*() { return m_manager; }
    ConfigManagerLocal* operator->() { return &m_manager; }
    const std::string& Dir() const { return m_dir.Path(); }

private:
    configtest::TempDir m_dir;  // outlives the manager, which saves into it at its end
    ConfigManagerLocal m_manager;
};

// One packet of a test file: its bytes and time (ns since 1970).
struct TestPacket {
    Bytes bytes;
    uint64_t time = 0;
    uint32_t wireLength = 0;  // 0: the bytes' size
};

// A nanosecond libpcap file of packets with link type linkType (1 Ethernet).
inline void WritePcap(const std::string& path, const std::vector<TestPacket>& packets, uint32_t linkType = 1) {
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    uint8_t header[24] = {};
    PutLE32(header, 0xa1b23c4d);
    PutLE16(header + 4, 2);
    PutLE16(header + 6, 4);
    PutLE32(header + 16, 262144);
    PutLE32(header + 20, linkType);
    fwrite(header, 1, sizeof header, out);
    for (const TestPacket& packet : packets) {
        uint8_t record[16];
        PutLE32(record, static_cast<uint32_t>(packet.time / kSecond));
        PutLE32(record + 4, static_cast<uint32_t>(packet.time % kSecond));
        PutLE32(record + 8, static_cast<uint32_t>(packet.bytes.size()));
        PutLE32(record + 12,
                packet.wireLength != 0 ? packet.wireLength : static_cast<uint32_t>(packet.bytes.size()));
        fwrite(record, 1, sizeof record, out);
        if (!packet.bytes.empty()) {
            fwrite(packet.bytes.data(), 1, packet.bytes.size(), out);
        }
    }
    fclose(out);
}

// A 60-byte UDP frame 10.0.0.1:srcPort > 10.0.0.2:dstPort with 18 bytes of data.
inline Bytes UdpFrame(uint16_t srcPort = 1024, uint16_t dstPort = 9) {
    using namespace frametest;
    return Eth(0x0800) + Ipv4(5, 46, 0, 17) + Udp(srcPort, dstPort, 26) + Pad(18, 'x');
}

// count UDP frames, the first at start, each step ns after the one before.
inline std::vector<TestPacket> Evenly(uint32_t count, uint64_t start, uint64_t step) {
    std::vector<TestPacket> packets(count);
    const Bytes frame = UdpFrame();
    for (uint32_t i = 0; i < count; ++i) {
        packets[i] = {frame, start + i * step};
    }
    return packets;
}

}  // namespace enginetest
