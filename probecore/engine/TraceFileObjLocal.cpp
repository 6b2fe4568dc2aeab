#include "probecore/engine/TraceFileObjLocal.h"

#include <exception>
#include <new>
#include <optional>

#include "basekit/VaeLogger.h"
#include "dissect/TraceFileFactory.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/DissectEngineLocal.h"
#include "probecore/engine/EngineConfig.h"
#include "probecore/engine/FrameReadAhead.h"
#include "probecore/engine/HistoryDataMgrLocal.h"
#include "probecore/engine/PacketClock.h"
#include "probecore/engine/PacketFlowIndex.h"
#include "probecore/engine/TraceClock.h"
#include "probecore/engine/VaEngineLocal.h"

namespace {

// Post analysis reports progress once per this many packets, never per packet.
constexpr uint32_t kProgressStep = 2000;
// The counting thread is let on every this many packets: rarely enough that
// the two threads do not share a cache line per packet, often enough that a tick
// finds it close behind.
constexpr uint32_t kLaneStep = 128;
// Packets ahead of the one analysed whose frame and first bytes are fetched into
// the cache.
constexpr uint32_t kPrefetchAhead = 2;
// The counting gets a thread of its own only with at least this many packets
// per second of capture: at each tick the two threads meet, and meetings every few
// hundred packets would cost more than the thread saves (on a busy machine, a
// scheduler's time slice each).
constexpr uint64_t kLaneMinPacketsPerTick = 16384;

// Whether file has, on average, kLaneMinPacketsPerTick packets or more per second
// of capture time (first packet at first, in ns).
bool TicksAreSparse(DiskTraceFile& file, uint64_t first) {
    const uint32_t count = file.GetPacketCount();
    FrameData last;
    if (count < kLaneMinPacketsPerTick || file.GetPacket(count - 1, nullptr, &last) != RESULT_OK) {
        return false;
    }
    const uint64_t ticks = last.timestamp > first ? (last.timestamp - first) / PacketClock::kSecond : 0;
    return count / (ticks + 1) >= kLaneMinPacketsPerTick;
}

}  // namespace

TraceFileObjLocal::TraceFileObjLocal(IConfigManager& config) : m_config(config) {}

TraceFileObjLocal::~TraceFileObjLocal() {
    m_engine.reset();
    m_dissect.reset();
    m_file.reset();
}

uint32_t TraceFileObjLocal::Load(const std::string& path, ProgressCallback callback, void* context) {
    m_engine.reset();
    m_dissect.reset();
    m_file.reset();
    try {
        return LoadFile(path, callback, context);
    } catch (const std::bad_alloc&) {
        // The file's reading refuses its own failures; one here (the engines made for
        // the file) refuses the file all the same.
        m_engine.reset();
        m_dissect.reset();
        m_file.reset();
        VaeLogger::AddLineV("%s: refused unread: out of memory", path.c_str());
        SetLastError(RESULT_FAILED);
        SetLoadDamage(TraceFileDamage());
        SetLoadRefusal(TraceFileRefusal{TraceFileRefusalKind::OutOfMemory, 0, 0});
        return RESULT_FAILED;
    }
}

uint32_t TraceFileObjLocal::LoadFile(const std::string& path, ProgressCallback callback, void* context) {
    DiskTraceFile* opened = nullptr;
    TraceFileRefusal refusal;
    ResultCode result = TraceFileFactory::CreateTraceFile(path.c_str(), opened, &refusal);
    std::unique_ptr<DiskTraceFile> file(opened);
    if (result == RESULT_OK) {
        result = file->BuildIndex(callback, context);
        refusal = result == RESULT_OK ? TraceFileRefusal() : file->GetRefusal();
    }
    SetLastError(result);
    SetLoadDamage(result == RESULT_OK ? file->GetDamage() : TraceFileDamage());
    SetLoadRefusal(refusal);
    if (result != RESULT_OK) {
        return result;
    }
    m_file = std::move(file);
    m_dissect = std::make_unique<DissectEngineLocal>(m_file.get());
    m_engine = std::make_unique<VaEngineLocal>(m_file->GetMediumType(), m_file->GetLinkSpeed(), 1);
    ApplyConfig(*m_engine, m_config);
    return result;
}

void TraceFileObjLocal::Close() {}

bool TraceFileObjLocal::SaveAs(const char* path, TraceFileType type, bool filteredOnly, SaveReport* report) {
    if (!m_dissect) {
        return false;
    }
    const bool filtered = filteredOnly && m_dissect->IsFiltered();
    return m_dissect->SaveAs(path, type, filtered ? &m_dissect->GetFilteredList() : nullptr, report);
}

IDissectEngine* TraceFileObjLocal::GetDissectEngine() {
    return m_dissect.get();
}

IVaEngine* TraceFileObjLocal::GetVaEngine() {
    return m_engine.get();
}

void TraceFileObjLocal::Lock() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_unlocked.wait(lock, [this] { return !m_locked; });
    m_locked = true;
}

void TraceFileObjLocal::Unlock() {
    // Notified under the mutex: the waiter (the manager's close) cannot return from its
    // wait and delete this object while the notification still touches it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_locked = false;
    m_unlocked.notify_one();
}

uint32_t TraceFileObjLocal::DoPostAnalysis(ProgressCallback callback, void* context) {
    Lock();
    struct Unlocker {
        TraceFileObjLocal* self;
        ~Unlocker() { self->Unlock(); }
    } unlocker{this};
    try {
        return Analyse(callback, context);
    } catch (const std::bad_alloc&) {
        // The reading and counting threads stopped as the exception left them; what
        // was analysed stays.
        VaeLogger::AddLineV("%s: analysis stopped: out of memory", m_file->GetLogName());
        return RESULT_FAILED;
    }
}

uint32_t TraceFileObjLocal::Analyse(ProgressCallback callback, void* context) {
    if (!m_file || !m_engine) {
        VaeLogger::AddLine("DoPostAnalysis: no trace file is loaded");
        return RESULT_FAILED;
    }
    const uint32_t medium = m_file->GetMediumType();
    if (medium != MEDIUM_ETHERNET) {
        VaeLogger::AddLineV(
            "The medium type (%d) is not supported!! Only Ethernet trace files are analysed; "
            "the packets can still be listed and decoded.",
            static_cast<int>(medium));
        return RESULT_MEDIUM_NOT_SUPPORTED;
    }
    FrameData record;
    ResultCode result = m_file->GetPacket(0, nullptr, &record);
    if (result != RESULT_OK) {
        VaeLogger::AddLine("Failed to get first packet timestamp!!");
        return result;
    }

    // The history says which idle seconds of a gap its series need a tick at.
    TraceClock clock(record.timestamp, &m_engine->GetHistory());
    const uint32_t count = m_file->GetPacketCount();
    const uint32_t crcLength = m_engine->GetCore().GetCrcLength();
    if (PacketFlowIndex* index = m_engine->GetCore().GetFlowIndex()) {
        index->Reserve(count);  // the marks of the whole file at once, not as they come
    }
    // The file is read on one thread and the counting runs on another, both
    // beside this one (declared in this order: the lane stops first).
    FrameReadAhead packets(*m_file, count, crcLength, m_constructFailures);
    std::optional<CountingLane> lane;
    if (packets.IsThreaded() && TicksAreSparse(*m_file, record.timestamp)) {
        lane.emplace(packets, m_engine->GetCore());
    }
    const bool apart = lane && lane->IsRunning();
    TraceClock::Tick tick;
    uint32_t end = 0;  // packets handled
    uint32_t percent = 0;
    uint32_t ticksUnheard = 0;  // ticks run since the callback was last asked
    uint32_t nextProgress = 0;  // no packet before it is at a multiple of kProgressStep
    bool cancelled = false;
    // The callback is asked every kProgressStep packets, and every kProgressStep
    // ticks between two packets, so that Cancel is heard in a run of ticks too.
    const auto goOn = [&] {
        ticksUnheard = 0;
        return callback == nullptr || callback(context, percent);
    };
    while (FrameReadAhead::Batch* batch = cancelled ? nullptr : packets.Take()) {
        for (uint32_t n = 0; n < batch->count; ++n) {
            const uint32_t i = batch->first + n;
            // The lane gets only packets this thread is done with: it hands a batch
            // back after the batch's last packet, and the reader may refill it then.
            if (apart && i % kLaneStep == 0) {
                lane->Allow(i);
            }
            if (batch->results[n] != RESULT_OK) {
                end = i + 1;
                VaeLogger::AddLineV("GetPacket failed during DoPostAnalysis(packet index=%u)", i);
                continue;
            }
            // The reading thread wrote the packets and their frames on another core:
            // those of the one after next are asked for now, to be here when it is
            // analysed.
            if (n + kPrefetchAhead < batch->count && batch->results[n + kPrefetchAhead] == RESULT_OK) {
                const ConstructFrame& ahead = batch->frames[n + kPrefetchAhead];
                __builtin_prefetch(&ahead);
                __builtin_prefetch(reinterpret_cast<const char*>(&ahead) + 64);
                __builtin_prefetch(reinterpret_cast<const char*>(&ahead) + 128);
                __builtin_prefetch(ahead.data);
                __builtin_prefetch(ahead.data + 64);
            }
            // The ticks of the seconds before this packet's come first: it counts
            // in the second it came in.
            if (clock.Next(batch->records[n].timestamp, tick)) {
                // The tick reads every layer: the counting must have seen the packets before.
                if (apart) {
                    lane->CatchUp(i);
                }
                do {
                    m_engine->OnTimer(tick.end, tick.elapsed);
                    if (++ticksUnheard == kProgressStep && !goOn()) {
                        cancelled = true;
                        break;
                    }
                } while (clock.Next(batch->records[n].timestamp, tick));
                if (cancelled) {
                    break;
                }
            }
            end = i + 1;
            ConstructFrame& frame = batch->frames[n];
            try {
                if (apart) {
                    m_engine->ProcessApart(frame);
                } else {
                    m_engine->Process(frame);
                }
            } catch (const std::bad_alloc&) {
                throw;  // stops the run: the rest cannot be counted whole
            } catch (const std::exception& e) {
                VaeLogger::AddLineV("An exception occurred during Process(index=%u, %s)!", i, e.what());
            }
            // One compare a packet, not a division.
            if (i >= nextProgress) {
                nextProgress = (i / kProgressStep + 1) * kProgressStep;
                if (i % kProgressStep == 0) {
                    percent = i / (count / 100 + 1);
                    if (!goOn()) {
                        cancelled = true;
                        break;
                    }
                }
            }
        }
        if (apart) {
            lane->Allow(end);
        } else {
            packets.Release();
        }
    }
    // The counting stops where the rest did.
    if (apart) {
        lane->CatchUp(end);
    }
    lane.reset();
    // The second the trace ends in gets the last tick however little of it the
    // trace holds; the engine runs it between the pending flows and the end of input.
    tick = clock.Close();
    m_engine->Finish(tick.end, tick.elapsed);
    return cancelled ? RESULT_CANCELLED : RESULT_OK;
}
