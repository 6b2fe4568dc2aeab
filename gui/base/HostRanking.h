#pragma once

// A page's cache of one engine host list for its top-host components: the list
// view, the list's last update time and reset generation seen and the host records
// read from it. The page context creates, resets and deletes it; the components
// fill and sort it. The records belong to the engine and are freed when it clears
// the list: a ranking reset by its page forgets them before any view reads, and
// one that missed the reset sees the list's generation moved and starts over
// without touching them. Record is NET_HOST (IP hosts) or PHY_HOST (MAC hosts).
// GUI thread only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "basekit/Address.h"
#include "probecore/include/IHostList.h"

// One host as ranked: its address and counters read once, so every figure shown
// from a ranking (names, shares, order) comes from the same copy.
struct RankedHost {
    Address address;
    uint64_t bytes = 0;    // in + out
    uint64_t packets = 0;  // in + out
};

template <class Record>
class HostRanking {
public:
    // list: the engine's host list view; owned by the engine, which outlives the page.
    explicit HostRanking(const IHostList<Record>* list) : m_list(list) {}

    // Forgets what was read: the next reading starts over.
    void Reset() {
        m_lastUpdate = 0;
        m_generation = 0;
        m_hosts.clear();
    }

    // Appends to out the n hosts with the most bytes (byBytes) or packets, the
    // largest first. New records are fetched only when the list changed since the
    // last call; the ranking is a partial selection over a copy of the keys (the
    // packet thread moves the counters), so it costs O(hosts) per call.
    void GetTopHosts(std::vector<RankedHost>& out, size_t n, bool byBytes) {
        if (m_list == nullptr || n == 0) {
            return;
        }
        Fetch();
        m_keys.clear();
        m_keys.reserve(m_hosts.size());
        for (const Record* host : m_hosts) {
            m_keys.push_back(RankedHost{Address(), host->bytesIn + host->bytesOut, host->packetsIn + host->packetsOut});
        }
        std::vector<size_t>& order = m_order;
        order.resize(m_keys.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        const auto more = [this, byBytes](size_t a, size_t b) {
            const uint64_t ka = byBytes ? m_keys[a].bytes : m_keys[a].packets;
            const uint64_t kb = byBytes ? m_keys[b].bytes : m_keys[b].packets;
            return ka != kb ? ka > kb : a < b;
        };
        const size_t count = std::min(n, order.size());
        std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count), order.end(), more);
        for (size_t i = 0; i < count; ++i) {
            RankedHost host = m_keys[order[i]];
            host.address = m_hosts[order[i]]->address;
            out.push_back(host);
        }
    }

    const IHostList<Record>* m_list;
    uint64_t m_lastUpdate = 0;            // IHostList::GetLastUpdateTime when last read
    uint32_t m_generation = 0;            // IHostList::GetResetGeneration of m_hosts
    std::vector<const Record*> m_hosts;  // records of the list; owned by the engine

private:
    // Appends the records added since the last call; starts over, reading none of
    // the records held, when the list was cleared since they were read (however
    // many it holds again).
    void Fetch() {
        const uint32_t generation = m_list->GetResetGeneration();
        if (generation != m_generation) {
            Reset();
            m_generation = generation;
        }
        const uint32_t count = m_list->GetCount();
        const uint64_t update = m_list->GetLastUpdateTime();
        if (update == m_lastUpdate && count == m_hosts.size()) {
            return;
        }
        m_lastUpdate = update;
        for (uint32_t i = static_cast<uint32_t>(m_hosts.size()); i < count; ++i) {
            const Record* host = m_list->GetItem(i);
            if (host == nullptr) {
                break;
            }
            m_hosts.push_back(host);
        }
    }

    std::vector<RankedHost> m_keys;  // scratch of GetTopHosts
    std::vector<size_t> m_order;     // scratch of GetTopHosts
};
