#pragma once

// The window of summary rows around the rows a list is about to paint. A list
// hints the rows it will paint (OnCacheHint); the cache keeps the rows of that
// window, reusing the rows it already holds and asking its owner to fetch the
// rest, and the list reads the texts (GetText) without fetching. Row records
// leaving the window go to a pool and are reused with their texts' room, so
// scrolling allocates nothing once the pool holds as many records as the largest
// window and their texts have grown. GUI thread only.

#include <cstdint>
#include <string>
#include <vector>

// The summary texts of one row, in the order of the owner's column codes.
using PacketRow = std::vector<std::string>;

class PacketRowCache {
public:
    // Fills the record of one row (the packet list from its shown rows, the flow
    // sequence from the flow's packet list).
    class Owner {
    public:
        virtual ~Owner() = default;
        // record arrives with the texts of the row it held before (or none): the
        // owner writes every text over them (IDissectEngine::FillSummary); a row
        // that cannot be fetched is left empty (cleared).
        virtual void FillRow(int32_t row, PacketRow& record) = 0;
    };

    // How far the window reaches towards the old window from the hinted rows.
    static constexpr int32_t kMargin = 40;

    // owner: not owned; outlives the cache.
    explicit PacketRowCache(Owner* owner);
    ~PacketRowCache();
    PacketRowCache(const PacketRowCache&) = delete;
    PacketRowCache& operator=(const PacketRowCache&) = delete;

    // Makes rows from..to available; rows of the old window in the new one are kept.
    void OnCacheHint(int32_t from, int32_t to);
    // The index-th text of row; empty when the row is outside the window or its
    // record holds fewer texts. Never fetches.
    const std::string& GetText(int32_t row, size_t index) const;
    // Every record to the pool; no rows; first row 0.
    void Clear();
    // A record from the pool (as it was) or a new one, filled by the owner.
    PacketRow* FetchRow(int32_t row);

    int32_t GetFirstRow() const { return m_first; }
    int32_t GetRowCount() const { return static_cast<int32_t>(m_rows.size()); }
    size_t GetPoolSize() const { return m_pool.size(); }
    bool Contains(int32_t row) const { return row >= m_first && row < m_first + GetRowCount(); }

private:
    Owner* m_owner;
    int32_t m_first = 0;
    std::vector<PacketRow*> m_rows;  // owned; row m_first + i at i
    std::vector<PacketRow*> m_pool;  // owned
    std::vector<PacketRow*> m_next;  // the window being built; kept for its capacity
};
