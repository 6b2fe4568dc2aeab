// The rows of a name table page without a window: search by exact-case substring
// of address or name, table order kept, stable sort both ways.
#include <gtest/gtest.h>

#include "gui/options/NameTableRows.h"
#include "probecore/config/NameTableLocal.h"

namespace {

// Fills a name table with five IP entries and one physical entry, then checks what a rows object
// made for one kind picks out of it. After a change of search text the rows are reloaded from the
// table before they are read. Names() reduces the rows to their names in row order, so one
// comparison checks both the selection and the order.
std::vector<std::wstring> Names(const NameTableRows& rows) {
    std::vector<std::wstring> names;
    for (const EntryName& item : rows.Rows()) {
        names.push_back(item.name);
    }
    return names;
}

TEST(NameTableRows, SearchesEachKindAndSortsStably) {
    NameTableLocal table;
    for (const EntryName& item : std::vector<EntryName>{{L"192.168.1.9", L"b", 0},
                                                         {L"10.0.0.1", L"a", 0},
                                                         {L"192.168.1.2", L"a", 0},
                                                         {L"10.0.0.2", L"Gateway 192.168", 0},
                                                         {L"10.0.0.3", L"gateway", 0}}) {
        ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, item, false), RESULT_OK);
    }
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_PHYSICAL, {L"00:00:00:00:00:01", L"gateway", 0}, false), RESULT_OK);

    NameTableRows ip(ENTRY_NAME_IP);
    ip.Reload(table);
    EXPECT_EQ(Names(ip), (std::vector<std::wstring>{L"b", L"a", L"a", L"Gateway 192.168", L"gateway"}));
    EXPECT_TRUE(ip.SetSearchText(L"192.168"));
    EXPECT_FALSE(ip.SetSearchText(L"192.168")) << "an equal text asks for no reload";
    ip.Reload(table);
    EXPECT_EQ(Names(ip), (std::vector<std::wstring>{L"b", L"a", L"Gateway 192.168"}));
    ip.SetSearchText(L"gate");
    ip.Reload(table);
    EXPECT_EQ(Names(ip), (std::vector<std::wstring>{L"gateway"})) << "exact case";

    ip.SetSearchText(L"");
    ip.Reload(table);
    // -1 names no column, so the sort is refused.
    EXPECT_FALSE(ip.Sort(-1, true));
    ASSERT_TRUE(ip.Sort(NameTableRows::COLUMN_NAME, true));
    std::vector<std::wstring> addresses;
    for (const EntryName& item : ip.Rows()) {
        addresses.push_back(item.entry);
    }
    // Greatest first; the two "a" keep the table's order.
    EXPECT_EQ(addresses, (std::vector<std::wstring>{L"10.0.0.3", L"192.168.1.9", L"10.0.0.1", L"192.168.1.2",
                                                    L"10.0.0.2"}));
    ASSERT_TRUE(ip.Sort(NameTableRows::COLUMN_NAME, false));
    // Capital G sorts before the small letters, so "Gateway 192.168" leads and "gateway" ends the
    // list.
    EXPECT_EQ(Names(ip), (std::vector<std::wstring>{L"Gateway 192.168", L"a", L"a", L"b", L"gateway"}));
    EXPECT_EQ(ip.Rows()[1].entry, L"10.0.0.1") << "stable after the other order too";
    ASSERT_TRUE(ip.Sort(NameTableRows::COLUMN_ADDRESS, false));
    EXPECT_EQ(ip.Rows()[0].entry, L"10.0.0.1");

    // The same name exists as an IP entry, yet this object must show one row, the physical one.
    NameTableRows phy(ENTRY_NAME_PHYSICAL);
    phy.Reload(table);
    EXPECT_EQ(Names(phy), (std::vector<std::wstring>{L"gateway"}));
}

}  // namespace
