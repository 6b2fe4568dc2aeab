#pragma once

#include <cstdint>
#include <tuple>
#include <utility>

#include "basekit/AddressHash.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/include/ListRecords.h"
#include "probecore/stats/KeyEqual.h"
#include "probecore/stats/PacketProcessor.h"
#include "probecore/stats/RecordTable.h"

// A bounded table of hosts (PHY_HOST or NET_HOST records), one per address, with
// the limit and in-place recycling of RecordTable. The concrete tables choose the
// two addresses of a frame. Threads as RecordTable: Process and Clear on the
// packet thread, the reading methods on any thread.
template <class Record>
class HostList : public PacketProcessor {
public:
    explicit HostList(uint32_t limit)
        : m_table(limit, AddressCode(EmptyAddressKey()), AddressCode(DeletedAddressKey())) {}

    void Clear() override {
        m_table.Clear();
        m_lastRecycle.Set(0);
    }

    uint32_t GetCount() const { return m_table.GetCount(); }
    const Record* GetItem(uint32_t i) const { return m_table.GetItem(i); }
    uint64_t GetLastUpdateTime() const { return m_table.GetLastUpdateTime(); }
    uint32_t GetResetGeneration() const { return m_table.GetResetGeneration(); }
    // Frame time of the last reuse of a record for another address; 0 while none.
    uint64_t GetRecycleTime() const { return m_lastRecycle.Get(); }
    uint32_t GetLimit() const { return m_table.GetLimit(); }

    // Counts the frame in on destination and then out on source, whose AddressCodes
    // the caller has (the layer's conversation table wants them too).
    void Count(const Address& destination, const Address& source, uint64_t destinationCode,
               uint64_t sourceCode, const ConstructFrame& frame) {
        if (!CountRecent(destinationCode, sourceCode, frame)) {
            CountApart(destination, source, destinationCode, sourceCode, frame);
        }
    }

    // Count when the frame's two hosts are the two most recent ones, the frequent
    // case, with no call; false, and nothing changed, otherwise.
    bool CountRecent(uint64_t destinationCode, uint64_t sourceCode, const ConstructFrame& frame) {
        const auto [in, out] = m_table.AcquireRecentTwo(destinationCode, sourceCode, frame.timestamp);
        if (in.record == nullptr) {
            return false;
        }
        CountOn(in.record, out.record, frame);
        return true;
    }

    // Count of a frame whose hosts are not the two most recent ones. Out of line.
    [[gnu::noinline]] void CountApart(const Address& destination, const Address& source,
                                      uint64_t destinationCode, uint64_t sourceCode,
                                      const ConstructFrame& frame) {
        const auto [in, out] = AcquireEach(destination, source, destinationCode, sourceCode, frame.timestamp);
        CountOn(in.record, out.record, frame);
    }

protected:
    void Count(const Address& destination, const Address& source, const ConstructFrame& frame) {
        Count(destination, source, AddressCode(destination), AddressCode(source), frame);
    }

private:
    using Table = RecordTable<Record, uint64_t, AddressCodeHash>;  // by AddressCode
    using Entry = typename Table::Entry;

    // The frame on the records of its two hosts; either may be missing (refused).
    static void CountOn(Record* in, Record* out, const ConstructFrame& frame) {
        if (in != nullptr) {
            CountErrors(*in, frame.phyErrors);
            in->packetsIn.Add(1);
            in->bytesIn.Add(frame.frameLength);
        }
        if (out != nullptr) {
            CountErrors(*out, frame.phyErrors);
            out->packetsOut.Add(1);
            out->bytesOut.Add(frame.frameLength);
        }
    }

    // The two Acquires one after the other, with what a new record starts with.
    std::pair<Entry, Entry> AcquireEach(const Address& destination, const Address& source,
                                        uint64_t destinationCode, uint64_t sourceCode, uint64_t now) {
        const auto start = [&](Record& record, uint64_t code, auto outcome) {
            if (outcome == Table::RECYCLED) {
                m_lastRecycle.Set(now);
            }
            record.address.Store(code == destinationCode ? destination : source);
            StartCounting(record, now, record.packetsIn, record.packetsOut, record.bytesIn, record.bytesOut);
        };
        const Entry in = m_table.Acquire(destinationCode, now, start);
        return {in, m_table.Acquire(sourceCode, now, start)};
    }

    Table m_table;
    Relaxed<uint64_t> m_lastRecycle;
};
