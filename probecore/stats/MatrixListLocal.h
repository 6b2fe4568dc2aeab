#pragma once

#include <cstdint>
#include <vector>

#include "probecore/include/MatrixTraits.h"
#include "probecore/stats/NetMatrixList.h"
#include "probecore/stats/PhyMatrixList.h"

// The view the program reads a conversation table through, for either layer's
// trait (PhyMatrixListLocal, NetMatrixListLocal). Holds the table, not owned; a
// null table (disabled) reads as an empty one and leaves vectors unchanged.
// Copies nothing: hands out the table's records. Any thread, no lock.
template <class Trait>
class MatrixListLocal final : public Trait::MatrixView {
public:
    using Table = typename Trait::MatrixTable;
    using Record = typename Trait::Matrix;

    explicit MatrixListLocal(const Table* table) : m_table(table) {}

    uint32_t GetCount() const override { return m_table ? m_table->GetCount() : 0; }

    void GetHostItems(const Address& host, std::vector<const Record*>& out) const override {
        const uint32_t count = GetCount();
        for (uint32_t i = 0; i < count; ++i) {
            const Record* record = m_table->GetItem(i);
            if (record->a.Load() == host || record->b.Load() == host) {
                out.push_back(record);
            }
        }
    }

    void GetAllItems(std::vector<const Record*>& out) const override {
        if (!m_table) {
            return;
        }
        const uint32_t count = m_table->GetCount();
        out.clear();
        for (uint32_t i = 0; i < count; ++i) {
            out.push_back(m_table->GetItem(i));
        }
    }

    const Record* GetItem(uint32_t i) const override { return m_table ? m_table->GetItem(i) : nullptr; }
    uint64_t GetLastUpdateTime() const override { return m_table ? m_table->GetLastUpdateTime() : 0; }
    uint32_t GetResetGeneration() const override { return m_table ? m_table->GetResetGeneration() : 0; }

private:
    const Table* m_table;
};

using PhyMatrixListLocal = MatrixListLocal<PHY_MATRIX_TRAIT>;
using NetMatrixListLocal = MatrixListLocal<NET_MATRIX_TRAIT>;
