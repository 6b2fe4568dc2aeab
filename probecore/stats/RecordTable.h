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

    RecordTable(uint32_t limit, const Key& empty, const Key& deleted)
        : m_recency(empty, deleted), m_empty(empty), m_limit(limit) {
        Clear();
    }

    // Frees every record and moves the reset generation. GUI thread, packet thread parked.
    void Clear() {
        ++m_generation;
        for (Recent& recent : m_recent) {
            recent = Recent{m_recency.kNone, m_empty, nullptr};
        }
        m_swapped = false;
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

    // AcquireHeld of the most recently acquired key; no record, and nothing
    // changed, for any other key. No call and no probe of the index.
    Entry AcquireLatest(const Key& key, uint64_t now) {
        // The most recent slot is the last of m_recency's order already (or of
        // m_recent's, while the two are swapped).
        return KeyEqual<Key>()(m_recent[0].key, key) ? Restamp(m_recent[0], now) : Entry{};
    }

    // Acquire of a key the table holds; no record, and nothing changed, for any
    // other key. Callers keep what a new record needs (start) off this path.
    Entry AcquireHeld(const Key& key, uint64_t now) {
        if (const Entry latest = AcquireLatest(key, now); latest.record != nullptr) {
            return latest;
        }
        Settle();
        uint32_t slot = KeyEqual<Key>()(m_recent[1].key, key) ? m_recent[1].slot : m_recency.Find(key);
        if (slot == m_recency.kNone) {
            return {};
        }
        m_recency.Touch(slot);
        return Stamp(slot, now);
    }

    // Acquire of a key the table does not hold: a created or recycled record, or none.
    template <class Start>
    Entry AcquireNew(const Key& key, uint64_t now, Start& start) {
        Settle();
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
    // relinking, unchanged when second is the most recent, else the two swap, in
    // m_recent only until another key is acquired. No records, and nothing
    // changed, otherwise.
    std::pair<Entry, Entry> AcquireRecentTwo(const Key& first, const Key& second, uint64_t now) {
        // An unused recent place holds the empty key, which no caller gives.
        const KeyEqual<Key> equal;
        if (equal(second, m_recent[0].key) && equal(first, m_recent[1].key)) {
            return {Restamp(m_recent[1], now), Restamp(m_recent[0], now)};
        }
        if (equal(first, m_recent[0].key) && equal(second, m_recent[1].key)) {
            std::swap(m_recent[0], m_recent[1]);
            m_swapped = !m_swapped;
            return {Restamp(m_recent[1], now), Restamp(m_recent[0], now)};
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
    // One of the two slots last acquired, with its key and record at hand: frames
    // in a row mostly belong to one conversation, whose two hosts alternate, and
    // find them with no hash, no probe of the index and no load of the slot's node.
    struct Recent {
        uint32_t slot;
        Key key;  // as the slot holds it (a recycled slot's new key); m_empty while unused
        Record* record;
    };

    // The acquired slot's record, active at now and the most recent of the two. The
    // slot may have been rekeyed: its key is read again.
    Entry Stamp(uint32_t slot, uint64_t now) {
        if (slot != m_recent[0].slot) {
            m_recent[1] = m_recent[0];
        }
        m_recent[0] = Recent{slot, m_recency.KeyOf(slot), m_entries.data()[slot].get()};
        return Restamp(m_recent[0], now);
    }

    // Brings m_recency's order to m_recent's before it is read or changed.
    void Settle() {
        if (m_swapped) {
            m_recency.Touch(m_recent[0].slot);
            m_swapped = false;
        }
    }

    // A recent slot's record, active at now; m_recent already in order.
    Entry Restamp(const Recent& recent, uint64_t now) {
        m_lastUpdate.Set(now);
        recent.record->lastSeen.Set(now);
        return {recent.record, &m_recency.KeyOf(recent.slot)};
    }

    RecencyIndex<Key, Hash> m_recency;  // slot = index in m_entries
    // The slots last acquired, most recent first: the last two of m_recency's order,
    // in reverse while m_swapped (Settle puts them right).
    Recent m_recent[2];
    bool m_swapped = false;
    Key m_empty;
    std::vector<std::unique_ptr<Record>> m_entries;
    std::atomic<uint32_t> m_count{0};
    uint32_t m_generation = 0;  // written and read on the GUI thread only
    uint32_t m_limit;
    Relaxed<uint64_t> m_lastUpdate;
};
