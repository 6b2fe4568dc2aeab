#include "gui/packet/PacketRowCache.h"

#include <algorithm>

PacketRowCache::PacketRowCache(Owner* owner) : m_owner(owner) {}

PacketRowCache::~PacketRowCache() {
    for (PacketRow* row : m_rows) {
        delete row;
    }
    for (PacketRow* row : m_pool) {
        delete row;
    }
}

void PacketRowCache::OnCacheHint(int32_t from, int32_t to) {
    const int32_t count = GetRowCount();
    if (m_first <= from && to < m_first + count) {
        return;
    }
    const int32_t oldLast = m_first + count - 1;
    // Grow towards the old window, at most kMargin rows from the hinted start or
    // end, never past the old window's far edge.
    if (to < oldLast) {
        to = std::max(to, std::min(oldLast, from + kMargin));
    }
    if (m_first < from) {
        from = std::min(from, std::max(m_first, to - kMargin));
    }
    // Records the new window does not keep go to the pool first, so the rows
    // fetched below reuse them.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t row = m_first + i;
        if (row < from || row > to) {
            m_pool.push_back(m_rows[size_t(i)]);
            m_rows[size_t(i)] = nullptr;
        }
    }
    m_next.clear();
    for (int32_t row = from; row <= to; ++row) {
        if (row >= m_first && row <= oldLast) {
            m_next.push_back(m_rows[size_t(row - m_first)]);
        } else {
            m_next.push_back(FetchRow(row));
        }
    }
    m_rows.swap(m_next);
    m_next.clear();
    m_first = from;
}

const std::string& PacketRowCache::GetText(int32_t row, size_t index) const {
    static const std::string kEmpty;
    if (!Contains(row)) {
        return kEmpty;
    }
    const PacketRow& record = *m_rows[size_t(row - m_first)];
    return index < record.size() ? record[index] : kEmpty;
}

void PacketRowCache::Clear() {
    m_pool.insert(m_pool.end(), m_rows.begin(), m_rows.end());
    m_rows.clear();
    m_first = 0;
}

PacketRow* PacketRowCache::FetchRow(int32_t row) {
    PacketRow* record = nullptr;
    if (!m_pool.empty()) {
        record = m_pool.back();
        m_pool.pop_back();
    } else {
        record = new PacketRow;
    }
    m_owner->FillRow(row, *record);
    return record;
}
