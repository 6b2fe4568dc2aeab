#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "basekit/ProcessHashKey.h"
#include "probecore/stats/FlowKey.h"

// The application layer's flow table: a FlowKey to a Value, asked once for every
// TCP and UDP frame. Open addressing with linear probing over slots that hold
// each key as its ends in one order (the lower end first), so that a probe is
// three word compares and the two directions of a conversation meet in one slot.
// An entry leaves by moving the ones probed after it back, so no slot is ever a
// tombstone and a miss stops at the first free slot.
//
// Grows (doubling, allocating) only when an entry is added past half full; one
// thread only.
template <class Value>
class FlowKeyTable {
public:
    FlowKeyTable() { Rehash(kMinBuckets); }
    FlowKeyTable(const FlowKeyTable&) = delete;
    FlowKeyTable& operator=(const FlowKeyTable&) = delete;

    // The value under key (either direction); null when none.
    Value* Find(const FlowKey& key) {
        const Slot probe = Ordered(key);
        for (size_t i = Home(probe);; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (!slot.full) {
                return nullptr;
            }
            if (slot.Same(probe)) {
                return &slot.value;
            }
        }
    }

    // The value under key, entered (value-initialised) when there is none.
    Value& operator[](const FlowKey& key) {
        if (Value* found = Find(key)) {
            return *found;
        }
        if ((m_size + 1) * 2 > m_mask + 1) {
            Rehash((m_mask + 1) * 2);
        }
        Slot probe = Ordered(key);
        size_t i = Home(probe);
        while (m_slots[i].full) {
            i = (i + 1) & m_mask;
        }
        probe.full = 1;
        m_slots[i] = probe;
        ++m_size;
        return m_slots[i].value;
    }

    // Takes key's entry out; false when there is none.
    bool Erase(const FlowKey& key) {
        const Slot probe = Ordered(key);
        for (size_t i = Home(probe);; i = (i + 1) & m_mask) {
            if (!m_slots[i].full) {
                return false;
            }
            if (m_slots[i].Same(probe)) {
                EraseAt(i);
                return true;
            }
        }
    }

    size_t Size() const { return m_size; }
    size_t BucketCount() const { return m_mask + 1; }
    // Every entry out; the room stays.
    void Clear() {
        for (size_t i = 0; i <= m_mask; ++i) {
            m_slots[i].full = 0;
        }
        m_size = 0;
    }
    // Room for entries without growing.
    void Reserve(size_t entries) {
        size_t buckets = kMinBuckets;
        while (buckets < entries * 2) {
            buckets *= 2;
        }
        if (buckets > m_mask + 1) {
            Rehash(buckets);
        }
    }

private:
    static constexpr size_t kMinBuckets = 32;

    struct Slot {
        uint64_t low = 0;    // the lower end's address code
        uint64_t high = 0;   // the other end's
        uint32_t ports = 0;  // the lower end's port << 16 | the other's
        uint32_t full = 0;
        Value value{};

        bool Same(const Slot& other) const {
            return low == other.low && high == other.high && ports == other.ports;
        }
    };

    static Slot Ordered(const FlowKey& key) {
        Slot slot;
        const bool aFirst = key.a < key.b || (key.a == key.b && key.portA <= key.portB);
        slot.low = aFirst ? key.a : key.b;
        slot.high = aFirst ? key.b : key.a;
        slot.ports = aFirst ? uint32_t(key.portA) << 16 | key.portB : uint32_t(key.portB) << 16 | key.portA;
        return slot;
    }

    size_t Home(const Slot& slot) const {
        // Keyed by the process's hash key: the wire cannot choose conversations that crowd the table.
        return static_cast<size_t>(ProcessKeyedMix(ProcessKeyedMix(slot.low, slot.ports), slot.high)) &
               m_mask;
    }

    // Frees slot i, moving back each later entry of the run that may not probe past it.
    void EraseAt(size_t i) {
        for (size_t j = (i + 1) & m_mask; m_slots[j].full; j = (j + 1) & m_mask) {
            // Slot j's entry stays when its home lies after i, up to j (cyclically).
            if (((j - Home(m_slots[j])) & m_mask) >= ((j - i) & m_mask)) {
                m_slots[i] = m_slots[j];
                i = j;
            }
        }
        m_slots[i].full = 0;
        --m_size;
    }

    void Rehash(size_t buckets) {
        std::unique_ptr<Slot[]> old = std::exchange(m_slots, std::make_unique<Slot[]>(buckets));
        const size_t oldBuckets = old ? m_mask + 1 : 0;
        m_mask = buckets - 1;
        for (size_t i = 0; i < oldBuckets; ++i) {
            if (old[i].full) {
                size_t j = Home(old[i]);
                while (m_slots[j].full) {
                    j = (j + 1) & m_mask;
                }
                m_slots[j] = old[i];
            }
        }
    }

    std::unique_ptr<Slot[]> m_slots;
    size_t m_mask = 0;
    size_t m_size = 0;
};
