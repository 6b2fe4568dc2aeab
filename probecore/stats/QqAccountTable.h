#pragma once

#include <sparsehash/dense_hash_map>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "basekit/Address.h"
#include "basekit/ProcessHashKey.h"
#include "basekit/TableAllocator.h"
#include "probecore/include/QQAccount.h"
#include "probecore/include/ProbeCoreExport.h"

// The QQ accounts seen on the network, in the order first seen: at most kLimit, never
// aged; only Clear empties it.
//
// Add and Clear run on the engine's packet thread; GetCount and GetItem on any thread
// without a lock (a record is complete before the count includes it, and records
// never move: room for kLimit is reserved).
class PROBECORE_API QqAccountTable {
public:
    static constexpr uint32_t kLimit = 20000;

    QqAccountTable();
    QqAccountTable(const QqAccountTable&) = delete;
    QqAccountTable& operator=(const QqAccountTable&) = delete;

    // A known number: its lastTime = now (client and version stay as first seen).
    // Otherwise a new account when there is room. False when nothing was recorded: the
    // table is full, or number is 0xFFFFFFFF (the index's empty mark).
    bool Add(uint32_t number, const Address& client, uint32_t clientVersion, uint64_t now);
    void Clear();

    uint32_t GetCount() const { return m_count.load(std::memory_order_acquire); }
    const QQAccount* GetItem(uint32_t i) const { return i < GetCount() ? m_accounts.data()[i].get() : nullptr; }

private:
    static constexpr uint32_t kEmptyKey = 0xFFFFFFFF;

    std::vector<std::unique_ptr<QQAccount>> m_accounts;
    std::atomic<uint32_t> m_count{0};
    // number -> m_accounts; keyed: the numbers come from the wire.
    google::dense_hash_map<uint32_t, uint32_t, ProcessKeyedHasher, std::equal_to<uint32_t>,
                           TableAllocator<std::pair<const uint32_t, uint32_t>>>
        m_index;
};
