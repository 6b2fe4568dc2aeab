// Compiled filters over the shared captures, against the frames that tshark display
// filters of the same meaning select (FilterSelections.h).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "basekit/DataBuffer.h"
#include "probecore/config/FilterConfigLocal.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/Filter.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/RuleData.h"
#include "tests/dissect/TraceFileTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "tests/probecore/engine/FilterSelections.h"
#include "tests/probecore/engine/RuleTestSupport.h"

using namespace ruletest;

namespace {

using filtertest::FrameList;
using filtertest::ReadSelections;
using filtertest::Selections;

// Every packet of a shared capture parsed into one reused record, as the packet
// sources do, and tested by each filter; the frames each filter selects. Fails the
// test when a match allocates.
std::vector<FrameList> Select(const std::string& capture, const std::vector<const Filter*>& filters) {
    // Holds one list per filter at the same index, so callers can pair result f with filter f. The
    // early return below hands back empty lists because gtest's ASSERT macros need a void
    // function.
    std::vector<FrameList> selected(filters.size());
    const std::unique_ptr<DiskTraceFile> file = tracetest::OpenIndexed(tracetest::Capture(capture));
    if (file == nullptr) {
        return selected;
    }
    // These live outside the loop so that each packet overwrites the last one's state; a field
    // left over from an earlier packet would then show up as a wrongly selected frame.
    DataBuffer buffer;
    FrameData stored;
    ConstructFrame frame;
    ConstructFailures failures;
    size_t allocations = 0;
    for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
        // A failed read is reported but does not stop the loop, so later mismatches in the same
        // capture may only follow from it.
        EXPECT_EQ(file->GetPacket(i, &buffer, &stored), RESULT_OK) << capture << " packet " << i;
        frame.SetPacket(stored, i);
        frame.ConstructLogged(file->GetCrcLength(), failures);
        for (size_t f = 0; f < filters.size(); ++f) {
            // The counter is read directly around Match, since parsing and the push_back below may
            // allocate and must not be charged to the filter.
            const size_t before = alloccount::Allocations();
            const bool match = filters[f]->Match(frame);
            allocations += alloccount::Allocations() - before;
            if (match) {
                // Packets are indexed from 0 but frames are numbered from 1 as in tshark, so
                // packet 0 is recorded as frame 1.
                selected[f].push_back(i + 1);
            }
        }
    }
    EXPECT_EQ(allocations, 0u) << "Filter::Match allocated in " << capture;
    return selected;
}

// Turns a mismatch into readable text: got {1, 3} against expected {1, 2} ends in " +3 -2". Both
// lists become sets first, so lists that differ only in order or repeats show nothing after the
// colon.
std::string Difference(const FrameList& got, const FrameList& expected) {
    const std::set<uint32_t> a(got.begin(), got.end());
    const std::set<uint32_t> b(expected.begin(), expected.end());
    std::string text;
    for (uint32_t n : a) {
        text += b.count(n) == 0 ? " +" + std::to_string(n) : "";
    }
    for (uint32_t n : b) {
        text += a.count(n) == 0 ? " -" + std::to_string(n) : "";
    }
    return "frames selected (+) or missed (-):" + text;
}

// Compares what each named filter selects in every capture of the table.
void ExpectSelections(const std::map<std::string, const Filter*>& filters, const Selections& selections) {
    // The union of the captures over all rows, so each capture is opened once and all filters run
    // over it in a single pass.
    std::set<std::string> captures;
    for (const auto& [name, rows] : selections) {
        for (const auto& [capture, frames] : rows) {
            captures.insert(capture);
        }
    }
    // Without a lower bound, an empty table would leave the loops below with nothing to compare
    // and the test would pass.
    ASSERT_GE(captures.size(), 11u) << "every shared capture has its rows";
    std::vector<std::string> names;
    std::vector<const Filter*> list;
    for (const auto& [name, filter] : filters) {
        // A filter without rows stops the comparison here, before the lookup by name further down.
        // Rows without a filter are not reported, which lets each of the two tests cover only its
        // part of the table.
        ASSERT_EQ(selections.count(name), 1u) << "no rows for " << name;
        names.push_back(name);
        list.push_back(filter);
    }
    for (const std::string& capture : captures) {
        const std::vector<FrameList> selected = Select(capture, list);
        for (size_t f = 0; f < names.size(); ++f) {
            // Every filter needs an entry for every capture, even an empty one where it selects
            // nothing, because at() throws on a missing key.
            const FrameList& expected = selections.at(names[f]).at(capture);
            EXPECT_EQ(selected[f], expected) << names[f] << " in " << capture << ": "
                                             << Difference(selected[f], expected);
        }
    }
}

// The cases of the table besides the shipped filters, as a user would build them.
std::map<std::string, std::vector<RuleData*>> BuiltCases() {
    return {
        {"mac-from-client", {AddressRule(PAIR_FIRST_TO_SECOND, ADDRESS_MAC, "00:0c:29:3a:51:10")}},
        {"ip-pair-either-way", {AddressRule(PAIR_EITHER, ADDRESS_IPV4, "10.99.1.10", ADDRESS_IPV4, "10.99.1.20")}},
        {"ip-to-server", {AddressRule(PAIR_SECOND_TO_FIRST, ADDRESS_IPV4, "10.99.1.20")}},
        {"ip-either-end", {AddressRule(PAIR_EITHER, ADDRESS_IPV4, "10.99.100.21")}},
        {"source-port-range", {PortRule(PAIR_FIRST_TO_SECOND, PORT_RANGE, "1024-80")}},
        {"server-80-to-high-port", {PortRule(PAIR_FIRST_TO_SECOND, PORT_LIST, "80", PORT_RANGE, "65535-30000")}},
        {"not-tcp-but-dns-or-arp",
         {With(ProtoRule(PROTOCOL_IPV4, 6, true), {PortRule(PAIR_EITHER, PORT_LIST, "53"), ProtoRule(PROTOCOL_ETHERNET, 0x0806)})}},
        {"client-http-get",
         {With(AddressRule(PAIR_EITHER, ADDRESS_IPV4, "10.99.1.10"),
               {With(PortRule(PAIR_EITHER, PORT_LIST, "80"), {PatternRule(PATTERN_TEXT, L"GET ", false, FROM_FRAME)})})}},
        {"frame-host-any-case", {PatternRule(PATTERN_TEXT, L"host:", true, FROM_FRAME)}},
        {"frame-crlfcrlf", {PatternRule(PATTERN_HEX, L"0d 0a 0d 0a", false, FROM_FRAME)}},
        {"payload-starts-get", {PatternRule(PATTERN_TEXT, L"GET ", false, FROM_APPLICATION, 0, 4)}},
        {"payload-alive-any-case", {PatternRule(PATTERN_TEXT, L"SSDP:ALIVE", true, FROM_APPLICATION)}},
        {"payload-window-2-to-6", {PatternRule(PATTERN_TEXT, L"TIFY", false, FROM_APPLICATION, 2, 6)}},
        {"transport-byte-13-is-12", {PatternRule(PATTERN_HEX, L"12", false, FROM_TRANSPORT, 13, 14)}},
        {"value-ethertype-ipv4", {ValueRule({2, FROM_FRAME, 12, OP_EQUAL, 0x0800, 0xFFFF})}},
        {"value-ethertype-little-endian", {ValueRule({2, FROM_FRAME, 12, OP_EQUAL, 0x0008, 0xFFFF, false, false})}},
        {"value-ttl-at-most-64", {ValueRule({1, FROM_NETWORK, 8, OP_LESS_EQUAL, 64, 0xFF})}},
        {"value-ip-id-negative-signed", {ValueRule({2, FROM_NETWORK, 4, OP_LESS, 0, 0xFFFF, true})}},
        {"value-source-subnet",
         {ValueRule({4, FROM_NETWORK, 12, OP_EQUAL, 0x0A636400, 0xFFFFFF00})}},
        {"length-64-to-100", {LengthRule(64, 100)}},
    };
}

}  // namespace

TEST(FilterCaptureTest, SelectsWhatTsharkSelects) {
    const Selections selections = ReadSelections();
    // Guards the zero-allocation check in Select, which would pass for nothing if the counter
    // never moved. It has to follow ReadSelections, whose containers have allocated by then.
    ASSERT_GT(alloccount::Allocations(), 0u) << "the allocation counter counts";
    std::map<std::string, std::unique_ptr<FilterData>> data;
    std::map<std::string, std::unique_ptr<Filter>> compiled;
    // Holds borrowed pointers only; the compiled map owns the filters and must outlive the
    // comparison.
    std::map<std::string, const Filter*> filters;
    for (auto& [name, rules] : BuiltCases()) {
        data[name] = std::make_unique<FilterData>();
        data[name]->SetRules(rules);
        compiled[name] = data[name]->CreateFilter();
        filters[name] = compiled[name].get();
    }
    ExpectSelections(filters, selections);
}

// The filters shipped in "filter.dft" compile and select what their names promise.
TEST(FilterCaptureTest, ShippedFiltersSelectTheRightPackets) {
    FilterConfigLocal shipped;
    ASSERT_TRUE(shipped.Load(std::string(TARVINE_TEST_DIR) + "/../probecore/config/data/filter.dft"));
    ASSERT_EQ(shipped.GetFilters().size(), 9u);
    const Selections selections = ReadSelections();
    std::vector<std::unique_ptr<Filter>> compiled;
    std::map<std::string, const Filter*> filters;
    const Filter* physicalErrors = nullptr;
    for (const FilterData* data : shipped.GetFilters()) {
        // Growing the vector moves the unique_ptrs but not the filters they own, so the raw
        // pointers taken below stay valid.
        compiled.push_back(data->CreateFilter());
        const std::string name = wxString(data->GetName()).utf8_string();
        // Kept out of the map because it is tried on set error bits further down instead of being
        // compared with table rows.
        if (name == "Physical Errors") {
            physicalErrors = compiled.back().get();
        } else {
            filters[name] = compiled.back().get();
        }
    }
    // Nine filters less the one set aside. Two shipped filters of the same name would overwrite
    // each other in the map and leave fewer than eight.
    EXPECT_EQ(filters.size(), 8u);
    ExpectSelections(filters, selections);

    // The captures hold no physical errors: that filter is tried on recorded errors.
    ASSERT_NE(physicalErrors, nullptr);
    EXPECT_EQ(Select("mixed.pcap", {physicalErrors})[0], FrameList());
    // Tries the eight bits 0x01 to 0x80 one at a time, so a single bit missing from the filter is
    // named in the failure. The 32-bit type lets the last shift reach 0x100 and end the loop.
    for (uint32_t bit = 1; bit <= 0x80; bit <<= 1) {
        const Parsed withError(ArpFrame(kMacA), bit);
        EXPECT_TRUE(physicalErrors->Match(withError.frame)) << "error bit " << bit;
    }
    // The same ARP frame without an error bit must not match, which shows that the matches above
    // came from the bits and not from the frame's contents.
    const Parsed clean(ArpFrame(kMacA));
    EXPECT_FALSE(physicalErrors->Match(clean.frame));
}
