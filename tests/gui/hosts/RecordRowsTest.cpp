/*
 * Checks row containers, cell texts and overview values of the host views against in-memory lists
 * that stand in for the engine. A test adds records to a fake list, moves its update time by hand,
 * refreshes the rows and reads back their order or texts. The rows keep pointers to the list's
 * records, so the update time tells them when to read, the reset generation when their pointers
 * are stale, and the recycle time when a record changed its host. The tests at the end check
 * formatting and fixed tables without row containers.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "gui/base/PageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/hosts/HostCells.h"
#include "gui/hosts/IcmpRows.h"
#include "gui/hosts/OverviewPanels.h"
#include "gui/hosts/RecordRows.h"

// The row logic and the texts of the host views, without windows, over small
// engine-like lists whose records the test writes as the packet thread would.
namespace {

Address Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[4] = {a, b, c, d};
    return Address(Address::IPV4, bytes);
}
// Addresses from here differ in the last byte alone, which is enough to tell two hosts apart.
Address Mac(uint8_t last) {
    const uint8_t bytes[6] = {0x00, 0x11, 0x22, 0x33, 0x44, last};
    return Address(Address::MAC, bytes);
}

// Stands in for the engine's host list. Adding a record does not move lastUpdate: a test sets it
// separately, and so decides whether the next Refresh notices the new record.
template <class Record>
class FakeHostList : public IHostList<Record> {
public:
    // The returned reference stays valid while further records are added, so a test can keep it
    // and change the counters later.
    Record& Add(const Address& address, uint64_t bytesIn = 0, uint64_t bytesOut = 0, uint64_t packetsIn = 0,
                uint64_t packetsOut = 0) {
        Record& record = records.emplace_back();
        record.address.Store(address);
        record.bytesIn.Set(bytesIn);
        record.bytesOut.Set(bytesOut);
        record.packetsIn.Set(packetsIn);
        record.packetsOut.Set(packetsOut);
        return record;
    }
    // With visible at -1 the count follows the records. Any other value is reported as it is, so
    // the count can run ahead of what GetItem can deliver.
    uint32_t GetCount() const override {
        return static_cast<uint32_t>(visible < 0 ? records.size() : visible);
    }
    // Bounded by the records held, not by GetCount: with 3 records and visible = 5, items 3 and 4
    // are null.
    const Record* GetItem(uint32_t i) const override { return i < records.size() ? &records[i] : nullptr; }
    uint64_t GetLastUpdateTime() const override { return lastUpdate; }
    uint64_t GetRecycleTime() const override { return recycle; }
    uint32_t GetResetGeneration() const override { return generation; }

    // A deque, because growing at the end leaves existing elements where they are. A vector could
    // move them and leave the rows with dangling pointers.
    std::deque<Record> records;
    int visible = -1;  // a count above the records held makes GetItem answer null
    uint64_t lastUpdate = 0;
    uint64_t recycle = 0;
    uint32_t generation = 0;
};

// Stands in for the list of address pairs. Each pair is stored once, with its two hosts in the
// order given to Add, so a host's pairs may have it on either side.
class FakeMatrixList : public IMatrixList<NET_MATRIX> {
public:
    NET_MATRIX& Add(const Address& a, const Address& b) {
        NET_MATRIX& record = records.emplace_back();
        record.a.Store(a);
        record.b.Store(b);
        return record;
    }
    uint32_t GetCount() const override { return static_cast<uint32_t>(records.size()); }
    // Appends to out without clearing it, unlike GetAllItems. A caller that reuses its vector must
    // empty it first or it gets the earlier pairs twice.
    void GetHostItems(const Address& host, std::vector<const NET_MATRIX*>& out) const override {
        ++hostQueries;
        for (const NET_MATRIX& record : records) {
            if (record.a.Load() == host || record.b.Load() == host) {
                out.push_back(&record);
            }
        }
    }
    void GetAllItems(std::vector<const NET_MATRIX*>& out) const override {
        out.clear();
        for (const NET_MATRIX& record : records) {
            out.push_back(&record);
        }
    }
    const NET_MATRIX* GetItem(uint32_t i) const override {
        return i < records.size() ? &records[i] : nullptr;
    }
    uint64_t GetLastUpdateTime() const override { return lastUpdate; }
    uint32_t GetResetGeneration() const override { return generation; }

    std::deque<NET_MATRIX> records;
    uint64_t lastUpdate = 0;
    uint32_t generation = 0;
    // Counts the calls of GetHostItems, so a test can prove that no query was made. Mutable
    // because that method is const.
    mutable int hostQueries = 0;
};

// Stands in for the VLAN list. As with the other fakes, a new entry stays unnoticed by Refresh
// until the test moves lastUpdate.
class FakeVlanList : public IVlanList {
public:
    VLAN_ENTRY& Add(uint16_t id, uint64_t packets, uint64_t bytes) {
        VLAN_ENTRY& vlan = records.emplace_back();
        vlan.vlanId.Set(id);
        vlan.packets.Set(packets);
        vlan.bytes.Set(bytes);
        return vlan;
    }
    uint32_t GetCount() const override { return static_cast<uint32_t>(records.size()); }
    const VLAN_ENTRY* GetItem(uint32_t i) const override {
        return i < records.size() ? &records[i] : nullptr;
    }
    uint64_t GetLastUpdateTime() const override { return lastUpdate; }
    uint32_t GetResetGeneration() const override { return generation; }

    std::deque<VLAN_ENTRY> records;
    uint64_t lastUpdate = 0;
    uint32_t generation = 0;
};

// Reads the addresses in the order the rows are shown, not in list order. Row is dereferenced
// unchecked, so call this only on rows that are not stale, where it does not answer null.
template <class Rows>
std::vector<std::string> Hosts(const Rows& rows) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < rows.Count(); ++i) {
        texts.push_back(rows.Row(i)->address.Load().ToString());
    }
    return texts;
}

// Formats the address itself with no name lookup, so expected cell texts do not depend on any
// resolver.
const AddressNamer kPlain = [](const Address& address) { return FormatAddress(address); };

}  // namespace

TEST(HostRows, RefreshAppendsOnlyWhenTheListMoved) {
    FakeHostList<NET_HOST> list;
    HostRows<NET_HOST> rows(&list);
    // The rows start with a remembered time of 0, which equals the list's, so there is nothing to
    // read.
    EXPECT_FALSE(rows.Refresh().changed) << "time 0 is what a fresh list shows";

    list.Add(Ip(10, 0, 0, 1));
    list.Add(Ip(10, 0, 0, 2));
    list.lastUpdate = 100;
    RowsRefresh first = rows.Refresh();
    EXPECT_TRUE(first.changed);
    EXPECT_EQ(first.appended, 2u);

    // More hosts without a new time: nothing is read.
    list.Add(Ip(10, 0, 0, 3));
    EXPECT_FALSE(rows.Refresh().changed);
    EXPECT_EQ(rows.Count(), 2u);

    // Sorted, then grown: the new host goes to the end, the order of the rest stays.
    ASSERT_TRUE(rows.Sort(0, true, nullptr));
    list.lastUpdate = 200;
    EXPECT_EQ(rows.Refresh().appended, 1u);
    EXPECT_EQ(Hosts(rows), (std::vector<std::string>{"10.0.0.2", "10.0.0.1", "10.0.0.3"}));

    // A count ahead of the records: the append stops at the null record.
    list.visible = 5;
    list.lastUpdate = 300;
    EXPECT_EQ(rows.Refresh().appended, 0u);
    EXPECT_EQ(rows.Count(), 3u);
}

TEST(HostRows, ResetForgetsTheTimeSoARecurringTraceIsReadAgain) {
    FakeHostList<NET_HOST> list;
    HostRows<NET_HOST> rows(&list);
    list.Add(Ip(192, 168, 0, 1));
    list.lastUpdate = 5000;
    rows.Refresh();
    ASSERT_EQ(rows.Count(), 1u);

    // The re-analysis frees the records and ends with the same last time.
    rows.Reset();
    EXPECT_EQ(rows.Count(), 0u);
    list.records.clear();
    list.Add(Ip(192, 168, 0, 9));
    const RowsRefresh again = rows.Refresh();
    EXPECT_TRUE(again.changed);
    EXPECT_EQ(Hosts(rows), (std::vector<std::string>{"192.168.0.9"}));
}

// Rows that missed the reset of their list, which filled again to as many records
// as they hold: until they refresh no row hands out a record, and the refresh
// drops every row unread and reads the new records. The cleared records stay
// alive here (as freed memory would not), so rows still reading them show them.
TEST(HostRows, AResetTheyMissedIsToldByTheListsGenerationNotItsCount) {
    FakeHostList<NET_HOST> hosts;
    HostRows<NET_HOST> hostRows(&hosts);
    hosts.Add(Ip(10, 0, 0, 1));
    hosts.Add(Ip(10, 0, 0, 2));
    hosts.lastUpdate = 100;
    ASSERT_EQ(hostRows.Refresh().appended, 2u);
    EXPECT_FALSE(hostRows.Refresh().restarted) << "no reset, nothing dropped";
    FakeMatrixList pairs;
    MatrixRows<NET_MATRIX> pairRows(&pairs);
    pairs.Add(Ip(10, 0, 0, 1), Ip(10, 0, 0, 2));
    pairs.lastUpdate = 100;
    // SetHost fetches the host's pairs at once, so the row is there without a Refresh.
    pairRows.SetHost(Ip(10, 0, 0, 1));
    ASSERT_EQ(pairRows.Count(), 1u);
    FakeVlanList vlans;
    VlanRows vlanRows(&vlans);
    vlans.Add(7, 1, 64);
    vlans.lastUpdate = 100;
    ASSERT_EQ(vlanRows.Refresh().appended, 1u);

    // Reset All: the lists are cleared and refilled at once, as many again.
    const std::deque<NET_HOST> oldHosts = std::move(hosts.records);
    const std::deque<NET_MATRIX> oldPairs = std::move(pairs.records);
    const std::deque<VLAN_ENTRY> oldVlans = std::move(vlans.records);
    hosts.records.clear();
    pairs.records.clear();
    vlans.records.clear();
    // The generation is the one sure sign of the reset: the host count is 2 before and after, and
    // the new time of 50 even lies below the old 100.
    ++hosts.generation;
    ++pairs.generation;
    ++vlans.generation;
    hosts.Add(Ip(10, 0, 0, 8));
    hosts.Add(Ip(10, 0, 0, 9));
    pairs.Add(Ip(10, 0, 0, 1), Ip(10, 0, 0, 9));
    vlans.Add(9, 1, 64);
    hosts.lastUpdate = pairs.lastUpdate = vlans.lastUpdate = 50;

    // Stale rows answer as if they held nothing: null for a record, -1 for a search, and an
    // address of kind NONE.
    EXPECT_EQ(hostRows.Row(0), nullptr);
    EXPECT_EQ(hostRows.FindRow(Ip(10, 0, 0, 1)), -1);
    EXPECT_EQ(hostRows.RowAddress(1).kind, Address::NONE);
    EXPECT_EQ(pairRows.Row(0), nullptr);
    EXPECT_EQ(vlanRows.Row(0), nullptr);
    EXPECT_TRUE(hostRows.Sort(1, true, nullptr)) << "a sort of stale rows reads none of them";

    const RowsRefresh refreshed = hostRows.Refresh();
    EXPECT_TRUE(refreshed.restarted);
    EXPECT_EQ(Hosts(hostRows), (std::vector<std::string>{"10.0.0.8", "10.0.0.9"}));
    EXPECT_TRUE(pairRows.Refresh());
    EXPECT_TRUE(pairRows.Cleared());
    ASSERT_EQ(pairRows.Count(), 1u);
    EXPECT_EQ(pairRows.Row(0)->b.Load().ToString(), "10.0.0.9");
    EXPECT_TRUE(vlanRows.Refresh().restarted);
    ASSERT_EQ(vlanRows.Count(), 1u);
    EXPECT_EQ(vlanRows.Row(0)->vlanId.Get(), 9u);
}

TEST(HostRows, RecycledRecordsAreReported) {
    FakeHostList<PHY_HOST> list;
    HostRows<PHY_HOST> rows(&list);
    list.Add(Mac(1));
    list.lastUpdate = 10;
    EXPECT_FALSE(rows.Refresh().recycled);
    // Recycling overwrites a record in place for another host. The count stays at 1 and the row's
    // pointer stays valid, so without the recycle time nothing would tell that the row now shows a
    // different host.
    list.records[0].address.Store(Mac(7));
    list.recycle = 20;
    list.lastUpdate = 20;
    const RowsRefresh refreshed = rows.Refresh();
    EXPECT_TRUE(refreshed.recycled);
    EXPECT_TRUE(rows.RowAddress(0) == Mac(7)) << "the row reads the record's new host";
    // The recycle time stays at 20 while the update time moves on, so this refresh has news but no
    // new recycling.
    list.lastUpdate = 30;
    EXPECT_FALSE(rows.Refresh().recycled) << "reported once";
}

TEST(HostRows, SortsAreStableAndNumeric) {
    FakeHostList<NET_HOST> list;
    HostRows<NET_HOST> rows(&list);
    // Total bytes are 100 + 0, 50 + 50, 7 + 0 and 60 + 40: three ties at 100 and one host at 7.
    // Bytes in alone are 100, 50, 7 and 60, which leaves no ties.
    list.Add(Ip(10, 0, 0, 10), 100, 0);
    list.Add(Ip(10, 0, 0, 9), 50, 50);
    list.Add(Ip(9, 255, 255, 255), 7, 0);
    list.Add(Ip(10, 0, 0, 2), 60, 40);
    list.lastUpdate = 1;
    rows.Refresh();

    struct Case {
        int column;
        bool descending;
        std::vector<std::string> order;
    };
    // The order of the cases matters: each sort starts from the order the one before it left. The
    // ties in the third case therefore follow the second case's order, and the fourth keeps them
    // as they are rather than reversing them.
    const Case cases[] = {
        // Address bytes as numbers, not as text.
        {0, false, {"9.255.255.255", "10.0.0.2", "10.0.0.9", "10.0.0.10"}},
        {0, true, {"10.0.0.10", "10.0.0.9", "10.0.0.2", "9.255.255.255"}},
        // Total bytes: three tie at 100 and keep the order they had (descending above).
        {1, true, {"10.0.0.10", "10.0.0.9", "10.0.0.2", "9.255.255.255"}},
        {1, false, {"9.255.255.255", "10.0.0.10", "10.0.0.9", "10.0.0.2"}},
        // Bytes in.
        {2, true, {"10.0.0.10", "10.0.0.2", "10.0.0.9", "9.255.255.255"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(rows.Sort(c.column, c.descending, nullptr));
        EXPECT_EQ(Hosts(rows), c.order)
            << "column " << c.column << (c.descending ? " descending" : " ascending");
    }
    EXPECT_FALSE(rows.Sort(9, false, nullptr)) << "no such column";
}

TEST(HostRows, SortByNameResolvesEachHostOnce) {
    FakeHostList<NET_HOST> list;
    HostRows<NET_HOST> rows(&list);
    list.Add(Ip(10, 0, 0, 1));
    list.Add(Ip(10, 0, 0, 2));
    list.Add(Ip(10, 0, 0, 3));
    list.lastUpdate = 1;
    rows.Refresh();
    int calls = 0;
    // A sort by name needs at least two comparisons for three hosts, so asking for names inside
    // the comparison would take four calls or more. Three calls mean that the names are fetched
    // once up front.
    const AddressNamer names = [&](const Address& address) {
        ++calls;
        switch (address.Data()[3]) {
            case 1:
                return wxString("zeta");
            case 2:
                return wxString("alpha");
            default:
                return wxString("Mail");  // upper case sorts first
        }
    };
    ASSERT_TRUE(rows.Sort(0, false, &names));
    EXPECT_EQ(Hosts(rows), (std::vector<std::string>{"10.0.0.3", "10.0.0.2", "10.0.0.1"}));
    EXPECT_EQ(calls, 3);
}

TEST(HostRows, FindRowMatchesKindAndBytes) {
    FakeHostList<NET_HOST> list;
    HostRows<NET_HOST> rows(&list);
    list.Add(Ip(10, 0, 0, 1));
    list.Add(Ip(10, 0, 0, 2));
    list.lastUpdate = 1;
    rows.Refresh();
    rows.Sort(0, true, nullptr);
    EXPECT_EQ(rows.FindRow(Ip(10, 0, 0, 1)), 1);
    EXPECT_EQ(rows.FindRow(Ip(10, 0, 0, 2)), 0);
    EXPECT_EQ(rows.FindRow(Ip(10, 0, 0, 3)), -1);
    const uint8_t sameBytes[4] = {10, 0, 0, 1};
    EXPECT_EQ(rows.FindRow(Address(Address::NONE, sameBytes)), -1) << "another kind";

    // A null list is allowed; the rows then stay empty and each call has to cope without it.
    HostRows<NET_HOST> none(nullptr);
    EXPECT_FALSE(none.Refresh().changed) << "a page without an engine";
    EXPECT_EQ(none.FindRow(Ip(10, 0, 0, 1)), -1);
}

TEST(MatrixRows, ShowsTheSelectedHostsPairsAsStored) {
    FakeMatrixList list;
    MatrixRows<NET_MATRIX> rows(&list);
    const Address x = Ip(10, 0, 0, 1);
    const Address y = Ip(10, 0, 0, 2);
    // Stored with Y as A: X received what went A to B.
    NET_MATRIX& pair = list.Add(y, x);
    pair.bytesAtoB.Set(1500);
    pair.bytesBtoA.Set(60);
    list.Add(Ip(10, 0, 0, 3), Ip(10, 0, 0, 4));
    list.lastUpdate = 10;

    EXPECT_FALSE(rows.HasHost());
    EXPECT_FALSE(rows.Refresh()) << "no host: only the time is remembered";
    EXPECT_EQ(rows.Count(), 0u);
    EXPECT_EQ(list.hostQueries, 0);

    rows.SetHost(x);
    ASSERT_EQ(rows.Count(), 1u);
    EXPECT_EQ(MatrixCellText(*rows.Row(0), 0, kPlain), "10.0.0.2") << "Host1 is A";
    EXPECT_EQ(MatrixCellText(*rows.Row(0), 1, kPlain), "10.0.0.1") << "Host2 is the selected host";
    // Column 3 shows bytesAtoB, what B received, and column 2 shows bytesBtoA. The columns follow
    // the stored sides and are not swapped to put the selected host first.
    EXPECT_EQ(MatrixCellText(*rows.Row(0), 3, kPlain), "1,500") << "2 Rx Bytes: what X received";
    EXPECT_EQ(MatrixCellText(*rows.Row(0), 2, kPlain), "60");

    // Same time: nothing asked. New time: the host's pairs again.
    EXPECT_FALSE(rows.Refresh());
    list.Add(x, Ip(10, 0, 0, 9));
    list.lastUpdate = 20;
    EXPECT_TRUE(rows.Refresh());
    // The query returns both pairs of the host, the old one included. A count of 3 would mean the
    // earlier row was kept beside the fresh result.
    EXPECT_EQ(rows.Count(), 2u);

    // A reset forgets host and time; later ticks bring nothing back.
    rows.ClearHost();
    EXPECT_FALSE(rows.HasHost());
    EXPECT_EQ(rows.LastUpdate(), 0u);
    list.lastUpdate = 30;
    EXPECT_FALSE(rows.Refresh());
    EXPECT_EQ(rows.Count(), 0u);
}

TEST(MatrixRows, SortsByEitherHostAndCountersStably) {
    FakeMatrixList list;
    MatrixRows<NET_MATRIX> rows(&list);
    const Address host = Ip(10, 0, 0, 1);
    list.Add(host, Ip(10, 0, 0, 10)).packetsAtoB.Set(5);
    list.Add(Ip(10, 0, 0, 9), host).packetsAtoB.Set(5);
    list.Add(host, Ip(10, 0, 0, 2)).packetsAtoB.Set(9);
    // The list's time is still 0 here: SetHost reads the pairs without looking at it.
    rows.SetHost(host);
    auto pairs = [&] {
        std::vector<std::string> out;
        for (size_t i = 0; i < rows.Count(); ++i) {
            out.push_back(rows.Row(i)->a.Load().ToString() + "-" + rows.Row(i)->b.Load().ToString());
        }
        return out;
    };
    ASSERT_TRUE(rows.Sort(1, false, nullptr));
    EXPECT_EQ(pairs(),
              (std::vector<std::string>{"10.0.0.9-10.0.0.1", "10.0.0.1-10.0.0.2", "10.0.0.1-10.0.0.10"}));
    ASSERT_TRUE(rows.Sort(5, true, nullptr));
    EXPECT_EQ(pairs(),
              (std::vector<std::string>{"10.0.0.1-10.0.0.2", "10.0.0.9-10.0.0.1", "10.0.0.1-10.0.0.10"}))
        << "the two fives keep their order";
    int calls = 0;
    const AddressNamer names = [&](const Address& address) {
        ++calls;
        return FormatAddress(address);
    };
    ASSERT_TRUE(rows.Sort(0, false, &names));
    EXPECT_EQ(calls, 2) << "the host in two rows is resolved once";
    EXPECT_FALSE(rows.Sort(8, false, nullptr));
}

TEST(VlanRows, ColumnRulesAndSorting) {
    FakeVlanList list;
    VlanRows rows(&list);
    list.Add(1000, 7, 9000).errors.Set(2);
    list.Add(20, 7, 100);
    list.Add(5, 3, 64000);
    list.lastUpdate = 1;
    ASSERT_EQ(rows.Refresh().appended, 3u);

    // Refers to the record, not to the row position, so it would still name VLAN 1000 after a
    // sort.
    const VLAN_ENTRY& first = *rows.Row(0);
    EXPECT_EQ(VlanCellText(first, 0), "") << "the hidden first column";
    EXPECT_EQ(VlanCellText(first, 1), "1,000") << "VLAN ids are grouped like counts";
    EXPECT_EQ(VlanCellText(first, 3), "9,000") << "bytes are a plain count, not scaled";
    EXPECT_EQ(VlanCellText(first, 4), "2");

    auto ids = [&] {
        std::vector<int> out;
        for (size_t i = 0; i < rows.Count(); ++i) {
            out.push_back(rows.Row(i)->vlanId.Get());
        }
        return out;
    };
    // A refused sort must leave the order untouched, as the next check shows.
    EXPECT_FALSE(rows.Sort(0, true)) << "column 0 sorts nothing";
    EXPECT_EQ(ids(), (std::vector<int>{1000, 20, 5}));
    ASSERT_TRUE(rows.Sort(2, true));
    EXPECT_EQ(ids(), (std::vector<int>{1000, 20, 5})) << "equal packet counts keep their order";
    ASSERT_TRUE(rows.Sort(3, true));
    EXPECT_EQ(ids(), (std::vector<int>{5, 1000, 20})) << "most bytes on top";
    ASSERT_TRUE(rows.Sort(3, false));
    EXPECT_EQ(ids(), (std::vector<int>{20, 1000, 5}));
    ASSERT_TRUE(rows.Sort(1, false));
    EXPECT_EQ(ids(), (std::vector<int>{5, 20, 1000}));

    rows.Reset();
    EXPECT_EQ(rows.Count(), 0u);
    EXPECT_EQ(rows.LastUpdate(), 0u);
}

TEST(HostCells, HostColumnsScaleBytesAndGroupCounts) {
    FakeHostList<NET_HOST> list;
    // Column 1 adds both directions: 1000 + 24 = 1024, which is still shown in bytes, while 1024 +
    // 512 = 1536 becomes 1.50 KB. Column 4 adds packets and groups the digits instead of scaling.
    // A column the table does not have gives an empty text.
    NET_HOST& exact = list.Add(Ip(10, 0, 0, 1), 1000, 24, 3, 1);
    NET_HOST& half = list.Add(Ip(10, 0, 0, 2), 1024, 512, 123456, 1000000);
    struct Case {
        const NET_HOST* host;
        int column;
        const char* text;
    };
    const Case cases[] = {
        {&exact, 0, "10.0.0.1"}, {&exact, 1, "1024 B"},   {&exact, 2, "1000 B"},
        {&exact, 4, "4"},        {&half, 1, "1.50 KB"},   {&half, 3, "512 B"},
        {&half, 4, "1,123,456"}, {&half, 6, "1,000,000"}, {&half, 9, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostCellText(*c.host, c.column, kPlain), c.text) << "column " << c.column;
    }
    // Totals are 64-bit sums.
    NET_HOST& big = list.Add(Ip(10, 0, 0, 3), 0, 0, 0xFFFFFFFFull, 1);
    EXPECT_EQ(HostCellText(big, 4, kPlain), "4,294,967,296");
}

TEST(OverviewValues, SharesPercentagesAndTimes) {
    EXPECT_EQ(FormatCountShare(3, 4), "3 (75.00%)");
    // A total of zero must give 0.00% instead of a division by zero.
    EXPECT_EQ(FormatCountShare(0, 0), "0 (0.00%)");
    EXPECT_EQ(HundredthsPercentText(1234), "12.34%");
    // ARP: 4 of 10 requests unanswered; no replies at all.
    EXPECT_EQ(PercentText(4, 10), "40.00%");
    EXPECT_EQ(PercentText(5, 0), "0.00%");
    // Counters can move between two reads, so a part may exceed its whole; 12 of 10 is capped at
    // 100%.
    EXPECT_EQ(PercentText(12, 10), "100.00%") << "a count read after its divisor";

    PhysicalSummary empty;
    ArpCounters arp;
    arp.values[2] = 10;
    arp.values[4] = 4;
    arp.values[1] = 5000000000ull;  // 64-bit byte total
    // Passing the ARP counters adds their values at the end, hence the checks that index from the
    // back. 4 of 10 gives the 40.00% in the last but one.
    const std::vector<wxString> values = PhyOverviewValues(empty, false, &arp);
    const std::vector<CounterGroup> groups = PhyOverviewGroups(false, true);
    size_t rows = 0;
    for (const CounterGroup& group : groups) {
        rows += group.rows.size();
    }
    // Values and row labels are built by separate functions and matched by position. A value too
    // many or too few would put the texts after it beside the wrong labels.
    ASSERT_EQ(values.size(), rows);
    EXPECT_EQ(values[7], "N/A") << "no first frame yet";
    EXPECT_EQ(values[8], "N/A");
    EXPECT_EQ(values[10], "0 (0.00%)") << "<= 64 before any frame";
    EXPECT_EQ(values[values.size() - 7], "5,000,000,000");
    EXPECT_EQ(values[values.size() - 2], "40.00%");
    EXPECT_EQ(values.back(), "0.00%") << "no replies: no division";

    // A last time below the first is no duration.
    PhysicalSummary backwards;
    backwards.firstFrameTime = 2000000000;
    // Compared with the text for an empty summary, so the check holds whatever wording stands for
    // no duration.
    backwards.lastFrameTime = 1000000000;
    EXPECT_EQ(PhyOverviewValues(backwards, false, nullptr)[9],
              PhyOverviewValues(PhysicalSummary{}, false, nullptr)[9]);
    // 3 of 4 frames up to 64 bytes.
    PhysicalSummary sizes;
    sizes.totalPackets = 4;
    sizes.sizeBands[0] = 3;
    EXPECT_EQ(PhyOverviewValues(sizes, false, nullptr)[10], "3 (75.00%)");

    // Groups: errors only for trace files, ARP only when analysed.
    auto titles = [](const std::vector<CounterGroup>& list) {
        std::vector<wxString> out;
        for (const CounterGroup& group : list) {
            out.push_back(group.title);
        }
        return out;
    };
    using Titles = std::vector<wxString>;
    EXPECT_EQ(titles(PhyOverviewGroups(false, false)), (Titles{"General", "Size Distribution"}));
    EXPECT_EQ(titles(PhyOverviewGroups(true, true)),
              (Titles{"General", "Size Distribution", "Errors", "ARP"}));
    // The network overview has no optional groups in this call, so its number of values is fixed.
    EXPECT_EQ(NetOverviewValues(NetSummary{}).size(), 17u);
}

TEST(IcmpRows, ThirtyNineRowsInCounterOrder) {
    ASSERT_EQ(kIcmpRowCount, 39u);
    std::vector<int> types;
    for (size_t i = 0; i < kIcmpRowCount; ++i) {
        // Rows without the code flag stand for a type; those with it follow the type they belong
        // to. The 15 types listed and 24 code rows, 2-17, 20-23, 28-29 and 31-32, make up the 39.
        if (!kIcmpRows[i].code) {
            types.push_back(static_cast<int>(i));
        }
    }
    EXPECT_EQ(types, (std::vector<int>{0, 1, 18, 19, 24, 25, 26, 27, 30, 33, 34, 35, 36, 37, 38}));
    // Rows 17, 23 and 32 each end a run of code rows, so a name inserted or lost earlier in the
    // table would shift them and show up here.
    EXPECT_STREQ(kIcmpRows[17].name, "Precedence cutoff in effect");
    EXPECT_STREQ(kIcmpRows[23].name, "Redirect for TOS and host");
    EXPECT_STREQ(kIcmpRows[32].name, "Required option missing");
}

TEST(JumpPaths, MacToPhysicalAnythingElseToNetTransport) {
    using Path = std::vector<wxString>;
    EXPECT_EQ(HostViewPath(Mac(5)), (Path{"MAC Hosts", "Physical", "Layered View"}));
    EXPECT_EQ(HostViewPath(Ip(10, 0, 0, 1)), (Path{"IP Hosts", "Net/Transport", "Layered View"}));
    // A default address is not a MAC, so it takes the same path as an IP host instead of yielding
    // an empty one.
    EXPECT_EQ(HostViewPath(Address()), (Path{"IP Hosts", "Net/Transport", "Layered View"}));
}
