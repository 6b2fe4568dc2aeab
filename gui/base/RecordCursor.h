#pragma once

// What a view holds of one engine list (a host, conversation or VLAN list, an
// application's flows or one of its tables): the records it read and the list's
// reset generation they were read in. The engine frees a list's records when it
// clears the list (Reset All, Switch Adapter), and the list's generation moves
// then; from that moment the cursor hands out none of the records it holds,
// whatever the list holds again, until Sync drops them unread.
//
// The guard of every cache of records the engine frees at a reset. The flow
// views of a trace-file page keep raw flow pointers without one (the flow chart's
// FlowSequenceModel, the flow jump's UpdateEvent and FlowFltApplyJob): safe only
// because a trace file's engine is never reset. Source is any list with
// `uint32_t GetResetGeneration() const`; Record may be const. GUI thread only: the
// engine clears its lists on the GUI thread too, with the receive thread parked,
// so nothing moves the generation between a check and the reads after it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// What RecordCursor::Append did.
struct RecordsAppended {
    bool restarted = false;  // the list was cleared since: the records held were dropped unread first
    size_t count = 0;        // records appended
    // Records were appended to none held (the first after a reset, or ever): a
    // view sorted by a column sorts them, so a reset does not lose its order.
    bool refilled = false;
};

template <class Record, class Source>
class RecordCursor {
public:
    // source: the engine's list, owned by the engine; null for none (no records ever).
    explicit RecordCursor(const Source* source) : m_source(source), m_generation(Generation()) {}

    // Drops every record held, unread, when the list was cleared since they were
    // read, and starts again from the list as it is; true then (even when none
    // was held). Call before reading the list.
    bool Sync() {
        if (Current()) {
            return false;
        }
        Restart();
        return true;
    }
    // Drops every record held and starts from the list as it is now.
    void Restart() {
        m_records.clear();
        m_generation = Generation();
    }
    // Another list (null: none); nothing held.
    void SetSource(const Source* source) {
        m_source = source;
        Restart();
    }

    // False when the list was cleared since the records were read: none may be read.
    bool Current() const { return m_generation == Generation(); }
    // Records held, also while they may not be read.
    size_t Count() const { return m_records.size(); }
    bool Empty() const { return m_records.empty(); }
    // The record at i; null past the records and while Current() is false.
    Record* At(size_t i) const { return i < m_records.size() && Current() ? m_records[i] : nullptr; }
    // The records themselves, to append, sort or filter; only after Sync, and
    // empty (nothing to read) while Current() is false.
    std::vector<Record*>& Records() {
        if (!Current()) {
            Restart();
        }
        return m_records;
    }
    // The records as held, for comparing pointers only (never dereferenced).
    const std::vector<Record*>& Held() const { return m_records; }
    const Source* GetSource() const { return m_source; }
    // A cursor over the source holding record i alone, read in this cursor's
    // generation: stale as soon as this one is (none when i is past the records
    // or this one is stale already).
    RecordCursor Only(size_t i) const {
        RecordCursor one(*this);
        one.m_records.clear();
        if (Record* record = At(i)) {
            one.m_records.push_back(record);
        }
        return one;
    }

    // The one way a view brings the records it holds up to the engine's list: the
    // records of a list cleared since are dropped unread first (Sync), then
    // recordAt(i) is appended for each index i from the count held up to count,
    // in the list's order; a null record ends the append there (the engine has not
    // published it yet: it comes at a later call). count is taken up to 2^32 - 1,
    // the largest index an engine list has.
    template <class RecordAt>
    RecordsAppended Append(uint64_t count, RecordAt recordAt) {
        RecordsAppended result;
        result.restarted = Sync();
        const uint64_t last = std::min<uint64_t>(count, UINT32_MAX);
        for (uint64_t i = m_records.size(); i < last; ++i) {
            Record* record = recordAt(static_cast<uint32_t>(i));
            if (record == nullptr) {
                break;
            }
            m_records.push_back(record);
            ++result.count;
        }
        result.refilled = result.count != 0 && result.count == m_records.size();
        return result;
    }
    // Append over a list that counts and hands out its own records
    // (`GetCount()`, `GetItem(uint32_t)`: a host, conversation or VLAN list).
    RecordsAppended AppendFromList() {
        const Source* list = m_source;
        if (list == nullptr) {
            return RecordsAppended{Sync(), 0};
        }
        return Append(list->GetCount(), [list](uint32_t i) { return list->GetItem(i); });
    }

private:
    uint32_t Generation() const { return m_source != nullptr ? m_source->GetResetGeneration() : 0; }

    const Source* m_source;
    uint32_t m_generation;  // the list's reset generation when m_records were read
    std::vector<Record*> m_records;
};
