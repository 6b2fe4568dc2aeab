/*
 * Checks the rules behind the packet views by running tables of inputs against expected results,
 * with a code or short text streamed into the checks so that a failure names its case. ASSERT
 * stands before lines that would dereference a null pointer, since it ends the test at once, while
 * EXPECT lets the remaining cases run. The window cases build a new owner and cache per case. The
 * paging run and the find options instead carry one object from step to step, so the order of
 * their lines matters.
 */
#include <gtest/gtest.h>
#include <wx/regex.h>

#include <memory>
#include <string>
#include <vector>

#include "basekit/PacketInfo.h"
#include "gui/base/ShowSaveAsDialog.h"
#include "gui/base/PacketColumn.h"
#include "gui/packet/PacketFilterMaker.h"
#include "gui/packet/PacketPanel.h"
#include "gui/packet/PacketPatterns.h"
#include "gui/packet/PacketRowCache.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/RuleData.h"
#include "tests/gui/contributes/AssertCatcher.h"

// The packet views' rules that need no window: the column table, the row-cache
// window, the count text, the find patterns, the filter a packet suggests.
namespace {

TEST(PacketColumnTable, EntriesAndLookups) {
    const PacketColumn& table = PacketColumn::Instance();
    EXPECT_EQ(&table, &PacketColumn::Instance());
    struct Row {
        int code;
        const char* title;
        int alignment;
        int width;
    };
    // Codes may be skipped here, but every row must hold in both directions: the code gives the
    // title, and the title gives the code back.
    const Row rows[] = {{0, "No.", 1, 50},          {1, "Status", 2, 60},     {2, "Source", 0, 135},
                        {8, "Src. Port", 1, 65},    {10, "Protocol", 0, 75},  {12, "Summary", 0, 350},
                        {14, "Delta Time", 1, 80},  {15, "Abs. Time", 1, 190}};
    for (const Row& row : rows) {
        const PacketColumnInfo* info = table.GetColumnInfo(row.code);
        ASSERT_NE(info, nullptr) << row.code;
        EXPECT_EQ(info->title, row.title) << row.code;
        EXPECT_EQ(info->alignment, row.alignment) << row.code;
        EXPECT_EQ(info->width, row.width) << row.code;
        EXPECT_EQ(table.FindColumn(row.title), unsigned(row.code)) << row.title;
    }
    // An unknown title, a near miss and a case change all give 0 ("No."), not -1.
    for (const char* title : {"Nothing", "Protocol ", "protocol", ""}) {
        EXPECT_EQ(table.FindColumn(title), 0u) << title;
    }
}

TEST(PacketColumnTable, CodeOutOfRangeIsReportedAndNull) {
    // The codes 0 and 15 are looked up successfully in the test above, so -1 and 16 sit just
    // outside both ends of the valid range.
    for (int code : {-1, 16, 1000}) {
        // Constructed inside the loop because the check below expects exactly one message per
        // code; messages kept from an earlier code would raise the count.
        AssertCatcher asserts;
        EXPECT_EQ(PacketColumn::Instance().GetColumnInfo(code), nullptr) << code;
        EXPECT_EQ(AssertCatcher::Messages().size(), 1u) << code;
    }
}

// Writes the single text "r" over row r's record and counts the fetches.
class CountingOwner : public PacketRowCache::Owner {
public:
    void FillRow(int32_t row, PacketRow& record) override {
        ++fetches;
        // A record can come from the pool still holding another row's text, so both its size and
        // its content are set here. The size of 1 is also what makes column 1 lie beyond the
        // record.
        record.resize(1);
        record[0] = std::to_string(row);
    }
    int fetches = 0;
};

TEST(PacketRowCacheWindow, HintsGiveWindowsAsTheRuleSays) {
    struct Case {
        const char* what;
        int firstHint[2];  // {-1, -1}: start from an empty cache
        int hint[2];
        int window[2];
        int fetched;  // by the second hint
        size_t pool;  // after it
    };
    // The expected windows reach at least 41 rows, extended on the side the view came from. Moving
    // down, the window ends at the hint's last row: 120 - 40 = 80 gives 80..120, and 30 - 40 is
    // cut off at 0. Moving up, it starts at the hint's first row: 90 + 40 = 130. A hint already
    // longer than that, such as 100..149, is taken as it is.
    const Case cases[] = {
        {"empty cache, hint far down", {-1, -1}, {100, 120}, {80, 120}, 41, 0},
        {"empty cache, hint near the top", {-1, -1}, {10, 30}, {0, 30}, 31, 0},
        // Rows leaving the window go to the pool before the new rows are fetched
        // from it: 20 out, 11 fetched, 9 left.
        {"scroll down into the window", {0, 49}, {30, 60}, {20, 60}, 11, 9},
        {"scroll up into the window", {100, 149}, {90, 110}, {90, 130}, 10, 9},
        {"inside the window", {100, 149}, {120, 130}, {100, 149}, 0, 0},
        {"jump away", {0, 49}, {1000, 1010}, {970, 1010}, 41, 9},
    };
    for (const Case& c : cases) {
        CountingOwner owner;
        PacketRowCache cache(&owner);
        if (c.firstHint[0] >= 0) {
            // The first window is the hint itself when it starts at the old first row.
            cache.OnCacheHint(c.firstHint[0], c.firstHint[1]);
            ASSERT_EQ(cache.GetFirstRow(), c.firstHint[0]) << c.what;
        }
        // The first hint has fetched rows too; zeroing the counter leaves only those of the second
        // hint to compare.
        owner.fetches = 0;
        cache.OnCacheHint(c.hint[0], c.hint[1]);
        EXPECT_EQ(cache.GetFirstRow(), c.window[0]) << c.what;
        // The window's last row is inclusive, hence the - 1: first row 80 with 41 rows ends at
        // 120.
        EXPECT_EQ(cache.GetFirstRow() + cache.GetRowCount() - 1, c.window[1]) << c.what;
        EXPECT_EQ(owner.fetches, c.fetched) << c.what;
        EXPECT_EQ(cache.GetPoolSize(), c.pool) << c.what;
        // Every row of the window holds its own text.
        for (int row = c.window[0]; row <= c.window[1]; ++row) {
            // Catches a pooled record handed out without being refilled, which would still show
            // the number of its former row.
            ASSERT_EQ(cache.GetText(row, 0), std::to_string(row)) << c.what;
        }
    }
}

TEST(PacketRowCacheWindow, TextsOutsideTheWindowAndRecordsReused) {
    CountingOwner owner;
    PacketRowCache cache(&owner);
    cache.OnCacheHint(0, 49);
    EXPECT_EQ(cache.GetText(50, 0), "");  // outside: empty, nothing fetched
    EXPECT_EQ(cache.GetText(10, 1), "");  // beyond the record's texts
    EXPECT_EQ(owner.fetches, 50);
    cache.Clear();
    EXPECT_EQ(cache.GetRowCount(), 0);
    EXPECT_EQ(cache.GetFirstRow(), 0);
    EXPECT_EQ(cache.GetPoolSize(), 50u);
    EXPECT_EQ(cache.GetText(10, 0), "");
    // Scrolling page by page takes its records from the pool: it never grows.
    for (int top = 500; top < 5000; top += 30) {
        cache.OnCacheHint(top, top + 29);
        ASSERT_EQ(cache.GetRowCount() + int(cache.GetPoolSize()), 50) << top;
    }
}

TEST(PacketPanelCount, FilteredAndWholeTexts) {
    // With the flag true the text is the first count, a slash and the second; with false it is a
    // single number. Thousands are grouped by commas. The false cases pass equal counts, so they
    // don't show which of the two is printed.
    EXPECT_EQ(PacketPanel::CountText(true, 12, 1234), "12/1,234");
    EXPECT_EQ(PacketPanel::CountText(false, 1234567, 1234567), "1,234,567");
    EXPECT_EQ(PacketPanel::CountText(true, 0, 0), "0/0");
    EXPECT_EQ(PacketPanel::CountText(false, 0, 0), "0");
}

TEST(PacketFindPatterns, HexTextsAndBytes) {
    wxRegEx hex(HexBytesRegex(), wxRE_ADVANCED);
    ASSERT_TRUE(hex.IsValid());
    struct Case {
        const char* text;
        bool accepted;
    };
    // Pairs of hex digits in either case, separated by exactly one space or tab. Pairs run
    // together, a double space, a trailing space and an empty text are all refused.
    for (const Case& c : {Case{"0a 1B ff", true}, Case{"0a", true}, Case{"0a\t1b", true}, Case{"0a1b", false},
                          Case{"0a  1b", false}, Case{"0g", false}, Case{"0a ", false}, Case{"", false}}) {
        EXPECT_EQ(hex.Matches(c.text), c.accepted) << c.text;
    }
    // Both bounds are inclusive: 1 and 100 characters match, 0 and 101 don't.
    wxRegEx length(MakeLengthRegex(1, 100), wxRE_ADVANCED);
    EXPECT_EQ(MakeLengthRegex(1, 100), "^.{1,100}$");
    EXPECT_TRUE(length.Matches("x"));
    EXPECT_TRUE(length.Matches(wxString('y', 100)));
    EXPECT_FALSE(length.Matches(wxString('y', 101)));
    EXPECT_FALSE(length.Matches(""));

    PacketFindOptions options;
    options.kind = PacketFindOptions::KIND_HEX;
    options.pattern = "0a 1B ff";
    // Building the expected value from a C string works because none of its bytes is zero; a
    // pattern containing 00 would need an explicit length, or the text would end there.
    EXPECT_EQ(FindPatternBytes(options), std::string("\x0a\x1b\xff"));
    // The 44 after the bad pair is dropped as well, although it is a valid number by itself.
    options.pattern = "0a 1B zz 44";  // stops at the first pair that is no number
    EXPECT_EQ(FindPatternBytes(options), std::string("\x0a\x1b"));
    options.kind = PacketFindOptions::KIND_STRING;
    options.pattern = "GET";
    EXPECT_EQ(FindPatternBytes(options), "GET");
    // The kind and pattern are still those set above, so only the encoding changes: G, E and T
    // become C7, C5 and E3 instead of their ASCII codes.
    options.encoding = PacketFindOptions::ENCODING_EBCDIC;
    EXPECT_EQ(FindPatternBytes(options), std::string("\xC7\xC5\xE3"));
}

TEST(SaveAsDialogTypes, WildcardEntriesGiveTheirWriters) {
    EXPECT_EQ(SaveAsWildcard(),
              "NAI sniffer DOS file(*.enc)|*.enc|Libpcap, Tcpdump, Ethereal...(*.pcap)|*.pcap"
              "|Libpcap, Tcpdump, Ethereal...(*.dmp)|*.dmp|ClearSight file(*.adc)|*.adc");
    // Indexed by the entry's position in the wildcard, where a description and its pattern make
    // one entry. Entries 1 and 2 (*.pcap and *.dmp) share type 0, so a type alone can't tell which
    // of them was chosen.
    const int32_t types[] = {1, 0, 0, 2};
    for (int entry = 0; entry < 4; ++entry) {
        EXPECT_EQ(SaveAsTypeOfFilter(entry), types[entry]) << entry;
    }
}

TEST(SaveAsDialogTypes, TheChosenEntryPicksTheFormatAndTheNameGetsItsExtension) {
    // A name's extension used to override the entry chosen: "x.pcap" with the
    // Sniffer entry shown was written as libpcap.
    struct Case {
        const char* typed;
        int filter;
        const char* path;
        int32_t type;
    };
    // A known extension of another format is replaced, whatever its case: x.Enc with entry 1
    // becomes x.pcap. One that already fits the format stays, as x.cap and x.PCAP do with type 0.
    // An unknown one counts as part of the name, so x.txt becomes x.txt.adc, and only the last
    // extension is touched in a.b.enc. An entry out of range, 9, falls back to .pcap and type 0.
    const Case cases[] = {
        {"/t/x.pcap", 0, "/t/x.enc", 1},  {"/t/x.Enc", 1, "/t/x.pcap", 0},       {"/t/x.adc", 2, "/t/x.dmp", 0},
        {"/t/x.dmp", 3, "/t/x.adc", 2},   {"/t/x.cap", 1, "/t/x.cap", 0},        {"/t/x.PCAP", 2, "/t/x.PCAP", 0},
        {"/t/x", 0, "/t/x.enc", 1},       {"/t/x.txt", 3, "/t/x.txt.adc", 2},    {"/t/x", 9, "/t/x.pcap", 0},
        {"/t/a.b.enc", 3, "/t/a.b.adc", 2}, {"/t/x.adc", 3, "/t/x.adc", 2},
    };
    for (const Case& c : cases) {
        wxString path = c.typed;
        // No case expects -1, so a type that is never written fails the check.
        int32_t type = -1;
        ResolveSaveAsChoice(path, type, c.filter);
        EXPECT_EQ(path, c.path) << c.typed << " " << c.filter;
        EXPECT_EQ(type, c.type) << c.typed << " " << c.filter;
    }
    // A change of entry gives the shown name the entry's own extension.
    EXPECT_EQ(SaveAsNameOfFilter("mixed.pcap", 2), "mixed.dmp");
    EXPECT_EQ(SaveAsNameOfFilter("mixed", 3), "mixed.adc");
    // The entry proposed for each format, and for a file name's own format.
    EXPECT_EQ(SaveAsFilterOfType(0), 1);
    EXPECT_EQ(SaveAsFilterOfType(1), 0);
    EXPECT_EQ(SaveAsFilterOfType(2), 3);
    EXPECT_EQ(SaveAsTypeOfName("/t/trace.ADC"), 2);
    EXPECT_EQ(SaveAsTypeOfName("/t/trace"), -1);
}

Address Ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[] = {a, b, c, d};
    return Address(Address::IPV4, bytes);
}

Address Mac(uint8_t last) {
    const uint8_t bytes[] = {0x00, 0x0c, 0x29, 0x3a, 0x51, last};
    return Address(Address::MAC, bytes);
}

TEST(MakePacketFilter, RuleTreesByPacketKind) {
    struct Case {
        const char* what;
        PacketInfo info;
        const char* address1;
        const char* address2;
        AddressType type;
        const char* port1;  // null: no port rule
        const char* port2;
    };
    PacketInfo tcp;
    tcp.etherType = 0x0800;
    tcp.ipProtocol = 6;
    tcp.source = Ipv4(10, 99, 1, 10);
    tcp.destination = Ipv4(10, 99, 1, 20);
    tcp.srcPort = 53468;
    tcp.dstPort = 80;
    // Copied from the TCP packet, so the addresses and etherType carry over; the copies below rely
    // on the same, and a change to tcp reaches them all.
    PacketInfo udp = tcp;
    udp.ipProtocol = 17;
    udp.srcPort = 5353;
    udp.dstPort = 53;
    PacketInfo fragment = udp;
    // The ports 5353 and 53 stay set, so the missing port rule must come from the fragment flag
    // and not from empty ports. The ICMP packet likewise keeps the TCP ports 53468 and 80.
    fragment.isFragment = 1;
    PacketInfo arp;
    arp.etherType = 0x0806;
    arp.source = Mac(0x10);
    arp.destination = Mac(0xff);
    PacketInfo icmp = tcp;
    icmp.ipProtocol = 1;
    const Case cases[] = {
        {"TCP", tcp, "10.99.1.10", "10.99.1.20", ADDRESS_IPV4, "53468", "80"},
        {"UDP", udp, "10.99.1.10", "10.99.1.20", ADDRESS_IPV4, "5353", "53"},
        {"IP fragment", fragment, "10.99.1.10", "10.99.1.20", ADDRESS_IPV4, nullptr, nullptr},
        {"ICMP", icmp, "10.99.1.10", "10.99.1.20", ADDRESS_IPV4, nullptr, nullptr},
        {"ARP", arp, "00:0c:29:3a:51:10", "00:0c:29:3a:51:ff", ADDRESS_MAC, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<FilterData> filter = MakePacketFilter(c.info);
        // The filter is a small tree: one address rule at the top, with the port rule, if there is
        // one, as its only child.
        ASSERT_EQ(filter->GetRuleDatas().size(), 1u) << c.what;
        auto* address = dynamic_cast<RuleDataAddress*>(filter->GetRuleDatas()[0]);
        ASSERT_NE(address, nullptr) << c.what;
        EXPECT_EQ(address->GetDirection(), PAIR_EITHER) << c.what;
        EXPECT_EQ(address->GetAddressType1(), c.type) << c.what;
        EXPECT_EQ(address->GetAddressType2(), c.type) << c.what;
        EXPECT_EQ(address->GetAddress1(), c.address1) << c.what;
        EXPECT_EQ(address->GetAddress2(), c.address2) << c.what;
        if (c.port1 == nullptr) {
            EXPECT_TRUE(address->GetChildRules().empty()) << c.what;
            // Without a port rule there is no child to look at, and indexing the empty list below
            // would be invalid.
            continue;
        }
        ASSERT_EQ(address->GetChildRules().size(), 1u) << c.what;
        auto* ports = dynamic_cast<RuleDataPort*>(address->GetChildRules()[0]);
        ASSERT_NE(ports, nullptr) << c.what;
        EXPECT_EQ(ports->GetDirection(), PAIR_EITHER) << c.what;
        EXPECT_EQ(ports->GetPortType1(), PORT_LIST) << c.what;
        EXPECT_EQ(ports->GetPorts1(), c.port1) << c.what;
        EXPECT_EQ(ports->GetPorts2(), c.port2) << c.what;
    }
}

}  // namespace
