#include "probecore/engine/TraceFileObjLocal.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/AllocationCounter.h"
#include "tests/support/AllocationRefusal.h"
#include "basekit/VaeUtil.h"
#include "EngineTestSupport.h"
#include "dissect/DissectEngine.h"
#include "dissect/TraceFileFactory.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/engine/VaEngineLocal.h"
#include "probecore/include/AppFlow.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/IGraphConfig.h"
#include "probecore/include/IHistoryDataMgr.h"
#include "probecore/include/INetHostList.h"
#include "probecore/include/INetMatrixList.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/stats/PhysicalArp.h"
#include "probecore/stats/PhysicalStat.h"
#include "tests/CaptureReference.h"

using enginetest::Evenly;
using enginetest::kSecond;
using enginetest::TestConfig;
using enginetest::TestPacket;
using enginetest::WritePcap;
using frametest::Bytes;
using frametest::operator+;

namespace {

const StatisticId kTotalPackets = MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalPackets);
constexpr uint64_t kStart = 1700000000ull * kSecond;

// Records every report; answers false from report number stopAt (0-based) on.
struct LoadProgress {
    std::vector<unsigned> reports;
    size_t stopAt = SIZE_MAX;
    static bool Report(void* context, unsigned percent) {
        auto* self = static_cast<LoadProgress*>(context);
        self->reports.push_back(percent);
        return self->reports.size() <= self->stopAt;
    }
};

class TraceFileObjTest : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_dir.Path() + name; }

    // Loads packets written as a file; the test fails when that does not work.
    void Load(TraceFileObjLocal& object, const std::vector<TestPacket>& packets, uint32_t linkType = 1) {
        WritePcap(Path("test.pcap"), packets, linkType);
        ASSERT_EQ(object.Load(Path("test.pcap"), nullptr, nullptr), RESULT_OK);
    }

    // A graph of the packet count sampled every interval seconds, hours kept.
    void AddPacketGraph(const std::wstring& name, int32_t interval, int32_t hours = 1) {
        GraphSetting graph;
        graph.graphName = name;
        graph.statistics = {PersistentID{L"phy.general", PhysicalStat::kTotalPackets}};
        graph.interval = interval;
        graph.durationValue = hours;
        graph.durationUnit = DURATION_HOURS;
        ASSERT_TRUE(m_config->GetGraphConfig()->AddGraph(graph));
    }
    // That graph sampled at every tick.
    void AddEveryTickGraph() { AddPacketGraph(L"Every tick", 1); }
    // That graph's samples after post analysis.
    static std::vector<HistorySample> EveryTickSamples(TraceFileObjLocal& object) {
        IHistoryDataMgr* history = object.GetVaEngine()->GetHistoryDataMgr();
        const int series = history->FindHistory({kTotalPackets, 1, 60});
        std::vector<HistorySample> samples;
        uint32_t version = UINT32_MAX;
        EXPECT_GE(series, 0);
        EXPECT_TRUE(series >= 0 && history->GetHistoryData(uint32_t(series), samples, version));
        return samples;
    }

    configtest::TempDir m_dir;
    TestConfig m_config;
};

// One side of a TCP connection between 10.99.5.10 (02:00:00:00:05:0a), the client,
// and 10.99.5.20 (02:00:00:00:05:14), the server.
struct MidStreamSide {
    uint8_t host;
    uint16_t port;
    uint16_t window;  // advertised in every segment it sends
    uint32_t seq;     // of its next byte
};

// A segment from one side to the other with size bytes of data, its IPv4 and TCP
// checksums right; from's next sequence number moves on.
Bytes MidStreamSegment(MidStreamSide& from, const MidStreamSide& to, uint8_t flags, uint16_t size) {
    using frametest::Be16;
    const auto be32 = [](uint32_t v) { return Be16(uint16_t(v >> 16)) + Be16(uint16_t(v)); };
    const uint16_t tcpLength = uint16_t(20 + size);
    Bytes ip = Bytes{0x45, 0} + Be16(uint16_t(20 + tcpLength)) + Bytes{0, 1, 0x40, 0, 64, 6, 0, 0} +
               Bytes{10, 99, 5, from.host, 10, 99, 5, to.host};
    const uint16_t ipSum = VaeUtil::CalcCheckSum(ip.data(), 20);
    ip[10] = uint8_t(ipSum >> 8);
    ip[11] = uint8_t(ipSum);
    Bytes tcp = Be16(from.port) + Be16(to.port) + be32(from.seq) + be32(to.seq) + Bytes{0x50, flags} +
                Be16(from.window) + Bytes{0, 0, 0, 0} + Bytes(size, 'd');
    const Bytes pseudo = Bytes(ip.begin() + 12, ip.end()) + Bytes{0, 6} + Be16(tcpLength);
    const vec_t pieces[] = {{pseudo.data(), uint32_t(pseudo.size())}, {tcp.data(), uint32_t(tcp.size())}};
    const uint16_t tcpSum = VaeUtil::CalcCheckSum(pieces, 2);
    tcp[16] = uint8_t(tcpSum >> 8);
    tcp[17] = uint8_t(tcpSum);
    from.seq += size;
    return Bytes{2, 0, 0, 0, 5, to.host, 2, 0, 0, 0, 5, from.host} + Be16(0x0800) + ip + tcp;
}

TEST_F(TraceFileObjTest, LoadFailuresLeaveNoFrontEndAndNoEngine) {
    configtest::WriteFile(Path("junk.pcap"), std::string(100, 'j'));
    struct Case {
        std::string path;
        ResultCode result;
        TraceFileRefusalKind why;  // the reader's reason, kept for the user
    };
    const std::string fixtures = TARVINE_TEST_DIR "/dissect/files/";
    const Case cases[] = {
        {Path("missing.pcap"), RESULT_FILE_NOT_FOUND, TraceFileRefusalKind::None},
        {Path("junk.pcap"), RESULT_UNKNOWN_FORMAT, TraceFileRefusalKind::None},
        {fixtures + "pcapng-file.pcapng", RESULT_UNKNOWN_FORMAT, TraceFileRefusalKind::Pcapng},
        {fixtures + "sniffer-compressed.enc", RESULT_UNKNOWN_FORMAT, TraceFileRefusalKind::SnifferCompressed},
        {fixtures + "clearsight-v6-area-start-0.trc", RESULT_FAILED, TraceFileRefusalKind::AreaStartInHeader},
    };
    for (const Case& c : cases) {
        TraceFileObjLocal object(*m_config);
        EXPECT_EQ(object.Load(c.path, nullptr, nullptr), c.result) << c.path;
        EXPECT_EQ(object.GetLastError(), c.result) << c.path;
        EXPECT_EQ(object.GetLoadRefusal().kind, c.why) << c.path;
        EXPECT_EQ(object.GetDissectEngine(), nullptr);
        EXPECT_EQ(object.GetVaEngine(), nullptr);
        EXPECT_EQ(object.DoPostAnalysis(nullptr, nullptr), RESULT_FAILED);
        EXPECT_FALSE(object.SaveAs(Path("out.pcap").c_str(), TRACE_FILE_LIBPCAP, false));
    }
}

// An allocation that fails while a file is loaded refuses it with the reason the
// user is told, and one that fails while it is analysed stops the analysis with a
// logged reason: never an exception out of the object. With the memory they ask
// for, the same file loads and is analysed whole.
TEST_F(TraceFileObjTest, AFailedAllocationRefusesTheLoadOrStopsTheAnalysis) {
    constexpr uint32_t kPackets = 10000;  // more marks than the flow index starts with
    WritePcap(Path("test.pcap"), Evenly(kPackets, kStart, kSecond / 1000));
    WritePcap(Path("small.pcap"), Evenly(100, kStart, kSecond / 1000));
    // Refused from 64 KiB: the file's packet reader; from 1 MiB, more than a small
    // file's reading asks for: the engines made for it.
    const size_t kRefusedLoads[] = {64 * 1024, 1024 * 1024};
    for (const size_t refused : kRefusedLoads) {
        SCOPED_TRACE(refused);
        configtest::LogCapture log;
        TraceFileObjLocal object(*m_config);
        uint32_t result = RESULT_OK;
        {
            const allocrefusal::RefuseFrom refusing(refused);
            EXPECT_NO_THROW(result = object.Load(Path("small.pcap"), nullptr, nullptr));
            EXPECT_GT(refusing.Refused(), 0u);
        }
        EXPECT_EQ(result, RESULT_FAILED);
        EXPECT_EQ(object.GetLastError(), RESULT_FAILED);
        EXPECT_EQ(object.GetLoadRefusal().kind, TraceFileRefusalKind::OutOfMemory);
        EXPECT_EQ(object.GetDissectEngine(), nullptr);
        EXPECT_EQ(object.GetVaEngine(), nullptr);
        EXPECT_NE(log.Text().find(Path("small.pcap") + ": refused unread: out of memory"), std::string::npos)
            << log.Text();
    }
    configtest::LogCapture log;
    TraceFileObjLocal object(*m_config);
    ASSERT_EQ(object.Load(Path("test.pcap"), nullptr, nullptr), RESULT_OK);
    EXPECT_EQ(object.GetLoadRefusal().kind, TraceFileRefusalKind::None);
    uint32_t result = RESULT_OK;
    {
        const allocrefusal::RefuseFrom refusing(64 * 1024);
        EXPECT_NO_THROW(result = object.DoPostAnalysis(nullptr, nullptr));
        EXPECT_GT(refusing.Refused(), 0u);
    }
    EXPECT_EQ(result, RESULT_FAILED);
    EXPECT_NE(log.Text().find(Path("test.pcap") + ": analysis stopped: out of memory"), std::string::npos)
        << log.Text();
    EXPECT_EQ(object.DoPostAnalysis(nullptr, nullptr), RESULT_OK);
    EXPECT_EQ(object.GetVaEngine()->GetStatistic(kTotalPackets), double(kPackets));
}

TEST_F(TraceFileObjTest, EmptyFileHasNoFirstPacketTime) {
    configtest::LogCapture log;
    TraceFileObjLocal object(*m_config);
    Load(object, {});
    EXPECT_EQ(object.GetDissectEngine()->GetPacketCount(), 0u);
    EXPECT_EQ(object.DoPostAnalysis(nullptr, nullptr), RESULT_FAILED);
    EXPECT_NE(log.Text().find("Failed to get first packet timestamp!!"), std::string::npos);
}

// A few packets: one report, 0 %. Many: a report every 2000 packets, rising
// steadily, never 100 %.
TEST_F(TraceFileObjTest, ProgressIsReportedEvery2000Packets) {
    {
        TraceFileObjLocal object(*m_config);
        Load(object, Evenly(50, kStart, 1000));
        LoadProgress progress;
        EXPECT_EQ(object.DoPostAnalysis(&LoadProgress::Report, &progress), RESULT_OK);
        EXPECT_EQ(progress.reports, std::vector<unsigned>{0});
    }
    TraceFileObjLocal object(*m_config);
    Load(object, Evenly(200000, kStart, 1000));
    LoadProgress progress;
    EXPECT_EQ(object.DoPostAnalysis(&LoadProgress::Report, &progress), RESULT_OK);
    ASSERT_EQ(progress.reports.size(), 100u);
    // percent = packet / 2001: packets 0, 2000, 4000, ... 198000.
    EXPECT_EQ(progress.reports[1], 0u);
    EXPECT_EQ(progress.reports[2], 1u);
    EXPECT_EQ(progress.reports[50], 49u);
    EXPECT_EQ(progress.reports.back(), 98u);
    EXPECT_TRUE(std::is_sorted(progress.reports.begin(), progress.reports.end()));
    EXPECT_EQ(object.GetVaEngine()->GetStatistic(kTotalPackets), 200000.0);
}

// A callback that says stop ends the run at that report: the packets so far stay
// analysed, the last tick and the end of input still run, and the result says
// the run was cancelled.
TEST_F(TraceFileObjTest, CancelKeepsWhatWasAnalysedAndSaysSo) {
    const StatisticId unanswered = MakeStatisticId(kModulePhyArp, PhysicalArp::kRequestsWithoutReply);
    std::vector<TestPacket> packets = Evenly(10000, kStart + kSecond, 1000);
    // An ARP request first: only the end of input counts it as unanswered.
    packets.insert(packets.begin(), TestPacket{frametest::Eth(0x0806) + frametest::Bytes{0, 1, 8, 0, 6, 4, 0, 1} +
                                         frametest::Bytes{2, 0, 0, 0, 0, 1, 10, 0, 0, 1} +
                                         frametest::Bytes{0, 0, 0, 0, 0, 0, 10, 0, 0, 2} + frametest::Pad(18),
                                     kStart});
    struct Case {
        size_t stopAt;
        double analysed;
    };
    for (const Case& c : {Case{0, 1}, Case{2, 4001}}) {
        TraceFileObjLocal object(*m_config);
        Load(object, packets);
        LoadProgress progress;
        progress.stopAt = c.stopAt;
        EXPECT_EQ(object.DoPostAnalysis(&LoadProgress::Report, &progress), RESULT_CANCELLED) << c.stopAt;
        EXPECT_EQ(progress.reports.size(), c.stopAt + 1);
        EXPECT_EQ(object.GetVaEngine()->GetStatistic(kTotalPackets), c.analysed) << c.stopAt;
        EXPECT_EQ(object.GetVaEngine()->GetStatistic(unanswered), 1.0) << c.stopAt;
    }
}

// The counting (physical layer, IP host and conversation tables) runs beside the
// rest of the engine during post analysis of a file with many packets per second:
// at every tick it has counted exactly the packets up to the one that made the
// tick (a sample short here and long at the next would show it), its tables count
// every packet, and a cancel stops it where the rest stopped.
TEST_F(TraceFileObjTest, TheCountingKeepsStepWithTheRestOfTheEngine) {
    AddEveryTickGraph();
    constexpr uint32_t kPackets = 200000;
    const std::vector<TestPacket> packets = Evenly(kPackets, kStart, kSecond / 50000);
    {
        TraceFileObjLocal object(*m_config);
        Load(object, packets);
        ASSERT_EQ(object.DoPostAnalysis(nullptr, nullptr), RESULT_OK);
        // A tick at each whole second and one at the end: every packet in a sample.
        const std::vector<HistorySample> samples = EveryTickSamples(object);
        std::vector<double> values;
        for (const HistorySample& sample : samples) {
            values.push_back(sample.value);
        }
        EXPECT_EQ(values, (std::vector<double>{50000, 50000, 50000, 50000}));
        EXPECT_EQ(object.GetVaEngine()->GetStatistic(kTotalPackets), double(kPackets));
        const INetHostList& hosts = *object.GetVaEngine()->GetNetHostList();
        ASSERT_EQ(hosts.GetCount(), 2u);
        for (uint32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(hosts.GetItem(i)->packetsIn.Get() + hosts.GetItem(i)->packetsOut.Get(), kPackets) << i;
        }
        const INetMatrixList& pairs = *object.GetVaEngine()->GetNetMatrixList();
        ASSERT_EQ(pairs.GetCount(), 1u);
        EXPECT_EQ(pairs.GetItem(0)->packetsAtoB.Get() + pairs.GetItem(0)->packetsBtoA.Get(), kPackets);
    }
    TraceFileObjLocal object(*m_config);
    Load(object, packets);
    LoadProgress progress;
    progress.stopAt = 30;  // at packet 60000
    EXPECT_EQ(object.DoPostAnalysis(&LoadProgress::Report, &progress), RESULT_CANCELLED);
    EXPECT_EQ(object.GetVaEngine()->GetStatistic(kTotalPackets), 60001.0);
}

// The tick follows the packets' time: seen through a history series of the
// packet count sampled at every tick.
TEST_F(TraceFileObjTest, TicksFollowThePacketTimes) {
    AddEveryTickGraph();
    auto at = [](std::initializer_list<uint64_t> milliseconds) {
        std::vector<TestPacket> packets;
        for (uint64_t ms : milliseconds) {
            packets.push_back({enginetest::UdpFrame(), kStart + ms * 1000000});
        }
        return packets;
    };
    struct Case {
        const char* name;
        std::vector<TestPacket> packets;
        std::vector<double> samples;  // packets counted at each tick
        std::vector<uint32_t> times;  // s after kStart
    };
    // Each tick closes a whole second from the first packet and is stamped with
    // its end: a sample holds the packets of the second before its time.
    const Case cases[] = {
        {"every 0.5 s", at({0, 500, 1000, 1500, 2000, 2500, 3000}), {2, 2, 2, 1}, {1, 2, 3, 4}},
        {"0.8 s in all", at({0, 400, 800}), {3}, {1}},
        // The earlier time makes no tick and opens the second there (1 s to 2 s),
        // which the next tick closes without a sample of its own second.
        {"back in time", at({0, 2000, 1000, 3500}), {1, 0, 2, 1}, {1, 2, 3, 4}},
        // A packet on a second's edge opens the next second.
        {"1 s apart", at({0, 1000, 2000}), {1, 1, 1}, {1, 2, 3}},
        // Idle seconds read 0, the first two one by one, the rest in one sample.
        {"idle seconds", at({0, 300, 1200, 6500, 6600}), {2, 1, 0, 0, 0, 2}, {1, 2, 3, 4, 6, 7}},
    };
    for (const Case& c : cases) {
        TraceFileObjLocal object(*m_config);
        Load(object, c.packets);
        ASSERT_EQ(object.DoPostAnalysis(nullptr, nullptr), RESULT_OK) << c.name;
        const std::vector<HistorySample> samples = EveryTickSamples(object);
        std::vector<double> values;
        std::vector<uint32_t> times;
        for (const HistorySample& sample : samples) {
            values.push_back(sample.value);
            times.push_back(sample.time - uint32_t(kStart / kSecond));
        }
        EXPECT_EQ(values, c.samples) << c.name;
        EXPECT_EQ(times, c.times) << c.name;
    }
}

// The clock of the packets steps back an hour (a merged file out of order, a live
// clock set back), or one packet lies years ahead: the ticks, and with them the
// history, go on at the new time a second later.
TEST_F(TraceFileObjTest, TicksGoOnAfterTheClockStepsBack) {
    AddEveryTickGraph();
    constexpr uint64_t kHour = 3600 * kSecond;
    struct Case {
        const char* name;
        uint64_t jumpTo;  // where the packets go on after the first five seconds
    };
    const Case cases[] = {
        {"an hour back", kStart - kHour},
        {"after one packet ten years ahead", kStart + 10 * 8760 * kHour},
    };
    for (const Case& c : cases) {
        std::vector<TestPacket> packets = Evenly(20, kStart, kSecond / 4);
        if (c.jumpTo > kStart) {
            packets.push_back({enginetest::UdpFrame(), c.jumpTo});
        }
        const uint64_t resume = c.jumpTo > kStart ? kStart + 6 * kSecond : c.jumpTo;
        for (const TestPacket& packet : Evenly(20, resume, kSecond / 4)) {
            packets.push_back(packet);
        }
        TraceFileObjLocal object(*m_config);
        Load(object, packets);
        ASSERT_EQ(object.DoPostAnalysis(nullptr, nullptr), RESULT_OK) << c.name;
        const std::vector<HistorySample> samples = EveryTickSamples(object);
        const uint32_t resumeSecond = uint32_t(resume / kSecond);
        size_t after = 0;
        double counted = 0;
        for (const HistorySample& sample : samples) {
            after += sample.time >= resumeSecond && sample.time < resumeSecond + 10 ? 1 : 0;
            counted += sample.value;
        }
        // The five seconds after the step tick four times at least, the last
        // partial second included; no packet is lost from the samples.
        EXPECT_GE(after, 4u) << c.name;
        EXPECT_EQ(counted, double(packets.size())) << c.name;
    }
}

// A record stamped 100 ns before 2^64 ns (three packets saved as ClearSight, the
// last one's time patched) used to make post analysis tick for ever: the clock's
// second wrapped past the end of the range. The record is damaged: the file opens
// with the two packets before it, and their analysis ends. In a child with an
// alarm, so that a regression fails here instead of hanging.
TEST_F(TraceFileObjTest, ATimeAtTheEndOfTheClockIsADamagedRecord) {
    const std::vector<TestPacket> packets = Evenly(3, kStart, kSecond / 10);
    WritePcap(Path("three.pcap"), packets, 1);
    DiskTraceFile* source = nullptr;
    ASSERT_EQ(TraceFileFactory::CreateTraceFile(Path("three.pcap").c_str(), source), RESULT_OK);
    std::unique_ptr<DiskTraceFile> owned(source);
    ASSERT_EQ(source->BuildIndex(nullptr, nullptr), RESULT_OK);
    ASSERT_TRUE(TraceFileFactory::GetSaveAsHandle(TRACE_FILE_CLEARSIGHT)(Path("three.adc").c_str(), source, nullptr,
                                                                         nullptr));
    // Version 6: a 744-byte header, then records of 35 header bytes and the frame.
    const uint64_t third = 744 + 2 * (35 + packets[0].bytes.size());
    const uint64_t offset = UINT64_MAX - 100 - kStart;
    FILE* file = fopen(Path("three.adc").c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    fseek(file, long(third), SEEK_SET);
    fwrite(&offset, sizeof(offset), 1, file);
    fclose(file);

    const int code = configtest::RunInChild([&] {
        configtest::BoundChild();
        TraceFileObjLocal object(*m_config);
        if (object.Load(Path("three.adc"), nullptr, nullptr) != RESULT_OK) {
            return 1;
        }
        if (object.GetLoadDamage().kind != TraceFileDamageKind::BadTime || object.GetLoadDamage().offset != third ||
            object.GetDissectEngine()->GetPacketCount() != 2) {
            return 2;
        }
        if (object.DoPostAnalysis(nullptr, nullptr) != RESULT_OK ||
            object.GetVaEngine()->GetStatistic(kTotalPackets) != 2.0) {
            return 3;
        }
        return 0;
    });
    EXPECT_EQ(code, 0) << "1: not opened; 2: the damage not found; 3: not analysed; -1: the alarm ended it";
}

// An idle gap costs a few ticks whatever the graphs' intervals: 50 packets half an
// hour apart tick a handful of times each (seen through a series sampled at every
// tick), with one graph of 600 s (the editor's longest) or 3600 s (set through the
// interface, beyond the editor). Each gap once cost twice the longest interval in
// ticks, one a second.
TEST_F(TraceFileObjTest, AnIdleGapCostsAFewTicksWhateverTheInterval) {
    AddEveryTickGraph();
    constexpr uint32_t kPackets = 50;
    const std::vector<TestPacket> packets = Evenly(kPackets, kStart, 1800 * kSecond);
    for (const int32_t interval : {600, 3600}) {
        SCOPED_TRACE(interval);
        const std::wstring slow = L"Slow " + std::to_wstring(interval);
        AddPacketGraph(slow, interval, 48);
        TraceFileObjLocal object(*m_config);
        Load(object, packets);
        ASSERT_EQ(object.DoPostAnalysis(nullptr, nullptr), RESULT_OK);
        // Per gap: the second before it, two idle seconds, two of the slow series,
        // the rest of the gap. (The ring of an hour would hold 3600 ticks.)
        EXPECT_LE(EveryTickSamples(object).size(), 6u * kPackets);
        IHistoryDataMgr* history = object.GetVaEngine()->GetHistoryDataMgr();
        std::vector<HistorySample> samples;
        uint32_t version = UINT32_MAX;
        ASSERT_TRUE(history->GetHistoryData(uint32_t(history->FindHistory({kTotalPackets, uint32_t(interval), 48 * 60})),
                                            samples, version));
        double counted = 0;
        for (const HistorySample& sample : samples) {
            counted += sample.value;
        }
        EXPECT_EQ(counted, double(kPackets));
        ASSERT_TRUE(m_config->GetGraphConfig()->DeleteGraph(slow));
    }
}

// Cancel is heard in a run of ticks as between packets: 1000 packets an hour apart
// make about five ticks each, and the callback is asked again after 2000 ticks
// without a packet report.
TEST_F(TraceFileObjTest, CancelIsHeardBetweenTicks) {
    AddEveryTickGraph();
    TraceFileObjLocal object(*m_config);
    Load(object, Evenly(1000, kStart, 3600 * kSecond));
    LoadProgress progress;
    progress.stopAt = 1;
    EXPECT_EQ(object.DoPostAnalysis(&LoadProgress::Report, &progress), RESULT_CANCELLED);
    EXPECT_EQ(progress.reports, (std::vector<unsigned>{0, 0}));
    const double analysed = object.GetVaEngine()->GetStatistic(kTotalPackets);
    EXPECT_GT(analysed, 1.0);
    EXPECT_LT(analysed, 1000.0);
}

// The seconds (relative to first, ns) each sample of samples covers: from the
// previous sample's time (the first: first's own second) to its own, both taken
// as whole seconds after first; a sample's time is the end of what it covers.
std::vector<std::pair<uint64_t, uint64_t>> CoveredStretches(const std::vector<HistorySample>& samples,
                                                           uint64_t first) {
    const uint64_t firstSecond = first / kSecond;
    std::vector<std::pair<uint64_t, uint64_t>> stretches;
    uint64_t from = 0;
    for (const HistorySample& sample : samples) {
        const uint64_t to = (sample.time - firstSecond) * kSecond;
        stretches.emplace_back(from, to);
        from = to;
    }
    return stretches;
}

// Every counting series of a finished trace adds up to the trace's totals, and each
// sample holds exactly the packets and bytes of the stretch it covers, counted here
// from the packet times: on every shared capture and on a trace with idle seconds,
// sampled every second and every 3 seconds.
TEST_F(TraceFileObjTest, SamplesHoldEveryPacketInTheSecondItCame) {
    const StatisticId totalBytes = MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalBytes);
    struct Series {
        StatisticId id;
        uint32_t interval;
    };
    const Series series[] = {{kTotalPackets, 1}, {kTotalPackets, 3}, {totalBytes, 1}};
    for (const Series& one : series) {
        GraphSetting graph;
        graph.graphName = L"Series " + std::to_wstring(one.id) + L" " + std::to_wstring(one.interval);
        graph.statistics = {PersistentID{L"phy.general", CounterOf(one.id)}};
        graph.interval = int32_t(one.interval);
        graph.durationValue = 1;
        graph.durationUnit = DURATION_HOURS;
        ASSERT_TRUE(m_config->GetGraphConfig()->AddGraph(graph));
    }
    // Three packets, then seven idle seconds, then two; written here.
    std::vector<TestPacket> gap = Evenly(3, kStart + kSecond / 4, kSecond / 3);
    for (const TestPacket& packet : Evenly(2, kStart + 8 * kSecond + kSecond / 2, kSecond / 10)) {
        gap.push_back(packet);
    }
    WritePcap(Path("gap.pcap"), gap, 1);
    std::vector<std::string> traces = {Path("gap.pcap")};
    for (const char* name : {"arp-vlan.pcap", "dns.enc", "dns.pcap", "http-nsec.pcap", "http.enc", "http.pcap",
                             "icmp-frag.pcap", "mixed.pcap", "pop3.pcap", "smtp.pcap", "ssdp.pcap"}) {
        traces.push_back(capturetest::CapturePath(name));
    }
    for (const std::string& path : traces) {
        SCOPED_TRACE(path);
        TraceFileObjLocal object(*m_config);
        ASSERT_EQ(object.Load(path, nullptr, nullptr), RESULT_OK);
        ASSERT_EQ(object.DoPostAnalysis(nullptr, nullptr), RESULT_OK);
        // The packets' times and lengths as the file holds them.
        IDissectEngine& packets = *object.GetDissectEngine();
        std::vector<uint64_t> times;
        std::vector<uint64_t> lengths;
        for (uint32_t i = 0; i < packets.GetPacketCount(); ++i) {
            FrameData record;
            ASSERT_EQ(packets.GetPacket(i, &record), RESULT_OK);
            times.push_back(record.timestamp);
            lengths.push_back((record.wireLength != 0 ? record.wireLength : record.capturedLength) +
                              VaEngine::kCrcLength);
        }
        IHistoryDataMgr& history = *object.GetVaEngine()->GetHistoryDataMgr();
        for (const Series& one : series) {
            const bool bytes = one.id == totalBytes;
            std::vector<HistorySample> samples;
            uint32_t version = UINT32_MAX;
            const int index = history.FindHistory({one.id, one.interval, 60});
            ASSERT_TRUE(index >= 0 && history.GetHistoryData(uint32_t(index), samples, version));
            const auto stretches = CoveredStretches(samples, times.front());
            double sum = 0;
            for (size_t s = 0; s < samples.size(); ++s) {
                double counted = 0;
                for (size_t i = 0; i < times.size(); ++i) {
                    const uint64_t at = times[i] - times.front();
                    counted += at >= stretches[s].first && at < stretches[s].second ? (bytes ? lengths[i] : 1) : 0;
                }
                EXPECT_EQ(samples[s].value, counted) << (bytes ? "bytes" : "packets") << " every " << one.interval
                                                     << " s, sample " << s << " of " << samples.size();
                sum += samples[s].value;
            }
            double byteTotal = 0;
            for (uint64_t length : lengths) {
                byteTotal += double(length);
            }
            EXPECT_EQ(sum, bytes ? byteTotal : double(times.size())) << (bytes ? "bytes" : "packets") << " every " << one.interval << " s";
        }
    }
}

// Records of fewer captured bytes than an Ethernet header (none at all, or a few
// of a longer frame) are counted with their wire length like any other frame.
TEST_F(TraceFileObjTest, RecordsShorterThanAHeaderAreCounted) {
    configtest::LogCapture log;
    std::vector<TestPacket> packets = Evenly(3, kStart, kSecond / 10);
    packets.push_back({Bytes(10, 0xAB), kStart + kSecond / 2, 60});  // 10 of 60 bytes
    packets.push_back({Bytes(), kStart + kSecond / 2, 1514});        // no byte of 1514
    packets.push_back({Bytes(10, 0xAB), kStart + kSecond / 2, 0});   // a 10-byte frame
    packets.push_back({enginetest::UdpFrame(), kStart + kSecond});
    TraceFileObjLocal object(*m_config);
    Load(object, packets);
    ASSERT_EQ(object.GetDissectEngine()->GetPacketCount(), 7u);
    ASSERT_EQ(object.DoPostAnalysis(nullptr, nullptr), RESULT_OK);
    IVaEngine* engine = object.GetVaEngine();
    EXPECT_EQ(engine->GetStatistic(kTotalPackets), 7.0);
    EXPECT_EQ(engine->GetStatistic(MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalBytes)),
              4.0 * 64 + 64 + 1518 + 14);
    // Size bands: every frame but the 1514-byte one is at most 64 bytes long.
    EXPECT_EQ(engine->GetStatistic(MakeStatisticId(kModulePhySize, PhysicalStat::kFirstSizeBand)), 6.0);
    EXPECT_EQ(engine->GetStatistic(MakeStatisticId(kModulePhySize, PhysicalStat::kFirstSizeBand + 6)), 1.0);
}

// A file that is not Ethernet (Linux cooked capture) opens and lists its packets;
// its post analysis says it cannot analyse them, and nothing is counted.
TEST_F(TraceFileObjTest, NonEthernetFileListsButIsNotAnalysed) {
    configtest::LogCapture log;
    TraceFileObjLocal object(*m_config);
    Load(object, Evenly(5, kStart, kSecond), 113);
    ASSERT_NE(object.GetDissectEngine(), nullptr);
    EXPECT_EQ(object.GetDissectEngine()->GetPacketCount(), 5u);
    std::vector<std::string> row;
    EXPECT_EQ(object.GetDissectEngine()->GetSummary(4, std::vector<int>{COLUMN_NUMBER}, row), RESULT_OK);
    // 0 is no result code: a defined one, and the log says why.
    EXPECT_EQ(object.DoPostAnalysis(nullptr, nullptr), RESULT_MEDIUM_NOT_SUPPORTED);
    EXPECT_NE(log.Text().find("The medium type (1000) is not supported!!"), std::string::npos);
    EXPECT_EQ(object.GetVaEngine()->GetStatistic(kTotalPackets), 0.0);
}

// A record that cannot be read any more is logged and passed over; the rest of
// the file is analysed.
TEST_F(TraceFileObjTest, UnreadablePacketIsSkippedWithALogLine) {
    configtest::LogCapture log;
    TraceFileObjLocal object(*m_config);
    Load(object, Evenly(5000, kStart, 1000));
    // Record 3000's captured length becomes larger than any record may be (after the
    // index was built; far enough in that no packet read so far has seen it).
    FILE* file = fopen(Path("test.pcap").c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    const long record = 24 + 3000 * (16 + 60);
    fseek(file, record + 8, SEEK_SET);
    const uint8_t huge[4] = {0xff, 0xff, 0xff, 0x7f};
    fwrite(huge, 1, 4, file);
    fclose(file);
    EXPECT_EQ(object.DoPostAnalysis(nullptr, nullptr), RESULT_OK);
    EXPECT_NE(log.Text().find("GetPacket failed during DoPostAnalysis(packet index=3000)"), std::string::npos);
    EXPECT_EQ(object.GetVaEngine()->GetStatistic(kTotalPackets), 4999.0);
}

TEST_F(TraceFileObjTest, SaveAsFilteredOnlyWithoutAFilterSavesEveryPacket) {
    TraceFileObjLocal object(*m_config);
    Load(object, Evenly(6, kStart, 1000));
    struct Case {
        std::vector<unsigned> shown;  // empty: no filter
        bool filteredOnly;
        size_t saved;
    };
    const Case cases[] = {{{}, true, 6}, {{1, 4}, false, 6}, {{1, 4}, true, 2}};
    for (const Case& c : cases) {
        IDissectEngine* dissect = object.GetDissectEngine();
        dissect->ClearFilter();
        if (!c.shown.empty()) {
            dissect->SetFilteredList(c.shown.data(), static_cast<uint32_t>(c.shown.size()));
        }
        const std::string saved = Path("saved.pcap");
        ASSERT_TRUE(object.SaveAs(saved.c_str(), TRACE_FILE_LIBPCAP, c.filteredOnly));
        DiskTraceFile* raw = nullptr;
        ASSERT_EQ(TraceFileFactory::CreateTraceFile(saved.c_str(), raw), RESULT_OK);
        std::unique_ptr<DiskTraceFile> reread(raw);
        ASSERT_EQ(reread->BuildIndex(nullptr, nullptr), RESULT_OK);
        EXPECT_EQ(reread->GetPacketCount(), c.saved);
    }
}

// The object's lock holds a post analysis back until it is released, and the
// object may be deleted with the lock held (as the manager closes it).
TEST_F(TraceFileObjTest, PostAnalysisWaitsForTheLock) {
    auto object = std::make_unique<TraceFileObjLocal>(*m_config);
    Load(*object, Evenly(100, kStart, 1000));
    object->Lock();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        object->DoPostAnalysis(nullptr, nullptr);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    EXPECT_EQ(object->GetVaEngine()->GetStatistic(kTotalPackets), 0.0);
    object->Unlock();
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(object->GetVaEngine()->GetStatistic(kTotalPackets), 100.0);
    object->Lock();
    object->Close();
    object.reset();
}

// The run reuses its frame record and buffer: four times the packets of one flow
// cost no more than the flow index's growth steps.
TEST_F(TraceFileObjTest, PostAnalysisAllocatesNothingPerPacket) {
    std::vector<size_t> allocations;
    for (uint32_t count : {10000u, 40000u}) {
        TraceFileObjLocal object(*m_config);
        Load(object, Evenly(count, kStart, 100000));
        const size_t before = alloccount::Allocations();
        ASSERT_EQ(object.DoPostAnalysis(nullptr, nullptr), RESULT_OK);
        allocations.push_back(alloccount::Allocations() - before);
    }
    // 30000 packets more: at most one growth of the marks per 4096 packets, and a
    // few of the rest.
    EXPECT_LE(allocations[1] - std::min(allocations[1], allocations[0]), 16u)
        << allocations[0] << " then " << allocations[1];
}

// A connection already open when the trace starts: its first frame is a pure ACK,
// the server's or the client's. The flow's server is the side of the port an
// application claims (either port), else of the lower port (a well-known one, or
// a registered one against a client's port from the dynamic range); client and
// server, the counts each way and the windows each side advertised follow it.
TEST_F(TraceFileObjTest, AConnectionSeenFirstMidStreamKnowsItsServer) {
    struct Case {
        const char* name;
        uint16_t serverPort, clientPort;
        bool serverFirst;  // the first frame is the server's ACK, else the client's
        uint16_t app;
    };
    const Case cases[] = {
        {"HTTP, the server's ACK first", 80, 51000, true, kAppHttp},
        {"HTTP, the client's ACK first", 80, 51000, false, kAppHttp},
        {"HTTP on 8080 from a lower client port", 8080, 1030, true, kAppHttp},
        {"a well-known port no application claims", 873, 51000, true, kAppOthers},
        {"the same, the client's ACK first", 873, 51000, false, kAppOthers},
        {"both ports above 1023", 5432, 51000, true, kAppOthers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MidStreamSide client{0x0a, c.clientPort, 1000, 7000000};
        MidStreamSide server{0x14, c.serverPort, 3000, 9000000};
        std::vector<TestPacket> packets;
        uint64_t toServer[2] = {}, toClient[2] = {};  // packets, bytes (with the CRC the engine counts)
        const auto send = [&](bool fromClient, uint8_t flags, uint16_t size) {
            Bytes bytes = fromClient ? MidStreamSegment(client, server, flags, size)
                                   : MidStreamSegment(server, client, flags, size);
            uint64_t* counts = fromClient ? toServer : toClient;
            counts[0] += 1;
            counts[1] += bytes.size() + VaEngine::kCrcLength;
            packets.push_back({std::move(bytes), kStart + packets.size() * 1000000});
        };
        constexpr uint8_t kAck = 0x10, kPushAck = 0x18;
        send(!c.serverFirst, kAck, 0);
        send(true, kPushAck, 120);  // a request
        send(false, kPushAck, 900);  // its answer
        send(true, kAck, 0);
        TraceFileObjLocal object(*m_config);
        Load(object, packets);
        ASSERT_EQ(object.DoPostAnalysis(nullptr, nullptr), RESULT_OK);
        IVaEngine* engine = object.GetVaEngine();
        std::vector<ApplicationItem> applications;
        engine->GetApplicationList(applications);
        std::vector<const AppFlow*> flows;
        for (const ApplicationItem& item : applications) {
            const AppObject* app = engine->GetAppObj(item.id);
            for (uint32_t i = 0; app != nullptr && app->GetFlow(i) != nullptr; ++i) {
                flows.push_back(app->GetFlow(i));
            }
        }
        ASSERT_EQ(flows.size(), 1u);
        const AppFlow& flow = *flows[0];
        EXPECT_EQ(flow.GetAppId(), c.app);
        EXPECT_EQ(flow.GetStringAttr(AppFlow::FLOW_STRING_CLIENT_IP), std::string("\x0a\x63\x05\x0a", 4));
        EXPECT_EQ(flow.GetStringAttr(AppFlow::FLOW_STRING_SERVER_IP), std::string("\x0a\x63\x05\x14", 4));
        EXPECT_EQ(flow.GetStringAttr(AppFlow::FLOW_STRING_SERVER_MAC), std::string("\x02\0\0\0\x05\x14", 6));
        EXPECT_EQ(flow.GetIntAttr(AppFlow::FLOW_INT_CLIENT_PORT), c.clientPort);
        EXPECT_EQ(flow.GetIntAttr(AppFlow::FLOW_INT_SERVER_PORT), c.serverPort);
        EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_PACKETS_TO_SERVER), toServer[0]);
        EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_BYTES_TO_SERVER), toServer[1]);
        EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_PACKETS_TO_CLIENT), toClient[0]);
        EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_BYTES_TO_CLIENT), toClient[1]);
        EXPECT_EQ(flow.GetIntAttr(AppFlow::FLOW_INT_MAX_WINDOW_TO_SERVER), client.window);
        EXPECT_EQ(flow.GetIntAttr(AppFlow::FLOW_INT_MIN_WINDOW_TO_SERVER), client.window);
        EXPECT_EQ(flow.GetIntAttr(AppFlow::FLOW_INT_MAX_WINDOW_TO_CLIENT), server.window);
    }
}

// An application's averages read over the seconds its maximums are measured over,
// so neither average is ever above its maximum: on every shared capture, bursts of a
// few milliseconds (SMTP and POP3 in mixed.pcap) included. With its traffic within
// one second, the average bandwidth is that second's, the maximum.
TEST_F(TraceFileObjTest, AnApplicationsAveragesNeverExceedItsMaximums) {
    for (const char* name : {"arp-vlan.pcap", "dns.pcap", "http.pcap", "icmp-frag.pcap", "mixed.pcap", "pop3.pcap",
                             "smtp.pcap", "ssdp.pcap"}) {
        SCOPED_TRACE(name);
        TraceFileObjLocal object(*m_config);
        ASSERT_EQ(object.Load(capturetest::CapturePath(name), nullptr, nullptr), RESULT_OK);
        ASSERT_EQ(object.DoPostAnalysis(nullptr, nullptr), RESULT_OK);
        IVaEngine& engine = *object.GetVaEngine();
        std::vector<ApplicationItem> applications;
        engine.GetApplicationList(applications);
        int withTraffic = 0;
        for (const ApplicationItem& item : applications) {
            const AppObject* app = engine.GetAppObj(item.id);
            ASSERT_NE(app, nullptr);
            if (app->GetStatistic(AppObject::APP_PACKETS) == 0) {
                continue;
            }
            ++withTraffic;
            const std::string shown = wxString(item.name).utf8_string();
            const double bandwidth = app->GetStatistic(AppObject::APP_AVERAGE_BANDWIDTH);
            const double maxBandwidth = app->GetStatistic(AppObject::APP_MAX_BANDWIDTH);
            EXPECT_GT(bandwidth, 0.0) << shown;
            EXPECT_LE(bandwidth, maxBandwidth * (1 + 1e-12)) << shown;
            EXPECT_LE(app->GetStatistic(AppObject::APP_AVERAGE_UTILIZATION),
                      app->GetStatistic(AppObject::APP_MAX_UTILIZATION))
                << shown;
            if (std::string(name) == "smtp.pcap" || std::string(name) == "pop3.pcap") {
                EXPECT_DOUBLE_EQ(bandwidth, maxBandwidth) << shown << ": all within the first second";
            }
        }
        EXPECT_GT(withTraffic, 0);
    }
}

}  // namespace
