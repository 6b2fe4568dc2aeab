#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "probecore/include/SharedValues.h"
#include "probecore/stats/KeyEqual.h"
#include "probecore/stats/RecencyIndex.h"
#include "probecore/stats/TableTimes.h"

// The error count of the records that keep one (the MAC tables): one more for a
// frame with error bits; zero when the record starts again.
template <class Record>
void CountErrors(Record& record, uint32_t errorBits) {
    if constexpr (requires { record.errors; }) {
        if (errorBits != 0) {
            record.errors.Add(1);
        }
    }
}
template <class Record>
void ResetErrors(Record& record) {
    if constexpr (requires { record.errors; }) {
        record.errors.Set(0);
    }
}

// A record starting (again) at now: the given counters and the errors zero.
template <class Record, class... Counters>
void StartCounting(Record& record, uint64_t now, Counters&... counters) {
    (counters.Set(0), ...);
    ResetErrors(record);
    record.firstSeen.Set(now);
}

// What host and conversation tables share: records by key up to a limit, in
// creation order; once full, the least recently active record is reused in place
// for a new key when it has been idle for kRecycleIdle, and until then the new key
// is refused.
//
// Acquire runs on the engine's packet thread; the reading methods on the GUI
// thread, without a lock: a record is complete before the count includes it, and
// records never move (room for the limit is reserved when the table is made and
// again at Clear). Clear runs on the GUI thread with the packet thread parked, so
// no reader runs during it and no Acquire overlaps it. A Record has a Relaxed
// lastSeen.
template <class Record, class Key, class Hash>
class RecordTable {
public:
    enum Outcome { CREATED, RECYCLED };

    // A record and its key as the table keeps it (for a pair: oriented as started).
    struct Entry {
        Record* record = nullptr;
        const Key* key = nullptr;
    };

    RecordTable(uint32_t limit, const Key& empty, const Key& deleted) : m_recency(empty, deleted), m_limit(limit) {
        Clear();
    }

    // Frees every record and moves the reset generation. GUI thread, packet thread parked.
    void Clear() {
        ++m_generation;
        m_recent[0] = m_recent[1] = m_recency.kNone;
        m_count.store(0, std::memory_order_release);
        m_entries.clear();
        m_entries.reserve(m_limit);
        m_recency.Clear();
        m_recency.Reserve(m_limit);
        m_lastUpdate.Set(0);
    }

    // The record of key, made the most recently active one; no record when the key
    // is refused. A created or recycled record is first handed to
    // start(record, key, outcome) to hold key, and is in the count after that.
    // now: the frame's time, which becomes the last update time unless refused.
    template <class Start>
    Entry Acquire(const Key& key, uint64_t now, Start&& start) {
        const Entry entry = AcquireHeld(key, now);
        return entry.record != nullptr ? entry : AcquireNew(key, now, start);
    }

    // Acquire of a key the table holds; no record, and nothing changed, for any
    // other key. Callers keep what a new record needs (start) off this path.
    Entry AcquireHeld(const Key& key, uint64_t now) {
        uint32_t slot = FindRecent(key);
        if (slot == m_recency.kNone) {
            slot = m_recency.Find(key);
            if (slot == m_recency.kNone) {
                return {};
            }
        }
        m_recency.Touch(slot);
        return Stamp(slot, now);
    }

    // Acquire of a key the table does not hold: a created or recycled record, or none.
    template <class Start>
    Entry AcquireNew(const Key& key, uint64_t now, Start& start) {
        uint32_t slot;
        Record* record;
        if (m_recency.Size() < m_limit) {
            slot = m_recency.Add(key);
            m_entries.push_back(std::make_unique<Record>());
            record = m_entries.back().get();
            start(*record, key, CREATED);
            m_count.store(slot + 1, std::memory_order_release);
        } else {
            slot = m_recency.Front();
            if (slot == m_recency.kNone || !IdleLongEnough(m_entries.data()[slot]->lastSeen, now)) {
                return {};
            }
            m_recency.Rekey(slot, key);
            record = m_entries.data()[slot].get();
            start(*record, key, RECYCLED);
        }
        return Stamp(slot, now);
    }

    // Acquire(first, ...) and then Acquire(second, ...), what the two hosts of a
    // frame do, when the two keys are the two most recent already (a conversation
    // whose frames follow each other): the order they leave is known without
    // relinking, unchanged when second is the most recent, else the two swap. No
    // records, and nothing changed, otherwise.
    std::pair<Entry, Entry> AcquireRecentTwo(const Key& first, const Key& second, uint64_t now) {
        const uint32_t latest = m_recent[0];
        const uint32_t before = m_recent[1];  // kNone while latest is
        if (before != m_recency.kNone) {
            const KeyEqual<Key> equal;
            const Key& latestKey = m_recency.KeyOf(latest);
            const Key& beforeKey = m_recency.KeyOf(before);
            if (equal(second, latestKey) && equal(first, beforeKey)) {
                return {Restamp(before, now), Restamp(latest, now)};
            }
            if (equal(first, latestKey) && equal(second, beforeKey)) {
                m_recency.Touch(before);
                m_recent[0] = before;
                m_recent[1] = latest;
                return {Restamp(latest, now), Restamp(before, now)};
            }
        }
        return {};
    }

    // Any thread.
    uint32_t GetCount() const { return m_count.load(std::memory_order_acquire); }
    // Any thread; null at or past the count.
    const Record* GetItem(uint32_t i) const { return i < GetCount() ? m_entries.data()[i].get() : nullptr; }
    uint64_t GetLastUpdateTime() const { return m_lastUpdate.Get(); }
    // How many times the table was cleared (its records freed). GUI thread, as Clear.
    uint32_t GetResetGeneration() const { return m_generation; }
    uint32_t GetLimit() const { return m_limit; }

private:
    // The acquired slot's record, active at now and the most recent of the two.
    Entry Stamp(uint32_t slot, uint64_t now) {
        if (slot != m_recent[0]) {
            m_recent[1] = m_recent[0];
            m_recent[0] = slot;
        }
        return Restamp(slot, now);
    }

    // The slot's record, active at now; m_recent already in order.
    Entry Restamp(uint32_t slot, uint64_t now) {
        Record* record = m_entries.data()[slot].get();
        m_lastUpdate.Set(now);
        record->lastSeen.Set(now);
        return {record, &m_recency.KeyOf(slot)};
    }

    // The slot of key among the last two acquired (frames in a row mostly belong to
    // one conversation, whose two hosts alternate): no hash and no probe of the
    // index. A slot keeps its number while the table lives; a recycled one holds
    // its new key, which the comparison sees.
    uint32_t FindRecent(const Key& key) const {
        for (const uint32_t slot : m_recent) {
            if (slot != m_recency.kNone && KeyEqual<Key>()(m_recency.KeyOf(slot), key)) {
                return slot;
            }
        }
        return m_recency.kNone;
    }

    RecencyIndex<Key, Hash> m_recency;  // slot = index in m_entries
    // The slots last acquired, most recent first: the last two of m_recency's order.
    uint32_t m_recent[2];
    std::vector<std::unique_ptr<Record>> m_entries;
    std::atomic<uint32_t> m_count{0};
    uint32_t m_generation = 0;  // written and read on the GUI thread only
    uint32_t m_limit;
    Relaxed<uint64_t> m_lastUpdate;
};
