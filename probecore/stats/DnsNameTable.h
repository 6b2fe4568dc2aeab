#pragma once

#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/Address.h"
#include "basekit/AddressHash.h"
#include "basekit/TableAllocator.h"
#include "probecore/stats/KeyEqual.h"
#include "probecore/include/ProbeCoreExport.h"

// The names DNS answers gave for IPv4 addresses: at most kLimit addresses, each with
// the latest name an answer gave it. Entries are never aged; only Clear empties it.
//
// Add and Clear run on the engine's packet thread and change the table under the
// owner's lock; the reading methods take the same lock on any thread. A name is at
// most 254 bytes (the longest a DNS name has), so an entry needs no allocation of its
// own: the table allocates only while it grows.
class PROBECORE_API DnsNameTable {
public:
    static constexpr uint32_t kLimit = 10000;
    static constexpr size_t kMaxName = 254;

    // lock: the owner's, not owned.
    explicit DnsNameTable(std::mutex& lock);
    DnsNameTable(const DnsNameTable&) = delete;
    DnsNameTable& operator=(const DnsNameTable&) = delete;

    // Records name (cut to kMaxName) for an IPv4 address: a new entry, or the old
    // name replaced. False, nothing changed, when the table is full (even for an
    // address it holds) or the address is not IPv4. Packet thread.
    bool Add(const Address& address, std::string_view name);
    // Packet thread.
    void Clear();

    // The name for an IPv4 address text ("192.0.2.7"); empty when there is none or
    // the text is not a dotted IPv4 address. Any thread.
    std::string Find(const std::string& address) const;
    // Appends, for each entry in address-text order, the address text, then its name.
    // Any thread.
    void CopyOut(std::vector<std::string>& out) const;
    // Any thread.
    uint32_t Size() const;

private:
    struct Entry {
        uint8_t address[4];
        uint8_t length;
        char name[kMaxName];
    };

    std::mutex& m_lock;
    std::vector<Entry> m_entries;  // in order of first answer
    google::dense_hash_map<Address, uint32_t, AddressHash, KeyEqual<Address>,
                           TableAllocator<std::pair<const Address, uint32_t>>>
        m_index;  // -> m_entries
};
