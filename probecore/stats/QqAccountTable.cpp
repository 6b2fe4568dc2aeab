/*
 * Keeps one record per account number: a hash index maps the number to its position in the record
 * vector, and the count published last bounds readers.
 */
#include "probecore/stats/QqAccountTable.h"

QqAccountTable::QqAccountTable() {
    // dense_hash_map needs its empty key before any insert or resize, so this precedes Clear.
    m_index.set_empty_key(kEmptyKey);
    Clear();
}

bool QqAccountTable::Add(uint32_t number, const Address& client, uint32_t clientVersion, uint64_t now) {
    if (number == kEmptyKey) {
        return false;
    }
    // Looked up before the limit check, so a full table still refreshes accounts it knows.
    const auto found = m_index.find(number);
    if (found != m_index.end()) {
        m_accounts[found->second]->lastTime.Set(now);
        return true;
    }
    const uint32_t count = GetCount();
    if (count >= kLimit) {
        return false;
    }
    auto account = std::make_unique<QQAccount>();
    account->number = number;
    account->client = client;
    account->clientVersion = clientVersion;
    account->firstTime = now;
    account->lastTime.Set(now);
    m_accounts.push_back(std::move(account));
    m_index[number] = count;
    m_count.store(count + 1, std::memory_order_release);
    return true;
}

void QqAccountTable::Clear() {
    m_count.store(0, std::memory_order_release);
    m_accounts.clear();
    // Allocates only on the constructor's call; later the vector still has its capacity.
    m_accounts.reserve(kLimit);
    m_index.clear_no_resize();  // clear() frees the room before asking for the new
    m_index.resize(kLimit);
}
