#pragma once

#include <sparsehash/dense_hash_map>

#include <cassert>
#include <cstdint>
#include <vector>

#include "basekit/TableAllocator.h"
#include "probecore/stats/KeyEqual.h"

// Keys in slots, found by a dense_hash_map and ordered from least to most recently
// touched: the index of the host, conversation and ARP request tables. A slot keeps
// its number while it lives, so a table can keep its records by slot. Slots are
// numbered 0, 1, 2 ... in the order they are added; a removed slot is reused by
// the next Add.
//
// Packet thread only. Add allocates only while the table grows past the slots it
// has had before (or past Reserve). Rekeying leaves a deleted mark in the hash
// table; once marks and keys fill half of it, the next one rebuilds it at the same
// size (one allocation every few thousand rekeys of a full table). A table that
// Remove empties below a fifth of its buckets shrinks.
// What a slot holds besides its key, when the caller keeps nothing there.
struct NoValue {};

template <class Key, class Hash, class Value = NoValue>
class RecencyIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // empty and deleted: two keys no caller ever adds.
    RecencyIndex(const Key& empty, const Key& deleted) {
        m_index.set_empty_key(empty);
        m_index.set_deleted_key(deleted);
    }

    // Room for n slots without reallocating.
    void Reserve(uint32_t n) {
        m_nodes.reserve(n);
        m_index.resize(n);
    }

    uint32_t Size() const { return m_size; }
    // Buckets of the hash table (its memory).
    size_t BucketCount() const { return m_index.bucket_count(); }

    // The slot of key; kNone when absent.
    uint32_t Find(const Key& key) const {
        const auto it = m_index.find(key);
        return it == m_index.end() ? kNone : it->second;
    }

    // The least recently touched slot; kNone when empty.
    uint32_t Front() const { return m_head; }

    const Key& KeyOf(uint32_t slot) const { return m_nodes[slot].key; }
    Value& ValueOf(uint32_t slot) { return m_nodes[slot].value; }

    // A new slot for key (which must be absent), most recent.
    uint32_t Add(const Key& key, const Value& value = Value()) {
        uint32_t slot;
        if (m_free != kNone) {
            slot = m_free;
            m_free = m_nodes[slot].next;
            m_nodes[slot].key = key;
            m_nodes[slot].value = value;
        } else {
            slot = static_cast<uint32_t>(m_nodes.size());
            m_nodes.push_back(Node{key, value, kNone, kNone});
        }
        m_index[key] = slot;
        LinkBack(slot);
        ++m_size;
        return slot;
    }

    // Makes slot the most recent.
    void Touch(uint32_t slot) {
        if (slot != m_tail) {
            Unlink(slot);
            LinkBack(slot);
        }
    }

    // The slot now holds key (which must be absent) and is the most recent.
    void Rekey(uint32_t slot, const Key& key) {
        m_index.erase(m_nodes[slot].key);
        m_nodes[slot].key = key;
        m_index[key] = slot;
        Touch(slot);
    }

    // Frees slot for a later Add.
    void Remove(uint32_t slot) {
        m_index.erase(m_nodes[slot].key);
        Unlink(slot);
        m_nodes[slot].next = m_free;
        m_free = slot;
        --m_size;
    }

    // Empty, keeping the room already allocated.
    void Clear() {
        m_index.clear_no_resize();
        m_nodes.clear();
        m_head = m_tail = m_free = kNone;
        m_size = 0;
    }

private:
    struct Node {
        Key key;
        [[no_unique_address]] Value value;
        uint32_t prev;
        uint32_t next;  // also the free list's link
    };

    void LinkBack(uint32_t slot) {
        Node& node = m_nodes[slot];
        node.prev = m_tail;
        node.next = kNone;
        if (m_tail != kNone) {
            m_nodes[m_tail].next = slot;
        } else {
            m_head = slot;
        }
        m_tail = slot;
    }

    void Unlink(uint32_t slot) {
        Node& node = m_nodes[slot];
        assert(m_head != kNone);
        (node.prev != kNone ? m_nodes[node.prev].next : m_head) = node.next;
        (node.next != kNone ? m_nodes[node.next].prev : m_tail) = node.prev;
    }

    // The table picks buckets by the low bits of the hash. Addresses of one vendor or
    // one subnet differ in a few bits and their hashes run in sequence, which packs
    // them into one long probe chain: spread the given hash over all bits first.
    struct Spread {
        size_t operator()(const Key& key) const {
            return static_cast<size_t>((uint64_t(Hash()(key)) * 0x9E3779B97F4A7C15ULL) >> 32);
        }
    };

    google::dense_hash_map<Key, uint32_t, Spread, KeyEqual<Key>, TableAllocator<std::pair<const Key, uint32_t>>> m_index;
    std::vector<Node> m_nodes;
    uint32_t m_head = kNone;
    uint32_t m_tail = kNone;
    uint32_t m_free = kNone;
    uint32_t m_size = 0;
};
