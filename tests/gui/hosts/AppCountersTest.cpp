/*
 * Checks what the application views show and decide by handing them fake applications, flows and a
 * fake name table, then comparing the resulting text, widths and flags. Counter tables turn a
 * record into labelled rows, and the registry picks by application name which tables are created.
 * Learnt address and name pairs pass through LearntEntry, which takes or refuses a name, and
 * AddToNameTable, which stores them and asks about duplicates through callbacks. The remaining
 * tests cover the state a tree item carries from one refresh to the next, tab selection, and the
 * conversion of recorded URLs for the browser.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

#include "basekit/text/DisplayText.h"
#include "basekit/text/Utf8Codec.h"
#include "gui/hosts/AddressListCtrl.h"
#include "gui/hosts/AppCounters.h"
#include "gui/hosts/AppFlowPanel.h"
#include "gui/hosts/AppGuiObject.h"
#include "gui/hosts/AppNavTree.h"
#include "gui/hosts/HttpPageGrid.h"
#include "probecore/include/EditableName.h"
#include "probecore/include/INameTable.h"
#include "tests/gui/hosts/AppFakes.h"

// The decisions of the application views that need no window: counter tables over
// records with known figures, the factories, the tree item's looks, the tab kept
// across applications, learnt names into the name table and URLs for the browser.
namespace {

using apptest::FakeApp;
using apptest::FakeFlow;

// A TCP flow 10.0.0.1:40000 -> 10.0.0.2:80 with different figures per direction.
std::unique_ptr<FakeFlow> TcpFlow() {
    // Each map is keyed by field id and holds only what a test needs. Tests may change the maps
    // after a counter has been built on the flow.
    auto flow = std::make_unique<FakeFlow>();
    flow->bools = {{AppFlow::FLOW_BOOL_TCP, true}, {AppFlow::FLOW_BOOL_ACTIVE, true}};
    // The lengths are passed explicitly because the bytes contain zeros. Without the 4, the first
    // address would end after its 0x0a byte and no longer have the length of an IPv4 address.
    flow->strings = {{AppFlow::FLOW_STRING_CLIENT_IP, std::string("\x0a\x00\x00\x01", 4)},
                     {AppFlow::FLOW_STRING_SERVER_IP, std::string("\x0a\x00\x00\x02", 4)},
                     {AppFlow::FLOW_STRING_CLIENT_MAC, std::string("\x02\x00\x00\x00\x00\x01", 6)},
                     {AppFlow::FLOW_STRING_SERVER_MAC, std::string("\x02\x00\x00\x00\x00\x02", 6)}};
    // The two windows to the client are all ones, the value shown as "N/A", while those to the
    // server are ordinary numbers. One flow thus covers both outcomes.
    flow->ints = {{AppFlow::FLOW_INT_CLIENT_PORT, 40000},         {AppFlow::FLOW_INT_SERVER_PORT, 80},
                  {AppFlow::FLOW_INT_MAX_WINDOW_TO_SERVER, 65535}, {AppFlow::FLOW_INT_MIN_WINDOW_TO_SERVER, 1024},
                  {AppFlow::FLOW_INT_MAX_WINDOW_TO_CLIENT, 0xFFFFFFFF}, {AppFlow::FLOW_INT_MIN_WINDOW_TO_CLIENT, 0xFFFFFFFF},
                  {AppFlow::FLOW_INT_MAX_LENGTH, 1514},            {AppFlow::FLOW_INT_RETRIES, 3}};
    // The figures differ by direction, 7 against 5000 packets and 900 against 2048 bytes, so a
    // table that reads the wrong side fails. The setup time is in nanoseconds: 3000000 shows as "3
    // ms".
    flow->u64s = {{AppFlow::FLOW_U64_PACKETS_TO_SERVER, 7}, {AppFlow::FLOW_U64_PACKETS_TO_CLIENT, 5000},
                  {AppFlow::FLOW_U64_BYTES_TO_SERVER, 900},  {AppFlow::FLOW_U64_BYTES_TO_CLIENT, 2048},
                  {AppFlow::FLOW_U64_SETUP_TIME, 3000000}};
    return flow;
}

}  // namespace

TEST(AppCounters, GeneralRoundsStatisticsToTheNearestCount) {
    FakeApp app;
    // The values sit at the edges of rounding: 2.5 packets show as 3, 2.49 retries as 2, and
    // 12.345 as 12.35%. A negative count of -1 shows as 0, and 2048 bytes give 2.00 KB.
    app.statistics = {{AppObject::APP_PACKETS, 2.5},   {AppObject::APP_BYTES, 2048.0},
                      {AppObject::APP_CURRENT_UTILIZATION, 12.345}, {AppObject::APP_MAX_BANDWIDTH, 1.5},
                      {AppObject::APP_RETRIES, 2.49},  {AppObject::APP_TOTAL_FLOWS, 1234567.0},
                      {AppObject::APP_CURRENT_FLOWS, -1.0}};
    AppObjCounter counter(&app);
    EXPECT_EQ(counter.GetTitle(), "General");
    EXPECT_EQ(counter.GetFirstWidth(), 350);
    EXPECT_EQ(counter.GetSecondWidth(), 350);
    ASSERT_EQ(counter.GetLabelCount(), 12);
    // A selection of the twelve rows. Recycled Flows has no statistic set above and is expected to
    // show 0, not an empty cell.
    const struct {
        int row;
        const char* label;
        const char* value;
    } rows[] = {
        {0, "Packets", "3"},           {1, "Bytes", "2.00 KB"},         {2, "Current Utilization", "12.35%"},
        {6, "Max Bandwidth", "1.50 kbps"}, {8, "Retries", "2"},          {9, "Total Flows", "1,234,567"},
        {10, "Current Flows", "0"},    {11, "Recycled Flows", "0"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(counter.GetLabel(row.row), row.label) << row.row;
        EXPECT_EQ(counter.GetValue(row.row), row.value) << row.label;
    }
    EXPECT_EQ(counter.GetValue(12), "") << "past the rows";
    EXPECT_EQ(counter.GetValue(-1), "");
}

TEST(AppCounters, DnsAndHttpTablesIndentAndMapTheirStatistics) {
    FakeApp app;
    // Every id gets a value that spells out its own number, so a row's text tells which statistic
    // it read: "16,000" can only come from 1016.
    for (uint32_t id = 1000; id <= 1025; ++id) {
        app.statistics[id] = double(id - 1000) * 1000.0;  // statistic 1000 + k shows k,000
    }
    AppObjDnsCounter dns(&app);
    ASSERT_EQ(dns.GetLabelCount(), 17);
    EXPECT_EQ(dns.GetLabel(0), "Total Queries");
    // Nesting is shown by four leading blanks per level, which are part of the label text. Forward
    // Queries is two levels deep and so starts with eight.
    EXPECT_EQ(dns.GetLabel(1), "    Standard Queries");
    EXPECT_EQ(dns.GetLabel(2), "        Forward Queries");
    EXPECT_EQ(dns.GetLabel(3), "        Reverse Queries");
    EXPECT_EQ(dns.GetLabel(16), "    Name Out Of Zone");
    EXPECT_EQ(dns.GetValue(0), "0");
    EXPECT_EQ(dns.GetValue(16), "16,000");

    AppObjHttpCounter http(&app);
    // The 26 ids from 1000 to 1025 without 1004 make 25 rows. Up to row 3 the id is 1000 plus the
    // row, from row 4 on it is 1001 plus the row, so row 24 reads 1025.
    ASSERT_EQ(http.GetLabelCount(), 25);
    EXPECT_EQ(http.GetLabel(5), "Client Errors") << "not indented";
    EXPECT_EQ(http.GetLabel(18), "Server Errors");
    EXPECT_EQ(http.GetLabel(14), "    Confict");
    EXPECT_EQ(http.GetValue(3), "3,000") << "PUT is statistic 1003";
    EXPECT_EQ(http.GetValue(4), "5,000") << "1004 (the page count) is skipped";
    EXPECT_EQ(http.GetValue(24), "25,000");
}

TEST(AppCounters, FlowTablesHaveTheirTcpRowsOnlyForTcpFlows) {
    std::unique_ptr<FakeFlow> tcp = TcpFlow();
    // No TCP flag is set on this flow, and that alone makes it count as UDP in the table below.
    FakeFlow udp;
    udp.ints[AppFlow::FLOW_INT_CLIENT_PORT] = 5353;
    // The host tables lose their two window rows and the global table its setup time and retries.
    // These are the last rows in each, so the rows before them keep their numbers for either kind
    // of flow.
    const struct {
        FakeFlow* flow;
        int hostRows;
        int globalRows;
    } cases[] = {{tcp.get(), 8, 10}, {&udp, 6, 8}};
    for (const auto& c : cases) {
        AppFlowClientCounter client(LoneFlow(c.flow), nullptr);
        AppFlowServerCounter server(LoneFlow(c.flow), nullptr);
        AppFlowGlobalCounter global(LoneFlow(c.flow));
        EXPECT_EQ(client.GetLabelCount(), c.hostRows);
        EXPECT_EQ(server.GetLabelCount(), c.hostRows);
        EXPECT_EQ(global.GetLabelCount(), c.globalRows);
        // Row 7 is the last one that both kinds of flow have, and it names the protocol.
        EXPECT_EQ(global.GetValue(7), c.hostRows == 8 ? "TCP" : "UDP");
    }

    AppFlowClientCounter client(LoneFlow(tcp.get()), nullptr);
    AppFlowServerCounter server(LoneFlow(tcp.get()), nullptr);
    EXPECT_EQ(client.GetTitle(), "Client");
    EXPECT_EQ(server.GetTitle(), "Server");
    EXPECT_EQ(client.GetFirstWidth(), 100);
    EXPECT_EQ(client.GetSecondWidth(), 130);
    // The client's table reads the figures to the server and the server's table those to the
    // client, for packets and bytes as well as for windows. That is why 65,535 stands on the
    // client's side.
    const struct {
        int row;
        const char* client;
        const char* server;
    } rows[] = {
        {0, "10.0.0.1", "10.0.0.2"},  // no resolver: the address text
        {1, "10.0.0.1", "10.0.0.2"},
        {2, "02:00:00:00:00:01", "02:00:00:00:00:02"},
        {3, "40000", "80"},
        {4, "7", "5,000"},             // sent: client to server, server to client
        {5, "900 B", "2.00 KB"},
        {6, "65,535", "N/A"},          // a window of all ones is none
        {7, "1,024", "N/A"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(client.GetValue(row.row), row.client) << client.GetLabel(row.row);
        EXPECT_EQ(server.GetValue(row.row), row.server) << server.GetLabel(row.row);
    }

    AppFlowGlobalCounter global(LoneFlow(tcp.get()));
    EXPECT_EQ(global.GetValue(3), "Active");
    EXPECT_EQ(global.GetValue(4), "1,514");
    EXPECT_EQ(global.GetValue(8), "3 ms");
    EXPECT_EQ(global.GetValue(9), "3");
    // The flow is changed after the counter was built. A counter must not cache its values, and
    // the flow has to outlive it.
    tcp->bools[AppFlow::FLOW_BOOL_ACTIVE] = false;
    EXPECT_EQ(global.GetValue(3), "Completed") << "values are read at each paint";
}

TEST(AppCounters, SetupTimeInMilliseconds) {
    // The time is rounded to five decimals of a millisecond and then loses its trailing zeros. For
    // 12345678 ns, 12.345678 becomes 12.34568; 999 ns is 0.000999, rounds to 0.00100 and shows as
    // 0.001; 5999999 ns rounds up to a plain 6. The largest 64-bit value stands for no time.
    const struct {
        uint64_t ns;
        const char* text;
    } cases[] = {
        {3000000, "3 ms"},           {1500000, "1.5 ms"},     {999, "0.001 ms"},
        {12345678, "12.34568 ms"},   {5999999, "6 ms"},       {999999, "1 ms"},
        {4, "0 ms"},                 {0, "0 ms"},             {1234567890123ull, "1,234,567.89012 ms"},
        {UINT64_MAX, "N/A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatSetupTime(c.ns), c.text) << c.ns;
    }
}

TEST(AppCounters, ProtocolFieldsOfDnsHttpAndQqFlows) {
    FakeFlow flow;
    // Field numbers are shared between protocols: DNS and HTTP tables read the same numbers and
    // give them their own meaning. One flow can therefore feed all three tables.
    flow.strings = {{5, "www.example.com"}, {6, "404 Not Found"}, {7, "curl/8"}, {8, "nginx"}};
    flow.ints = {{11, 2}, {12, 5}, {13, 1}};
    AppFlowHttpCounter http(LoneFlow(&flow));
    EXPECT_EQ(http.GetTitle(), "HTTP");
    EXPECT_EQ(http.GetValue(0), "www.example.com");
    // The ints are read out of order, 11, 13, 12 for rows 1 to 3. The values 2, 5 and 1 are all
    // different, so swapping two of them would show.
    EXPECT_EQ(http.GetValue(1), "2") << "GET is int 11";
    EXPECT_EQ(http.GetValue(2), "1") << "POST is int 13";
    EXPECT_EQ(http.GetValue(3), "5") << "PUT is int 12";
    EXPECT_EQ(http.GetValue(5), "nginx");
    EXPECT_EQ(http.GetValue(6), "curl/8");

    AppFlowDnsCounter dns(LoneFlow(&flow));
    EXPECT_EQ(dns.GetTitle(), "DNS");
    EXPECT_EQ(dns.GetValue(1), "2");
    EXPECT_EQ(dns.GetValue(4), "nginx");

    // The first number is shown without thousands separators, unlike the counts elsewhere. The
    // second is hexadecimal padded to four digits: 3413 is 13 * 256 + 85, so 0x0D55. A zero in the
    // third shows as N/A.
    flow.ints = {{11, 123456}, {12, 3413}, {13, 0}};
    AppFlowQQCounter qq(LoneFlow(&flow));
    EXPECT_EQ(qq.GetValue(0), "123456");
    EXPECT_EQ(qq.GetValue(1), "0x0D55");
    EXPECT_EQ(qq.GetValue(2), "N/A");
    // With the fields gone, the same counter shows N/A, so an absent number is told apart from a
    // real one.
    flow.ints.clear();
    EXPECT_EQ(qq.GetValue(0), "N/A");
    EXPECT_EQ(qq.GetValue(1), "N/A");
}

TEST(AppCounters, AddressesFromEngineBytesOnlyOfKnownLengths) {
    // The length alone decides the kind: 4 bytes are IPv4, 6 a MAC address and 16 IPv6, whatever
    // the bytes hold.
    EXPECT_EQ(FlowAddress(std::string("\x0a\x00\x00\x01", 4)).kind, Address::IPV4);
    EXPECT_EQ(FlowAddress(std::string(6, '\x02')).kind, Address::MAC);
    EXPECT_EQ(FlowAddress(std::string(16, '\x20')).kind, Address::IPV6);
    // Lengths beside and between the accepted ones, the empty string included. They must give an
    // address of no kind and size 0, not one that is cut or padded.
    for (const size_t length : {0, 1, 5, 8, 15, 17, 32}) {
        const Address address = FlowAddress(std::string(length, '\x01'));
        EXPECT_EQ(address.kind, Address::NONE) << length;
        EXPECT_EQ(address.Size(), 0u) << length;
    }
}

TEST(AppGuiObjects, TheRegistryFindsExactNamesAndFallsBackToTheDefault) {
    AppGuiObjectRegistry registry(nullptr);
    // typeid on the dereferenced pointer gives the class of the actual object and not that of the
    // pointer's declared type.
    EXPECT_EQ(typeid(*registry.Get("DNS")), typeid(AppGuiObjDns));
    EXPECT_EQ(typeid(*registry.Get("HTTP")), typeid(AppGuiObjHttp));
    EXPECT_EQ(typeid(*registry.Get("QQ")), typeid(AppGuiObjQQ));
    // Case and a trailing blank count, so "dns" and "HTTP " do not match. The pointers are
    // compared, which shows that the fallback is the one shared default object and not a new one.
    for (const char* other : {"dns", "Http", "HTTP ", "POP3", "Others", ""}) {
        EXPECT_EQ(registry.Get(other), registry.GetDefault()) << other;
    }

    // The summaries: DNS and HTTP narrow "General" beside their own table.
    FakeApp app;
    // Widths are listed flat, first and second column of each table in turn: {200, 180, 200, 200}
    // is "General" at 200 and 180, then the application's own table at 200 and 200. Alone,
    // "General" keeps 350 and 350.
    const struct {
        const char* name;
        std::vector<wxString> titles;
        std::vector<int> widths;
    } cases[] = {
        {"DNS", {"General", "DNS Statistics"}, {200, 180, 200, 200}},
        {"HTTP", {"General", "HTTP Statistics"}, {200, 180, 200, 200}},
        {"QQ", {"General"}, {350, 350}},
        {"POP3", {"General"}, {350, 350}},
    };
    for (const auto& c : cases) {
        std::vector<GroupCounter*> counters;
        registry.Get(c.name)->CreateAppCounters(&app, counters);
        std::vector<wxString> titles;
        std::vector<int> widths;
        for (GroupCounter* counter : counters) {
            titles.push_back(counter->GetTitle());
            widths.push_back(counter->GetFirstWidth());
            widths.push_back(counter->GetSecondWidth());
            // The vector holds plain pointers and the caller owns the counters, so each is deleted
            // once its title and widths are copied.
            delete counter;
        }
        EXPECT_EQ(titles, c.titles) << c.name;
        EXPECT_EQ(widths, c.widths) << c.name;
    }

    // A flow: client, server, global, then the application's own.
    FakeFlow flow;
    // The order is checked along with the titles. An application without its own table, such as
    // SMTP, gets just the three common ones.
    const struct {
        const char* name;
        std::vector<wxString> titles;
    } flowCases[] = {
        {"DNS", {"Client", "Server", "Global", "DNS"}},
        {"HTTP", {"Client", "Server", "Global", "HTTP"}},
        {"QQ", {"Client", "Server", "Global", "QQ"}},
        {"SMTP", {"Client", "Server", "Global"}},
    };
    for (const auto& c : flowCases) {
        std::vector<GroupCounter*> counters;
        registry.Get(c.name)->CreateFlowCounters(LoneFlow(&flow), counters);
        std::vector<wxString> titles;
        for (GroupCounter* counter : counters) {
            titles.push_back(counter->GetTitle());
            delete counter;
        }
        EXPECT_EQ(titles, c.titles) << c.name;
    }
}

TEST(AppTreeItem, CountLabelColourAndActivity) {
    // One item is used throughout because each Refresh is compared with what the previous one left
    // behind. The calls cannot be reordered without changing the expected results.
    AppTreeItemState item("HTTP - World Wide Web");

    AppTreeItemState::Look look = item.Refresh(0, 0, 0);
    EXPECT_FALSE(look.textChanged) << "nothing yet: the plain label stays";
    EXPECT_FALSE(look.active);

    // The arguments are the count, the packets so far and the time of the last frame in
    // nanoseconds. The packets rise from 0 to 10, which makes the item active.
    look = item.Refresh(3, 10, 5e9);
    EXPECT_TRUE(look.textChanged);
    EXPECT_EQ(look.text, "HTTP - World Wide Web (3)");
    EXPECT_TRUE(look.blue);
    EXPECT_TRUE(look.active) << "the first refresh with packets";

    look = item.Refresh(3.2, 10, 5e9);
    EXPECT_FALSE(look.textChanged) << "the count did not change";
    EXPECT_FALSE(look.active) << "no packet since the previous refresh";

    // Steady traffic seen at a long refresh interval: the last frame moved by
    // more than two seconds, and it is still activity.
    look = item.Refresh(2.6, 40, 12e9);
    EXPECT_FALSE(look.textChanged) << "2.6 rounds to the 3 shown";
    EXPECT_EQ(look.text, "HTTP - World Wide Web (3)");
    EXPECT_TRUE(look.active);

    // The fall from 40 packets to 0 is no activity, but it has to become the new baseline: the
    // next refresh treats 5 packets as new although 5 is below 40 and the time went back from 12e9
    // to 1e9.
    look = item.Refresh(0, 0, 0);
    EXPECT_TRUE(look.textChanged) << "after a reset";
    EXPECT_EQ(look.text, "HTTP - World Wide Web");
    EXPECT_FALSE(look.blue);
    EXPECT_FALSE(look.active);
    look = item.Refresh(0, 5, 1e9);
    EXPECT_TRUE(look.active) << "a re-analysed trace whose times recur is active again";
}

TEST(AppPanels, TheTabInFrontStaysWhenTheNextApplicationHasIt) {
    // The results follow the smaller of the remembered index and the last page, and anything below
    // 1 gives -1. Index 2 with two pages gives 1; index 5 with a single page comes down to 0 and
    // so to -1.
    const struct {
        int remembered;
        int pages;
        int selected;
    } cases[] = {
        {2, 3, 2},   // "Resolved Addresses" -> "Visited Pages"
        {2, 2, 1},   // -> "Flows" of an application without extra pages
        {1, 2, 1},   // "Flows" stays
        {0, 3, -1},  // "Summary": nothing to select
        {-1, 2, -1},
        {5, 1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RetainedPageIndex(c.remembered, c.pages), c.selected) << c.remembered << " of " << c.pages;
    }
}

// --- learnt names into the name table ------------------------------------------

namespace {

// A name table of the IP kind with a limit; records the replace flags it got.
class FakeNameTable : public INameTable {
public:
    // The operations these tests do not use return fixed results; adding an entry and looking up a
    // name have real behaviour.
    bool LoadFile(const std::string&) override { return true; }
    bool Save(const std::string&) override { return true; }
    bool ExportAll(const std::string&, EntryNameType) override { return false; }
    bool Export(const std::string&, EntryNameType, const std::vector<std::wstring>&) override { return false; }
    std::unique_ptr<FileImport> NewImport(const std::string&) override { return nullptr; }
    const std::vector<EntryName>& GetEntries(EntryNameType) const override { return entries; }
    ResultCode AddEntry(EntryNameType kind, const EntryName& item, bool replace) override {
        EXPECT_EQ(kind, ENTRY_NAME_IP);
        // Noted before the outcome is known, so refused and duplicate attempts count too. The
        // full-table test relies on this to see where the run stopped.
        replaces.push_back(replace);
        // Duplicates are looked for before the limit is checked. An existing address can thus
        // still be replaced when the table is full, and without the replace flag it is reported as
        // existing, with the old name kept.
        for (EntryName& entry : entries) {
            if (entry.entry == item.entry) {
                if (!replace) {
                    return RESULT_ITEM_EXISTS;
                }
                entry = item;
                return RESULT_OK;
            }
        }
        if (entries.size() >= limit) {
            return RESULT_TOO_MANY_ITEMS;
        }
        entries.push_back(item);
        return RESULT_OK;
    }
    ResultCode ModifyEntry(EntryNameType, const std::wstring&, const EntryName&) override { return RESULT_OK; }
    ResultCode DeleteEntry(EntryNameType, const std::wstring&) override { return RESULT_OK; }
    std::wstring GetName(EntryNameType, const std::wstring& address) const override {
        for (const EntryName& entry : entries) {
            if (entry.entry == address) {
                return entry.name;
            }
        }
        return L"";
    }
    // A fixed text, which the full-table test expects to reach the refused callback unchanged.
    const wchar_t* GetLastError() const override { return L"The name table is full."; }

    std::vector<EntryName> entries;
    std::vector<bool> replaces;
    // More than any test adds, so only a test that lowers it meets a full table.
    size_t limit = 100;
};

// The first address is new in the duplicates test and the other two exist already, so a question
// can arise before the second and third entry only.
const std::vector<ResolvedAddress> kLearnt = {
    {"10.0.0.1", "one.example"}, {"10.0.0.2", "two.example"}, {"10.0.0.3", "three.example"}};

}  // namespace

TEST(ResolvedAddresses, DuplicatesAreAskedOverwrittenOrSkipped) {
    using Answer = OverwriteAnswer;
    const struct {
        const char* what;
        std::vector<std::pair<Answer, bool>> answers;  // (answer, do not ask again) per question
        int count;
        std::vector<std::wstring> names;  // of 10.0.0.2 and 10.0.0.3 afterwards
        bool stopped;
    } cases[] = {
        {"No, do not ask: the second duplicate is skipped silently", {{Answer::no, true}}, 1, {L"old2", L"old3"}, false},
        {"Yes, do not ask: every later duplicate is overwritten", {{Answer::yes, true}}, 3,
         {L"two.example", L"three.example"}, false},
        {"Yes then No, asked each time", {{Answer::yes, false}, {Answer::no, false}}, 2, {L"two.example", L"old3"},
         false},
        {"Stop: the run ends at the first duplicate, what came before stays", {{Answer::stop, false}}, 1,
         {L"old2", L"old3"}, true},
        {"Stop with the box ticked: the same", {{Answer::stop, true}}, 1, {L"old2", L"old3"}, true},
        {"Yes, then stop at the second", {{Answer::yes, false}, {Answer::stop, false}}, 2, {L"two.example", L"old3"},
         true},
    };
    for (const auto& c : cases) {
        FakeNameTable table;
        table.entries = {{L"10.0.0.2", L"old2", 0}, {L"10.0.0.3", L"old3", 0}};
        size_t asked = 0;
        std::vector<wxString> askedFor;
        NameTableQuestions questions;
        questions.overwrite = [&](const wxString& address, bool& doNotAsk) {
            askedFor.push_back(address);
            // at() throws when there are more questions than answers, so an unwanted question
            // fails the test instead of reading past the list. The comparison of asked with the
            // size below catches too few.
            const auto answer = c.answers.at(asked++);
            doNotAsk = answer.second;
            return answer.first;
        };
        questions.refused = [&](const wxString&) { ADD_FAILURE() << c.what; };
        const NameTableAdded done = AddToNameTable(table, kLearnt, questions);
        EXPECT_EQ(done.added, c.count) << c.what;
        EXPECT_EQ(done.stopped, c.stopped) << c.what;
        EXPECT_EQ(asked, c.answers.size()) << c.what;
        EXPECT_EQ(askedFor.front(), "10.0.0.2") << c.what;
        EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"one.example") << c.what;
        EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.2"), c.names[0]) << c.what;
        EXPECT_EQ(table.GetName(ENTRY_NAME_IP, L"10.0.0.3"), c.names[1]) << c.what;
    }
}

TEST(ResolvedAddresses, AFullTableEndsTheRunWithItsMessage) {
    FakeNameTable table;
    table.limit = 1;
    wxString refused;
    int questions = 0;
    NameTableQuestions ask;
    // The comma expression counts the question and then answers yes. No address occurs twice, so
    // the count has to stay 0.
    ask.overwrite = [&](const wxString&, bool&) { return ++questions, OverwriteAnswer::yes; };
    ask.refused = [&](const wxString& message) { refused = message; };
    EXPECT_EQ(AddToNameTable(table, kLearnt, ask).added, -1) << "no count message after a refusal";
    EXPECT_EQ(refused, "The name table is full.");
    EXPECT_EQ(table.entries.size(), 1u) << "the entry added before stays";
    EXPECT_EQ(table.replaces.size(), 2u) << "the run stopped at the refused entry";
    EXPECT_EQ(questions, 0);

    // Nothing to add: 0, and the run still ends normally.
    FakeNameTable empty;
    EXPECT_EQ(AddToNameTable(empty, {}, ask).added, 0);
}

// Learnt names used to be cleaned into another name ("zw\u200bsp.test" stored as the
// genuine "zwsp.test") and kept up to 255 characters, which the table's own import
// then refused: a name the name item editor would refuse is refused, never changed,
// and named as the display shows it with why (a refusal once said only "its editor
// refuses it", by the address).
TEST(ResolvedAddresses, NamesTheEditorRefusesAreRefusedAndCounted) {
    // One character over the limit. The cases also hold a name of exactly the limit, which is
    // taken, so both sides of the boundary are covered.
    const std::string a201(kMaxEntryNameChars + 1, 'a');
    // An empty line on a refused name means that only the quoted name at the start of the notice
    // is checked. Positions in the notices start at 1 and count characters, not bytes: in the name
    // with a real U+FFFD, which takes three bytes, the bad byte after it is at position 4.
    const struct {
        std::string name;
        bool taken;
        std::string line;  // of a refused name: what the notice says of it (UTF-8), when the rule settles it
    } cases[] = {
        {"www.example.com", true, ""},
        {"caf\xc3\xa9.example", true, ""},
        {std::string(kMaxEntryNameChars, 'a'), true, ""},
        {"zw\xe2\x80\x8bsp.test", false,  // U+200B zero width space
         "\"zw\\u200bsp.test\": the name holds a character that shows as nothing or moves the text (U+200B at "
         "position 3)."},
        {"evil\xe2\x80\xaetxt.exe.test", false,  // U+202E right-to-left override
         "\"evil\\u202etxt.exe.test\": the name holds a character that shows as nothing or moves the text (U+202E "
         "at position 5)."},
        {std::string("nul\0byte.test", 13), false,
         "\"nul\\x00byte.test\": the name holds a character that shows as nothing or moves the text (U+0000 at "
         "position 4)."},
        {"evil\r\nname.com", false,
         "\"evil\\r\\nname.com\": the name holds a character that shows as nothing or moves the text (U+000D at "
         "position 5)."},
        {" lead.test", false, "\" lead.test\": the name begins or ends with a blank (U+0020 at position 1)."},
        {"trail.test ", false, "\"trail.test \": the name begins or ends with a blank (U+0020 at position 11)."},
        {"trail.test\xe3\x80\x80", false,  // U+3000 ideographic space
         "\"trail.test\\u3000\": a name from the network that shows as another name or holds what shows as "
         "nothing (U+3000 at position 11)."},
        {"\xe2\xa0\x80", false, ""},  // U+2800 braille blank only: named as the rule has it
        {"   ", false,
         "\"   \": the name holds no visible letter, digit, punctuation or symbol (U+0020 at position 1)."},
        {"caf\xe9.example", false,  // not UTF-8
         "\"caf\\xe9.example\": the name holds bytes that are not text (byte 0xE9 at position 4)."},
        {"ok\xef\xbf\xbd\xc3(.test", false,  // a real U+FFFD first, then a cut sequence
         // (the real U+FFFD, which IDNA disallows in a name, written out too)
         "\"ok\\ufffd\\xc3(.test\": the name holds bytes that are not text (byte 0xC3 at position 4)."},
        {"", false, "\"\": the name is empty."},
        {a201, false, "\"" + a201 + "\": the name is longer than 200 characters."},
        {std::string(255, 'a'), false, ""},
    };
    std::vector<ResolvedAddress> rows;
    size_t refused = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each row gets its own address. No row can then run into a duplicate, and the stored
        // names can be looked up by row afterwards.
        rows.emplace_back("10.0.1." + std::to_string(i + 1), cases[i].name);
        EntryName entry;
        RefusedLearntName why;
        EXPECT_EQ(LearntEntry(rows.back(), entry, &why), cases[i].taken) << i << ": " << cases[i].name;
        // Counted from the cases themselves, so the totals below follow when a case is added.
        refused += cases[i].taken ? 0 : 1;
        if (!cases[i].taken) {
            const wxString line = RefusedLearntNameText(why);
            EXPECT_TRUE(line.StartsWith("\"" + wxString(Utf8ToDisplay(cases[i].name)) + "\": ")) << line;
            if (!cases[i].line.empty()) {
                EXPECT_EQ(line, wxString::FromUTF8(cases[i].line)) << i;
            }
        }
    }
    // And a learnt address that is no IPv4 address (the engine writes none).
    RefusedLearntName why;
    EntryName entry;
    // The name is acceptable and the last octet is above 255, so the address alone causes the
    // refusal, and the notice has to say so.
    EXPECT_FALSE(LearntEntry({"10.0.0.256", "www.example.com"}, entry, &why));
    EXPECT_EQ(RefusedLearntNameText(why), "\"www.example.com\": its address \"10.0.0.256\" is no IPv4 address.");

    FakeNameTable table;
    NameTableQuestions ask;
    ask.overwrite = [](const wxString&, bool&) { return ADD_FAILURE(), OverwriteAnswer::no; };
    // This callback is for a refusal by the table, which would end the run. Names turned down
    // beforehand are only counted, so neither callback may be called.
    ask.refused = [](const wxString& message) { ADD_FAILURE() << message; };
    const NameTableAdded done = AddToNameTable(table, rows, ask);
    EXPECT_EQ(done.added, int(std::size(cases) - refused));
    EXPECT_EQ(done.refused, refused);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::wstring stored = table.GetName(ENTRY_NAME_IP, Utf8ToWide(rows[i].first));
        // A refused name must leave no entry at all; a shortened or cleaned form under its address
        // would fail as well.
        EXPECT_EQ(stored, cases[i].taken ? Utf8ToWide(cases[i].name) : std::wstring()) << i;
    }
    // The box says how many were left out, and why in general terms.
    const wxString text = NameTableAddedText(done);
    EXPECT_TRUE(text.StartsWith(wxString::Format("%d addresses have been added to the name table.", done.added)))
        << text;
    EXPECT_NE(text.Find(wxString::Format("%zu learnt names were not added", refused)), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("hidden or layout characters"), wxNOT_FOUND) << text;
    // And names the first of them by name, the rest counted.
    EXPECT_NE(text.Find(wxString::FromUTF8("\n\u2022 ") + wxString::FromUTF8(cases[3].line)), wxNOT_FOUND) << text;
    // The notice names the first kLeftOutNamed refusals and counts the rest, so the number at its
    // end is the difference.
    EXPECT_TRUE(text.EndsWith(wxString::Format("\nAnd %zu more entries.", refused - kLeftOutNamed))) << text;
    // Without refusals the text is the plain count and nothing follows it.
    EXPECT_EQ(NameTableAddedText(NameTableAdded{2, 0, {}, false}), "2 addresses have been added to the name table.");
}

// Add All took learnt wire names as the user's own: from then on the Cyrillic
// "scope.com", the mixed-script "apple.com", "33.com" of two Cyrillic Ze, a name
// with a no-break space and one with an ideographic space showed in every view
// without the marks the wire gives them. A name the wire rule marks is refused,
// with the first character its display writes out; names that show as they are
// are taken.
TEST(ResolvedAddresses, NamesTheWireMarksStayWireNames) {
    const std::wstring marked[] = {
        L"\u0455\u0441\u043E\u0440\u0435.com",        // Cyrillic "scope"
        L"\u0430pple.com",                               // a Cyrillic a
        L"\u0417\u0417.com",                             // "33"
        L"my\u00A0pc.test",                              // a no-break space
        L"ide\u3000sp.test",                             // an ideographic space
        L"\u0261oo\u0261le.com",                         // Latin IPA g
        L"\u13AA\u13F4\u13DF.com",                       // Cherokee "ABC"
        L"\uA4E0\uA4F0\uA4D4.com",                       // Lisu "NET"
        L"\u2C8E\u2CA2.com",                             // Coptic "HP"
        L"\u0455\u0441\u043E\u0440\u0435\u0307.com",  // with a mark
    };
    const std::wstring plain[] = {L"www.example.com", L"\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444",
                                  L"caf\u00E9.example"};
    std::vector<ResolvedAddress> rows;
    for (const std::wstring& name : marked) {
        // The number is taken from the size before the row is added, so addresses start at
        // 10.0.2.1. The plain names below continue the sequence without repeating an address.
        rows.emplace_back("10.0.2." + std::to_string(rows.size() + 1), WideToUtf8(name));
        EntryName entry;
        RefusedLearntName why;
        EXPECT_FALSE(LearntEntry(rows.back(), entry, &why)) << rows.back().second;
        EXPECT_EQ(why.why, RefusedLearntName::marked) << rows.back().second;
        // Has to stop the test at 0: the position starts at 1, and the index in the next line
        // would wrap around.
        ASSERT_GT(why.position, 0u) << rows.back().second;
        EXPECT_EQ(why.character, char32_t(name[why.position - 1]));
        // None of the names contains a backslash, so one in the display text can only come from a
        // character written out as an escape.
        EXPECT_NE(Utf8ToDisplay(rows.back().second).find(L"\\"), std::wstring::npos)
            << "the display marks it too: " << rows.back().second;
        const wxString text = RefusedLearntNameText(why);
        EXPECT_TRUE(text.StartsWith("\"" + wxString(Utf8ToDisplay(rows.back().second)) + "\": ")) << text;
        EXPECT_TRUE(text.Contains(RefusedCharacterText(why.character, why.position))) << text;
        EXPECT_TRUE(text.Contains("shows as another name")) << text;
    }
    // A wholly Cyrillic name that does not pass for a Latin one is taken, as is an accented Latin
    // letter. Letters outside ASCII are thus no reason for refusal in themselves.
    for (const std::wstring& name : plain) {
        rows.emplace_back("10.0.2." + std::to_string(rows.size() + 1), WideToUtf8(name));
        EntryName entry;
        EXPECT_TRUE(LearntEntry(rows.back(), entry)) << rows.back().second;
    }
    FakeNameTable table;
    NameTableQuestions ask;
    ask.overwrite = [](const wxString&, bool&) { return ADD_FAILURE(), OverwriteAnswer::no; };
    ask.refused = [](const wxString& message) { ADD_FAILURE() << message; };
    const NameTableAdded done = AddToNameTable(table, rows, ask);
    EXPECT_EQ(done.added, int(std::size(plain)));
    EXPECT_EQ(done.refused, std::size(marked));
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::wstring stored = table.GetName(ENTRY_NAME_IP, Utf8ToWide(rows[i].first));
        // The marked names were added first, so indices below their number must have no entry and
        // the later ones must be stored unchanged.
        EXPECT_EQ(stored, i < std::size(marked) ? std::wstring() : Utf8ToWide(rows[i].second)) << i;
    }
    EXPECT_NE(NameTableAddedText(done).Find("what shows as another name"), wxNOT_FOUND) << NameTableAddedText(done);
}

// The door both ways, walked over every character the planes in use hold (the
// BMP, the supplementary planes of letters, marks and symbols, tags and
// selectors), set inside a genuine name and after a whole-script look-alike: a
// learnt name is taken exactly when its display from the wire shows it as it is
// and the name editor takes it; a name the display writes out in part is refused
// with the character the rule names, which the display writes out.
TEST(ResolvedAddresses, ANameIsTakenExactlyWhenItsDisplayShowsItAsItIs) {
    // The character under test goes between the two halves. The second pair begins with Cyrillic
    // letters that look like "scope", so it shows whether one more character wrongly lifts the
    // mark from such a name.
    const std::wstring contexts[][2] = {{L"pay", L"pal.com"}, {L"\u0455\u0441\u043e\u0440\u0435", L".com"}};
    size_t taken = 0;
    size_t marked = 0;
    size_t faults = 0;
    for (const auto& context : contexts) {
        // Starts above ASCII and ends after U+E01EF, the last of the supplementary variation
        // selectors.
        for (char32_t c = 0x80; c < 0xE01F0; ++c) {
            if ((c >= 0xD800 && c < 0xE000) || (c >= 0x20000 && c < 0xE0000)) {
                continue;  // no code points; the planes of CJK ideographs and unassigned ones
            }
            // Needs a wchar_t of 32 bits, since characters above U+FFFF must fit in one element.
            // The reported position is also used as an index into this string.
            const std::wstring name = context[0] + std::wstring(1, wchar_t(c)) + context[1];
            const ResolvedAddress row{"10.0.0.1", WideToUtf8(name)};
            const bool asItIs = WithoutLayoutMarks(Utf8ToDisplay(row.second)) == name;
            EntryName entry;
            RefusedLearntName why;
            const bool took = LearntEntry(row, entry, &why);
            // Both conditions are needed: a name can be displayed unchanged and still be one the
            // editor does not take.
            const bool expected = asItIs && IsEditableName(name, kMaxEntryNameChars);
            bool fault = took != expected;
            // The position is tested for 0 and for the end of the name before it is used as an
            // index, and the order of the conditions keeps that access in range. Names refused by
            // the editor's rule alone are not examined for a character.
            if (!asItIs && !took) {
                // Named by a character the display writes out, where it stands.
                fault = fault || why.position == 0 || why.position > name.size() ||
                        why.character != char32_t(name[why.position - 1]) ||
                        (why.why != RefusedLearntName::hidden && why.why != RefusedLearntName::marked);
                ++marked;
            }
            taken += took ? 1 : 0;
            // Every fault is counted, but only the first ten are printed, so one broken rule does
            // not flood the output with thousands of lines.
            if (fault && ++faults <= 10) {
                ADD_FAILURE() << std::hex << "U+" << unsigned(c) << " in " << row.second << ": taken " << took
                              << ", shown as it is " << asItIs << ", named U+" << unsigned(why.character) << " at "
                              << std::dec << why.position;
            }
        }
    }
    EXPECT_EQ(faults, 0u);
    // The lower bounds guard against an empty success: if all names were refused, or none, the
    // comparison above could still agree throughout.
    EXPECT_GT(taken, 1000u) << "the walk takes names";
    EXPECT_GT(marked, 1000u) << "the walk refuses names";
}

TEST(ResolvedAddresses, PairsComplete) {
    EXPECT_TRUE(PairsOfStringTable({}).empty());
    EXPECT_EQ(PairsOfStringTable({"10.0.0.1", "a", "10.0.0.2"}),
              (std::vector<ResolvedAddress>{{"10.0.0.1", "a"}}))
        << "the address without its name is left for the next read";
}

// A recorded URL's bytes as the browser gets them: a byte that is no UTF-8 used to
// blank the whole address ("The page has no address.").
TEST(VisitedPages, BrowserUrlKeepsThePagesOwnBytes) {
    // Valid sequences are decoded and only the stray bytes are percent-encoded. In the third case
    // C3 A9 becomes one letter, while E2 82, a sequence cut short, becomes "%E2%82". The bytes of
    // a real U+FFFD are valid and stay that character.
    const struct {
        std::string bytes;
        wxString text;
    } cases[] = {
        {"www.example.test/index.html", "www.example.test/index.html"},
        {"www.example.test/caf\xE9.html", "www.example.test/caf%E9.html"},
        {"h/\xC3\xA9\xE2\x82", wxString(L"h/\u00E9") + "%E2%82"},
        {"h/\xEF\xBF\xBD", wxString(L"h/\uFFFD")},
        {"h/\xE2\x80\xAE", wxString(L"h/\u202E")},  // decoded; MakeBrowserUrl refuses it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BrowserUrlText(c.bytes), c.text) << c.bytes;
    }
}

TEST(VisitedPages, OnlyHttpAndHttpsGoToTheBrowser) {
    const struct {
        const char* text;
        const char* url;  // null: refused
    } cases[] = {
        {"http://www.example.com/a?b=c", "http://www.example.com/a?b=c"},
        {"HTTPS://www.example.com/", "HTTPS://www.example.com/"},
        {"www.example.com/index.html", "http://www.example.com/index.html"},
        {"www.example.com:8080/x", "http://www.example.com:8080/x"},
        {"/index.html", "http:///index.html"},
        {"", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://host/file", nullptr},
        {"http://host/a b", nullptr},
        {"http://host/\x1b[31m", nullptr},
        {"http://host/\n", nullptr},
        // Direction controls would show the browser another host than the one opened.
        {"http://\xE2\x80\xAE" "evil\xE2\x80\xAD" "txt.exe/", nullptr},
        {"http://host\xE2\x81\xA6/", nullptr},
        {"http://host/\xE2\x80\x8F", nullptr},
        {"http://host/\xD8\x9C", nullptr},
        {"http://host/a\xE2\x80\xA8" "b", nullptr},
        {"http://h\xC3\xB6st/caf\xC3\xA9", "http://h\xC3\xB6st/caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        wxString url;
        wxString error;
        const bool ok = MakeBrowserUrl(wxString::FromUTF8(c.text), url, error);
        EXPECT_EQ(ok, c.url != nullptr) << c.text;
        if (c.url != nullptr) {
            EXPECT_EQ(url, wxString::FromUTF8(c.url));
        } else {
            // A refusal has to come with a message, or the user would see nothing happen.
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}
