#pragma once

// What a view holds of one engine list (a host, conversation or VLAN list, an
// application's flows or one of its tables): the records it read and the list's
// reset generation they were read in. The engine frees a list's records when it
// clears the list (Reset All, Switch Adapter), and the list's generation moves
// then; from that moment the cursor hands out none of the records it holds,
// whatever the list holds again, until Sync drops them unread.
//
// The one guard of every cache of engine records: a view never keeps a record
// pointer outside one. Source is any list with `uint32_t GetResetGeneration()
// const`; Record may be const. GUI thread only: the engine clears its lists on
// the GUI thread too, with the receive thread parked, so nothing moves the
// generation between a check and the reads after it.

#include <cstddef>
#include <cstdint>
#include <vector>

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

private:
    uint32_t Generation() const { return m_source != nullptr ? m_source->GetResetGeneration() : 0; }

    const Source* m_source;
    uint32_t m_generation;  // the list's reset generation when m_records were read
    std::vector<Record*> m_records;
};
