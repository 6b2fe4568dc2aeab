#pragma once

#include <cstdint>

#include "basekit/AddressHash.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/include/ListRecords.h"
#include "probecore/stats/KeyEqual.h"
#include "probecore/stats/PacketProcessor.h"
#include "probecore/stats/RecordTable.h"

// A bounded table of conversations (PHY_MATRIX or NET_MATRIX records), one per
// unordered address pair: A-B and B-A are one conversation, A being the source of
// the frame that created (or recycled) it. Limit and recycling of RecordTable; no
// recycle time. Threads as RecordTable.
template <class Record>
class MatrixList : public PacketProcessor {
public:
    explicit MatrixList(uint32_t limit)
        : m_table(limit, PairCode(EmptyAddressPairKey()), PairCode(DeletedAddressPairKey())) {}

    void Clear() override { m_table.Clear(); }

    uint32_t GetCount() const { return m_table.GetCount(); }
    const Record* GetItem(uint32_t i) const { return m_table.GetItem(i); }
    uint64_t GetLastUpdateTime() const { return m_table.GetLastUpdateTime(); }
    uint32_t GetResetGeneration() const { return m_table.GetResetGeneration(); }
    uint32_t GetLimit() const { return m_table.GetLimit(); }

    // Counts one frame from source to destination, whose AddressCodes the caller
    // has (the layer's host table wants them too).
    void Count(const Address& source, const Address& destination, uint64_t sourceCode,
               uint64_t destinationCode, const ConstructFrame& frame) {
        if (!CountLatest(sourceCode, destinationCode, frame)) {
            CountApart(source, destination, sourceCode, destinationCode, frame);
        }
    }

    // Count when the frame's pair is the most recent one, the frequent case, with
    // no call; false, and nothing changed, otherwise.
    bool CountLatest(uint64_t sourceCode, uint64_t destinationCode, const ConstructFrame& frame) {
        const auto entry =
            m_table.AcquireLatest(AddressCodePair{sourceCode, destinationCode}, frame.timestamp);
        if (entry.record == nullptr) {
            return false;
        }
        CountOn(entry, destinationCode, frame);
        return true;
    }

    // Count of a frame whose pair is not the most recent one. Out of line.
    [[gnu::noinline]] void CountApart(const Address& source, const Address& destination, uint64_t sourceCode,
                                      uint64_t destinationCode, const ConstructFrame& frame) {
        const AddressCodePair key{sourceCode, destinationCode};
        Entry entry = m_table.AcquireHeld(key, frame.timestamp);
        if (entry.record == nullptr) {
            entry = AcquireAbsent(key, source, destination, frame.timestamp);
        }
        if (entry.record != nullptr) {
            CountOn(entry, destinationCode, frame);
        }
    }

protected:
    void Count(const Address& source, const Address& destination, const ConstructFrame& frame) {
        Count(source, destination, AddressCode(source), AddressCode(destination), frame);
    }

private:
    using Entry = typename RecordTable<Record, AddressCodePair, AddressCodePairHash>::Entry;

    static void CountOn(const Entry& entry, uint64_t destinationCode, const ConstructFrame& frame) {
        Record* record = entry.record;
        CountErrors(*record, frame.phyErrors);
        const bool toA = destinationCode == entry.key->first;
        (toA ? record->packetsBtoA : record->packetsAtoB).Add(1);
        (toA ? record->bytesBtoA : record->bytesAtoB).Add(frame.frameLength);
    }

    static AddressCodePair PairCode(const AddressPair& pair) {
        return {AddressCode(pair.first), AddressCode(pair.second)};
    }

    using Table = RecordTable<Record, AddressCodePair, AddressCodePairHash>;

    // Acquire of a pair the table does not hold, with what a new record starts
    // with: oriented as this frame, A its source.
    typename Table::Entry AcquireAbsent(const AddressCodePair& key, const Address& source,
                                        const Address& destination, uint64_t now) {
        const auto start = [&](Record& record, const AddressCodePair& /*key*/, auto /*outcome*/) {
            record.a.Store(source);
            record.b.Store(destination);
            StartCounting(record, now, record.packetsBtoA, record.packetsAtoB, record.bytesBtoA,
                          record.bytesAtoB);
        };
        return m_table.AcquireNew(key, now, start);
    }

    Table m_table;
};
