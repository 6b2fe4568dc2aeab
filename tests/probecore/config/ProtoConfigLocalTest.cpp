/*
 * Checks the application protocol lists: the built-in table, the user's own entries, and the rules
 * that guard edits to both. A ProtoConfigLocal is loaded first, even from an absent file, because
 * that builds the built-in list; edits then change the editable lists while the active lists keep
 * what was loaded. Refused edits are checked by return value, by the text of GetLastError and by
 * the list being unchanged. Save and a second Load show what survives in the file, and the last
 * tests run the shipped defaults through the manager and feed in names the editors refuse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/config/DefaultApplications.h"
#include "probecore/config/ProtoConfigLocal.h"
#include "probecore/include/EditableName.h"
#include "probecore/include/IFilterConfig.h"
#include "probecore/include/IGraphConfig.h"
#include "probecore/include/RuleData.h"
#include "tests/probecore/config/ConfigTestSupport.h"

using namespace configtest;

namespace {

class ProtoConfigTest : public ::testing::Test {
protected:
    // Joins by plain concatenation, so the separator has to come from the directory's own path.
    std::string Path(const std::string& name) const { return m_dir.Path() + name; }

    // The built-in list from the table alone, as at a first start.
    void LoadNothing(ProtoConfigLocal& config) { EXPECT_FALSE(config.Load(Path("absent.xml"))); }

    TempDir m_dir;
    LogCapture m_log;
};

// Sets only the type, name and ports; the rest, baseOnPort included, stays at the record's
// defaults. The clash tests depend on that default making the entry claim its ports.
ApplicationConfig PortApp(const std::wstring& name, const std::string& ports) {
    ApplicationConfig app;
    app.appType = 1009;
    app.name = name;
    app.ports = ports;
    return app;
}

// Turns a port entry into one recognised by content. Port 80 is also HTTP's, yet such an entry can
// be added because baseOnPort is false. The filter is allocated here and never deleted here: the
// record owns it, and copies of the record make their own.
ApplicationConfig SmellApp(const std::wstring& name) {
    ApplicationConfig app = PortApp(name, "80");
    app.baseOnPort = false;
    app.smellFilter = new FilterData;
    app.smellFilter->SetName(L"smell");
    auto* pattern = new RuleDataPattern;
    pattern->SetPattern(PATTERN_TEXT, L"BitTorrent protocol", ENCODE_ASCII, false);
    app.smellFilter->AddRuleData(pattern);
    app.smellCount = 3;
    return app;
}

std::vector<std::wstring> Names(const std::vector<ApplicationConfig>& list) {
    std::vector<std::wstring> names;
    for (const ApplicationConfig& app : list) {
        names.push_back(app.name);
    }
    return names;
}

// The built-in order that a fresh load gives. Tests below index the list by it: 0 is HTTP, 1 QQ, 2
// DNS, 4 SMTP and 5 "Others", so a new row in the table shifts those indexes as well as this list.
const std::vector<std::wstring> kTableOrder = {L"HTTP", L"QQ", L"DNS", L"POP3", L"SMTP", L"Others"};

TEST_F(ProtoConfigTest, BuiltInTable) {
    const auto& rows = DefaultApplications::GetAll();
    // Stops the test on a different row count, since the loop below indexes the six expected rows
    // by the table's size.
    ASSERT_EQ(rows.size(), 6u);
    struct Row {
        uint16_t appType;
        const wchar_t* name;
        const wchar_t* description;
        uint16_t transType;
        const char* ports;
    };
    const Row expected[] = {
        {1002, L"HTTP", L"World Wide Web", 2, "80,8080"}, {1003, L"QQ", L"Tencent IM", 1, "8000"},
        {1004, L"DNS", L"Name Resolution", 1, "53"},      {1005, L"POP3", L"Incoming Mail", 2, "109-110"},
        {1006, L"SMTP", L"Outgoing Mail", 2, "25"},       {1001, L"Others", L"Unclassified", 3, "0"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].appType, expected[i].appType);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].description, expected[i].description);
        EXPECT_TRUE(rows[i].baseOnPort);
        EXPECT_EQ(rows[i].transType, expected[i].transType);
        EXPECT_EQ(rows[i].smellCount, 5);
        EXPECT_EQ(rows[i].ports, expected[i].ports);
    }
}

TEST_F(ProtoConfigTest, FirstStartBuildsTheTableAndMarksItChanged) {
    ProtoConfigLocal config;
    LoadNothing(config);
    // Load returned false for the absent file, but the list was built all the same and is marked
    // as needing a save.
    EXPECT_TRUE(config.IsNeedSave());
    EXPECT_EQ(Names(config.GetBuildinConfigs()), kTableOrder);
    for (const ApplicationConfig& app : config.GetBuildinConfigs()) {
        EXPECT_EQ(app.maxFlows, 10000u);
        EXPECT_TRUE(app.enable);
        EXPECT_EQ(app.smellFilter, nullptr);
    }
    EXPECT_TRUE(config.GetCustomerConfigs().empty());
    // The active list is filled by the failed load too, so a first start has protocols to work
    // with before anything is saved.
    EXPECT_EQ(Names(config.GetActiveBuildinConfigs()), kTableOrder);

    ASSERT_TRUE(config.Save(Path("protocol.xml")));
    EXPECT_FALSE(config.IsNeedSave());

    // The shipped default holds the table: loading it changes nothing.
    ProtoConfigLocal shipped;
    ASSERT_TRUE(shipped.Load(std::string(TARVINE_TEST_DIR) + "/../probecore/config/data/protocol.dft"));
    EXPECT_FALSE(shipped.IsNeedSave());
    EXPECT_EQ(Names(shipped.GetBuildinConfigs()), kTableOrder);
}

TEST_F(ProtoConfigTest, LoadMergesTheTableKeepingTheUsersSettings) {
    // HTTP on 8080 with an old description, DNS disabled, no "Others", a foreign id.
    ProtoConfigLocal config;
    ASSERT_TRUE(config.Load(FixturePath("proto-old.xml")));
    EXPECT_TRUE(config.IsNeedSave());  // "Others" was appended
    // The result does not follow the table's order: DNS stands before QQ here, and the foreign
    // entry "Legacy" keeps its place between HTTP and DNS.
    EXPECT_EQ(Names(config.GetBuildinConfigs()),
              (std::vector<std::wstring>{L"HTTP", L"Legacy", L"DNS", L"QQ", L"POP3", L"SMTP", L"Others"}));
    const ApplicationConfig& http = config.GetBuildinConfigs()[0];
    // The merge splits the fields of a known entry: the description comes from the table, while
    // ports and maxFlows stay the user's. So ports is "8080" here and not the table's "80,8080".
    EXPECT_EQ(http.description, L"World Wide Web");
    EXPECT_TRUE(http.baseOnPort);
    EXPECT_EQ(http.ports, "8080");
    EXPECT_EQ(http.maxFlows, 500u);
    // A foreign id has no row in the table, so its old description has nothing to be replaced by.
    EXPECT_EQ(config.GetBuildinConfigs()[1].description, L"kept as it was");
    EXPECT_FALSE(config.GetBuildinConfigs()[2].enable);
    ASSERT_EQ(config.GetCustomerConfigs().size(), 1u);
    const ApplicationConfig& custom = config.GetCustomerConfigs()[0];
    EXPECT_EQ(custom.name, L"Torrent \u00fc");
    ASSERT_NE(custom.smellFilter, nullptr);
    ASSERT_EQ(custom.smellFilter->GetRuleDatas().size(), 1u);
    EXPECT_EQ(custom.smellFilter->GetRuleDatas()[0]->GetSummary(), L"BitTorrent");
    EXPECT_EQ(custom.smellCount, 3);

    // A complete file merges nothing and stays unmarked.
    ASSERT_TRUE(config.Save(Path("protocol.xml")));
    ProtoConfigLocal again;
    ASSERT_TRUE(again.Load(Path("protocol.xml")));
    EXPECT_FALSE(again.IsNeedSave());
    EXPECT_EQ(Names(again.GetBuildinConfigs()), Names(config.GetBuildinConfigs()));
    EXPECT_EQ(again.GetCustomerConfigs()[0].smellFilter->GetRuleDatas()[0]->GetSummary(), L"BitTorrent");
}

TEST_F(ProtoConfigTest, DamagedFilesKeepTheListsAndStillMerge) {
    // Two applications owning one smell filter would free it twice.
    for (const char* file : {"proto-shared-filter.xml", "proto-wrong-element.xml"}) {
        ProtoConfigLocal config;
        LoadNothing(config);
        // Gives the list something to lose: if a failed load cleared or half filled it, "mine"
        // would be gone or have company.
        ASSERT_TRUE(config.AddCustomerApplication(PortApp(L"mine", "9000")));
        EXPECT_FALSE(config.Load(FixturePath(file))) << file;
        EXPECT_EQ(Names(config.GetCustomerConfigs()), std::vector<std::wstring>{L"mine"}) << file;
        EXPECT_EQ(Names(config.GetBuildinConfigs()), kTableOrder) << file;
        EXPECT_NE(m_log.Text().find("file=" + FixturePath(file) + ", err:"), std::string::npos) << file;
    }
    // Checked after the loop because the log gathers the lines of both files, and only this reason
    // is expected by its text.
    EXPECT_NE(m_log.Text().find("err:an object is named twice"), std::string::npos);
}

TEST_F(ProtoConfigTest, PortClashes) {
    struct Case {
        const char* what;
        const char* ports;
        bool baseOnPort;
        const wchar_t* error;  // null: accepted
    };
    // The clashing port is named in the message, not the range: "70-90" meets HTTP at 80, and
    // "110,111" meets the end of POP3's 109-110. "0-3" overlaps "low" (0-10) from 0 on, but port 0
    // never counts as taken, so 1 is reported. The free ranges run between the held ports: 81-108
    // ends before POP3, 111-6999 starts after it, and 7001-7999 ends before QQ's 8000.
    const Case cases[] = {
        {"range over QQ", "8000-8010", true, L"The port \"8000\" is used by other application already!"},
        {"range over HTTP", "70-90", true, L"The port \"80\" is used by other application already!"},
        {"POP3 range end", "110,111", true, L"The port \"110\" is used by other application already!"},
        {"user application", "9005", true, L"The port \"9005\" is used by other application already!"},
        {"port 0 hides nothing", "0-3", true, L"The port \"1\" is used by other application already!"},
        {"free ports", "81-108,111-6999,7001-7999", true, nullptr},
        {"smell based", "53", false, nullptr},
        {"a smell-based entry's ports", "7000", true, nullptr},
        {"only port 0", "0", true, nullptr},
    };
    for (const Case& c : cases) {
        ProtoConfigLocal config;
        LoadNothing(config);
        config.EnableApplication(L"QQ", false);  // disabled entries still hold their ports
        ASSERT_TRUE(config.AddCustomerApplication(PortApp(L"mine", "9000-9010")));
        // Accepted because the lowest built-in port is 25; it then holds ports 1 to 10 for the
        // "0-3" case.
        ASSERT_TRUE(config.AddCustomerApplication(PortApp(L"low", "0-10")));
        ApplicationConfig smell = SmellApp(L"smell");
        // Port 7000 is listed by an entry that does not go by ports, so the candidate that asks
        // for it must still be accepted.
        smell.ports = "7000";
        ASSERT_TRUE(config.AddCustomerApplication(smell));
        ApplicationConfig app = PortApp(L"candidate", c.ports);
        app.baseOnPort = c.baseOnPort;
        EXPECT_EQ(config.AddCustomerApplication(app), c.error == nullptr) << c.what;
        if (c.error != nullptr) {
            EXPECT_STREQ(config.GetLastError(), c.error) << c.what;
            // The three entries added above are still the only ones, so a refused candidate leaves
            // nothing behind.
            EXPECT_EQ(config.GetCustomerConfigs().size(), 3u) << c.what;
        }
    }
}

TEST_F(ProtoConfigTest, ModifyTestsOnlyNewPorts) {
    ProtoConfigLocal config;
    LoadNothing(config);
    ASSERT_TRUE(config.AddCustomerApplication(SmellApp(L"smelly")));
    ApplicationConfig qq = config.GetBuildinConfigs()[1];
    // 8000 is already QQ's own and is passed over; 80 is new to it and belongs to HTTP, so that is
    // the port named.
    qq.ports = "8000,80";
    EXPECT_FALSE(config.ModifyBuildinApplication(qq));
    EXPECT_STREQ(config.GetLastError(), L"The port \"80\" is used by other application already!");

    // An entry's own ports do not clash with themselves.
    ApplicationConfig http = config.GetBuildinConfigs()[0];
    http.ports = "80";
    // Giving up 8080 here is what lets "web" take it in the next step.
    ASSERT_TRUE(config.ModifyBuildinApplication(http));
    // Unchanged ports are not tested, even when another entry claims them too.
    ASSERT_TRUE(config.AddCustomerApplication(PortApp(L"web", "8080")));
    // Written straight into the list through the returned reference, past the checks, so that HTTP
    // and "web" both hold 8080.
    config.GetBuildinConfigs()[0].ports = "80,8080";  // as an old file might hold
    http = config.GetBuildinConfigs()[0];
    http.maxFlows = 20;
    // Name and enable are set to other values to show that this call does not take them over: the
    // entry is found by its appType, and only settings such as maxFlows, transType and ports are
    // copied. Enabling goes through EnableApplication instead.
    http.name = L"ignored";
    http.enable = false;
    http.transType = 3;
    ASSERT_TRUE(config.ModifyBuildinApplication(http));
    EXPECT_EQ(config.GetBuildinConfigs()[0].maxFlows, 20u);
    EXPECT_EQ(config.GetBuildinConfigs()[0].transType, 3);
    EXPECT_EQ(config.GetBuildinConfigs()[0].name, L"HTTP");
    EXPECT_TRUE(config.GetBuildinConfigs()[0].enable);

    ApplicationConfig unknown = PortApp(L"x", "1");
    // No built-in entry has this id, so there is nothing to modify, whatever the name and ports.
    unknown.appType = 1099;
    EXPECT_FALSE(config.ModifyBuildinApplication(unknown));
    EXPECT_STREQ(config.GetLastError(), L"Unkown Error!");

    // Customer entries: rename, clash, unknown, same name elsewhere.
    ApplicationConfig renamed = PortApp(L"web2", "8080");
    // HTTP also lists 8080 at this point, but "web" held it before the call, so the port is not
    // new and the rename passes.
    ASSERT_TRUE(config.ModifyCustomerApplication(L"web", renamed));
    // "DNS" is a built-in name: names have to be unique across both lists, not just among the
    // user's entries.
    EXPECT_FALSE(config.ModifyCustomerApplication(L"web2", PortApp(L"DNS", "5000")));
    EXPECT_STREQ(config.GetLastError(), L"The application with the same name already exists!");
    EXPECT_FALSE(config.ModifyCustomerApplication(L"web2", PortApp(L"web2", "53")));
    EXPECT_STREQ(config.GetLastError(), L"The port \"53\" is used by other application already!");
    EXPECT_FALSE(config.ModifyCustomerApplication(L"nobody", PortApp(L"nobody", "5000")));
    EXPECT_STREQ(config.GetLastError(), L"Unkown Error!");
    EXPECT_FALSE(config.AddCustomerApplication(PortApp(L"smelly", "5000")));
    EXPECT_STREQ(config.GetLastError(), L"The application with the same name already exists!");

    // A whole record replaces the entry, with a copy of its smell filter.
    ApplicationConfig smell = SmellApp(L"smelly");
    smell.smellCount = 9;
    ASSERT_TRUE(config.ModifyCustomerApplication(L"smelly", smell));
    EXPECT_EQ(config.GetCustomerConfigs()[0].smellCount, 9);
    // The list must hold its own filter, because the local record frees its one at the end of the
    // test.
    EXPECT_NE(config.GetCustomerConfigs()[0].smellFilter, smell.smellFilter);

    ASSERT_TRUE(config.DeleteCustomerApplication(L"smelly"));
    EXPECT_FALSE(config.DeleteCustomerApplication(L"smelly"));
    EXPECT_STREQ(config.GetLastError(), L"Unkown Error!");
    EXPECT_EQ(Names(config.GetCustomerConfigs()), std::vector<std::wstring>{L"web2"});
}

TEST_F(ProtoConfigTest, EnableMoveAndReset) {
    ProtoConfigLocal config;
    LoadNothing(config);
    ASSERT_TRUE(config.AddCustomerApplication(PortApp(L"a", "9001")));
    ASSERT_TRUE(config.AddCustomerApplication(PortApp(L"b", "9002")));
    // Loading from nothing left the mark set; clearing it here makes the next check prove that
    // EnableAllApplications sets it.
    config.SetNeedSave(false);

    ASSERT_TRUE(config.EnableAllApplications(false));
    EXPECT_TRUE(config.IsNeedSave());
    for (const ApplicationConfig& app : config.GetBuildinConfigs()) {
        // "Others" is the one entry that switching everything off leaves on. It can still be
        // disabled by name, as shown below.
        EXPECT_EQ(app.enable, app.appType == APP_OTHERS) << app.name;
    }
    EXPECT_FALSE(config.GetCustomerConfigs()[0].enable);
    ASSERT_TRUE(config.EnableApplication(L"Others", false));
    EXPECT_FALSE(config.GetBuildinConfigs()[5].enable);
    EXPECT_FALSE(config.EnableApplication(L"nobody", true));

    // The flag is the direction: true moves an entry down, false up. A move that has no neighbour
    // to swap with returns false.
    EXPECT_FALSE(config.MoveApplication(L"a", false));  // first, up
    EXPECT_FALSE(config.MoveApplication(L"b", true));   // last, down
    EXPECT_FALSE(config.MoveApplication(L"Others", false));
    EXPECT_FALSE(config.MoveApplication(L"nobody", true));
    ASSERT_TRUE(config.MoveApplication(L"a", true));
    EXPECT_EQ(Names(config.GetCustomerConfigs()), (std::vector<std::wstring>{L"b", L"a"}));
    // "Others" stays last: the entry before it does not swap with it.
    EXPECT_FALSE(config.MoveApplication(L"SMTP", true));
    // Swaps POP3 with SMTP, the last pair that may change places before "Others".
    ASSERT_TRUE(config.MoveApplication(L"POP3", true));
    EXPECT_EQ(Names(config.GetBuildinConfigs()),
              (std::vector<std::wstring>{L"HTTP", L"QQ", L"DNS", L"SMTP", L"POP3", L"Others"}));

    config.GetBuildinConfigs()[0].ports = "81";
    // Three things differ from the table by now: the order, HTTP's ports and the disabled entries.
    // The reset undoes all of them for the built-in list and leaves the user's list in its moved
    // order.
    ASSERT_TRUE(config.ResetBuildinApplications());
    EXPECT_EQ(Names(config.GetBuildinConfigs()), kTableOrder);
    EXPECT_EQ(config.GetBuildinConfigs()[0].ports, "80,8080");
    EXPECT_TRUE(config.GetBuildinConfigs()[5].enable);
    EXPECT_EQ(Names(config.GetCustomerConfigs()), (std::vector<std::wstring>{L"b", L"a"}));

    // The engines' lists stay as they were loaded.
    EXPECT_EQ(Names(config.GetActiveBuildinConfigs()), kTableOrder);
    // "a" and "b" were added after the load, so the active list does not know them; likewise DNS,
    // disabled in the edited list above, stayed enabled here.
    EXPECT_TRUE(config.GetActiveCustomerConfigs().empty());
    EXPECT_TRUE(config.GetActiveBuildinConfigs()[2].enable);
}

TEST_F(ProtoConfigTest, ResetRefusesAPortAUserApplicationHolds) {
    ProtoConfigLocal config;
    LoadNothing(config);
    // SMTP moves off port 25, which a user application then takes.
    ApplicationConfig smtp = config.GetBuildinConfigs()[4];
    smtp.ports = "2525";
    // Must come before the relay is added: while SMTP still holds 25, the relay would be refused.
    ASSERT_TRUE(config.ModifyBuildinApplication(smtp));
    ASSERT_TRUE(config.AddCustomerApplication(PortApp(L"mail relay", "25")));
    config.SetNeedSave(false);

    // Putting SMTP back on 25 would clash with the relay, so the whole reset is refused before any
    // entry is touched. The mark was cleared just above so that a partial change would show up in
    // it.
    EXPECT_FALSE(config.ResetBuildinApplications());
    EXPECT_EQ(std::wstring(config.GetLastError()), L"The port \"25\" is used by other application already!");
    EXPECT_EQ(config.GetBuildinConfigs()[4].ports, "2525") << "nothing reset";
    EXPECT_FALSE(config.IsNeedSave());

    ASSERT_TRUE(config.DeleteCustomerApplication(L"mail relay"));
    ASSERT_TRUE(config.ResetBuildinApplications());
    EXPECT_EQ(config.GetBuildinConfigs()[4].ports, "25");
}

TEST_F(ProtoConfigTest, RecordsOwnTheirSmellFilters) {
    ApplicationConfig original = SmellApp(L"s");
    ApplicationConfig copy = original;
    EXPECT_NE(copy.smellFilter, original.smellFilter);
    copy = original;  // assignment frees the old copy
    // A move hands the filter pointer over and leaves null in the source. Without the null both
    // records would free the same filter.
    ApplicationConfig moved = std::move(copy);
    EXPECT_EQ(copy.smellFilter, nullptr);
    EXPECT_EQ(moved.smellFilter->GetRuleDatas()[0]->GetSummary(), L"BitTorrent protocol");
    std::vector<ApplicationConfig> list(3, original);  // the sanitizer watches every copy
    // The swap runs through move construction and move assignment, so three filters change hands
    // and each must still be freed once.
    std::swap(list[0], list[2]);
}

TEST_F(ProtoConfigTest, ShippedDefaultsLoadThroughTheManager) {
    const std::string shipped = std::string(TARVINE_TEST_DIR) + "/../probecore/config/data/";
    for (const char* name : {"filter.dft", "graph.dft", "protocol.dft"}) {
        // The defaults are placed under config/ of the base directory that the manager is given
        // below.
        WriteFile(Path("config/") + name, ReadFile(shipped + name));
    }
    {
        // The manager ends with this block, so the check for written files also covers anything
        // its destruction might write.
        ConfigManagerLocal manager;
        manager.SetBaseDir(m_dir.Path());
        manager.LoadAll();
        EXPECT_NE(manager.GetFilterConfig()->GetFilter(L"HTTP"), nullptr);
        EXPECT_FALSE(manager.GetGraphConfig()->GetGraphs().empty());
        EXPECT_EQ(Names(manager.GetProtoConfig()->GetActiveBuildinConfigs()), kTableOrder);
    }
    // Nothing changed, so nothing was written: the next start reads the defaults again.
    for (const char* name : {"filter.xml", "graph.xml", "protocol.xml"}) {
        EXPECT_FALSE(Exists(Path("config/") + name)) << name;
    }
}

// The application protocols took every name the other editors refuse, stored them raw
// and loaded them again without a word. Adding and renaming refuse them now, and a
// protocol.xml holding them is read without them (the manager names the file).
TEST_F(ProtoConfigTest, NamesTheEditorsRefuseAreRefusedEverywhere) {
    // In order: a blank Braille cell, a leading space, a trailing ideographic space, a
    // right-to-left override inside the name, an empty name, and 51 characters, one more than
    // allowed.
    const std::wstring kRefused[] = {L"\u2800", L" lead", L"x\u3000", L"a\u202Eb", L"", std::wstring(51, L'n')};
    ProtoConfigLocal config;
    LoadNothing(config);
    ASSERT_TRUE(config.AddCustomerApplication(PortApp(L"Kept", "7000")));
    config.SetNeedSave(false);
    uint16_t port = 7100;
    for (const std::wstring& name : kRefused) {
        // Each try gets a free port of its own (7100 to 7105), so that only the name can be the
        // reason for the refusal.
        const std::string ports = std::to_string(port++);
        EXPECT_FALSE(config.AddCustomerApplication(PortApp(name, ports)));
        // The one message of every editor of a kept name.
        EXPECT_EQ(wxString(config.GetLastError()),
                  NameRefusalMessage(name, kMaxApplicationName, "The name of an application must be 1 - 50 characters."));
        // Keeps the entry's own port 7000, so here too nothing but the name can fail.
        EXPECT_FALSE(config.ModifyCustomerApplication(L"Kept", PortApp(name, "7000")));
    }
    EXPECT_EQ(Names(config.GetCustomerConfigs()), (std::vector<std::wstring>{L"Kept"}));
    EXPECT_FALSE(config.IsNeedSave());
    // Exactly 50 characters is the longest name accepted, the other side of the 51 refused above.
    EXPECT_TRUE(config.AddCustomerApplication(PortApp(std::wstring(50, L'n'), "7200")));
    // An NFD name is composed, as every editor keeps it, not refused.
    EXPECT_TRUE(config.AddCustomerApplication(PortApp(L"cafe\u0301", "7210")));
    // The entry was added with a separate combining accent but is found under the composed
    // spelling, and the new name is composed in the same way before it is kept.
    EXPECT_TRUE(config.ModifyCustomerApplication(L"caf\u00e9", PortApp(L"cafe\u0301 2", "7210")));
    EXPECT_EQ(config.GetCustomerConfigs().back().name, L"caf\u00e9 2");

    // Stored past the editor (an older program, a hand edit): left out when read.
    ProtoConfigLocal writer;
    LoadNothing(writer);
    ASSERT_TRUE(writer.AddCustomerApplication(PortApp(L"Kept", "7000")));
    port = 7100;
    for (const std::wstring& name : kRefused) {
        // Pushed into the list directly, because AddCustomerApplication would refuse these names
        // and none would reach the file.
        writer.GetCustomerConfigs().push_back(PortApp(name, std::to_string(port++)));
    }
    writer.GetCustomerConfigs().push_back(PortApp(L"HTTP", "7300"));  // a built-in's name
    writer.GetCustomerConfigs().push_back(PortApp(L"Kept", "7400"));  // again: the last one stays
    writer.GetCustomerConfigs().push_back(PortApp(L"cafe\u0301", "7500"));  // kept composed
    ASSERT_TRUE(writer.Save(Path("protocol.xml")));
    const std::string bytes = ReadFile(Path("protocol.xml"));
    ProtoConfigLocal read;
    ASSERT_TRUE(read.Load(Path("protocol.xml")));
    EXPECT_EQ(Names(read.GetCustomerConfigs()), (std::vector<std::wstring>{L"Kept", L"caf\u00e9"}));
    // Of the two entries named "Kept" the later one wins, so the port is 7400 and not 7000.
    EXPECT_EQ(read.GetCustomerConfigs()[0].ports, "7400");
    EXPECT_EQ(Names(read.GetActiveCustomerConfigs()), (std::vector<std::wstring>{L"Kept", L"caf\u00e9"}));
    EXPECT_EQ(Names(read.GetBuildinConfigs()), kTableOrder);
    // Six refused names, the one that repeats the built-in "HTTP" and the earlier "Kept" make 8.
    // The name that was only composed is kept and does not count.
    EXPECT_EQ(read.GetLeftOutOnLoad(), std::size(kRefused) + 2);
    // Leaving entries out happens in memory only: loading must not rewrite the user's file.
    EXPECT_TRUE(ReadFile(Path("protocol.xml")) == bytes);
}

}  // namespace
