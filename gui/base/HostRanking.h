#pragma once

// A page's cache of one engine host list for its top-host components: the host
// records read from it, held in a RecordCursor
// (a ranking starts over, reading none of them, once the engine cleared the list).
// The page context creates and deletes it; the components fill and sort it.
// Record is NET_HOST (IP hosts) or PHY_HOST (MAC hosts). GUI thread only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "basekit/Address.h"
#include "gui/base/RecordCursor.h"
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
    explicit HostRanking(const IHostList<Record>* list) : m_hosts(list) {}

    // Appends to out the n hosts with the most bytes (byBytes) or packets, the
    // largest first. Only the records added since the last call are fetched; the ranking is a partial selection over a copy of the keys (the
    // packet thread moves the counters), so it costs O(hosts) per call.
    void GetTopHosts(std::vector<RankedHost>& out, size_t n, bool byBytes) {
        if (m_hosts.GetSource() == nullptr || n == 0) {
            return;
        }
        const std::vector<const Record*>& hosts = Fetch();
        m_keys.clear();
        m_keys.reserve(hosts.size());
        for (const Record* host : hosts) {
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
            host.address = hosts[order[i]]->address;
            out.push_back(host);
        }
    }

    const IHostList<Record>* GetList() const { return m_hosts.GetSource(); }
    // Host records held (read since the list was last cleared).
    size_t HeldCount() const { return m_hosts.Count(); }

private:
    // The records, with those added since the last call appended; read afresh
    // when the list was cleared since (however many it holds again).
    const std::vector<const Record*>& Fetch() {
        m_hosts.AppendFromList();
        return m_hosts.Records();
    }

    RecordCursor<const Record, IHostList<Record>> m_hosts;

    std::vector<RankedHost> m_keys;  // scratch of GetTopHosts
    std::vector<size_t> m_order;     // scratch of GetTopHosts
};
