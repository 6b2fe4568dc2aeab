#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "probecore/engine/TraceClock.h"
#include "probecore/include/IHistoryDataMgr.h"
#include "probecore/include/ProbeCoreExport.h"

class VaEngine;

// The history series of one engine: one bounded ring of samples per (statistic,
// interval, duration) that an enabled graph asks for. Owned by the engine facade.
//
// Threads: AddHistory while the configuration is applied, before packets flow;
// Sample on the engine's packet thread (the tick) and GetHistoryData on the GUI
// thread, both under m_lock; ResetHistory with the packet thread paused or idle;
// NextWanted, as a trace clock's schedule, on the packet thread.
class PROBECORE_API HistoryDataMgrLocal : public IHistoryDataMgr, public TraceClock::Schedule {
public:
    // Ring capacities: 0 minutes keeps kDefaultCapacity samples; no ring keeps more
    // than kMaxCapacity (48 hours at one sample a second).
    static constexpr uint32_t kDefaultCapacity = 28800;
    static constexpr uint32_t kMaxCapacity = 172800;

    explicit HistoryDataMgrLocal(VaEngine& engine);
    ~HistoryDataMgrLocal() override;
    HistoryDataMgrLocal(const HistoryDataMgrLocal&) = delete;
    HistoryDataMgrLocal& operator=(const HistoryDataMgrLocal&) = delete;

    int FindHistory(const HistoryKey& key) const override;
    bool GetHistoryData(uint32_t index, std::vector<HistorySample>& out, uint32_t& version) override;
    bool GetHistorySince(uint32_t index, HistoryCursor& cursor, std::vector<HistorySample>& out,
                         HistoryChunk& chunk, uint32_t maxCount) override;
    void ResetHistory() override;

    // A new series for key, its ring reserved whole; a key kept already: nothing.
    void AddHistory(const HistoryKey& key);
    // The tick's history step: every series that is due (or whose next time lies
    // more than an interval ahead of nowNs) reads its statistic and appends one
    // sample; at the last tick of a finished source (last) every series does, so
    // what came after its last due sample is not lost. nowNs: frame time in ns,
    // where the tick's stretch ends; elapsedNs: how long it lasted (0: unknown),
    // which places the start of a generation's first sample. Allocates nothing.
    void Sample(uint64_t nowNs, bool last = false, uint64_t elapsedNs = 0);
    // The ticks a gap of a trace needs: each series samples what came before the gap
    // once (at its next due second) and the gap alone once (an interval later), so
    // no curve bridges a gap from one burst to the next. The first of these seconds
    // after afterSecond, for the gap after the tick of gapSecond; UINT64_MAX when
    // no series wants one. At most two per series and gap.
    uint64_t NextWanted(uint64_t gapSecond, uint64_t afterSecond) const override;

    // Samples a series of duration minutes at interval seconds keeps.
    static uint32_t CapacityOf(uint32_t duration, uint32_t interval);
    size_t GetSeriesCount() const { return m_series.size(); }

private:
    struct Series {
        uint32_t capacity = 0;
        std::vector<HistorySample> samples;  // at most capacity, reserved whole
        uint32_t writePos = 0;               // oldest sample once the ring is full
        HistoryKey key;
        uint32_t type = 1;       // CounterKind: counts are sampled as differences
        uint32_t nextTime = 0;   // s; 0: at the next tick. Also the series' version
        double lastRaw = 0.0;    // the count read last
        uint64_t taken = 0;      // samples taken in this generation: the next one's number
        uint64_t start = 0;      // ns, where sample 0's stretch begins; 0: unknown
    };

    VaEngine& m_engine;
    std::vector<std::unique_ptr<Series>> m_series;  // index = creation order
    std::map<HistoryKey, uint32_t> m_index;
    uint64_t m_generation = 1;  // under m_lock; advanced by ResetHistory
    mutable std::mutex m_lock;
};
