#pragma once

// The rows of the host, conversation and VLAN lists without their windows: which
// engine records a list shows, in which order, and when it reads the engine
// again. The windows beside them (HostListModel, HostMatrixModel, VlanListCtrl)
// only format cells and tell the toolkit what changed.
//
// Rows are pointers to records that the engine owns and its packet thread writes
// in place; every field is read through the record's relaxed atomics or its
// sequence-locked address copy. The rows are held in a RecordCursor: once the
// engine cleared the list, Row() hands out none of them, and the next Refresh
// drops them unread and forgets the last-update time, so a refilled list whose
// times recur is read again.
// Sorting copies each row's key once and sorts the copies stably: a key that the
// packet thread moves during the sort cannot break the order's consistency.
// GUI thread only.

#include <wx/string.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "basekit/Address.h"
#include "basekit/text/DisplayText.h"
#include "gui/base/RecordCursor.h"
#include "probecore/include/IHostList.h"
#include "probecore/include/IMatrixList.h"
#include "probecore/include/IVlanList.h"

// The display text of an address (the resolver's name, or the address text).
using AddressNamer = std::function<wxString(const Address&)>;

// An address as a sort key: the address bytes compared one by one as unsigned
// numbers (10.0.0.9 before 10.0.0.10), a shorter prefix first.
struct AddressOrder {
    Address address;
    bool operator<(const AddressOrder& other) const {
        const size_t common = std::min<size_t>(address.Size(), other.address.Size());
        const int compared = common ? std::memcmp(address.Data(), other.address.Data(), common) : 0;
        return compared != 0 ? compared < 0 : address.Size() < other.address.Size();
    }
};

// Names by address for one sort: each distinct address is resolved once, however
// many rows show it (a host's conversations all hold the host).
class NameCache {
public:
    explicit NameCache(const AddressNamer& namer) : m_namer(namer) {}
    const wxString& Get(const Address& address) {
        auto found = m_names.find(AddressOrder{address});
        if (found == m_names.end()) {
            // The name, not its layout marks: a mark that opens a right-to-left
            // name sorted it after every other.
            found = m_names.emplace(AddressOrder{address}, WithoutLayoutMarks(m_namer(address).ToStdWstring())).first;
        }
        return found->second;
    }
    size_t Size() const { return m_names.size(); }

private:
    const AddressNamer& m_namer;
    std::map<AddressOrder, wxString> m_names;
};

// Reorders rows by key(row) taken once per row, stably; descending puts the
// largest key first. Rows with equal keys keep their order either way.
template <class Record, class KeyOf>
void StableSortRows(std::vector<const Record*>& rows, bool descending, KeyOf keyOf) {
    using Key = decltype(keyOf(*rows.front()));
    if (rows.empty()) {
        return;
    }
    std::vector<std::pair<Key, const Record*>> keyed;
    keyed.reserve(rows.size());
    for (const Record* row : rows) {
        keyed.emplace_back(keyOf(*row), row);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        return descending ? b.first < a.first : a.first < b.first;
    });
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i] = keyed[i].second;
    }
}

// The position of record in rows, -1 when absent.
template <class Record>
int FindRecordIn(const std::vector<const Record*>& rows, const Record* record) {
    const auto found = std::find(rows.begin(), rows.end(), record);
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

// What a refresh did.
struct RowsRefresh {
    bool changed = false;    // the list's last-update time moved: shown rows may show new values
    size_t appended = 0;     // rows added at the end
    bool recycled = false;   // a record was reused for another host since the last refresh
    bool restarted = false;  // the list was cleared since: the rows held were dropped
    bool refilled = false;   // rows were added to none (after a reset, or the first): a sorted view sorts them
};

// The append-only rows of an engine list (host or VLAN): the first N records of
// the list, in the list's order until sorted; new records are appended at the
// end whatever the order.
template <class Record, class List>
class AppendOnlyRows {
public:
    // list: the engine's view; null on a page without an engine (no rows ever).
    explicit AppendOnlyRows(const List* list) : m_rows(list) {}

    // Reads the list only when its last-update time moved, and then only the
    // records past the rows held. A null record ends the append there; the rest
    // comes at a later refresh. Rows of a list cleared since are first dropped,
    // unread (restarted).
    RowsRefresh Refresh() {
        RowsRefresh result;
        const List* list = m_rows.GetSource();
        if (list == nullptr) {
            return result;
        }
        if (m_rows.Sync()) {
            result.restarted = true;
            m_lastUpdate = 0;
        }
        const uint64_t time = list->GetLastUpdateTime();
        if (time == m_lastUpdate) {
            return result;
        }
        m_lastUpdate = time;
        result.changed = true;
        const RecordsAppended appended = m_rows.AppendFromList();
        result.appended = appended.count;
        result.refilled = appended.refilled;
        return result;
    }
    // Drops every row and forgets the time seen: the list is read from its start.
    void Reset() {
        m_rows.Restart();
        m_lastUpdate = 0;
    }

    size_t Count() const { return m_rows.Count(); }
    // The record of row; null past the rows and while the list was cleared since
    // the rows were read (until the next Refresh).
    const Record* Row(size_t row) const { return m_rows.At(row); }
    // The records shown, for comparing pointers only.
    const std::vector<const Record*>& Rows() const { return m_rows.Held(); }
    // The row of record, -1 when it is not shown.
    int FindRecord(const Record* record) const { return FindRecordIn(m_rows.Held(), record); }
    uint64_t LastUpdate() const { return m_lastUpdate; }
    const List* GetList() const { return m_rows.GetSource(); }
    // False when the list was cleared since the rows were read: none may be read.
    bool Current() const { return m_rows.Current(); }

protected:
    RecordCursor<const Record, List> m_rows;
    uint64_t m_lastUpdate = 0;
};

// The rows of a host list (NET_HOST or PHY_HOST records). Columns: 0 host,
// 1 total bytes, 2 bytes in, 3 bytes out, 4 total packets, 5 packets in,
// 6 packets out, 7 first seen, 8 last seen.
template <class Record>
class HostRows : public AppendOnlyRows<Record, IHostList<Record>> {
    using Base = AppendOnlyRows<Record, IHostList<Record>>;

public:
    static constexpr int kColumnCount = 9;

    using Base::Base;

    // As the base, and tells when the list reused a record for another host since
    // the last refresh (its recycle time moved).
    RowsRefresh Refresh() {
        RowsRefresh result = Base::Refresh();
        if (result.changed) {
            const uint64_t recycle = this->GetList()->GetRecycleTime();
            result.recycled = recycle != m_recycleTime;
            m_recycleTime = recycle;
        }
        return result;
    }
    void Reset() {
        Base::Reset();
        m_recycleTime = 0;
    }

    // The first row whose host is address (same kind and bytes), -1 when none.
    int FindRow(const Address& address) const {
        for (size_t i = 0; i < this->Count(); ++i) {
            const Record* record = this->Row(i);
            if (record == nullptr) {
                return -1;
            }
            if (record->address.Load() == address) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // The host of row now; the empty address past the rows.
    Address RowAddress(size_t row) const {
        const Record* record = this->Row(row);
        return record != nullptr ? record->address.Load() : Address();
    }

    // Sorts by column; names (non-null) orders column 0 by the hosts' display
    // texts, each resolved once, else column 0 orders by the address bytes.
    // False for a column it does not know. Rows of a cleared list stay as they are
    // (the next Refresh drops them).
    bool Sort(int column, bool descending, const AddressNamer* names) {
        if (!this->Current()) {
            return column >= 0 && column < kColumnCount;
        }
        auto& rows = this->m_rows.Records();
        switch (column) {
            case 0:
                if (names != nullptr) {
                    NameCache cache(*names);
                    StableSortRows(rows, descending,
                                   [&](const Record& r) { return cache.Get(r.address.Load()); });
                } else {
                    StableSortRows(rows, descending,
                                   [](const Record& r) { return AddressOrder{r.address.Load()}; });
                }
                return true;
            case 1:
                return SortNumber(descending,
                                  [](const Record& r) { return r.bytesIn.Get() + r.bytesOut.Get(); });
            case 2:
                return SortNumber(descending, [](const Record& r) { return r.bytesIn.Get(); });
            case 3:
                return SortNumber(descending, [](const Record& r) { return r.bytesOut.Get(); });
            case 4:
                return SortNumber(descending,
                                  [](const Record& r) { return r.packetsIn.Get() + r.packetsOut.Get(); });
            case 5:
                return SortNumber(descending, [](const Record& r) { return r.packetsIn.Get(); });
            case 6:
                return SortNumber(descending, [](const Record& r) { return r.packetsOut.Get(); });
            case 7:
                return SortNumber(descending, [](const Record& r) { return r.firstSeen.Get(); });
            case 8:
                return SortNumber(descending, [](const Record& r) { return r.lastSeen.Get(); });
            default:
                return false;
        }
    }

private:
    template <class KeyOf>
    bool SortNumber(bool descending, KeyOf keyOf) {
        StableSortRows(this->m_rows.Records(), descending, [&](const Record& r) -> uint64_t { return keyOf(r); });
        return true;
    }

    uint64_t m_recycleTime = 0;
};

// The rows of the conversation list of one host (NET_MATRIX or PHY_MATRIX
// records): every pair whose A or B is the host, as the engine stored it.
// Columns: 0 host 1 (A), 1 host 2 (B), 2 bytes B to A, 3 bytes A to B,
// 4 packets B to A, 5 packets A to B, 6 first seen, 7 last seen.
template <class Record>
class MatrixRows {
public:
    static constexpr int kColumnCount = 8;

    // list: the engine's view; null on a page without an engine.
    explicit MatrixRows(const IMatrixList<Record>* list) : m_rows(list) {}

    bool HasHost() const { return m_host.kind != Address::NONE; }
    const Address& Host() const { return m_host; }

    // Shows the conversations of host, in the list's order (a sort is dropped).
    void SetHost(const Address& host) {
        m_host = host;
        m_rows.Restart();
        if (m_rows.GetSource() != nullptr && HasHost()) {
            m_rows.GetSource()->GetHostItems(host, m_rows.Records());
        }
    }
    // Back to no host and no rows; forgets the time seen.
    void ClearHost() {
        m_host = Address();
        m_rows.Restart();
        m_lastUpdate = 0;
    }
    // When the matrix's last-update time moved: remembers it and, with a host,
    // reads its conversations again (true). The time is remembered without a host.
    // Rows of a matrix cleared since are dropped unread first (true, and Cleared()).
    bool Refresh() {
        m_cleared = false;
        const IMatrixList<Record>* list = m_rows.GetSource();
        if (list == nullptr) {
            return false;
        }
        if (m_rows.Sync()) {
            m_cleared = true;
            m_lastUpdate = 0;
        }
        const uint64_t time = list->GetLastUpdateTime();
        if (time == m_lastUpdate) {
            return m_cleared;
        }
        m_lastUpdate = time;
        if (!HasHost()) {
            return m_cleared;
        }
        SetHost(m_host);
        return true;
    }
    // Whether the last Refresh found the matrix cleared since the rows were read.
    bool Cleared() const { return m_cleared; }
    // False when the matrix was cleared since the rows were read: none may be read.
    bool Current() const { return m_rows.Current(); }

    size_t Count() const { return m_rows.Count(); }
    // The record of row; null past the rows and while Current() is false.
    const Record* Row(size_t row) const { return m_rows.At(row); }
    // The records shown, for comparing pointers only.
    const std::vector<const Record*>& Rows() const { return m_rows.Held(); }
    // The row of record, -1 when it is not shown.
    int FindRecord(const Record* record) const { return FindRecordIn(m_rows.Held(), record); }
    uint64_t LastUpdate() const { return m_lastUpdate; }

    // As HostRows::Sort, names ordering columns 0 and 1.
    bool Sort(int column, bool descending, const AddressNamer* names) {
        if (!Current()) {
            return column >= 0 && column < kColumnCount;
        }
        std::vector<const Record*>& rows = m_rows.Records();
        if (column == 0 || column == 1) {
            const bool a = column == 0;
            if (names != nullptr) {
                NameCache cache(*names);
                StableSortRows(rows, descending,
                               [&](const Record& r) { return cache.Get(a ? r.a.Load() : r.b.Load()); });
            } else {
                StableSortRows(rows, descending,
                               [a](const Record& r) { return AddressOrder{a ? r.a.Load() : r.b.Load()}; });
            }
            return true;
        }
        uint64_t (*key)(const Record&) = nullptr;
        switch (column) {
            case 2:
                key = [](const Record& r) { return r.bytesBtoA.Get(); };
                break;
            case 3:
                key = [](const Record& r) { return r.bytesAtoB.Get(); };
                break;
            case 4:
                key = [](const Record& r) { return r.packetsBtoA.Get(); };
                break;
            case 5:
                key = [](const Record& r) { return r.packetsAtoB.Get(); };
                break;
            case 6:
                key = [](const Record& r) { return r.firstSeen.Get(); };
                break;
            case 7:
                key = [](const Record& r) { return r.lastSeen.Get(); };
                break;
            default:
                return false;
        }
        StableSortRows(rows, descending, key);
        return true;
    }

private:
    RecordCursor<const Record, IMatrixList<Record>> m_rows;
    uint64_t m_lastUpdate = 0;
    bool m_cleared = false;
    // No host: kind 0 (the engine's empty key "E" at construction).
    Address m_host{Address::NONE, "E"};
};

// The rows of the VLAN list. Columns: 0 none (not sortable), 1 VLAN id,
// 2 packets, 3 bytes, 4 errors, 5 broadcast, 6 multicast, 7 first seen, 8 last seen.
class VlanRows : public AppendOnlyRows<VLAN_ENTRY, IVlanList> {
public:
    static constexpr int kColumnCount = 9;

    using AppendOnlyRows::AppendOnlyRows;

    // False (nothing moves) for column 0 and unknown columns and, until the next
    // Refresh, for the rows of a cleared list.
    bool Sort(int column, bool descending) {
        if (!Current()) {
            return false;
        }
        uint64_t (*key)(const VLAN_ENTRY&) = nullptr;
        switch (column) {
            case 1:
                key = [](const VLAN_ENTRY& r) -> uint64_t { return r.vlanId.Get(); };
                break;
            case 2:
                key = [](const VLAN_ENTRY& r) { return r.packets.Get(); };
                break;
            case 3:
                key = [](const VLAN_ENTRY& r) { return r.bytes.Get(); };
                break;
            case 4:
                key = [](const VLAN_ENTRY& r) -> uint64_t { return r.errors.Get(); };
                break;
            case 5:
                key = [](const VLAN_ENTRY& r) -> uint64_t { return r.broadcastPackets.Get(); };
                break;
            case 6:
                key = [](const VLAN_ENTRY& r) -> uint64_t { return r.multicastPackets.Get(); };
                break;
            case 7:
                key = [](const VLAN_ENTRY& r) { return r.firstSeen.Get(); };
                break;
            case 8:
                key = [](const VLAN_ENTRY& r) { return r.lastSeen.Get(); };
                break;
            default:
                return false;
        }
        StableSortRows(m_rows.Records(), descending, key);
        return true;
    }
};
