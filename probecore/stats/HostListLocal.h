#pragma once

#include <cstdint>

#include "probecore/include/MatrixTraits.h"
#include "probecore/stats/NetHostList.h"
#include "probecore/stats/PhyHostList.h"

// The view the program reads a host table through, for either layer's trait
// (PhyHostListLocal, NetHostListLocal). Holds the table, not owned; a null table
// (disabled in the module options) reads as an empty one. Copies nothing: hands
// out the table's records. Any thread, no lock.
template <class Trait>
class HostListLocal final : public Trait::HostView {
public:
    using Table = typename Trait::HostTable;
    using Record = typename Trait::Host;

    explicit HostListLocal(const Table* table) : m_table(table) {}

    uint32_t GetCount() const override { return m_table ? m_table->GetCount() : 0; }
    const Record* GetItem(uint32_t i) const override { return m_table ? m_table->GetItem(i) : nullptr; }
    uint64_t GetLastUpdateTime() const override { return m_table ? m_table->GetLastUpdateTime() : 0; }
    uint64_t GetRecycleTime() const override { return m_table ? m_table->GetRecycleTime() : 0; }
    uint32_t GetResetGeneration() const override { return m_table ? m_table->GetResetGeneration() : 0; }

private:
    const Table* m_table;
};

using PhyHostListLocal = HostListLocal<PHY_MATRIX_TRAIT>;
using NetHostListLocal = HostListLocal<NET_MATRIX_TRAIT>;
