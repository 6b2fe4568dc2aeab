#include "probecore/engine/CaptureObjLocal.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LiveTestSupport.h"
#include "RuleTestSupport.h"
#include "basekit/text/Utf8Codec.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/engine/MonitorObjLocal.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/IFilterConfig.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/StatisticId.h"
#include "probecore/stats/PhysicalStat.h"

namespace {

using configtest::LogCapture;
using configtest::TempDir;
using livetest::Bytes;
using livetest::VethPair;
using livetest::WaitUntil;

// Frames compared as a whole, without printing megabytes on a mismatch.
::testing::AssertionResult SameFrames(const std::vector<Bytes>& found, const std::vector<Bytes>& expected) {
    if (found.size() != expected.size()) {
        return ::testing::AssertionFailure() << found.size() << " frames, expected " << expected.size();
    }
    for (size_t i = 0; i < found.size(); ++i) {
        if (found[i] != expected[i]) {
            return ::testing::AssertionFailure() << "frame " << i << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

// The monitor on the veth's capture end and the capture object beside it, as the
// module root holds them, over a configuration in a fresh folder.
struct Live {
    explicit Live(const VethPair& veth) {
        config.SetBaseDir(dir.Path());
        monitor.SetConfigManager(&config);
        capture.SetConfigManager(&config);
        capture.SetMonitor(&monitor);
        started = monitor.Start(veth.Adapter(), true);
    }
    ~Live() {
        capture.Stop();
        monitor.Stop();
    }
    void SetOptions(const CaptureConfig& options) { config.GetGeneralConfig()->SetCaptureConfig(options); }
    // Auto-save of 1 MB buffers into the folder, files of prefix, count at most.
    void SetAutoSave(const std::wstring& prefix, int count) {
        CaptureConfig options;
        options.bufferSize = 1;
        options.autoSaveEnable = true;
        options.autoSavePath = Utf8ToWide(dir.Path());
        options.autoSavePrefix = prefix;
        options.autoSaveCount = count;
        SetOptions(options);
    }
    uint64_t Captured() {
        CaptureStatistics statistics;
        return capture.GetStatistics(statistics).packetsCaptured;
    }
    uint64_t KernelDrops() {
        CaptureStatistics statistics;
        return capture.GetStatistics(statistics).kernelDrops;
    }
    // Every packet of the capture buffer, in order.
    std::vector<Bytes> Buffered() {
        capture.GetBuffer().Publish(true);
        std::vector<Bytes> frames;
        DataBuffer data;
        for (uint32_t i = 0; i < capture.GetBuffer().GetPacketCount(); ++i) {
            FrameData record;
            EXPECT_EQ(capture.GetBuffer().GetPacket(i, &data, &record), RESULT_OK);
            frames.emplace_back(record.data, record.data + record.capturedLength);
        }
        return frames;
    }

    TempDir dir;
    ConfigManagerLocal config;
    MonitorObjLocal monitor;
    CaptureObjLocal capture;
    bool started = false;
};

std::vector<Bytes> SendNumbered(const VethPair& veth, uint32_t count, size_t size) {
    std::vector<Bytes> sent;
    for (uint32_t i = 0; i < count; ++i) {
        sent.push_back(livetest::NumberedFrame(i, size));
        EXPECT_TRUE(veth.Send(sent.back()));
    }
    return sent;
}

std::vector<Bytes> Concatenated(std::initializer_list<std::vector<Bytes>> parts) {
    std::vector<Bytes> all;
    for (const std::vector<Bytes>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(CaptureObjLocalTest, ACapturedReplaySavesAsExactlyWhatWasSent) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    Live live(veth);
    ASSERT_TRUE(live.started);
    EXPECT_EQ(live.capture.GetDissectEngine(), nullptr);
    EXPECT_FALSE(live.capture.HasUnsavedData());
    ASSERT_TRUE(live.capture.Start());
    EXPECT_FALSE(live.capture.IsStopped());
    ASSERT_NE(live.capture.GetDissectEngine(), nullptr);
    EXPECT_EQ(live.capture.GetVaEngine(), nullptr);

    const std::vector<Bytes> sent = veth.Replay("mixed.pcap");
    ASSERT_TRUE(WaitUntil([&] { return live.Captured() >= sent.size(); }));
    live.capture.Stop();
    EXPECT_TRUE(live.capture.IsStopped());
    EXPECT_TRUE(live.capture.HasUnsavedData());
    CaptureStatistics statistics;
    live.capture.GetStatistics(statistics);
    EXPECT_EQ(statistics.packetsSeen, sent.size());
    EXPECT_EQ(statistics.packetsCaptured, sent.size());
    EXPECT_EQ(statistics.rate, 0u);
    EXPECT_GT(statistics.bufferUsage, 0.0);
    // The monitor's engine went on analysing (the options leave it on).
    EXPECT_EQ(live.monitor.GetTotalPackets(), sent.size());

    // The buffer decodes like a file, and saves as one holding just what was sent.
    EXPECT_EQ(live.capture.GetDissectEngine()->GetPacketCount(), sent.size());
    const std::string path = live.dir.Path() + "saved.pcap";
    ASSERT_TRUE(live.capture.SaveAs(path.c_str(), TRACE_FILE_LIBPCAP, false));
    EXPECT_FALSE(live.capture.HasUnsavedData());
    EXPECT_TRUE(SameFrames(VethPair::ReadCapture(path), sent));
}

TEST(CaptureObjLocalTest, TheCaptureFilterKeepsOnlyMatchingFrames) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    Live live(veth);
    ASSERT_TRUE(live.started);
    auto* filter = new FilterData;
    filter->SetName(L"large");
    filter->AddRuleData(ruletest::LengthRule(500, 0));  // frame length with its 4 CRC bytes
    ASSERT_TRUE(live.config.GetFilterConfig()->AddFilter(filter));
    CaptureConfig options;
    options.filterName = L"large";
    options.disableMonitor = true;
    live.SetOptions(options);
    ASSERT_TRUE(live.capture.Start());

    std::vector<Bytes> large;
    for (uint32_t i = 0; i < 40; ++i) {
        const Bytes frame = livetest::NumberedFrame(i, i % 2 == 0 ? 200 : 496 + i);
        ASSERT_TRUE(veth.Send(frame));
        if (i % 2 != 0) {
            large.push_back(frame);
        }
    }
    ASSERT_TRUE(WaitUntil([&] {
        CaptureStatistics statistics;
        return live.capture.GetStatistics(statistics).packetsSeen >= 40;
    }));
    live.capture.Stop();
    EXPECT_TRUE(SameFrames(live.Buffered(), large));
    CaptureStatistics statistics;
    live.capture.GetStatistics(statistics);
    EXPECT_EQ(statistics.packetsCaptured, large.size());
    // With the monitor's analysis off the packets still count, but the engine stood still.
    EXPECT_EQ(live.monitor.GetTotalPackets(), 40u);
    EXPECT_EQ(live.monitor.GetVaEngine()->GetStatistic(MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalPackets)), 0.0);

    // A filter name that no longer exists captures everything.
    ASSERT_TRUE(live.config.GetFilterConfig()->DeleteFilter(L"large"));
    ASSERT_TRUE(live.capture.Start());
    SendNumbered(veth, 6, 100);
    ASSERT_TRUE(WaitUntil([&] { return live.Captured() == 6; }));
}

TEST(CaptureObjLocalTest, AFilteredSaveLeavesTheCaptureUnsaved) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    Live live(veth);
    ASSERT_TRUE(live.capture.Start());
    const std::vector<Bytes> sent = SendNumbered(veth, 10, 100);
    ASSERT_TRUE(WaitUntil([&] { return live.Captured() == 10; }));
    live.capture.Stop();
    IDissectEngine* frontEnd = live.capture.GetDissectEngine();
    const unsigned shown[] = {2, 7};
    frontEnd->SetFilteredList(shown, 2);
    const std::string path = live.dir.Path() + "shown.pcap";
    ASSERT_TRUE(live.capture.SaveAs(path.c_str(), TRACE_FILE_LIBPCAP, true));
    EXPECT_TRUE(live.capture.HasUnsavedData());
    EXPECT_TRUE(SameFrames(VethPair::ReadCapture(path), {sent[2], sent[7]}));
    live.capture.ClearUnsavedData();
    EXPECT_FALSE(live.capture.HasUnsavedData());
}

struct AutoSaveCase {
    int count;          // autoSaveCount
    uint32_t frames;    // sent
    int files;          // numbered files written
    bool endsItself;    // the capture stopped after the last file
};

// 1 MB buffers of 1016-byte records: a file is written at each 1032nd frame.
TEST(CaptureObjLocalTest, AutoSaveWritesNumberedFilesWithEveryFrameOnce) {
    SKIP_UNLESS_LIVE();
    const AutoSaveCase cases[] = {
        {5, 2600, 2, false},  // two full buffers saved, the rest in the buffer
        {2, 2600, 2, true},   // the second file ends the capture; later frames are not kept
    };
    for (const AutoSaveCase& c : cases) {
        SCOPED_TRACE(c.count);
        VethPair veth;
        ASSERT_TRUE(veth.Made());
        Live live(veth);
        CaptureConfig options;
        options.bufferSize = 1;
        options.autoSaveEnable = true;
        options.autoSavePath = Utf8ToWide(live.dir.Path() + "saved");  // no separator at the end
        options.autoSavePrefix = L"cap_";
        options.autoSaveCount = c.count;
        std::filesystem::create_directory(live.dir.Path() + "saved");
        live.SetOptions(options);
        ASSERT_TRUE(live.capture.Start());
        std::vector<Bytes> sent;
        for (uint32_t i = 0; i < c.frames; ++i) {
            sent.push_back(livetest::NumberedFrame(i, 1000));
            ASSERT_TRUE(veth.Send(sent.back()));
            if (i % 200 == 199) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));  // within the kernel's ring
            }
        }
        ASSERT_TRUE(WaitUntil([&] {
            CaptureStatistics statistics;
            return live.capture.GetStatistics(statistics).packetsSeen >= c.frames || live.capture.IsStopped();
        }));
        // What the user is told is enough: once the capture says it stopped (by
        // itself, or Stop returned), every file it names is whole.
        if (!c.endsItself) {
            live.capture.Stop();
        }
        ASSERT_TRUE(live.capture.IsStopped());
        CaptureStatistics statistics;
        live.capture.GetStatistics(statistics);
        EXPECT_EQ(statistics.stopReason,
                  c.endsItself ? CaptureStopReason::FileCount : CaptureStopReason::User);
        EXPECT_EQ(statistics.lastFileName, Utf8ToWide(live.dir.Path() + "saved/cap_" + std::to_string(c.files) + ".pcap"));
        // The frame that found the last file's buffer full is dropped, not captured.
        EXPECT_EQ(live.capture.GetDroppedPackets(), c.endsItself ? 1u : 0u);
        EXPECT_EQ(statistics.packetsDropped, live.capture.GetDroppedPackets());

        std::vector<Bytes> saved;
        for (int n = 1; n <= c.files; ++n) {
            const std::string file = live.dir.Path() + "saved/cap_" + std::to_string(n) + ".pcap";
            const std::vector<Bytes> part = VethPair::ReadCapture(file);
            EXPECT_EQ(part.size(), 1032u) << file;
            saved = Concatenated({saved, part});
        }
        EXPECT_FALSE(std::filesystem::exists(live.dir.Path() + "saved/cap_" + std::to_string(c.files + 1) + ".pcap"));
        EXPECT_EQ(statistics.packetsCaptured, saved.size() + (c.endsItself ? 0 : live.Buffered().size()));
        if (c.endsItself) {
            // The buffer is the last file, saved: nothing unsaved, nothing after it.
            EXPECT_TRUE(SameFrames(live.Buffered(), std::vector<Bytes>(saved.end() - 1032, saved.end())));
            EXPECT_FALSE(live.capture.HasUnsavedData());
            EXPECT_TRUE(SameFrames(saved, std::vector<Bytes>(sent.begin(), sent.begin() + saved.size())));
        } else {
            EXPECT_TRUE(SameFrames(Concatenated({saved, live.Buffered()}), sent));
            EXPECT_TRUE(live.capture.HasUnsavedData());
        }
    }
}

// Busy threads on every processor while it lives, so that the auto-save writer
// competes for the CPU as on a loaded machine.
class CpuLoad {
public:
    CpuLoad() {
        for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) {
            m_threads.emplace_back([this] {
                while (!m_quit.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~CpuLoad() {
        m_quit.store(true);
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }

private:
    std::atomic<bool> m_quit{false};
    std::vector<std::thread> m_threads;
};

// Whether found is sent with frames left out (the kernel's drops), in order.
bool InOrderFrom(const std::vector<Bytes>& found, const std::vector<Bytes>& sent) {
    size_t next = 0;
    for (const Bytes& frame : found) {
        while (next < sent.size() && sent[next] != frame) {
            ++next;
        }
        if (next++ == sent.size()) {
            return false;
        }
    }
    return true;
}

// A capture that ends by its file count, under load: the moment it says it
// stopped, its last file is whole and holds the frames that came last.
TEST(CaptureObjLocalTest, ACaptureEndedByItsFileCountHasWrittenItsLastFileWhenItSaysStopped) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    Live live(veth);
    live.SetAutoSave(L"end_", 3);
    ASSERT_TRUE(live.capture.Start());
    std::vector<Bytes> sent;
    for (uint32_t i = 0; i < 5 * 1032; ++i) {  // three files of 1032 frames, and room for the kernel's drops
        sent.push_back(livetest::NumberedFrame(i, 1000));
    }
    CpuLoad load;
    std::atomic<bool> told{false};
    std::thread sender([&] {
        for (size_t i = 0; i < sent.size() && !told.load(); ++i) {
            EXPECT_TRUE(veth.Send(sent[i]));
            if (i % 200 == 199) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));  // within the kernel's ring
            }
        }
    });
    // Polled without a pause, as closely as anyone can follow it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!live.capture.IsStopped() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::yield();
    }
    told.store(true);
    const bool stopped = live.capture.IsStopped();
    CaptureStatistics statistics;
    live.capture.GetStatistics(statistics);
    std::vector<Bytes> saved;
    for (int n = 1; stopped && n <= 3; ++n) {
        const std::string file = live.dir.Path() + "end_" + std::to_string(n) + ".pcap";
        const std::vector<Bytes> part = VethPair::ReadCapture(file);
        EXPECT_EQ(part.size(), 1032u) << file;
        saved = Concatenated({saved, part});
    }
    sender.join();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(statistics.stopReason, CaptureStopReason::FileCount);
    EXPECT_EQ(statistics.lastFileName, Utf8ToWide(live.dir.Path() + "end_3.pcap"));
    EXPECT_FALSE(live.capture.HasUnsavedData());
    EXPECT_TRUE(InOrderFrom(saved, sent));
    // The buffer that filled last is the last file.
    EXPECT_TRUE(SameFrames(live.Buffered(), std::vector<Bytes>(saved.end() - 1032, saved.end())));
}

// frames numbered from first, of 1,400 bytes: a burst this large overflows the
// kernel's 8 MiB buffer of a held receive thread.
uint32_t SendBurst(const VethPair& veth, uint32_t first, uint32_t count = 16000) {
    uint32_t sent = 0;
    for (uint32_t i = 0; i < count; ++i) {
        sent += veth.Send(livetest::NumberedFrame(first + i, 1400)) ? 1 : 0;
    }
    return sent;
}

// A capture's kernel drops are those made while it is attached, read afresh as it
// starts and as it stops: not a burst the kernel dropped before it started on a
// held monitor, and every one of a burst dropped while held before a stop, whether
// its statistics were read meanwhile or not, and the monitor held or running at the stop.
TEST(CaptureObjLocalTest, ACaptureCountsTheKernelDropsMadeWhileItRuns) {
    SKIP_UNLESS_LIVE();
    for (const bool readWhileHeld : {false, true}) {
        SCOPED_TRACE(readWhileHeld ? "read while held, stopped running" : "stopped while held, unread");
        VethPair veth;
        ASSERT_TRUE(veth.Made());
        Live live(veth);
        ASSERT_TRUE(live.started);
        CaptureConfig options;
        options.bufferSize = 64;  // holds whatever the kernel keeps
        live.SetOptions(options);
        uint64_t sent = 0;
        const auto drained = [&] {
            return WaitUntil([&] { return live.monitor.GetTotalPackets() + live.monitor.GetKernelDrops() == sent; });
        };
        // Nothing reads the kernel's count between the burst and the start.
        live.monitor.Pause();
        sent += SendBurst(veth, 0);
        ASSERT_TRUE(live.capture.Start());
        EXPECT_EQ(live.KernelDrops(), 0u) << "started on a held monitor after the burst";
        const uint64_t before = live.monitor.GetKernelDrops();  // read while held
        ASSERT_GT(before, 0u);
        live.monitor.Resume();
        ASSERT_TRUE(drained());
        EXPECT_EQ(live.KernelDrops(), 0u) << "once the monitor resumed";

        live.monitor.Pause();
        sent += SendBurst(veth, uint32_t(sent));
        uint64_t readHeld = 0;
        if (readWhileHeld) {
            readHeld = live.KernelDrops();
            live.monitor.Resume();
            ASSERT_TRUE(drained());
        }
        live.capture.Stop();
        const uint64_t stopped = live.KernelDrops();
        if (!readWhileHeld) {
            live.monitor.Resume();
            ASSERT_TRUE(drained());
        }
        const uint64_t during = live.monitor.GetKernelDrops() - before;
        ASSERT_GT(during, 0u);
        EXPECT_EQ(stopped, during);
        if (readWhileHeld) {
            EXPECT_EQ(readHeld, during);
        }
        live.monitor.Pause();
        sent += SendBurst(veth, uint32_t(sent));  // dropped after the stop
        live.monitor.Resume();
        ASSERT_TRUE(drained());
        EXPECT_GT(live.monitor.GetKernelDrops() - before, during);
        EXPECT_EQ(live.KernelDrops(), during) << "stopped";
    }
}

// A capture that ends by its file count, with nothing reading its statistics while
// it runs, reports as many kernel drops as frames are missing from its file: the
// receive thread reads the kernel's count as it lets go of the capture.
TEST(CaptureObjLocalTest, ACaptureEndedByItsFileCountReportsTheFramesMissingFromItsFile) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    Live live(veth);
    ASSERT_TRUE(live.started);
    CaptureConfig options;
    options.bufferSize = 16;  // more than the kernel keeps of the burst
    options.autoSaveEnable = true;
    options.autoSavePath = Utf8ToWide(live.dir.Path());
    options.autoSavePrefix = L"lost_";
    options.autoSaveCount = 1;
    live.SetOptions(options);
    ASSERT_TRUE(live.capture.Start());  // on a running monitor
    live.monitor.Pause();
    uint32_t sent = SendBurst(veth, 0);
    live.monitor.Resume();
    // The monitor's own count tells when what the kernel kept is read.
    const auto readAll = [&] {
        return WaitUntil([&] { return live.monitor.GetTotalPackets() + live.monitor.GetKernelDrops() == sent; });
    };
    ASSERT_TRUE(readAll());
    ASSERT_GT(live.monitor.GetKernelDrops(), 0u);
    // Then frames the kernel keeps (each round read before the next), until the
    // capture's one file is full.
    for (int round = 0; round < 200 && !live.capture.IsStopped(); ++round) {
        for (uint32_t i = 0; i < 200; ++i) {
            ASSERT_TRUE(veth.Send(livetest::NumberedFrame(sent++, 1000)));
        }
        ASSERT_TRUE(readAll());
    }
    ASSERT_TRUE(WaitUntil([&] { return live.capture.IsStopped(); }));
    const std::vector<Bytes> saved = VethPair::ReadCapture(live.dir.Path() + "lost_1.pcap");
    ASSERT_FALSE(saved.empty());
    const auto number = [](const Bytes& frame) {
        return uint32_t(frame[42]) << 24 | uint32_t(frame[43]) << 16 | uint32_t(frame[44]) << 8 | frame[45];
    };
    const uint64_t missing = uint64_t(number(saved.back())) + 1 - saved.size();
    CaptureStatistics statistics;
    live.capture.GetStatistics(statistics);
    std::printf("%zu frames saved up to number %u, %llu missing; the capture reports %llu kernel drops\n",
                saved.size(), number(saved.back()), static_cast<unsigned long long>(missing),
                static_cast<unsigned long long>(statistics.kernelDrops));
    EXPECT_EQ(statistics.stopReason, CaptureStopReason::FileCount);
    EXPECT_GT(missing, 0u);
    EXPECT_EQ(statistics.kernelDrops, missing);
}

// A capture that ends itself holds its final kernel drop reading as soon as it reads
// as stopped: its statistics read at that very instant (the stop hold, on the thread
// that ends it) count every frame the kernel dropped while it ran. A burst while the
// monitor is held overflows the kernel's buffer; what the kernel kept fills the
// capture's buffer, which ends the capture: full without auto-save, by a failed save
// into a missing folder, or as auto-save's last file.
TEST(CaptureObjLocalTest, ACaptureThatEndsItselfHoldsItsKernelDropsWhenItReadsAsStopped) {
    SKIP_UNLESS_LIVE();
    struct Case {
        const char* name;
        bool autoSave;
        const char* folder;
        int count;
        CaptureStopReason reason;
    };
    const Case cases[] = {
        {"its buffer full", false, "", 0, CaptureStopReason::BufferFull},
        {"a failed save", true, "missing/", 5, CaptureStopReason::SaveFailed},
        {"its last file", true, "", 1, CaptureStopReason::FileCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VethPair veth;
        ASSERT_TRUE(veth.Made());
        Live live(veth);
        ASSERT_TRUE(live.started);
        CaptureConfig options;
        options.bufferSize = 1;
        options.autoSaveEnable = c.autoSave;
        options.autoSavePath = Utf8ToWide(live.dir.Path() + c.folder);
        options.autoSaveCount = c.count;
        live.SetOptions(options);
        std::mutex lock;
        std::condition_variable changed;
        bool stopped = false;
        bool read = false;
        live.capture.SetStopHold([&] {
            std::unique_lock<std::mutex> guard(lock);
            stopped = true;
            changed.notify_all();
            changed.wait(guard, [&] { return read; });
        });
        ASSERT_TRUE(live.capture.Start());
        const uint64_t before = live.monitor.GetKernelDrops();
        live.monitor.Pause();
        const uint32_t sent = SendBurst(veth, 0);
        live.monitor.Resume();
        bool held = false;
        bool readAsStopped = false;
        CaptureStatistics atStop;
        {
            std::unique_lock<std::mutex> guard(lock);
            held = changed.wait_for(guard, std::chrono::minutes(1), [&] { return stopped; });  // a hang guard
            if (held) {
                readAsStopped = live.capture.IsStopped();
                live.capture.GetStatistics(atStop);
            }
            read = true;
        }
        changed.notify_all();
        ASSERT_TRUE(held) << "the capture did not end itself";
        ASSERT_TRUE(WaitUntil(
            [&] { return live.monitor.GetTotalPackets() + live.monitor.GetKernelDrops() - before == sent; }));
        live.capture.Stop();
        live.capture.SetStopHold({});
        const uint64_t dropped = live.monitor.GetKernelDrops() - before;
        EXPECT_TRUE(readAsStopped);
        EXPECT_EQ(atStop.stopReason, c.reason);
        ASSERT_GT(dropped, 0u) << "the burst fitted the kernel's buffer";
        EXPECT_EQ(atStop.kernelDrops, dropped);
    }
}

// A stop that waits for the file being written calls its notice, on the stopping
// thread, once it has waited a moment, and lets go of what the notice returned
// only once the file is whole; a stop with no file being written calls none. The
// writer is held on its file until the notice came.
TEST(CaptureObjLocalTest, AStopWaitingForTheFileBeingWrittenHoldsItsNoticeUntilTheFileIsWhole) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    Live live(veth);
    live.SetAutoSave(L"stop_", 5);
    const std::string file = live.dir.Path() + "stop_1.pcap";
    std::atomic<int> notices{0};
    size_t framesAtRelease = 0;
    live.capture.SetStopWaitNotice([&]() -> std::shared_ptr<void> {
        ++notices;
        return std::shared_ptr<void>(new int(0), [&](void* panel) {
            framesAtRelease = VethPair::ReadCapture(file).size();
            delete static_cast<int*>(panel);
        });
    });

    ASSERT_TRUE(live.capture.Start());
    SendNumbered(veth, 10, 1000);
    ASSERT_TRUE(WaitUntil([&] { return live.Captured() >= 10; }));
    live.capture.Stop();
    EXPECT_EQ(notices.load(), 0) << "told of a stop that had no file to wait for";

    std::atomic<bool> held{false};
    live.capture.SetWriteHold([&] {
        held = true;
        EXPECT_TRUE(WaitUntil([&] { return notices.load() > 0; }, std::chrono::seconds(30)))
            << "no notice while the stop waited";
    });
    ASSERT_TRUE(live.capture.Start());
    for (uint32_t i = 0; i < 5 * 1032 && !held.load(); ++i) {  // the first file after 1032 frames
        EXPECT_TRUE(veth.Send(livetest::NumberedFrame(i, 1000)));
    }
    ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
    live.capture.Stop();
    live.capture.SetWriteHold({});
    EXPECT_EQ(notices.load(), 1);
    EXPECT_EQ(framesAtRelease, 1032u) << "the notice was let go before the file was whole";
    EXPECT_TRUE(live.capture.IsStopped());
}

// A file that cannot be written stops the capture and keeps its packets in the
// buffer, to be saved by hand.
TEST(CaptureObjLocalTest, AFailedAutoSaveStopsTheCaptureAndKeepsTheBuffer) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    Live live(veth);
    CaptureConfig options;
    options.bufferSize = 1;
    options.autoSaveEnable = true;
    options.autoSavePath = Utf8ToWide(live.dir.Path() + "missing/");
    options.autoSaveCount = 5;
    live.SetOptions(options);
    LogCapture log;
    ASSERT_TRUE(live.capture.Start());
    std::vector<Bytes> sent;
    for (uint32_t i = 0; i < 1100; ++i) {
        sent.push_back(livetest::NumberedFrame(i, 1000));
        ASSERT_TRUE(veth.Send(sent.back()));
    }
    // The capture notices at its next packet or tick.
    ASSERT_TRUE(WaitUntil([&] { return live.capture.IsStopped(); }));
    EXPECT_TRUE(SameFrames(live.Buffered(), std::vector<Bytes>(sent.begin(), sent.begin() + 1032)));
    EXPECT_TRUE(live.capture.HasUnsavedData());
    EXPECT_NE(log.Text().find("Auto save failed, file name: " + live.dir.Path() + "missing/tarvine_1.pcap"),
              std::string::npos)
        << log.Text();
}

// A folder of the test's own on a tmpfs it mounts (of a size, or read-only);
// unmounted by the destructor, before the folder it lies in goes.
class AutoSaveMount {
public:
    AutoSaveMount(const std::string& path, unsigned long flags, const char* options) : m_path(path) {
        std::filesystem::create_directory(path);
        m_mounted = mount("tmpfs", path.c_str(), "tmpfs", flags, options) == 0;
    }
    ~AutoSaveMount() {
        if (m_mounted) {
            umount2(m_path.c_str(), MNT_DETACH);
        }
    }
    AutoSaveMount(const AutoSaveMount&) = delete;
    AutoSaveMount& operator=(const AutoSaveMount&) = delete;
    bool Mounted() const { return m_mounted; }

private:
    std::string m_path;
    bool m_mounted = false;
};

// The names in a folder, sorted; none when it does not exist.
std::vector<std::string> FolderNames(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The names in a folder that a capture may have written, sorted.
std::vector<std::string> CaptureNames(const std::string& path) {
    std::vector<std::string> names = FolderNames(path);
    std::erase_if(names, [](const std::string& name) { return name.find(".pcap") == std::string::npos; });
    return names;
}

// An auto-save that cannot write stops the capture, and the last file it names
// is one whole on disk, or none: a folder that fills on its second file (1 MB
// buffers of 1032 frames, 1.6 MB of room), a read-only one and a missing one.
TEST(CaptureObjLocalTest, AFailedAutoSaveNamesOnlyAWholeFileAsTheLast) {
    SKIP_UNLESS_LIVE();
    struct Case {
        const char* folder;
        unsigned long mountFlags;
        const char* mountOptions;  // null: no mount (the folder does not exist)
        int whole;                 // files written whole
    };
    const Case cases[] = {
        {"full", 0, "size=1600k", 1},
        {"read-only", MS_RDONLY, "size=64k", 0},
        {"missing", 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        VethPair veth;
        ASSERT_TRUE(veth.Made());
        Live live(veth);
        ASSERT_TRUE(live.started);
        const std::string folder = live.dir.Path() + c.folder + "/";
        std::unique_ptr<AutoSaveMount> mounted;
        if (c.mountOptions != nullptr) {
            mounted = std::make_unique<AutoSaveMount>(folder, c.mountFlags, c.mountOptions);
            ASSERT_TRUE(mounted->Mounted()) << std::strerror(errno);
        }
        CaptureConfig options;
        options.bufferSize = 1;
        options.autoSaveEnable = true;
        options.autoSavePath = Utf8ToWide(folder);
        options.autoSaveCount = 5;
        live.SetOptions(options);
        ASSERT_TRUE(live.capture.Start());
        // Batches until the capture stops, each read before the next: a buffer that
        // fills while the writer is busy drops frames until it is done, then saves.
        std::vector<Bytes> sent;
        for (uint32_t batch = 0; batch < 20 && !live.capture.IsStopped(); ++batch) {
            for (uint32_t i = 0; i < 400; ++i) {
                sent.push_back(livetest::NumberedFrame(uint32_t(sent.size()), 1000));
                ASSERT_TRUE(veth.Send(sent.back()));
            }
            ASSERT_TRUE(WaitUntil([&] { return live.monitor.GetTotalPackets() == sent.size(); }));
        }
        ASSERT_TRUE(WaitUntil([&] { return live.capture.IsStopped(); }));  // at its next packet or tick
        CaptureStatistics statistics;
        live.capture.GetStatistics(statistics);
        EXPECT_EQ(statistics.stopReason, CaptureStopReason::SaveFailed);
        std::vector<std::string> expected;
        for (int n = 1; n <= c.whole; ++n) {
            expected.push_back("tarvine_" + std::to_string(n) + ".pcap");
        }
        EXPECT_EQ(FolderNames(folder), expected);  // no part of a failed file left
        EXPECT_EQ(statistics.lastFileName, c.whole == 0 ? L"" : Utf8ToWide(folder + expected.back()));
        for (int n = 1; n <= c.whole; ++n) {
            EXPECT_TRUE(SameFrames(VethPair::ReadCapture(folder + expected[n - 1]),
                                   std::vector<Bytes>(sent.begin() + (n - 1) * 1032, sent.begin() + n * 1032)));
        }
        live.capture.Stop();
    }
}

// Runs a capture with the configured auto-save to its end, sending numbered frames
// from first in batches, each read before the next; what was sent is added to sent.
// replace: the files the start may replace; between the start and the first frame
// runs started.
CaptureStopReason CaptureToTheEnd(Live& live, const VethPair& veth, const std::vector<std::wstring>& replace,
                                  uint32_t first, std::vector<Bytes>& sent,
                                  const std::function<void()>& started = {}) {
    const uint64_t before = live.monitor.GetTotalPackets();
    EXPECT_TRUE(live.capture.Start(replace));
    if (started) {
        started();
    }
    std::vector<Bytes> run;
    for (uint32_t batch = 0; batch < 20 && !live.capture.IsStopped(); ++batch) {
        for (uint32_t i = 0; i < 400; ++i) {
            run.push_back(livetest::NumberedFrame(first + uint32_t(run.size()), 1000));
            EXPECT_TRUE(veth.Send(run.back()));
        }
        EXPECT_TRUE(WaitUntil([&] { return live.monitor.GetTotalPackets() == before + run.size(); }));
    }
    EXPECT_TRUE(WaitUntil([&] { return live.capture.IsStopped(); }));  // at its next packet or tick
    sent = run;
    CaptureStatistics statistics;
    return live.capture.GetStatistics(statistics).stopReason;
}

// A second capture into the folder of the first numbers its files from 1 again. It
// replaces none of the first's files unless its start lists them: its first save
// fails instead (the capture ends as at any failed save) and every file keeps its
// bytes. A start that lists them removes those, and only those.
TEST(CaptureObjLocalTest, ACaptureReplacesEarlierFilesOnlyWhenItsStartListsThem) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    Live live(veth);
    ASSERT_TRUE(live.started);
    live.SetAutoSave(L"tarvine_", 2);
    const std::string folder = live.dir.Path();
    const std::string files[] = {folder + "tarvine_1.pcap", folder + "tarvine_2.pcap"};
    EXPECT_TRUE(live.capture.GetExistingAutoSaveFiles().empty());
    std::vector<Bytes> sent;
    ASSERT_EQ(CaptureToTheEnd(live, veth, {}, 0, sent), CaptureStopReason::FileCount);
    const std::string firstBytes[] = {configtest::ReadFile(files[0]), configtest::ReadFile(files[1])};
    ASSERT_FALSE(firstBytes[1].empty());
    const std::vector<std::wstring> existing = {Utf8ToWide(files[0]), Utf8ToWide(files[1])};
    EXPECT_EQ(live.capture.GetExistingAutoSaveFiles(), existing);

    LogCapture log;
    EXPECT_EQ(CaptureToTheEnd(live, veth, {}, 100000, sent), CaptureStopReason::SaveFailed);
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(configtest::ReadFile(files[n]), firstBytes[n]) << files[n];
    }
    CaptureStatistics statistics;
    EXPECT_EQ(live.capture.GetStatistics(statistics).lastFileName, L"");
    EXPECT_NE(log.Text().find("cannot create " + files[0] + ": File exists"), std::string::npos) << log.Text();
    // Nothing else of a capture: the failed save left no temporary file.
    EXPECT_EQ(CaptureNames(folder), (std::vector<std::string>{"tarvine_1.pcap", "tarvine_2.pcap"}));

    ASSERT_EQ(CaptureToTheEnd(live, veth, existing, 200000, sent), CaptureStopReason::FileCount);
    for (int n = 0; n < 2; ++n) {
        EXPECT_TRUE(SameFrames(VethPair::ReadCapture(files[n]),
                               std::vector<Bytes>(sent.begin() + n * 1032, sent.begin() + (n + 1) * 1032)));
    }
    // A start removes what it lists of its own names, and nothing it does not list
    // or would not write.
    configtest::WriteFile(folder + "tarvine_3.pcap", "numbered above the count");
    ASSERT_TRUE(live.capture.Start({Utf8ToWide(files[1]), Utf8ToWide(folder + "tarvine_3.pcap")}));
    live.capture.Stop();
    EXPECT_EQ(configtest::ReadFile(files[0]).size(), firstBytes[0].size());
    EXPECT_FALSE(configtest::Exists(files[1]));
    EXPECT_EQ(configtest::ReadFile(folder + "tarvine_3.pcap"), "numbered above the count");
}

// A replacing start removes the files it lists; a file that appears under one of
// its names after the start is kept byte for byte, and the save of that name fails
// as any failed save does, logged with its name.
TEST(CaptureObjLocalTest, AReplacingCaptureKeepsAFileSavedUnderItsNameAfterItsStart) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    Live live(veth);
    ASSERT_TRUE(live.started);
    live.SetAutoSave(L"tarvine_", 3);
    const std::string folder = live.dir.Path();
    const std::string earlier = folder + "tarvine_1.pcap";
    const std::string note = folder + "tarvine_2.pcap";
    configtest::WriteFile(earlier, "an earlier capture");
    const std::vector<std::wstring> listed = live.capture.GetExistingAutoSaveFiles();
    ASSERT_EQ(listed, std::vector<std::wstring>{Utf8ToWide(earlier)});
    const std::string noteBytes = "the user's note, no capture\n";
    LogCapture log;
    std::vector<Bytes> sent;
    EXPECT_EQ(CaptureToTheEnd(live, veth, listed, 0, sent, [&] { configtest::WriteFile(note, noteBytes); }),
              CaptureStopReason::SaveFailed);
    EXPECT_EQ(configtest::ReadFile(note), noteBytes);
    EXPECT_TRUE(SameFrames(VethPair::ReadCapture(earlier), std::vector<Bytes>(sent.begin(), sent.begin() + 1032)));
    EXPECT_NE(log.Text().find("Removed " + earlier + ": the capture replaces it"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("cannot create " + note + ": File exists"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Auto save failed, file name: " + note), std::string::npos) << log.Text();
    CaptureStatistics statistics;
    EXPECT_EQ(live.capture.GetStatistics(statistics).lastFileName, Utf8ToWide(earlier));
    EXPECT_EQ(CaptureNames(folder), (std::vector<std::string>{"tarvine_1.pcap", "tarvine_2.pcap"}));
}

// An auto-saving start removes the temporary files of its own prefix that no writer
// holds: a writer holds its temporary while it writes, whatever the pid in its name
// says, a writer in a pid namespace of its own as well. Another prefix's, a held
// one and other names stay. The writers here are the program's own, each in a
// process of its own.
TEST(CaptureObjLocalTest, AnAutoSavingStartRemovesOnlyItsOwnTemporariesThatNoWriterHolds) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a pid namespace of its own needs root";
    }
    TempDir dir;
    ConfigManagerLocal config;
    config.SetBaseDir(dir.Path());
    const std::string folder = dir.Path() + "auto/";
    std::filesystem::create_directories(folder);
    CaptureConfig options;
    options.bufferSize = 1;
    options.autoSaveEnable = true;
    options.autoSavePath = Utf8ToWide(folder);
    options.autoSavePrefix = L"tarvine_";
    options.autoSaveCount = 3;
    config.GetGeneralConfig()->SetCaptureConfig(options);
    CaptureObjLocal capture;
    capture.SetConfigManager(&config);

    configtest::HeldTemporary sandboxed(folder + "tarvine_2.pcap", true);
    configtest::HeldTemporary beside(folder + "tarvine_1.pcap", false);
    configtest::HeldTemporary gone(folder + "tarvine_3.pcap", false);
    configtest::HeldTemporary otherGone(folder + "earlier_7.pcap", false);
    for (const auto* writer : {&sandboxed, &beside, &gone, &otherGone}) {
        ASSERT_FALSE(writer->Path().empty()) << "no writer";
    }
    gone.End();
    otherGone.End();
    const std::string dead = configtest::EndedProcessId();
    ASSERT_FALSE(dead.empty());
    const std::string removed[] = {
        gone.Path(),
        folder + "tarvine_1.pcap.tmp1.0",  // pid 1 runs, but holds nothing
        folder + "tarvine_12.pcap.tmp" + std::to_string(getpid()) + ".5",  // nor does this process
        folder + "tarvine_2.pcap.tmp" + dead + ".17",
    };
    const std::string kept[] = {
        sandboxed.Path(),
        beside.Path(),
        otherGone.Path(),  // another capture's, whose start judges it
        folder + "earlier_7.pcap.tmp" + dead + ".12",
        folder + "notes.txt.tmp" + dead + ".0",
        folder + "tarvine_1.pcap.tmp" + dead,
        folder + "tarvine_x.pcap.tmp" + dead + ".0",
        folder + "tarvine_.pcap.tmp" + dead + ".0",
    };
    for (const std::string& file : removed) {
        if (!configtest::Exists(file)) {
            configtest::WriteFile(file, "half written");
        }
    }
    for (const std::string& file : kept) {
        if (!configtest::Exists(file)) {
            configtest::WriteFile(file, "being written");
        }
    }
    const std::string held = configtest::ReadFile(sandboxed.Path());
    ASSERT_EQ(held, "being written");

    LogCapture log;
    ASSERT_TRUE(capture.Start());
    capture.Stop();
    for (const std::string& file : removed) {
        EXPECT_FALSE(configtest::Exists(file)) << file;
        EXPECT_NE(log.Text().find("Removed " + file + ", left by a save that did not finish"), std::string::npos)
            << log.Text();
    }
    for (const std::string& file : kept) {
        EXPECT_TRUE(configtest::Exists(file)) << file;
    }
    EXPECT_EQ(configtest::ReadFile(sandboxed.Path()), held);
}

// "Packets Captured" is what the buffer holds, or what it saved: the frame that
// found the buffer full (and ended the capture, or the last file) is counted as
// dropped. The receive thread's step is driven here directly.
TEST(CaptureObjLocalTest, PacketsCapturedCountsOnlyWhatIsKept) {
    struct Case {
        bool autoSave;
        int files;
    };
    for (const Case c : {Case{false, 0}, Case{true, 2}}) {
        SCOPED_TRACE(c.autoSave);
        TempDir dir;
        ConfigManagerLocal config;
        config.SetBaseDir(dir.Path());
        CaptureObjLocal capture;
        capture.SetConfigManager(&config);
        CaptureConfig options;
        options.bufferSize = 1;
        options.autoSaveEnable = c.autoSave;
        options.autoSavePath = Utf8ToWide(dir.Path());
        options.autoSaveCount = c.files;
        config.GetGeneralConfig()->SetCaptureConfig(options);
        ASSERT_TRUE(capture.Start());
        const Bytes bytes = livetest::NumberedFrame(0, 1000);
        ConstructFrame frame;
        frame.data = bytes.data();
        frame.capturedLength = frame.wireLength = uint32_t(bytes.size());
        ASSERT_TRUE(frame.Construct(4));
        uint32_t offered = 0;
        while (capture.OnPacket(frame)) {
            ASSERT_LT(++offered, 10000u);
            if (capture.IsStopped()) {
                break;
            }
            // The writer finishes the first file before the next buffer fills.
            if (c.autoSave && offered == 1040) {
                ASSERT_TRUE(WaitUntil([&] {
                    CaptureStatistics statistics;
                    return !capture.GetStatistics(statistics).lastFileName.empty();
                }));
            }
        }
        ++offered;
        // A capture that ends with its last file says stopped once the file is whole.
        ASSERT_TRUE(WaitUntil([&] { return capture.IsStopped(); }));
        capture.Stop();
        CaptureStatistics statistics;
        capture.GetStatistics(statistics);
        uint64_t kept = 0;
        for (int n = 1; n <= c.files; ++n) {
            kept += VethPair::ReadCapture(dir.Path() + "tarvine_" + std::to_string(n) + ".pcap").size();
        }
        if (!c.autoSave) {
            kept = 1032;  // what a 1 MB buffer holds of 1000-byte frames
        }
        EXPECT_EQ(statistics.packetsSeen, offered);
        EXPECT_EQ(statistics.packetsCaptured, kept);
        EXPECT_EQ(statistics.packetsDropped, offered - kept);
        EXPECT_EQ(statistics.bytesCaptured, kept * 1004);
    }
}

TEST(CaptureObjLocalTest, BufferSizesOutsideOneTo256MegabytesAreRefused) {
    TempDir dir;
    ConfigManagerLocal config;
    config.SetBaseDir(dir.Path());
    CaptureObjLocal capture;
    capture.SetConfigManager(&config);
    for (int32_t megabytes : {0, -1, 257, INT32_MAX}) {
        CaptureConfig options;
        options.bufferSize = megabytes;
        config.GetGeneralConfig()->SetCaptureConfig(options);
        if (config.GetGeneralConfig()->GetCaptureConfig().bufferSize != megabytes) {
            continue;  // the configuration refused it already
        }
        LogCapture log;
        EXPECT_FALSE(capture.Start()) << megabytes;
        EXPECT_TRUE(capture.IsStopped());
        EXPECT_NE(log.Text().find("Create capture buffer failed! (buffer size = " + std::to_string(megabytes) + " M)"),
                  std::string::npos);
    }
    EXPECT_EQ(CaptureObjLocal::AutoSaveName(L"/data/caps", L"run_", 3), L"/data/caps/run_3.pcap");
    EXPECT_EQ(CaptureObjLocal::AutoSaveName(L"/data/caps/", L"run_", 12), L"/data/caps/run_12.pcap");
}

}  // namespace
