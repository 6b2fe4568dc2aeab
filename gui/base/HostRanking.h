#pragma once

// A page's cache of one engine host list for its top-host components: the list
// view, the list's last update time seen and the host records copied from it. The
// page context creates, resets and deletes it; the components fill and sort it.
// Record is NET_HOST (IP hosts) or PHY_HOST (MAC hosts). GUI thread only.

#include <cstdint>
#include <vector>

#include "probecore/include/IHostList.h"

template <class Record>
class HostRanking {
public:
    // list: the engine's host list view; owned by the engine, which outlives the page.
    explicit HostRanking(const IHostList<Record>* list) : m_list(list) {}

    // Forgets what was read: the next reading starts over.
    void Reset() {
        m_lastUpdate = 0;
        m_hosts.clear();
    }

    const IHostList<Record>* m_list;
    uint64_t m_lastUpdate = 0;            // IHostList::GetLastUpdateTime when last read
    std::vector<const Record*> m_hosts;  // records of the list; owned by the engine
};
