#pragma once

// Frames for the physical statistics, ARP and table tests, and the replay of a
// shared capture through a real engine.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../TestClock.h"
#include "../../CaptureReference.h"
#include "basekit/DataBuffer.h"
#include "dissect/TraceFileFactory.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/PacketClock.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/stats/HostListLocal.h"
#include "probecore/stats/MatrixListLocal.h"
#include "probecore/stats/PhysicalProcessor.h"

namespace statstest {

using testclock::kSecond;
// Bytes per frame our lengths count beyond tshark's (the check sequence).
constexpr uint64_t kCheckSequence = 4;

// 02:00:00:00:00:n, a host of the tests.
inline Address Mac(uint8_t n) {
    const uint8_t bytes[6] = {2, 0, 0, 0, 0, n};
    return Address(Address::MAC, bytes);
}

// 10.0.0.n.
inline Address Ip(uint8_t n) {
    const uint8_t bytes[4] = {10, 0, 0, n};
    return Address(Address::IPV4, bytes);
}

inline Address MacOf(const char* text) {
    uint8_t bytes[6];
    unsigned values[6];
    std::sscanf(text, "%x:%x:%x:%x:%x:%x", &values[0], &values[1], &values[2], &values[3], &values[4], &values[5]);
    for (int i = 0; i < 6; ++i) {
        bytes[i] = static_cast<uint8_t>(values[i]);
    }
    return Address(Address::MAC, bytes);
}

// A parsed frame record as the tables read it: MAC and IPv4 addresses of hosts
// src and dst, its time, its frame length (check sequence included) and error bits.
inline ConstructFrame TableFrame(uint8_t src, uint8_t dst, uint64_t time, uint32_t length = 64,
                                 uint32_t errors = 0) {
    ConstructFrame frame;
    frame.srcMac = Mac(src);
    frame.dstMac = Mac(dst);
    frame.srcIp = Ip(src);
    frame.dstIp = Ip(dst);
    frame.etherType = 0x0800;
    frame.timestamp = time;
    frame.frameLength = length;
    frame.phyErrors = errors;
    return frame;
}

// An engine with every physical processor on, at the default limits unless given.
inline std::unique_ptr<VaEngine> PhysicalEngine(uint32_t hostLimit = 5000, uint32_t matrixLimit = 5000,
                                                uint32_t vlanLimit = 500) {
    auto engine = std::make_unique<VaEngine>(0, 0, 1, VaEngine::kCrcLength);
    PhysicalOptions& options = engine->GetPhysical().options;
    options = PhysicalOptions{true, true, true, vlanLimit, true, hostLimit, true, matrixLimit};
    engine->Initialize();
    return engine;
}

// Each packet of a shared capture (or of the capture at an absolute path) in
// order, parsed into one reused record: fn(frame, record) for every packet whose
// parse did not throw.
template <class Fn>
void ForEachFrame(const std::string& name, uint32_t crcLength, Fn fn) {
    const std::string path = name.starts_with('/') ? name : capturetest::CapturePath(name);
    DiskTraceFile* raw = nullptr;
    EXPECT_EQ(TraceFileFactory::CreateTraceFile(path.c_str(), raw), RESULT_OK) << name;
    const std::unique_ptr<DiskTraceFile> file(raw);
    if (!file || file->BuildIndex(nullptr, nullptr) != RESULT_OK) {
        ADD_FAILURE() << "cannot index " << name;
        return;
    }
    DataBuffer buffer;
    ConstructFrame frame;
    ConstructFailures failures;
    for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
        FrameData record;
        EXPECT_EQ(file->GetPacket(i, &buffer, &record), RESULT_OK) << name << " packet " << i;
        frame.SetPacket(record, i);
        if (frame.ConstructLogged(crcLength, failures)) {
            fn(frame, record);
        }
    }
}

// Replays a shared capture into engine as a trace file's post analysis does: each
// packet parsed and processed; a tick whenever a packet is more than a second
// after the last one, and once more at the last packet. Returns the last packet's
// time. Finish is the caller's.
inline uint64_t Replay(const std::string& name, VaEngine& engine) {
    PacketClock clock;
    bool started = false;
    uint64_t last = 0;
    ForEachFrame(name, engine.GetCrcLength(), [&](ConstructFrame& frame, const FrameData& record) {
        if (!started) {
            clock.Start(record.timestamp);
            started = true;
        }
        engine.Process(frame);
        uint64_t elapsed = 0;
        if (clock.Advance(record.timestamp, elapsed)) {
            engine.OnTimer(record.timestamp, elapsed);
        }
        last = record.timestamp;
    });
    if (last > clock.GetLast()) {
        engine.OnTimer(last, last - clock.GetLast());
    }
    return last;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fixture table of files/ (tab-separated, "#" lines are comments, a header line
// first): one map from column name to cell per row.
inline std::vector<std::map<std::string, std::string>> FixtureTable(const std::string& name) {
    std::ifstream in(std::string(TARVINE_TEST_DIR) + "/probecore/stats/files/" + name);
    if (!in) {
        ADD_FAILURE() << "cannot read " << name;
    }
    std::vector<std::string> columns;
    std::vector<std::map<std::string, std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream stream(line);
        for (std::string cell; std::getline(stream, cell, '\t');) {
            cells.push_back(cell);
        }
        cells.resize(std::max(cells.size(), columns.size()));
        if (columns.empty()) {
            columns = cells;
            continue;
        }
        std::map<std::string, std::string> row;
        for (size_t i = 0; i < columns.size(); ++i) {
            row[columns[i]] = cells[i];
        }
        rows.push_back(row);
    }
    return rows;
}

// The rows of one table of a tshark statistics report, split at blanks.
inline std::vector<std::vector<std::string>> StatsRows(const std::string& text, const std::string& title) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text.substr(text.find(title + "\n")));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && line.rfind("====", 0) != 0) {
        if (line.empty() || line[0] == ' ' || line[0] == '|' || line.rfind("Filter:", 0) == 0) {
            continue;
        }
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string word; words >> word;) {
            row.push_back(word);
        }
        rows.push_back(row);
    }
    return rows;
}

// tshark's "4441 bytes" exactly, "65 kB" as whole kilobytes.
inline void ExpectBytes(uint64_t ours, const std::string& number, const std::string& unit, const std::string& where) {
    if (unit == "bytes") {
        EXPECT_EQ(ours, std::stoull(number)) << where;
    } else {
        ASSERT_EQ(unit, "kB") << where;
        EXPECT_EQ(ours / 1000, std::stoull(number)) << where;
    }
}

// One layer's hosts and conversations against tshark's endpoints and
// conversations of that layer ("Ethernet", "IPv4"): frames each way exactly, bytes
// with 4 check-sequence bytes more per frame (or in tshark's whole kB), pairs
// matched either way round, first seen within 1 us of tshark's relative start.
// addressOf reads tshark's address text; first: the capture's first frame time.
template <class Trait, class AddressOf>
void CompareWithTables(const std::string& stats, const std::string& layer, const HostListLocal<Trait>& hosts,
                       const MatrixListLocal<Trait>& matrix, AddressOf addressOf, uint64_t first) {
    // Address, packets, bytes, Tx packets, Tx bytes, Rx packets, Rx bytes.
    const auto endpoints = StatsRows(stats, layer + " Endpoints");
    EXPECT_FALSE(endpoints.empty());
    EXPECT_EQ(hosts.GetCount(), endpoints.size());
    for (const auto& row : endpoints) {
        ASSERT_EQ(row.size(), 7u);
        const typename Trait::Host* host = nullptr;
        for (uint32_t h = 0; h < hosts.GetCount(); ++h) {
            host = hosts.GetItem(h)->address.Load() == addressOf(row[0]) ? hosts.GetItem(h) : host;
        }
        ASSERT_NE(host, nullptr) << row[0];
        EXPECT_EQ(host->packetsOut, std::stoull(row[3])) << row[0];
        EXPECT_EQ(host->bytesOut, std::stoull(row[4]) + kCheckSequence * host->packetsOut) << row[0];
        EXPECT_EQ(host->packetsIn, std::stoull(row[5])) << row[0];
        EXPECT_EQ(host->bytesIn, std::stoull(row[6]) + kCheckSequence * host->packetsIn) << row[0];
    }

    // A <-> B, frames and bytes B to A ("<-"), A to B ("->"), total, relative
    // start, duration. tshark's A need not be ours.
    const auto conversations = StatsRows(stats, layer + " Conversations");
    EXPECT_FALSE(conversations.empty());
    EXPECT_EQ(matrix.GetCount(), conversations.size());
    for (const auto& row : conversations) {
        ASSERT_EQ(row.size(), 14u);
        const std::string where = row[0] + " <-> " + row[2];
        std::vector<const typename Trait::Matrix*> found;
        matrix.GetHostItems(addressOf(row[0]), found);
        const Address other = addressOf(row[2]);
        std::erase_if(found, [&](const typename Trait::Matrix* pair) {
            return pair->a.Load() != other && pair->b.Load() != other;
        });
        ASSERT_EQ(found.size(), 1u) << where;
        const typename Trait::Matrix* pair = found[0];
        const bool sameA = pair->a.Load() == addressOf(row[0]);
        const uint64_t toA = sameA ? pair->packetsBtoA : pair->packetsAtoB;
        const uint64_t toB = sameA ? pair->packetsAtoB : pair->packetsBtoA;
        EXPECT_EQ(toA, std::stoull(row[3])) << where;
        EXPECT_EQ(toB, std::stoull(row[6])) << where;
        ExpectBytes((sameA ? pair->bytesBtoA : pair->bytesAtoB) - kCheckSequence * toA, row[4], row[5], where);
        ExpectBytes((sameA ? pair->bytesAtoB : pair->bytesBtoA) - kCheckSequence * toB, row[7], row[8], where);
        const int64_t start = int64_t(pair->firstSeen - first) - int64_t(capturetest::EpochNs(row[12]));
        EXPECT_LE(std::abs(start), 1000) << where << ": first seen";
    }
}

}  // namespace statstest
