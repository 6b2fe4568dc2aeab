#include "probecore/engine/HistoryDataMgrLocal.h"

#include <algorithm>
#include <cmath>

#include "basekit/CounterGrowth.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/VaEngine.h"

HistoryDataMgrLocal::HistoryDataMgrLocal(VaEngine& engine) : m_engine(engine) {}

HistoryDataMgrLocal::~HistoryDataMgrLocal() = default;

uint32_t HistoryDataMgrLocal::CapacityOf(uint32_t duration, uint32_t interval) {
    // An interval of 0 would divide by zero: treat it as one second.
    const double samples = std::ceil(double(duration) * 60.0 / double(interval == 0 ? 1 : interval));
    if (samples == 0.0) {
        return kDefaultCapacity;
    }
    return samples > double(kMaxCapacity) ? kMaxCapacity : uint32_t(samples);
}

void HistoryDataMgrLocal::AddHistory(const HistoryKey& key) {
    if (m_index.contains(key)) {
        return;
    }
    auto series = std::make_unique<Series>();
    series->key = key;
    series->type = m_engine.GetRegistry().GetStatisticType(key.id);
    series->capacity = CapacityOf(key.duration, key.interval);
    series->samples.reserve(series->capacity);
    m_index.emplace(key, uint32_t(m_series.size()));
    m_series.push_back(std::move(series));
}

namespace {

// A series' interval in seconds; 0 would never move its next time on.
uint32_t IntervalOf(const HistoryKey& key) {
    return key.interval == 0 ? 1 : key.interval;
}

// Whether a series of interval whose next sampling time is nextTime samples at a
// tick of second seconds: when due, or when the next time lies more than one
// interval ahead: it came from a tick later than this one (one far-future packet,
// a clock stepped back), and waiting for it would stop the series.
bool IsDue(uint32_t nextTime, uint32_t interval, uint64_t seconds) {
    return nextTime <= seconds || nextTime - seconds > interval;
}

}  // namespace

void HistoryDataMgrLocal::Sample(uint64_t nowNs, bool last, uint64_t elapsedNs) {
    // Sample times are 32-bit seconds: a later tick is stamped with the last of them.
    const uint32_t seconds = uint32_t(std::min<uint64_t>(nowNs / 1000000000, UINT32_MAX));
    const uint32_t nanos = seconds == UINT32_MAX ? 0 : uint32_t(nowNs % 1000000000);
    std::lock_guard lock(m_lock);
    for (const std::unique_ptr<Series>& series : m_series) {
        const uint32_t interval = IntervalOf(series->key);
        if (!last && !IsDue(series->nextTime, interval, seconds)) {
            continue;
        }
        const double raw = m_engine.GetStatistic(series->key.id);
        double value = raw;
        if (series->type == COUNTER_COUNT) {
            value = CounterGrowth(raw, series->lastRaw);
            series->lastRaw = raw;
        }
        const HistorySample sample{value, seconds, nanos};
        if (series->taken == 0) {
            series->start = elapsedNs != 0 && elapsedNs <= nowNs ? nowNs - elapsedNs : 0;
        }
        if (series->samples.size() < series->capacity) {
            series->samples.push_back(sample);
        } else {
            series->samples[series->writePos] = sample;
            series->writePos = series->writePos + 1 == series->capacity ? 0 : series->writePos + 1;
        }
        ++series->taken;
        series->nextTime = seconds > UINT32_MAX - interval ? UINT32_MAX : seconds + interval;
    }
}

uint64_t HistoryDataMgrLocal::NextWanted(uint64_t gapSecond, uint64_t afterSecond) const {
    std::lock_guard lock(m_lock);
    uint64_t wanted = UINT64_MAX;
    for (const std::unique_ptr<Series>& series : m_series) {
        const uint32_t interval = IntervalOf(series->key);
        // Due at the next second, or else not before its next time.
        const uint64_t due = IsDue(series->nextTime, interval, afterSecond + 1) ? afterSecond + 1 : series->nextTime;
        // Its next due second holds what came before the gap, the one after it the
        // gap alone; later ones are not needed until the packets come again.
        if (due <= gapSecond + 2 * uint64_t(interval)) {
            wanted = std::min(wanted, due);
        }
    }
    return wanted;
}

int HistoryDataMgrLocal::FindHistory(const HistoryKey& key) const {
    const auto it = m_index.find(key);
    return it == m_index.end() ? -1 : int(it->second);
}

bool HistoryDataMgrLocal::GetHistoryData(uint32_t index, std::vector<HistorySample>& out, uint32_t& version) {
    if (index >= m_series.size()) {
        return false;
    }
    std::lock_guard lock(m_lock);
    const Series& series = *m_series[index];
    if (version == series.nextTime) {
        return false;
    }
    // Oldest first: a full ring starts at its write position.
    const auto split = series.samples.begin() + series.writePos;
    out.assign(split, series.samples.end());
    out.insert(out.end(), series.samples.begin(), split);
    version = series.nextTime;
    return true;
}

bool HistoryDataMgrLocal::GetHistorySince(uint32_t index, HistoryCursor& cursor, std::vector<HistorySample>& out,
                                          HistoryChunk& chunk, uint32_t maxCount) {
    if (index >= m_series.size()) {
        return false;
    }
    std::lock_guard lock(m_lock);
    const Series& series = *m_series[index];
    const uint64_t held = series.samples.size();
    const uint64_t oldest = series.taken - held;
    HistoryCursor from = cursor;
    bool restart = false;
    if (from.generation != m_generation || from.next < oldest || from.next > series.taken) {
        // A new reader, a reset since, or samples lost to the ring before they were read.
        from = HistoryCursor{m_generation, oldest};
        restart = true;
    }
    if (!restart && from.next == series.taken) {
        return false;
    }
    const uint64_t count = std::min<uint64_t>(series.taken - from.next, maxCount == 0 ? 1 : maxCount);
    out.clear();
    // Sample number n lies at (writePos + n - oldest) mod held: a full ring starts
    // at its write position, a filling one at 0.
    size_t at = size_t((series.writePos + (from.next - oldest)) % (held == 0 ? 1 : held));
    for (uint64_t i = 0; i < count; ++i) {
        out.push_back(series.samples[at]);
        at = at + 1 == held ? 0 : at + 1;
    }
    cursor = HistoryCursor{from.generation, from.next + count};
    chunk.restart = restart;
    chunk.oldest = oldest;
    chunk.more = cursor.next < series.taken;
    chunk.start = series.start;
    return true;
}

void HistoryDataMgrLocal::ResetHistory() {
    std::lock_guard lock(m_lock);
    ++m_generation;
    for (const std::unique_ptr<Series>& series : m_series) {
        series->samples.clear();
        series->writePos = 0;
        series->lastRaw = 0.0;
        series->nextTime = 0;
        series->taken = 0;
        series->start = 0;
    }
}
