#include <gtest/gtest.h>
#include <wx/string.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "ConfigTestSupport.h"
#include "basekit/text/Utf8Codec.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/NameTableLocal.h"
#include "probecore/config/NameTableWrittenForm.h"
#include "probecore/config/SettingsXmlGuard.h"
#include "probecore/include/EditableName.h"

using namespace configtest;

namespace {

// A fresh folder per test, and the log lines written meanwhile.
class NameTableTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_dir.Path() + name; }
    std::string Log() const { return m_log.Text(); }

    TempDir m_dir;
    LogCapture m_log;
};

std::wstring Mac(unsigned i) {
    wchar_t text[18];
    swprintf(text, 18, L"02:00:00:%02x:%02x:%02x", (i >> 16) & 0xff, (i >> 8) & 0xff, i & 0xff);
    return text;
}

void Fill(NameTableLocal& table, EntryNameType kind, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        ASSERT_EQ(table.AddEntry(kind, {Mac(i), L"host" + std::to_wstring(i), i}, false), RESULT_OK);
    }
}

// Every entry is named by the index, and each address appears once.
void ExpectIndexMirrorsTable(const NameTableLocal& table) {
    for (EntryNameType kind : {ENTRY_NAME_PHYSICAL, ENTRY_NAME_IP}) {
        std::set<std::wstring> seen;
        for (const EntryName& item : table.GetEntries(kind)) {
            EXPECT_TRUE(seen.insert(item.entry).second) << "twice in the vector";
            EXPECT_EQ(table.GetName(kind, item.entry), item.name);
        }
    }
}

// Each table's entries of table, one line each.
std::string Kept(const NameTableLocal& table) {
    std::string kept;
    for (const EntryNameType kind : {ENTRY_NAME_PHYSICAL, ENTRY_NAME_IP}) {
        kept += kind == ENTRY_NAME_PHYSICAL ? "physical:\n" : "IP:\n";
        for (const EntryName& item : table.GetEntries(kind)) {
            kept += WideToUtf8(item.entry) + " = " + WideToUtf8(item.name) + " / " +
                    std::to_string(item.color) + "\n";
        }
    }
    return kept;
}

// Whether a reading of a file was read, and what a merge of it into an empty table keeps.
struct Answer {
    bool read = false;
    std::string kept;
    bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    return out << (answer.read ? "read\n" : "refused\n") << answer.kept;
}

// The archive's own reading of text, the file at path, past the guard.
Answer ArchiveAnswer(const std::string& path, const std::string& text) {
    NameTableLocal read;
    ConfigArchive::ReadReport report;
    if (!ConfigArchive::CheckXml(path, text, report, nullptr) ||
        !ConfigArchive::ReadArchive(path, text, read, report, nullptr, nullptr)) {
        return {false, Kept(NameTableLocal())};
    }
    NameTableLocal merged;
    ImportCounts counts;
    merged.MergeImport(path, read, counts);
    return {true, Kept(merged)};
}

std::vector<std::wstring> Addresses(const std::vector<EntryName>& entries) {
    std::vector<std::wstring> addresses;
    for (const EntryName& item : entries) {
        addresses.push_back(item.entry);
    }
    return addresses;
}

TEST_F(NameTableTest, EditingOperationsGiveTheirCodesAndTexts) {
    NameTableLocal table;
    EXPECT_STREQ(table.GetLastError(), L"");
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gateway", 0x112233}, false), RESULT_OK);
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.2", L"server", 0}, false), RESULT_OK);
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.3", L"printer", 0}, false), RESULT_OK);
    EXPECT_TRUE(table.IsNeedSave());

    // A present address without replace is refused and changes nothing.
    EXPECT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"other", 1}, false), RESULT_ITEM_EXISTS);
    EXPECT_STREQ(table.GetLastError(), L"The item with the same address already exists!");
    EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"gateway");

    // With replace it is overwritten in place.
    EXPECT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"router", 0x445566}, true), RESULT_OK);
    const auto& ip = table.GetEntries(ENTRY_NAME_IP);
    ASSERT_EQ(ip.size(), 3u);
    EXPECT_EQ(ip[0].name, L"router");
    EXPECT_EQ(ip[0].color, 0x445566u);

    // Keeping the address and changing the name shows at once.
    EXPECT_EQ(table.ModifyEntry(ENTRY_NAME_IP, L"10.0.0.2", {L"10.0.0.2", L"web", 7}), RESULT_OK);
    EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.2"), L"web");
    // Moving onto another entry's address is refused.
    EXPECT_EQ(table.ModifyEntry(ENTRY_NAME_IP, L"10.0.0.2", {L"10.0.0.3", L"web", 7}), RESULT_ITEM_EXISTS);
    // Moving to a new address keeps the place and forgets the old address.
    EXPECT_EQ(table.ModifyEntry(ENTRY_NAME_IP, L"10.0.0.2", {L"10.0.0.9", L"web", 7}), RESULT_OK);
    EXPECT_EQ(ip[1].entry, L"10.0.0.9");
    EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.2"), L"");
    // An old address the table does not hold is refused, so the index gains nothing.
    EXPECT_EQ(table.ModifyEntry(ENTRY_NAME_IP, L"10.0.0.77", {L"10.0.0.78", L"x", 0}), RESULT_ITEM_NOT_FOUND);
    EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.78"), L"");

    EXPECT_EQ(table.DeleteEntry(ENTRY_NAME_IP, L"10.0.0.77"), RESULT_ITEM_NOT_FOUND);
    EXPECT_STREQ(table.GetLastError(), L"The item doesn't exist!");
    EXPECT_EQ(table.DeleteEntry(ENTRY_NAME_IP, L"10.0.0.1"), RESULT_OK);
    EXPECT_EQ(Addresses(ip), (std::vector<std::wstring>{L"10.0.0.9", L"10.0.0.3"}));
    EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"");

    // The two tables are apart.
    EXPECT_EQ(table.GetName(ENTRY_NAME_PHYSICAL, L"10.0.0.3"), L"");
    ExpectIndexMirrorsTable(table);
}

TEST_F(NameTableTest, AddressesAreCanonicalInEveryOperation) {
    struct Case {
        EntryNameType kind;
        const wchar_t* given;
        const wchar_t* canonical;
    };
    const Case cases[] = {
        {ENTRY_NAME_PHYSICAL, L"AA-bb-0C-dd-EE-ff", L"aa:bb:0c:dd:ee:ff"},
        {ENTRY_NAME_PHYSICAL, L"AA:bb:0C:dd:EE:ff", L"aa:bb:0c:dd:ee:ff"},
        {ENTRY_NAME_PHYSICAL, L"aa:bb-0c:dd:ee:ff", L"aa:bb-0c:dd:ee:ff"},  // mixed joins: not an address
        {ENTRY_NAME_PHYSICAL, L"0:11:22:33:44:55", L"0:11:22:33:44:55"},
        {ENTRY_NAME_IP, L"010.000.0.001", L"10.0.0.1"},
        {ENTRY_NAME_IP, L"192.168.1.20", L"192.168.1.20"},
        {ENTRY_NAME_IP, L"255.100.010.00", L"255.100.10.0"},
        {ENTRY_NAME_IP, L"256.1.1.1", L"256.1.1.1"},
        {ENTRY_NAME_IP, L"1.2.3", L"1.2.3"},
        {ENTRY_NAME_IP, L"1.2.3.4.", L"1.2.3.4."},
        {ENTRY_NAME_IP, L"E", L"E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanonicalNameAddress(c.kind, c.given), c.canonical) << wxString(c.given);
    }

    NameTableLocal table;
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_PHYSICAL, {L"AA-bb-0C-dd-EE-ff", L"nic", 0}, false), RESULT_OK);
    EXPECT_EQ(table.GetEntries(ENTRY_NAME_PHYSICAL)[0].entry, L"aa:bb:0c:dd:ee:ff");
    // Another spelling of the same address is the same entry: refused, found, edited, deleted.
    EXPECT_EQ(table.AddEntry(ENTRY_NAME_PHYSICAL, {L"AA:BB:0c:DD:ee:FF", L"twin", 0}, false), RESULT_ITEM_EXISTS);
    EXPECT_EQ(table.GetName(ENTRY_NAME_PHYSICAL, L"aa-BB-0c-DD-ee-FF"), L"nic");
    EXPECT_EQ(table.GetName(ENTRY_NAME_PHYSICAL, L"aa:bb:0c:dd:ee:ff"), L"nic");
    EXPECT_EQ(table.ModifyEntry(ENTRY_NAME_PHYSICAL, L"AA-BB-0C-DD-EE-FF", {L"AA-BB-0C-DD-EE-FF", L"card", 1}),
              RESULT_OK);
    EXPECT_EQ(table.GetName(ENTRY_NAME_PHYSICAL, L"aa:bb:0c:dd:ee:ff"), L"card");
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gw", 0}, false), RESULT_OK);
    EXPECT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"010.0.0.01", L"gw2", 0}, false), RESULT_ITEM_EXISTS);
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.2", L"srv", 0}, false), RESULT_OK);
    EXPECT_EQ(table.ModifyEntry(ENTRY_NAME_IP, L"10.0.0.2", {L"10.00.0.001", L"srv", 0}), RESULT_ITEM_EXISTS);
    EXPECT_EQ(table.DeleteEntry(ENTRY_NAME_PHYSICAL, L"AA:BB:0C:DD:EE:FF"), RESULT_OK);
    EXPECT_TRUE(table.GetEntries(ENTRY_NAME_PHYSICAL).empty());
    ExpectIndexMirrorsTable(table);

    // A file written in other spellings is read canonically, repeats folded into one entry.
    NameTableLocal spelled;
    spelled.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gw", 0}, false);
    spelled.AddEntry(ENTRY_NAME_IP, {L"10.0.0.3", L"x", 0}, false);
    const_cast<std::vector<EntryName>&>(spelled.GetEntries(ENTRY_NAME_IP))[0].entry = L"10.0.0.003";
    const_cast<std::vector<EntryName>&>(spelled.GetEntries(ENTRY_NAME_IP))[1].entry = L"010.0.0.3";
    ASSERT_TRUE(spelled.Save(Path("spelled.ntab")));
    ASSERT_TRUE(table.Import(Path("spelled.ntab")));
    EXPECT_EQ(Addresses(table.GetEntries(ENTRY_NAME_IP)),
              (std::vector<std::wstring>{L"10.0.0.1", L"10.0.0.2", L"10.0.0.3"}));
    EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.3"), L"x");
    ExpectIndexMirrorsTable(table);
}

TEST_F(NameTableTest, AnotherKindIsRefusedWithoutTouchingTheLastError) {
    NameTableLocal table;
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gateway", 0}, false), RESULT_OK);
    ASSERT_EQ(table.DeleteEntry(ENTRY_NAME_IP, L"10.0.0.5"), RESULT_ITEM_NOT_FOUND);
    table.SetNeedSave(false);
    const auto other = static_cast<EntryNameType>(2);
    EXPECT_EQ(table.AddEntry(other, {L"10.0.0.2", L"x", 0}, false), RESULT_NAME_FAILED);
    EXPECT_EQ(table.ModifyEntry(other, L"10.0.0.1", {L"10.0.0.2", L"x", 0}), RESULT_NAME_FAILED);
    EXPECT_EQ(table.DeleteEntry(other, L"10.0.0.1"), RESULT_NAME_FAILED);
    EXPECT_STREQ(table.GetLastError(), L"The item doesn't exist!");
    EXPECT_EQ(table.GetName(other, L"10.0.0.1"), L"");
    // Reading and exporting take any other kind as the IP table.
    EXPECT_EQ(&table.GetEntries(other), &table.GetEntries(ENTRY_NAME_IP));
    ASSERT_TRUE(table.ExportAll(Path("ip.ntab"), other));
    NameTableLocal read;
    ASSERT_TRUE(read.Load(Path("ip.ntab")));
    EXPECT_EQ(read.GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"gateway");
    EXPECT_FALSE(table.IsNeedSave());
}

TEST_F(NameTableTest, ReservedIndexKeysAreNeverStored) {
    NameTableLocal table;
    for (const wchar_t* reserved : {L"E", L"D"}) {
        EXPECT_EQ(table.AddEntry(ENTRY_NAME_IP, {reserved, L"x", 0}, false), RESULT_NAME_FAILED);
        EXPECT_EQ(table.GetName(ENTRY_NAME_IP, reserved), L"");
    }
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gateway", 0}, false), RESULT_OK);
    EXPECT_EQ(table.ModifyEntry(ENTRY_NAME_IP, L"10.0.0.1", {L"D", L"x", 0}), RESULT_NAME_FAILED);
    EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"gateway");
    EXPECT_EQ(table.GetEntries(ENTRY_NAME_IP).size(), 1u);
}

TEST_F(NameTableTest, EachTableHoldsTwentyThousandEntries) {
    NameTableLocal table;
    Fill(table, ENTRY_NAME_PHYSICAL, kMaxNameEntries);
    EXPECT_EQ(table.AddEntry(ENTRY_NAME_PHYSICAL, {Mac(kMaxNameEntries), L"one more", 0}, false),
              RESULT_TOO_MANY_ITEMS);
    EXPECT_STREQ(table.GetLastError(), L"Too many items (should not more than 20000)!");
    // Full comes first: even a replacement is refused.
    EXPECT_EQ(table.AddEntry(ENTRY_NAME_PHYSICAL, {Mac(5), L"renamed", 0}, true), RESULT_TOO_MANY_ITEMS);
    EXPECT_EQ(table.GetName(ENTRY_NAME_PHYSICAL, Mac(5)), L"host5");
    // The limit is per table.
    EXPECT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gateway", 0}, false), RESULT_OK);
    // Edits other than adding still work on a full table.
    EXPECT_EQ(table.ModifyEntry(ENTRY_NAME_PHYSICAL, Mac(5), {Mac(5), L"renamed", 0}), RESULT_OK);
    EXPECT_EQ(table.DeleteEntry(ENTRY_NAME_PHYSICAL, Mac(6)), RESULT_OK);
    EXPECT_EQ(table.AddEntry(ENTRY_NAME_PHYSICAL, {Mac(kMaxNameEntries), L"one more", 0}, false), RESULT_OK);
}

TEST_F(NameTableTest, SaveWritesTheGoldenFormAndKeepsTheChangedFlag) {
    NameTableLocal table;
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_PHYSICAL, {L"00:1a:2b:3c:4d:5e", L"Router \u00fc", 0xff0000}, false),
              RESULT_OK);
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gw <&>", 0x00ff00}, false), RESULT_OK);
    // An empty name is never stored, so the file holds none.
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.2", L"", 0}, false), RESULT_NAME_FAILED);
    ASSERT_TRUE(table.Save(Path("nametable.xml")));
    EXPECT_TRUE(table.IsNeedSave());
    EXPECT_EQ(ReadFile(Path("nametable.xml")), ReadFile(FixturePath("nametable-golden.xml")));

    NameTableLocal read;
    ASSERT_TRUE(read.Load(Path("nametable.xml")));
    EXPECT_FALSE(read.IsNeedSave());
    for (EntryNameType kind : {ENTRY_NAME_PHYSICAL, ENTRY_NAME_IP}) {
        const auto& a = table.GetEntries(kind);
        const auto& b = read.GetEntries(kind);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].entry, b[i].entry);
            EXPECT_EQ(a[i].name, b[i].name);
            EXPECT_EQ(a[i].color, b[i].color);
        }
    }
    ExpectIndexMirrorsTable(read);
}

// Older archives (library version 5) under another root name still load.
TEST_F(NameTableTest, LoadsAnOlderArchiveUnderAnotherRoot) {
    NameTableLocal table;
    ASSERT_TRUE(table.Load(FixturePath("nametable-version5.xml")));
    EXPECT_EQ(table.GetName(ENTRY_NAME_PHYSICAL, L"00:1a:2b:3c:4d:5e"), L"Router");
    EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"192.168.1.1"), L"Home gateway");
    EXPECT_EQ(table.GetEntries(ENTRY_NAME_IP).at(0).color, 255u);
}

// A file naming an address twice would leave an entry the index cannot reach (and delete
// could never remove); "E" and "D" would corrupt the index. Both are left out, counted.
TEST_F(NameTableTest, LoadFoldsRepeatsAndSkipsReservedAddresses) {
    NameTableLocal table;
    ASSERT_TRUE(table.Load(FixturePath("nametable-repeats.xml")));
    const auto& ip = table.GetEntries(ENTRY_NAME_IP);
    EXPECT_EQ(Addresses(ip), (std::vector<std::wstring>{L"10.0.0.1", L"10.0.0.2"}));
    EXPECT_EQ(ip[0].name, L"later");
    EXPECT_EQ(ip[0].color, 2u);
    EXPECT_EQ(table.GetEntries(ENTRY_NAME_PHYSICAL).size(), 1u);
    ExpectIndexMirrorsTable(table);
    EXPECT_EQ(table.GetLeftOutOnLoad(), 3u) << "the two reserved keys and the earlier 10.0.0.1";
    EXPECT_NE(Log().find("3 entries left out"), std::string::npos) << Log();
    EXPECT_EQ(table.DeleteEntry(ENTRY_NAME_IP, L"10.0.0.1"), RESULT_OK);
    EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"");
}

TEST_F(NameTableTest, AFailedLoadOrImportLeavesTheTableAsItWas) {
    for (const char* file : {"nametable-damaged.xml", "nametable-wrong-element.xml"}) {
        SCOPED_TRACE(file);
        NameTableLocal table;
        ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gateway", 0}, false), RESULT_OK);
        table.SetNeedSave(false);
        EXPECT_FALSE(table.Load(FixturePath(file)));
        EXPECT_FALSE(table.Import(FixturePath(file)));
        EXPECT_EQ(Addresses(table.GetEntries(ENTRY_NAME_IP)), std::vector<std::wstring>{L"10.0.0.1"});
        EXPECT_TRUE(table.GetEntries(ENTRY_NAME_PHYSICAL).empty());
        EXPECT_FALSE(table.IsNeedSave());
        ExpectIndexMirrorsTable(table);
        const std::string log = Log();
        EXPECT_NE(log.find("Failed to read config file:"), std::string::npos);
        EXPECT_NE(log.find("file=" + FixturePath(file) + ", err:"), std::string::npos);
    }
    NameTableLocal table;
    EXPECT_FALSE(table.Load(Path("missing.xml")));
    EXPECT_FALSE(table.Import(Path("missing.xml")));
}

TEST_F(NameTableTest, ImportMergesInPlaceAndRefusesOnlyNewEntriesPastTheLimit) {
    NameTableLocal source;
    // An overwrite, then five new addresses, then one more overwrite past the cut-off.
    ASSERT_EQ(source.AddEntry(ENTRY_NAME_PHYSICAL, {Mac(0), L"renamed 0", 9}, false), RESULT_OK);
    for (unsigned i = 0; i < 5; ++i) {
        ASSERT_EQ(source.AddEntry(ENTRY_NAME_PHYSICAL, {Mac(100000 + i), L"new", 0}, false), RESULT_OK);
    }
    ASSERT_EQ(source.AddEntry(ENTRY_NAME_PHYSICAL, {Mac(1), L"renamed 1", 0}, false), RESULT_OK);
    ASSERT_EQ(source.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gateway", 0}, false), RESULT_OK);
    ASSERT_TRUE(source.Save(Path("import.ntab")));

    NameTableLocal table;
    Fill(table, ENTRY_NAME_PHYSICAL, kMaxNameEntries - 2);
    table.SetNeedSave(false);
    ImportCounts counts;
    ASSERT_TRUE(table.Import(Path("import.ntab"), counts));
    EXPECT_EQ(counts.added, 3u);     // two physical, one IP
    EXPECT_EQ(counts.replaced, 2u);  // both overwrites: replacing takes no room
    EXPECT_EQ(counts.refused, 3u);
    EXPECT_TRUE(table.IsNeedSave());
    const auto& phy = table.GetEntries(ENTRY_NAME_PHYSICAL);
    ASSERT_EQ(phy.size(), kMaxNameEntries);
    EXPECT_EQ(phy[0].name, L"renamed 0");
    EXPECT_EQ(phy[0].color, 9u);
    EXPECT_EQ(phy[kMaxNameEntries - 2].entry, Mac(100000));
    EXPECT_EQ(phy[kMaxNameEntries - 1].entry, Mac(100001));
    EXPECT_EQ(table.GetName(ENTRY_NAME_PHYSICAL, Mac(100002)), L"");
    EXPECT_EQ(table.GetName(ENTRY_NAME_PHYSICAL, Mac(1)), L"renamed 1");
    EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"gateway");
    EXPECT_NE(Log().find("The number of physical name table exceeds the limit (20000)"), std::string::npos);
    ExpectIndexMirrorsTable(table);
}

TEST_F(NameTableTest, ExportsWriteOnlyTheChosenEntries) {
    NameTableLocal table;
    Fill(table, ENTRY_NAME_PHYSICAL, 3);
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gateway", 0}, false), RESULT_OK);
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.2", L"server", 0}, false), RESULT_OK);

    // An IP export imported elsewhere leaves that physical table alone.
    ASSERT_TRUE(table.ExportAll(Path("ip.ntab"), ENTRY_NAME_IP));
    NameTableLocal other;
    ASSERT_EQ(other.AddEntry(ENTRY_NAME_PHYSICAL, {Mac(0), L"mine", 0}, false), RESULT_OK);
    ASSERT_TRUE(other.Import(Path("ip.ntab")));
    EXPECT_EQ(other.GetName(ENTRY_NAME_PHYSICAL, Mac(0)), L"mine");
    EXPECT_EQ(other.GetEntries(ENTRY_NAME_PHYSICAL).size(), 1u);
    EXPECT_EQ(other.GetEntries(ENTRY_NAME_IP).size(), 2u);

    // Export keeps the list's order, skips unknown addresses and writes a repeated one once.
    ASSERT_TRUE(table.Export(Path("some.ntab"), ENTRY_NAME_PHYSICAL, {Mac(2), L"nope", Mac(0), Mac(2)}));
    NameTableLocal some;
    ASSERT_TRUE(some.Load(Path("some.ntab")));
    EXPECT_EQ(Addresses(some.GetEntries(ENTRY_NAME_PHYSICAL)), (std::vector<std::wstring>{Mac(2), Mac(0)}));
    EXPECT_TRUE(some.GetEntries(ENTRY_NAME_IP).empty());

    EXPECT_FALSE(table.Export(Path("none.ntab"), ENTRY_NAME_PHYSICAL, {}));
    EXPECT_FALSE(Exists(Path("none.ntab")));
}

TEST_F(NameTableTest, SavingWhereNoFileCanBeWrittenFailsAndLogs) {
    NameTableLocal table;
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gateway", 0}, false), RESULT_OK);
    const std::string path = Path("no-such-folder/nametable.xml");
    EXPECT_FALSE(table.Save(path));
    EXPECT_FALSE(table.ExportAll(path, ENTRY_NAME_IP));
    EXPECT_TRUE(table.IsNeedSave());
    EXPECT_NE(Log().find("Failed to open config file: " + path), std::string::npos);
}

// An empty name shows as an empty cell and, stored over a name, loses the name the
// user gave: refused on every way in (editing, learnt names through AddEntry, import,
// a stored file), and never written over a stored name.
TEST_F(NameTableTest, EmptyNamesAreRefusedOnEveryPath) {
    const std::wstring refusal = L"The name of an address must not be empty!";
    NameTableLocal table;
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gateway", 5}, false), RESULT_OK);
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_PHYSICAL, {Mac(1), L"switch", 0}, false), RESULT_OK);
    table.SetNeedSave(false);

    const struct {
        const char* what;
        std::function<ResultCode()> edit;
    } edits[] = {
        {"add", [&] { return table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.2", L"", 0}, false); }},
        {"add over a name", [&] { return table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"", 0}, true); }},
        {"add over a name, other spelling", [&] { return table.AddEntry(ENTRY_NAME_IP, {L"010.0.0.01", L"", 0}, true); }},
        {"modify in place", [&] { return table.ModifyEntry(ENTRY_NAME_IP, L"10.0.0.1", {L"10.0.0.1", L"", 0}); }},
        {"modify to a new address", [&] { return table.ModifyEntry(ENTRY_NAME_IP, L"10.0.0.1", {L"10.0.0.3", L"", 0}); }},
        {"add MAC", [&] { return table.AddEntry(ENTRY_NAME_PHYSICAL, {Mac(1), L"", 0}, true); }},
    };
    for (const auto& e : edits) {
        EXPECT_EQ(e.edit(), RESULT_NAME_FAILED) << e.what;
        EXPECT_EQ(std::wstring(table.GetLastError()), refusal) << e.what;
    }
    EXPECT_FALSE(table.IsNeedSave());
    EXPECT_EQ(table.GetEntries(ENTRY_NAME_IP).size(), 1u);
    EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"gateway");
    EXPECT_EQ(table.GetName(ENTRY_NAME_PHYSICAL, Mac(1)), L"switch");
    ExpectIndexMirrorsTable(table);

    // A file with empty names (written by hand, or by an older version): on import
    // they are counted as entries the editor refuses and leave the stored names; on
    // load they are dropped.
    const std::string file = Path("empty-names.ntab");
    {
        FILE* out = fopen(file.c_str(), "w");
        ASSERT_NE(out, nullptr);
        fputs("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
              "<!DOCTYPE boost_serialization>\n"
              "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
              "<name_table class_id=\"0\" tracking_level=\"1\" version=\"0\" object_id=\"_0\">\n"
              "<m_phyEntryTable><count>0</count><item_version>0</item_version></m_phyEntryTable>\n"
              "<m_ipEntryTable><count>3</count><item_version>0</item_version>\n"
              "<item class_id=\"1\" tracking_level=\"0\" version=\"0\"><item.entry>10.0.0.1</item.entry>"
              "<item.name></item.name><item.color>0</item.color></item>\n"
              "<item><item.entry>10.0.0.7</item.entry><item.name></item.name><item.color>0</item.color></item>\n"
              "<item><item.entry>10.0.0.8</item.entry><item.name>nas</item.name><item.color>0</item.color></item>\n"
              "</m_ipEntryTable>\n</name_table>\n</boost_serialization>\n",
              out);
        fclose(out);
    }
    ImportCounts counts;
    ASSERT_TRUE(table.Import(file, counts));
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.replaced, 0u);
    EXPECT_EQ(counts.invalid, 2u);
    EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"gateway");
    EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.7"), L"");
    EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.8"), L"nas");
    ExpectIndexMirrorsTable(table);

    NameTableLocal loaded;
    ASSERT_TRUE(loaded.Load(file));
    EXPECT_EQ(Addresses(loaded.GetEntries(ENTRY_NAME_IP)), (std::vector<std::wstring>{L"10.0.0.8"}));
    ExpectIndexMirrorsTable(loaded);
}

// count characters of printable ASCII, '!' to '~' over and over.
std::wstring PrintableAscii(size_t count) {
    std::wstring name;
    for (size_t i = 0; i < count; ++i) {
        name += static_cast<wchar_t>(L'!' + i % (L'~' - L'!' + 1));
    }
    return name;
}

// Entries the name item editor refuses used to be imported as they were (empty
// names, which AddEntry refuses too, are covered by the test above).
TEST_F(NameTableTest, ImportRefusesWhatTheEditorRefusesAndCountsIt) {
    const struct {
        EntryNameType kind;
        const wchar_t* address;
        std::wstring name;
    } kRefused[] = {
        {ENTRY_NAME_PHYSICAL, L"not a mac", L"name"},
        {ENTRY_NAME_PHYSICAL, L"02:00:00:00:00", L"name"},
        {ENTRY_NAME_IP, L"10.0.0.256", L"name"},
        {ENTRY_NAME_IP, L"02:00:00:00:00:01", L"a MAC in the IP table"},
        {ENTRY_NAME_IP, L"10.0.0.3", std::wstring(201, L'n')},
        {ENTRY_NAME_IP, L"10.0.0.4", std::wstring(kMaxXmlTextCharacters, L'n')},
        {ENTRY_NAME_IP, L"10.0.0.5", L"line\r\nbreak"},
        {ENTRY_NAME_IP, L"10.0.0.6", L"\u202etxt.exe"},
        {ENTRY_NAME_PHYSICAL, L"02:00:00:00:00:07", L"del\x7f"},
        // Names that read as "gateway" or as nothing.
        {ENTRY_NAME_IP, L"10.0.0.11", L" gateway"},
        {ENTRY_NAME_IP, L"10.0.0.12", L"gateway "},
        {ENTRY_NAME_IP, L"10.0.0.13", L"\u00a0gateway"},
        {ENTRY_NAME_IP, L"10.0.0.14", L"gateway\u3000"},
        {ENTRY_NAME_IP, L"10.0.0.15", L"\u2800gateway"},
        {ENTRY_NAME_IP, L"10.0.0.16", L"\u2800\u2800"},
        // Past the longest name of printable ASCII alone.
        {ENTRY_NAME_IP, L"10.0.0.17", PrintableAscii(201)},
    };
    NameTableLocal source;
    for (const auto& c : kRefused) {
        ASSERT_EQ(source.AddEntry(c.kind, {c.address, c.name, 0}, false), RESULT_OK) << wxString(c.address);
    }
    ASSERT_EQ(source.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gateway", 0}, false), RESULT_OK);
    // Names of printable ASCII up to the longest, the edges of that range, a blank inside.
    for (const auto& [address, name] : {std::pair<std::wstring, std::wstring>{L"10.0.0.21", PrintableAscii(200)},
                                        {L"10.0.0.22", L"!"},
                                        {L"10.0.0.23", L"~"},
                                        {L"10.0.0.24", L"a b"}}) {
        ASSERT_EQ(source.AddEntry(ENTRY_NAME_IP, {address, name, 0}, false), RESULT_OK);
    }
    ASSERT_EQ(
        source.AddEntry(ENTRY_NAME_PHYSICAL, {L"02-00-00-00-00-AA", std::wstring(200, L'\u4e2d'), 0}, false),
        RESULT_OK);
    ASSERT_TRUE(source.Save(Path("mixed.ntab")));

    NameTableLocal table;
    ImportCounts counts;
    ASSERT_TRUE(table.Import(Path("mixed.ntab"), counts));
    EXPECT_EQ(counts.invalid, std::size(kRefused));
    EXPECT_EQ(counts.added, 6u);
    EXPECT_EQ(Addresses(table.GetEntries(ENTRY_NAME_IP)),
              (std::vector<std::wstring>{L"10.0.0.1", L"10.0.0.21", L"10.0.0.22", L"10.0.0.23", L"10.0.0.24"}));
    EXPECT_EQ(table.GetEntries(ENTRY_NAME_IP)[1].name, PrintableAscii(200));
    EXPECT_EQ(Addresses(table.GetEntries(ENTRY_NAME_PHYSICAL)),
              std::vector<std::wstring>{L"02:00:00:00:00:aa"});
    ExpectIndexMirrorsTable(table);
}

// A name table exchange file with the given IP entries (addresses may repeat, which
// the program's own files never do).
std::string IpTableFile(const std::vector<std::pair<std::wstring, std::wstring>>& entries) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
        "<!DOCTYPE boost_serialization>\n"
        "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
        "<name_table class_id=\"0\" tracking_level=\"1\" version=\"0\" object_id=\"_0\">\n"
        "<m_phyEntryTable><count>0</count><item_version>0</item_version></m_phyEntryTable>\n"
        "<m_ipEntryTable><count>" +
        std::to_string(entries.size()) + "</count><item_version>0</item_version>\n";
    for (const auto& [address, name] : entries) {
        text += std::string(&address == &entries.front().first ? "<item class_id=\"1\" tracking_level=\"0\" "
                                                                 "version=\"0\">"
                                                               : "<item>") +
                "<item.entry>" + WideToUtf8(address) + "</item.entry><item.name>" + WideToUtf8(name) +
                "</item.name><item.color>0</item.color></item>\n";
    }
    return text + "</m_ipEntryTable>\n</name_table>\n</boost_serialization>\n";
}

// A load and an import name each refused entry as the editor names its refusal: the
// character and its position (they used to say only "its editor refuses it", or
// only how many). A flag of England, a cup in text presentation and an
// ideographic variation sequence, which all three refused, are taken.
TEST_F(NameTableTest, LoadAndImportNameTheRefusedCharacterAndItsPosition) {
    const struct {
        const wchar_t* address;
        std::wstring name;
        char32_t character;  // 0: taken, or refused for no character
        size_t position;
        bool taken;
    } kCases[] = {
        {L"10.0.0.1", L"pc\U000E0041", 0xE0041, 3, false},
        {L"10.0.0.2", L"\U0001F3F4\U000E0078\U000E0079\U000E007F", 0xE0078, 2, false},
        {L"10.0.0.3", L"gateway ", 0, 0, false},
        {L"10.0.0.4", L"\u00e9v\u202eil", 0x202E, 3, false},
        {L"10.0.0.5", L"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", 0, 0, true},
        {L"10.0.0.6", L"\u2615\ufe0e", 0, 0, true},
        {L"10.0.0.7", L"\u845b\U000E0100\u98fe", 0, 0, true},
        {L"10.0.0.8", L"e\u0301\u200bx", 0x200B, 2, false},  // counted in the kept (composed) form
    };
    NameTableLocal source;
    for (const auto& c : kCases) {
        ASSERT_EQ(source.AddEntry(ENTRY_NAME_IP, {c.address, c.name, 0}, false), RESULT_OK) << wxString(c.address);
    }
    ASSERT_TRUE(source.Save(Path("refused.ntab")));
    NameTableLocal imported;
    ImportCounts counts;
    ASSERT_TRUE(imported.Import(Path("refused.ntab"), counts));
    NameTableLocal loaded;
    ASSERT_TRUE(loaded.Load(Path("refused.ntab")));
    for (const std::vector<LeftOutEntry>* named :
         {static_cast<const std::vector<LeftOutEntry>*>(&counts.leftOut), &loaded.GetLeftOutEntriesOnLoad()}) {
        const char* what = named == &counts.leftOut ? "import" : "load";
        std::vector<LeftOutEntry>::const_iterator next = named->begin();
        for (const auto& c : kCases) {
            if (c.taken) {
                EXPECT_EQ(imported.GetName(ENTRY_NAME_IP, c.address), c.name) << what;
                EXPECT_EQ(loaded.GetName(ENTRY_NAME_IP, c.address), c.name) << what;
                continue;
            }
            if (next == named->end()) {
                break;  // the first kLeftOutNamed are named
            }
            EXPECT_EQ(next->key, c.address) << what;
            EXPECT_EQ(next->why, LeftOutEntry::refused) << what;
            EXPECT_EQ(unsigned(next->character), unsigned(c.character)) << what << " " << wxString(c.address);
            EXPECT_EQ(next->position, c.position) << what << " " << wxString(c.address);
            ++next;
        }
        ASSERT_EQ(named->size(), kLeftOutNamed) << what;
    }
    EXPECT_EQ(counts.invalid, 5u);
    EXPECT_EQ(LeftOutEntryText(counts.leftOut[0]),
              "\"10.0.0.1\": its editor refuses it: its name holds a character that shows as nothing or moves the "
              "text (U+E0041 at position 3).");
    EXPECT_EQ(LeftOutEntryText(counts.leftOut[2]), "\"10.0.0.3\": its editor refuses it.");
    // A noncharacter, which no XML export may hold, is refused as the others are.
    EXPECT_FALSE(IsEditableNameEntry(ENTRY_NAME_IP, {L"10.0.0.9", L"pc\uffff", 0}));
    EXPECT_FALSE(IsEditableNameEntry(ENTRY_NAME_IP, {L"10.0.0.9", L"\U0010fffe", 0}));
}

// Entries a file holds more than once used to be folded before they were counted:
// 1,001 entries for a stored address reported "replaced 1", three for a new one
// "added 1" and the other two nowhere. Each occurrence counts, as in the other imports.
TEST_F(NameTableTest, ImportCountsEveryEntryOfTheFile) {
    std::vector<std::pair<std::wstring, std::wstring>> thousandAndOne;
    for (int i = 0; i <= 1000; ++i) {
        thousandAndOne.emplace_back(L"10.0.0.1", L"name " + std::to_wstring(i));
    }
    const struct {
        const char* what;
        bool full;  // the IP table holds kMaxNameEntries before the import
        std::vector<std::pair<std::wstring, std::wstring>> entries;
        size_t added, replaced, refused;
        const wchar_t* lastName;  // what 10.0.0.1 or 10.0.0.9 is named afterwards
    } kCases[] = {
        {"1,001 entries for a stored address", false, thousandAndOne, 0, 1001, 0, L"name 1000"},
        {"three entries for a new address", false, {{L"10.0.0.9", L"a"}, {L"10.0.0.9", L"b"}, {L"010.0.0.9", L"c"}},
         1, 2, 0, L"c"},
        {"a new address twice in a full table", true, {{L"10.0.0.9", L"a"}, {L"10.0.0.9", L"b"}}, 0, 0, 2, L""},
        {"a stored address twice in a full table", true, {{L"10.0.0.1", L"a"}, {L"10.0.0.1", L"b"}}, 0, 2, 0,
         L"b"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        NameTableLocal table;
        ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"stored", 0}, false), RESULT_OK);
        for (unsigned i = 1; c.full && i < kMaxNameEntries; ++i) {
            ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP,
                                     {L"10.1." + std::to_wstring(i / 256) + L"." + std::to_wstring(i % 256), L"n", 0},
                                     false),
                      RESULT_OK);
        }
        WriteFile(Path("twice.ntab"), IpTableFile(c.entries));
        ImportCounts counts;
        ASSERT_TRUE(table.Import(Path("twice.ntab"), counts));
        EXPECT_EQ(counts.added, c.added);
        EXPECT_EQ(counts.replaced, c.replaced);
        EXPECT_EQ(counts.refused, c.refused);
        EXPECT_EQ(counts.invalid, 0u);
        const std::wstring address = c.entries.front().first == L"10.0.0.1" ? L"10.0.0.1" : L"10.0.0.9";
        EXPECT_EQ(table.GetName(ENTRY_NAME_IP, address), c.lastName);
        EXPECT_EQ(table.GetEntries(ENTRY_NAME_IP).size(), (c.full ? kMaxNameEntries : 1u) + c.added);
        ExpectIndexMirrorsTable(table);
    }
}

// "10.0.0.1 one, 10.0.0.2 two, 10.0.0.2 two again" listed "one" that no lookup found:
// the index was caught up by counting, and a repeat of an entry the same merge had
// appended grew it first. Every sequence of up to five entries over three addresses, in
// each table, read by Load into an empty table and imported into one that holds the
// second address: the list is the addresses in first-seen order under their last names,
// and every listed entry is found under its name.
TEST_F(NameTableTest, EveryListedEntryIsFoundWhereverTheFileRepeatsAnAddress) {
    const std::wstring kMacs[] = {L"02:00:00:00:00:01", L"02:00:00:00:00:02", L"02:00:00:00:00:03"};
    const std::wstring kIps[] = {L"10.0.0.1", L"10.0.0.2", L"10.0.0.3"};
    const auto tableFile = [](EntryNameType kind, const std::vector<std::pair<std::wstring, std::wstring>>& entries) {
        std::string text = IpTableFile(entries);
        if (kind == ENTRY_NAME_PHYSICAL) {
            // The same items, in the other table.
            const size_t phy = text.find("<m_phyEntryTable>");
            const size_t ip = text.find("<m_ipEntryTable>");
            const std::string items = text.substr(ip + 16, text.find("</m_ipEntryTable>") - ip - 16);
            text = text.substr(0, phy) + "<m_phyEntryTable>" + items +
                   "</m_phyEntryTable>\n<m_ipEntryTable><count>0</count><item_version>0</item_version>"
                   "</m_ipEntryTable>\n</name_table>\n</boost_serialization>\n";
        }
        return text;
    };
    size_t sequences = 0;
    for (EntryNameType kind : {ENTRY_NAME_PHYSICAL, ENTRY_NAME_IP}) {
        const std::wstring* addresses = kind == ENTRY_NAME_PHYSICAL ? kMacs : kIps;
        for (size_t length = 1; length <= 5; ++length) {
            size_t count = 1;
            for (size_t i = 0; i < length; ++i) {
                count *= 3;
            }
            for (size_t code = 0; code < count; ++code) {
                std::vector<std::pair<std::wstring, std::wstring>> entries;
                std::wstring shown;
                for (size_t i = 0, rest = code; i < length; ++i, rest /= 3) {
                    entries.emplace_back(addresses[rest % 3], L"n" + std::to_wstring(i));
                    shown += addresses[rest % 3].back();
                }
                SCOPED_TRACE(testing::Message() << (kind == ENTRY_NAME_IP ? "IP " : "MAC ") << WideToUtf8(shown));
                WriteFile(Path("repeats.xml"), tableFile(kind, entries));
                ++sequences;
                for (bool import : {false, true}) {
                    // What the merge keeps: first places, last names.
                    std::vector<std::pair<std::wstring, std::wstring>> expected;
                    NameTableLocal table;
                    if (import) {
                        ASSERT_EQ(table.AddEntry(kind, {addresses[1], L"stored", 0}, false), RESULT_OK);
                        expected.emplace_back(addresses[1], L"stored");
                        ASSERT_TRUE(table.Import(Path("repeats.xml")));
                    } else {
                        ASSERT_TRUE(table.Load(Path("repeats.xml")));
                    }
                    for (const auto& [address, name] : entries) {
                        const auto at = std::find_if(expected.begin(), expected.end(),
                                                     [&](const auto& kept) { return kept.first == address; });
                        if (at == expected.end()) {
                            expected.emplace_back(address, name);
                        } else {
                            at->second = name;
                        }
                    }
                    std::vector<std::pair<std::wstring, std::wstring>> listed;
                    for (const EntryName& item : table.GetEntries(kind)) {
                        listed.emplace_back(item.entry, item.name);
                        EXPECT_EQ(table.GetName(kind, item.entry), item.name)
                            << WideToUtf8(item.entry) << (import ? " after an import" : " after a load");
                    }
                    EXPECT_EQ(listed, expected) << (import ? "import" : "load");
                }
            }
        }
    }
    EXPECT_EQ(sequences, 2u * (3 + 9 + 27 + 81 + 243));
}

// A file far beyond two full tables is refused unread; the table and its file stay.
TEST_F(NameTableTest, ImportRefusesAFileFarTooLargeUnread) {
    NameTableLocal table;
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gateway", 0}, false), RESULT_OK);
    ASSERT_TRUE(table.Save(Path("nametable.xml")));
    const std::string stored = ReadFile(Path("nametable.xml"));
    table.SetNeedSave(false);
    WriteFile(Path("huge.ntab"), std::string(kMaxNameImportBytes + 1, ' '));
    ImportCounts counts;
    EXPECT_FALSE(table.Import(Path("huge.ntab"), counts));
    EXPECT_EQ(counts.added + counts.replaced + counts.refused + counts.invalid, 0u);
    EXPECT_EQ(Addresses(table.GetEntries(ENTRY_NAME_IP)), std::vector<std::wstring>{L"10.0.0.1"});
    EXPECT_FALSE(table.IsNeedSave());
    EXPECT_EQ(ReadFile(Path("nametable.xml")), stored);
    EXPECT_NE(std::wstring(table.GetLastError()).find(L"too large to import"), std::wstring::npos);
    EXPECT_EQ(Log().find("Failed to read config file"), std::string::npos) << Log();
}

// A table file as Save writes it is read in the settings guard's own pass; any other
// spelling goes to the archive. Both readings must give the same answer for every
// file: the written form of tricky names, and that form changed at every byte.
TEST_F(NameTableTest, TheWrittenFormIsReadAsTheArchiveReadsIt) {
    NameTableLocal table;
    const EntryName ip[] = {{L"10.0.0.1", L"  spaced  ", 0},
                            {L"10.0.0.2", L"a &amp; <b> \"q\" 'a'", 4294967295u},
                            {L"10.0.0.3", L"na\u00efve \u05e9\u05dc\u05d5\u05dd \U0001F600", 7},
                            {L"10.0.0.4", L"x", 0x123456}};
    for (const EntryName& item : ip) {
        ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, item, false), RESULT_OK);
    }
    ASSERT_EQ(table.AddEntry(ENTRY_NAME_PHYSICAL, {L"00:1a:2b:3c:4d:5e", L"Router", 1}, false), RESULT_OK);
    ASSERT_TRUE(table.Save(Path("written.xml")));
    const std::string written = ReadFile(Path("written.xml"));

    // Both tables and an empty physical one are taken whole in the guard's pass.
    for (const bool withPhysical : {true, false}) {
        NameTableLocal source;
        for (const EntryName& item : ip) {
            source.AddEntry(ENTRY_NAME_IP, item, false);
        }
        if (withPhysical) {
            source.AddEntry(ENTRY_NAME_PHYSICAL, {L"00:1a:2b:3c:4d:5e", L"Router", 1}, false);
        }
        ASSERT_TRUE(source.Save(Path("form.xml")));
        NameTableLocal::WrittenForm form;
        ASSERT_EQ(GuardSettingsXml(ReadFile(Path("form.xml")), kMaxXmlNesting, &form).kind, XmlFault::none);
        NameTableLocal read;
        ASSERT_TRUE(form.Take(read)) << "the written form, physical entries " << withPhysical;
        EXPECT_EQ(read.GetEntries(ENTRY_NAME_IP).size(), std::size(ip));
        EXPECT_EQ(read.GetEntries(ENTRY_NAME_PHYSICAL).size(), withPhysical ? 1u : 0u);
    }

    // A load reads the written form in the guard's pass; the archive alone reads the
    // same bytes as every file the written form does not take. Both keep what an
    // import into an empty table keeps.
    const auto compare = [&](const std::string& text, const std::string& what) {
        WriteFile(Path("variant.xml"), text);
        NameTableLocal loaded;
        const bool load = loaded.Load(Path("variant.xml"));
        const Answer archive = ArchiveAnswer(Path("variant.xml"), text);
        ASSERT_EQ(load, archive.read) << what;
        EXPECT_EQ(Kept(loaded), archive.kept) << what;
    };
    compare(written, "the file as written");
    // Names about the longest an entry of a file keeps (kMaxReadNameCharacters), of
    // characters of two bytes that compose four into one (U+1F82), in pieces split by a
    // reference: kept up to the bound, refused past it, by both readings.
    const std::string kFour = "\xCE\xB1\xCC\x93\xCC\x80\xCD\x85";
    std::string longest;
    for (size_t i = 0; i < NameTableLocal::kMaxReadNameCharacters / 4; ++i) {
        longest += i == 100 ? "&#x3B1;" + kFour.substr(2) : kFour;
    }
    const std::string kShortName = "<item.name>x</item.name>";
    for (const auto& [name, kept] : {std::pair{longest.substr(0, longest.size() - 2), true},
                                     std::pair{longest, true}, std::pair{longest + "\xCD\x85", false}}) {
        std::string changed = written;
        changed.replace(changed.find(kShortName), kShortName.size(), "<item.name>" + name + "</item.name>");
        compare(changed, "a name of " + std::to_string(name.size()) + " bytes");
        NameTableLocal loaded;
        ASSERT_TRUE(loaded.Load(Path("variant.xml")));
        EXPECT_EQ(loaded.GetName(ENTRY_NAME_IP, L"10.0.0.4").empty(), !kept) << name.size() << " bytes";
    }
    for (size_t at = 0; at <= written.size(); ++at) {
        // Single bytes, and whole elements of the form put where they do not belong.
        for (const char* insert : {" ", "\t", "\n", "x", "7", "<", "&#65;", "\r", "/",
                                   "<item.entry>10.0.0.9</item.entry>", "<count>1</count>",
                                   "<item><item.entry>10.0.0.9</item.entry><item.name>n</item.name>"
                                   "<item.color>0</item.color></item>"}) {
            std::string changed = written;
            changed.insert(at, insert);
            compare(changed, "\"" + std::string(insert) + "\" inserted at byte " + std::to_string(at));
        }
        if (at < written.size()) {
            std::string changed = written;
            changed.erase(at, 1);
            compare(changed, "byte " + std::to_string(at) + " removed");
        }
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
}

// A file has one answer whoever reads it: the start's load, an import without
// progress and one with it (a progress callback once chose the reader), and the
// archive alone; and what XML allows is read as XML reads it. Single quotes, a byte
// order mark, no XML declaration, a comment inside an item or a name, blanks around a
// number were refused by every reader, and single quotes once read at start and
// refused by an import. Spellings of the golden file that differ in quoting, attribute
// order, the prolog, comments, CDATA, blanks, a repeated table, the version, and
// references; what the archive cannot carry (a second table, a reference or a comment
// in a number, a lost element) stays refused.
TEST_F(NameTableTest, LoadAndImportAnswerEverySpellingAlike) {
    const std::string goldenText = ReadFile(FixturePath("nametable-golden.xml"));
    const std::string version = " version=\"18\">";
    const std::string table =
        "<name_table class_id=\"0\" tracking_level=\"1\" version=\"0\" object_id=\"_0\">";
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = goldenText;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    ASSERT_NE(goldenText.find(version), std::string::npos) << "the goldenText file's library version";
    const struct {
        const char* what;
        std::string text;
        bool read;
    } kCases[] = {
        {"as written", goldenText, true},
        {"the signature in single quotes",
         replaced("signature=\"serialization::archive\"", "signature='serialization::archive'"), true},
        {"the version in single quotes", replaced(version, " version='18'>"), true},
        {"the first item's class_id in single quotes", replaced("class_id=\"1\"", "class_id='1'"), true},
        {"the table's object_id in single quotes", replaced("object_id=\"_0\"", "object_id='_0'"), true},
        {"the table's class_id in single quotes", replaced("class_id=\"0\"", "class_id='0'"), true},
        {"every attribute in single quotes",
         [&] {
             std::string text = goldenText;
             for (size_t at = text.find("=\""); at != std::string::npos; at = text.find("=\"", at)) {
                 text[at + 1] = '\'';
                 text[text.find('"', at + 2)] = '\'';
             }
             return text;
         }(),
         true},
        {"the table's attributes in another order",
         replaced(table, "<name_table tracking_level=\"1\" class_id=\"0\" version=\"0\" object_id=\"_0\">"),
         true},
        {"a blank before a tag's end",
         replaced("<item class_id=\"1\" tracking_level=\"0\" version=\"0\">",
                  "<item class_id=\"1\" tracking_level=\"0\" version=\"0\" >"),
         true},
        {"a second, empty table before the real one", replaced(table, table + "</name_table>\n" + table),
         false},
        {"a second, empty table after the real one",
         replaced("</name_table>\n", "</name_table>\n" + table + "</name_table>\n"), false},
        {"a version beyond 16 bits that is 18 cut to them", replaced(version, " version=\"65554\">"), false},
        {"a name spelled in references", replaced("Router \u00fc", "&#82;&#x6F;uter &#xFC;"), true},
        {"a count spelled as a reference", replaced("<count>1</count>", "<count>&#49;</count>"), false},
        {"a UTF-8 byte order mark", "\xEF\xBB\xBF" + goldenText, true},
        {"no XML declaration",
         replaced("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n", ""), true},
        {"no XML declaration and no document type",
         replaced("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n",
                  ""),
         true},
        {"a declaration in single quotes",
         replaced("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>",
                  "<?xml version='1.0' encoding='utf-8'?>"),
         true},
        {"comments and a processing instruction before the root",
         replaced("<!DOCTYPE boost_serialization>\n",
                  "<!-- made by hand -->\n<!DOCTYPE boost_serialization>\n<?note x?>\n"),
         true},
        {"a comment inside an item", replaced("<item.entry>10.0.0.1", "<!-- the gateway --><item.entry>10.0.0.1"),
         true},
        {"a comment before an end tag", replaced("</m_ipEntryTable>", "<!-- > - -->\n\t</m_ipEntryTable>"), true},
        {"a comment and a processing instruction inside a name",
         replaced("gw &lt;&amp;&gt;", "gw <!--x-->&lt;&amp;<?p -->?>&gt;"), true},
        {"a name in CDATA sections", replaced("gw &lt;&amp;&gt;", "gw <![CDATA[<&]]><![CDATA[>]]>"), true},
        {"a comment after the root", goldenText + "<!-- end -->\n", true},
        {"blanks around a count", replaced("<count>1</count>", "<count> 1 </count>"), true},
        {"blanks around a colour", replaced("<item.color>65280</item.color>", "<item.color>\n65280\t</item.color>"),
         true},
        {"blanks around an item version", replaced("<item_version>0</item_version>", "<item_version> 0</item_version>"),
         true},
        {"blanks around an attribute's equals sign", replaced("class_id=\"1\"", "class_id = \"1\""), true},
        {"blanks in an end tag", replaced("</item.name>", "</item.name\n>"), true},
        {"a comment inside a count", replaced("<count>1</count>", "<count><!--x-->1</count>"), false},
        {"an empty count", replaced("<count>1</count>", "<count/>"), false},
        {"a colour lost", replaced("<item.color>65280</item.color>", ""), false},
    };
    const Answer golden = ArchiveAnswer(Path("spelled.ntab"), goldenText);
    ASSERT_TRUE(golden.read);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("spelled.ntab");
        WriteFile(path, c.text);
        Answer loaded;
        {
            NameTableLocal target;
            loaded.read = target.Load(path);
            loaded.kept = Kept(target);
        }
        EXPECT_EQ(loaded.read, c.read);
        if (c.read) {
            EXPECT_EQ(loaded, golden) << "read as the file as written";
        }
        EXPECT_EQ(ArchiveAnswer(path, c.text), loaded) << "the archive alone";
        for (const bool progress : {false, true}) {
            NameTableLocal target;
            const auto import = target.NewImport(path);
            if (progress) {
                import->Read([](void*, unsigned) { return true;
            }, nullptr);
        }
        else {
            import->Read(nullptr, nullptr);
        }
        ImportCounts counts;
        const Answer imported{import->Apply(counts), Kept(target)};
        EXPECT_EQ(imported, loaded) << "an import, progress " << progress;
    }
}
}

// A wide character beyond Unicode given through the interface (-1 ends a wide stream:
// the whole save failed) is stored as U+FFFD, as a file gives such a character back;
// the table saves and loads back what it holds.
TEST_F(NameTableTest, ACharacterBeyondUnicodeIsKeptAsTheReplacementCharacter) {
    NameTableLocal table;
    for (const wchar_t beyond : {static_cast<wchar_t>(0xFFFFFFFF), static_cast<wchar_t>(0x110000)}) {
        SCOPED_TRACE(static_cast<unsigned>(beyond));
        const std::wstring name = std::wstring(L"a") + beyond + L"b";
        ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", name, 0}, true), RESULT_OK);
        EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"a\ufffdb");
        ASSERT_EQ(table.ModifyEntry(ENTRY_NAME_IP, L"10.0.0.1", {L"10.0.0.1", name + L"c", 0}), RESULT_OK);
        EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"a\ufffdbc");
        ASSERT_TRUE(table.Save(Path("beyond.xml")));
        NameTableLocal read;
        ASSERT_TRUE(read.Load(Path("beyond.xml")));
        EXPECT_EQ(read.GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"a\ufffdbc");
    }
}

// A name table whose addresses the standard library's hash puts into 8 of the 4,096
// buckets of an index is found, once loaded or imported, with the work of one of
// ordinary addresses: the buckets the lookups of every entry visit.
TEST_F(NameTableTest, AddressesChosenToCrowdTheIndexesCostWhatOrdinaryOnesDo) {
    constexpr size_t kEntries = 1200;  // an index of 4,096 buckets: at most half are taken
    const auto mac = [](uint32_t i) { return Mac(i * 0x10001u); };
    const struct {
        EntryNameType kind;
        std::vector<std::wstring> chosen;
        std::function<std::wstring(uint32_t)> make;
    } kinds[] = {
        {ENTRY_NAME_IP, CrowdingKeys<std::wstring>(kEntries, 4096, Ipv4Text<std::wstring>),
         Ipv4Text<std::wstring>},
        {ENTRY_NAME_PHYSICAL, CrowdingKeys<std::wstring>(kEntries, 4096, mac), mac},
    };
    for (const auto& kind : kinds) {
        std::vector<std::wstring> ordinary;
        for (uint32_t i = 0; i < kEntries; ++i) {
            ordinary.push_back(kind.make(i));
        }
        size_t probes[2][2] = {};  // ordinary, chosen; loaded, imported
        const std::vector<std::wstring>* keys[2] = {&ordinary, &kind.chosen};
        for (int i = 0; i < 2; ++i) {
            NameTableLocal source;
            for (const std::wstring& address : *keys[i]) {
                ASSERT_EQ(source.AddEntry(kind.kind, {address, L"n" + address, 0}, false), RESULT_OK);
            }
            ASSERT_TRUE(source.Save(Path("crowd.ntab")));
            NameTableLocal loaded;
            ASSERT_TRUE(loaded.Load(Path("crowd.ntab")));
            NameTableLocal imported;
            ASSERT_TRUE(imported.Import(Path("crowd.ntab")));
            for (const NameTableLocal* table : {&loaded, &imported}) {
                EXPECT_EQ(table->GetName(kind.kind, keys[i]->back()), L"n" + keys[i]->back());
            }
            probes[i][0] = loaded.IndexProbes(kind.kind);
            probes[i][1] = imported.IndexProbes(kind.kind);
        }
        for (int way = 0; way < 2; ++way) {
            SCOPED_TRACE(std::string(kind.kind == ENTRY_NAME_IP ? "IPv4" : "MAC") +
                         (way == 0 ? " loaded" : " imported"));
            EXPECT_GE(probes[0][way], kEntries);
            EXPECT_LE(probes[1][way], 2 * probes[0][way])
                << "ordinary " << probes[0][way] << ", chosen " << probes[1][way];
        }
    }
}
}  // namespace
