/*
 * Keeps names in a vector of fixed-size entries, with a hash map from address to vector position.
 * Add writes both under the owner's lock, so a reader holding it sees them agree. Readers return
 * copies, since a later Add may move or overwrite entries.
 */
#include "probecore/stats/DnsNameTable.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "basekit/VaeUtil.h"

DnsNameTable::DnsNameTable(std::mutex& lock) : m_lock(lock) {
    // dense_hash_map needs its empty key before any other use, and that key can never be stored.
    // Sizing for kLimit up front avoids rehashing as names arrive.
    m_index.set_empty_key(EmptyAddressKey());
    m_index.resize(kLimit);
}

bool DnsNameTable::Add(const Address& address, std::string_view name) {
    if (address.kind != Address::IPV4) {
        return false;
    }
    const size_t length = std::min(name.size(), kMaxName);
    // Read before locking, as only this thread changes m_entries.
    if (m_entries.size() >= kLimit) {
        return false;  // a full table keeps even the names it has
    }
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_index.find(address);
    Entry* entry;
    if (found != m_index.end()) {
        entry = &m_entries[found->second];
    } else {
        // The size before emplace_back is the position the new entry will take.
        m_index[address] = static_cast<uint32_t>(m_entries.size());
        entry = &m_entries.emplace_back();
        std::memcpy(entry->address, address.Data(), 4);
    }
    // kMaxName is 254, so the length fits in one byte; the stored name has no terminator.
    entry->length = static_cast<uint8_t>(length);
    std::memcpy(entry->name, name.data(), length);
    return true;
}

void DnsNameTable::Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_entries.clear();
    // Keeps the buckets, so refilling needs no new sizing.
    m_index.clear_no_resize();
}

std::string DnsNameTable::Find(const std::string& address) const {
    uint8_t bytes[4];
    if (inet_pton(AF_INET, address.c_str(), bytes) != 1) {
        return {};
    }
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_index.find(Address(Address::IPV4, bytes));
    if (found == m_index.end()) {
        return {};
    }
    const Entry& entry = m_entries[found->second];
    return std::string(entry.name, entry.length);
}

void DnsNameTable::CopyOut(std::vector<std::string>& out) const {
    std::vector<std::pair<std::string, std::string>> rows;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        rows.reserve(m_entries.size());
        for (const Entry& entry : m_entries) {
            rows.emplace_back(VaeUtil::ToIPv4Address(entry.address), std::string(entry.name, entry.length));
        }
    }
    std::sort(rows.begin(), rows.end());
    out.reserve(out.size() + 2 * rows.size());
    for (auto& [address, name] : rows) {
        out.push_back(std::move(address));
        out.push_back(std::move(name));
    }
}

uint32_t DnsNameTable::Size() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<uint32_t>(m_entries.size());
}
