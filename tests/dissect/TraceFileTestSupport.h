#pragma once

// Shared helpers of the trace-file tests: fixture paths, a scratch folder, the
// log text a call wrote, whole-file reads, the reference answers beside the
// shared captures, and an in-memory source for the writers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "basekit/VaeLogger.h"
#include "dissect/DiskTraceFile.h"
#include "dissect/TraceFileFactory.h"
#include "tests/CaptureReference.h"

namespace tracetest {

inline std::string Fixture(const std::string& name) {
    return std::string(TARVINE_TEST_DIR) + "/dissect/files/" + name;
}
inline std::string Capture(const std::string& name) {
    return capturetest::CapturePath(name);
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    const std::string text = ReadText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}
inline void WriteBytes(const std::string& path, const void* bytes, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

// A folder of its own per test, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        char name[] = "/tmp/tracefile-test-XXXXXX";
        m_path = mkdtemp(name);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// What the logger wrote since this object was made.
class LogCapture {
public:
    LogCapture() {
        static ScratchDir folder;  // removed at exit
        if (VaeLogger::GetCurrentFile().empty()) {
            VaeLogger::Init(folder.Path(), 64 * 1024, 1, "tracefile-test");
        }
        m_file = VaeLogger::GetCurrentFile();
        m_start = ReadText(m_file).size();
    }
    std::string Text() const { return ReadText(m_file).substr(m_start); }

private:
    std::string m_file;
    size_t m_start = 0;
};

// Pins local time to UTC: Sniffer times count from local midnight.
inline void PinUtc() {
    setenv("TZ", "UTC", 1);
    tzset();
}

struct Packet {
    uint64_t timestamp = 0;
    uint32_t capturedLength = 0;
    uint32_t wireLength = 0;
    uint32_t phyErrors = 0;
    uint32_t status = 0;
    std::vector<uint8_t> bytes;
};

inline std::vector<Packet> ReadAll(TraceFile& file) {
    std::vector<Packet> packets;
    DataBuffer buffer;
    for (uint32_t i = 0; i < file.GetPacketCount(); ++i) {
        FrameData frame;
        EXPECT_EQ(file.GetPacket(i, &buffer, &frame), RESULT_OK) << "packet " << i;
        Packet p{frame.timestamp, frame.capturedLength, frame.wireLength, frame.phyErrors, frame.status, {}};
        if (frame.data != nullptr) {
            p.bytes.assign(frame.data, frame.data + frame.capturedLength);
        }
        packets.push_back(std::move(p));
    }
    return packets;
}

// Opens and indexes path; expects both steps to succeed.
inline std::unique_ptr<DiskTraceFile> OpenIndexed(const std::string& path) {
    DiskTraceFile* raw = nullptr;
    const ResultCode opened = TraceFileFactory::CreateTraceFile(path.c_str(), raw);
    EXPECT_EQ(opened, RESULT_OK) << path;
    std::unique_ptr<DiskTraceFile> file(raw);
    if (file != nullptr) {
        EXPECT_EQ(file->BuildIndex(nullptr, nullptr), RESULT_OK) << path;
    }
    return file;
}

inline std::vector<Packet> ReadAll(const std::string& path) {
    auto file = OpenIndexed(path);
    return file ? ReadAll(*file) : std::vector<Packet>();
}

// Reference answers of a shared capture, from its .capinfos.txt and .fields.tsv.
struct Reference {
    size_t count = 0;
    std::vector<uint64_t> times;  // ns, from frame.time_epoch
    std::vector<uint32_t> wireLengths;
    std::vector<uint32_t> capturedLengths;
    std::vector<std::string> ethSrc;  // "00:0c:29:3a:51:10": the frame's bytes 6-11
    std::vector<std::string> ethDst;  // bytes 0-5
};

inline std::string MacText(const uint8_t* bytes) {
    char text[18];
    snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x", bytes[0], bytes[1], bytes[2], bytes[3],
             bytes[4], bytes[5]);
    return text;
}

inline Reference LoadReference(const std::string& capture) {
    Reference ref;
    std::istringstream info(ReadText(Capture(capture + ".capinfos.txt")));
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("Number of packets:", 0) == 0) {
            ref.count = std::stoul(line.substr(line.find(':') + 1));
        }
    }
    const capturetest::ReferenceTable fields(Capture(capture + ".fields.tsv"));
    for (size_t row = 0; row < fields.Rows(); ++row) {
        ref.ethSrc.push_back(fields.Get(row, "eth.src"));
        ref.ethDst.push_back(fields.Get(row, "eth.dst"));
        ref.times.push_back(capturetest::EpochNs(fields.Get(row, "frame.time_epoch")));
        ref.wireLengths.push_back(static_cast<uint32_t>(std::stoul(fields.Get(row, "frame.len"))));
        ref.capturedLengths.push_back(static_cast<uint32_t>(std::stoul(fields.Get(row, "frame.cap_len"))));
    }
    return ref;
}

// The first and last packet times capinfos printed ("2026-12-12 10:11:15.841064"),
// in local time, as seconds since 1970 and the fraction's digits.
inline std::string CapinfosLine(const std::string& capture, const std::string& key) {
    std::istringstream info(ReadText(Capture(capture + ".capinfos.txt")));
    for (std::string line; std::getline(info, line);) {
        if (line.rfind(key, 0) == 0) {
            const size_t start = line.find_first_not_of(' ', line.find(':') + 1);
            return line.substr(start);
        }
    }
    return {};
}

// The same time as capinfos prints it, with digits fraction digits (local time).
inline std::string CapinfosTime(uint64_t ns, int digits) {
    const time_t seconds = static_cast<time_t>(ns / 1000000000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    char fraction[16];
    snprintf(fraction, sizeof(fraction), "%09llu", static_cast<unsigned long long>(ns % 1000000000));
    return std::string(text) + "." + std::string(fraction, fraction + digits);
}

// A capture read by our reader against capinfos and tshark: count, times (within
// tolerance ns), lengths, the Ethernet addresses in the bytes, and the first and
// last packet times as capinfos printed them (digits: the file's precision).
inline void ExpectMatchesReference(const std::string& capture, const std::vector<Packet>& packets,
                                   uint64_t tolerance, int digits) {
    SCOPED_TRACE(capture);
    const Reference ref = LoadReference(capture);
    ASSERT_EQ(packets.size(), ref.count);
    ASSERT_EQ(ref.times.size(), ref.count);
    for (size_t i = 0; i < packets.size(); ++i) {
        SCOPED_TRACE("packet " + std::to_string(i + 1));
        const Packet& p = packets[i];
        EXPECT_LE(p.timestamp > ref.times[i] ? p.timestamp - ref.times[i] : ref.times[i] - p.timestamp,
                  tolerance);
        EXPECT_EQ(p.wireLength, ref.wireLengths[i]);
        EXPECT_EQ(p.capturedLength, ref.capturedLengths[i]);
        ASSERT_EQ(p.bytes.size(), p.capturedLength);
        ASSERT_GE(p.bytes.size(), 12u);
        EXPECT_EQ(MacText(p.bytes.data()), ref.ethDst[i]);
        EXPECT_EQ(MacText(p.bytes.data() + 6), ref.ethSrc[i]);
    }
    auto printedAs = [&](uint64_t ns, const std::string& text) {
        for (uint64_t d = 0; d <= tolerance; ++d) {
            if (CapinfosTime(ns - d, digits) == text || CapinfosTime(ns + d, digits) == text) {
                return true;
            }
        }
        return false;
    };
    const std::string first = CapinfosLine(capture, "First packet time");
    const std::string last = CapinfosLine(capture, "Last packet time");
    EXPECT_TRUE(printedAs(packets.front().timestamp, first))
        << CapinfosTime(packets.front().timestamp, digits) << " vs " << first;
    EXPECT_TRUE(printedAs(packets.back().timestamp, last))
        << CapinfosTime(packets.back().timestamp, digits) << " vs " << last;
}

// With TARVINE_KEEP_SAVED set, a saved file is copied there for the fixture
// script to read with capinfos and tshark.
inline void KeepSaved(const std::string& path, const std::string& name) {
    const char* keep = std::getenv("TARVINE_KEEP_SAVED");
    if (keep != nullptr) {
        std::error_code ec;
        std::filesystem::copy_file(path, std::string(keep) + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
}

// An in-memory source for the writers: any medium, link speed and packets, and
// packets that cannot be read.
class MemorySource : public TraceFile {
public:
    explicit MemorySource(std::vector<Packet> packets, MediumType medium = MEDIUM_ETHERNET)
        : m_packets(std::move(packets)), m_medium(medium) {
        std::vector<uint64_t> index(m_packets.size());
        std::lock_guard<std::mutex> lock(m_lock);
        ReplaceIndexLocked(index);
    }
    MediumType GetMediumType() override { return m_medium; }
    uint32_t GetLinkSpeed() override { return m_linkSpeed; }
    uint32_t GetCrcLength() override { return m_crcLength; }
    ResultCode GetPacket(uint32_t index, DataBuffer* buffer, FrameData* out) override {
        if (index >= m_packets.size() || index == m_unreadable) {
            return RESULT_FAILED;
        }
        const Packet& p = m_packets[index];
        out->timestamp = p.timestamp;
        out->capturedLength = p.capturedLength;
        out->wireLength = p.wireLength;
        out->phyErrors = p.phyErrors;
        out->status = p.status;
        if (buffer != nullptr) {
            auto* bytes = static_cast<uint8_t*>(buffer->Allocate(p.capturedLength, 0));
            std::copy(p.bytes.begin(), p.bytes.end(), bytes);
            out->data = bytes;
        }
        return RESULT_OK;
    }

    uint32_t m_linkSpeed = 1000000;
    uint32_t m_crcLength = 4;
    uint32_t m_unreadable = UINT32_MAX;

private:
    std::vector<Packet> m_packets;
    MediumType m_medium;
};

inline Packet MakePacket(uint64_t timestamp, uint32_t length, uint8_t fill = 0x5a) {
    Packet p;
    p.timestamp = timestamp;
    p.capturedLength = length;
    p.wireLength = length;
    p.bytes.assign(length, fill);
    return p;
}

// Every field but the status (no writer keeps it) and, where the format has a
// coarser clock, the time; tick is the largest allowed time difference (the
// copy is never later).
inline void ExpectSamePackets(const std::vector<Packet>& expected, const std::vector<Packet>& actual,
                              uint64_t tick = 0) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("packet " + std::to_string(i));
        EXPECT_LE(actual[i].timestamp, expected[i].timestamp);
        EXPECT_LE(expected[i].timestamp - actual[i].timestamp, tick);
        EXPECT_EQ(expected[i].capturedLength, actual[i].capturedLength);
        EXPECT_EQ(expected[i].wireLength, actual[i].wireLength);
        EXPECT_EQ(expected[i].phyErrors, actual[i].phyErrors);
        EXPECT_EQ(expected[i].bytes, actual[i].bytes);
    }
}

// Saves source with writer, reads the copy back; empty when the save failed.
inline std::vector<Packet> SaveAndRead(SaveAsHandle writer, TraceFile& source, const std::string& path,
                                       const std::vector<unsigned>* indices = nullptr) {
    EXPECT_TRUE(writer(path.c_str(), &source, indices, nullptr)) << path;
    return ReadAll(path);
}

}  // namespace tracetest
