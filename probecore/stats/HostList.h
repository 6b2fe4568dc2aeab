#pragma once

#include <cstdint>

#include "basekit/AddressHash.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/include/ListRecords.h"
#include "probecore/stats/PacketProcessor.h"
#include "probecore/stats/RecordTable.h"

// A bounded table of hosts (PHY_HOST or NET_HOST records), one per address, with
// the limit and in-place recycling of RecordTable. The concrete tables choose the
// two addresses of a frame. Threads as RecordTable: Process and Clear on the
// packet thread, the reading methods on any thread.
template <class Record>
class HostList : public PacketProcessor {
public:
    explicit HostList(uint32_t limit) : m_table(limit, EmptyAddressKey(), DeletedAddressKey()) {}

    void Clear() override {
        m_table.Clear();
        m_lastRecycle.Set(0);
    }

    uint32_t GetCount() const { return m_table.GetCount(); }
    const Record* GetItem(uint32_t i) const { return m_table.GetItem(i); }
    uint64_t GetLastUpdateTime() const { return m_table.GetLastUpdateTime(); }
    // Frame time of the last reuse of a record for another address; 0 while none.
    uint64_t GetRecycleTime() const { return m_lastRecycle.Get(); }
    uint32_t GetLimit() const { return m_table.GetLimit(); }

protected:
    // Counts one side of the frame for address: in (the destination) or out (the source).
    void Count(const Address& address, const ConstructFrame& frame, bool in) {
        const uint64_t now = frame.timestamp;
        const auto start = [&](Record& record, const Address& key, auto outcome) {
            if (outcome == Table::RECYCLED) {
                m_lastRecycle.Set(now);
            }
            record.address.Store(key);
            record.packetsIn.Set(0);
            record.packetsOut.Set(0);
            record.bytesIn.Set(0);
            record.bytesOut.Set(0);
            ResetErrors(record);
            record.firstSeen.Set(now);
        };
        Record* record = m_table.Acquire(address, now, start).record;
        if (record == nullptr) {
            return;
        }
        CountErrors(*record, frame.phyErrors);
        (in ? record->packetsIn : record->packetsOut).Add(1);
        (in ? record->bytesIn : record->bytesOut).Add(frame.frameLength);
    }

private:
    using Table = RecordTable<Record, Address, AddressHash>;

    Table m_table;
    Relaxed<uint64_t> m_lastRecycle;
};
