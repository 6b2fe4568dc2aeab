/*
 * Drives DissectEngineLocal over recorded captures and checks its answers against stored reference
 * data and tshark's frame selections. Two numberings run through the checks: the real index of a
 * packet in the file, and the shown index, its position in the current filtered list. A test opens
 * an indexed capture, builds an engine on a plain pointer to it, sets the list through
 * SetFilteredList or ApplyFilter, then reads, finds or saves by one numbering or the other. The
 * file object is declared before its engine and so outlives it. Filter and find passes report
 * through Progress, whose callback can also end them.
 */
#include "probecore/engine/DissectEngineLocal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "basekit/ProtocolTree.h"
#include "probecore/config/FilterConfigLocal.h"
#include "probecore/engine/Filter.h"
#include "probecore/include/FilterData.h"
#include "tests/dissect/TraceFileTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "tests/probecore/engine/FilterSelections.h"

namespace {

const std::vector<std::string> kCaptures = {"arp-vlan.pcap", "dns.enc",   "dns.pcap",  "http-nsec.pcap",
                                            "http.enc",      "http.pcap", "icmp-frag.pcap", "mixed.pcap",
                                            "pop3.pcap",     "smtp.pcap", "ssdp.pcap"};

// Records every progress call; stops the pass at call number stopAt (0: never).
struct Progress {
    // One entry per call, so the size after a push is the number of the call being answered.
    std::vector<unsigned> percents;
    size_t stopAt = 0;
    // Static so that it fits a plain function pointer; the engine hands the Progress object back
    // as context. The size is at least 1 when compared, so a stopAt of 0 never matches. With
    // stopAt 2 the first call answers true and the second false.
    static bool Callback(void* context, unsigned percent) {
        auto* self = static_cast<Progress*>(context);
        self->percents.push_back(percent);
        return self->percents.size() != self->stopAt;
    }
};

// Reads one column of a shown row. A failed read is reported here with its row number and yields
// an empty string unless the engine left a text behind, so the caller's own comparison still runs
// and does not index an empty vector.
std::string Column(IDissectEngine& engine, uint32_t shown, int column) {
    std::vector<std::string> out;
    EXPECT_EQ(engine.GetSummary(shown, {column}, out), RESULT_OK) << "shown " << shown;
    return out.empty() ? std::string() : out[0];
}

// The shipped filters by name, compiled.
class ShippedFilters {
public:
    // Uses EXPECT because gtest's fatal assertions cannot be used in a constructor; a failed load
    // therefore surfaces again as a missing name in Get. Names and filters are pushed in pairs, so
    // the same position in both vectors belongs to one shipped filter.
    ShippedFilters() {
        EXPECT_TRUE(m_config.Load(std::string(TARVINE_TEST_DIR) + "/../probecore/config/data/filter.dft"));
        for (const FilterData* data : m_config.GetFilters()) {
            m_names.push_back(wxString(data->GetName()).utf8_string());
            m_filters.push_back(data->CreateFilter());
        }
    }
    // Returns a pointer that this object keeps owning, so the ShippedFilters must outlive its use.
    // The first filter of that name wins. An unknown name fails the test and gives null.
    const Filter* Get(const std::string& name) const {
        for (size_t i = 0; i < m_names.size(); ++i) {
            if (m_names[i] == name) {
                return m_filters[i].get();
            }
        }
        ADD_FAILURE() << "no shipped filter " << name;
        return nullptr;
    }
    const std::vector<std::string>& Names() const { return m_names; }

private:
    FilterConfigLocal m_config;
    std::vector<std::string> m_names;
    std::vector<std::unique_ptr<Filter>> m_filters;
};

// The 0-based packet numbers of tshark's 1-based frame numbers.
std::vector<unsigned> RealIndices(const filtertest::FrameList& frames) {
    // Keeps the order of the frames: {1, 5} becomes {0, 4}. Frame numbers must be at least 1,
    // since 0 would wrap to the largest unsigned value.
    std::vector<unsigned> out;
    for (uint32_t frame : frames) {
        out.push_back(frame - 1);
    }
    return out;
}

}  // namespace

// Starts unfiltered, where both numberings agree, then shows three packets and checks that each
// call translates its index as it should, and last clears the list again.
TEST(DissectEngineLocalTest, ShownIndicesMapToRealOnes) {
    const auto file = tracetest::OpenIndexed(tracetest::Capture("http.pcap"));
    ASSERT_NE(file, nullptr);
    const tracetest::Reference reference = tracetest::LoadReference("http.pcap");
    DissectEngineLocal engine(file.get());
    EXPECT_EQ(engine.GetPacketCount(), reference.count);
    EXPECT_EQ(engine.GetFilteredCount(), reference.count);
    EXPECT_FALSE(engine.IsFiltered());
    EXPECT_EQ(engine.RealIdxToFilteredIdx(7), 7);
    EXPECT_EQ(engine.FilteredIdxToRealIdx(7), 7u);
    // The number column counts from 1, so real packet 7 reads "8".
    EXPECT_EQ(Column(engine, 7, COLUMN_NUMBER), "8");
    EXPECT_GT(engine.GetNumberOfSubTree(), 0u);

    // Shown 0, 1 and 2 now stand for real 4, 9 and 12. Shown row 1 is therefore packet 9, whose
    // number column reads "10".
    const unsigned list[] = {4, 9, 12};
    engine.SetFilteredList(list, 3);
    EXPECT_TRUE(engine.IsFiltered());
    EXPECT_EQ(engine.GetFilteredCount(), 3u);
    EXPECT_EQ(engine.GetFilteredList(), (std::vector<unsigned>{4, 9, 12}));
    EXPECT_EQ(Column(engine, 1, COLUMN_NUMBER), "10");
    EXPECT_EQ(engine.RealIdxToFilteredIdx(12), 2);
    // Both ways to miss: 5 falls in the gap between 4 and 9, and 13 lies past the last entry. The
    // result is signed so that -1 can say "not shown".
    EXPECT_EQ(engine.RealIdxToFilteredIdx(5), -1);
    EXPECT_EQ(engine.RealIdxToFilteredIdx(13), -1);
    EXPECT_EQ(engine.FilteredIdxToRealIdx(2), 12u);

    // Every reading slot reads the real packet.
    FrameData data;
    // Shown 2 must give the length and time of real packet 12, not those of packet 2.
    ASSERT_EQ(engine.GetPacket(2, &data), RESULT_OK);
    EXPECT_EQ(data.capturedLength, reference.capturedLengths[12]);
    EXPECT_EQ(data.timestamp, reference.times[12]);
    PacketInfo info;
    ASSERT_EQ(engine.GetPacketInfo(0, &info), RESULT_OK);
    // The index inside PacketInfo is the real one, 4 for shown row 0.
    EXPECT_EQ(info.index, 4u);
    ProtocolTree root;
    ASSERT_EQ(engine.GetDetail(1, &root), RESULT_OK);
    EXPECT_GT(root.GetChildCount(), 0u);
    // The list form takes real indices and keeps its own reference packet.
    std::vector<std::string> out;
    // Position 1 of {20, 30} is real packet 30, hence "31". Packet 30 is not in the shown list {4,
    // 9, 12}, so this form must not go through the filter.
    ASSERT_EQ(engine.GetSummary(1, std::vector<unsigned>{20, 30}, {COLUMN_NUMBER}, out), RESULT_OK);
    EXPECT_EQ(out, std::vector<std::string>{"31"});
    // The user's reference packet is the real one behind the shown row.
    engine.SetMarked(1);
    EXPECT_EQ(Column(engine, 1, COLUMN_MARK_ERRORS).substr(0, 1), "M");
    EXPECT_NE(Column(engine, 0, COLUMN_MARK_ERRORS).substr(0, 1), "M");

    // Beyond the shown list: the reading slots fail, the mapping logs and answers its input.
    tracetest::LogCapture log;
    EXPECT_EQ(engine.GetPacket(3, &data), RESULT_INVALID_PARAMETER);
    EXPECT_EQ(engine.GetPacketInfo(3, &info), RESULT_INVALID_PARAMETER);
    EXPECT_EQ(engine.GetSummary(3, {COLUMN_NUMBER}, out), RESULT_INVALID_PARAMETER);
    EXPECT_EQ(engine.GetDetail(3, &root), RESULT_INVALID_PARAMETER);
    // Row 3 is one past the shown list. SetMarked has no result to check, so this only shows that
    // the call returns.
    engine.SetMarked(3);
    EXPECT_EQ(engine.FilteredIdxToRealIdx(3), 3u);
    // The result is unsigned, so an echoed -1 arrives as 0xFFFFFFFF.
    EXPECT_EQ(engine.FilteredIdxToRealIdx(-1), 0xFFFFFFFFu);
    EXPECT_NE(log.Text().find("A problem has been encountered in FilteredIdxToRealIdx."), std::string::npos);

    // Cleared is not the same as filtered to nothing: the list is empty in both cases, but here
    // IsFiltered is false and the shown count is again that of the whole file.
    engine.ClearFilter();
    EXPECT_FALSE(engine.IsFiltered());
    EXPECT_TRUE(engine.GetFilteredList().empty());
    EXPECT_EQ(engine.GetFilteredCount(), reference.count);
}

// The filling form through the exported interface gives GetSummary's texts in a
// reused row, plain and list form; once the rows of a page have held every packet
// once, filling them again allocates nothing. A failed fill leaves the row alone.
TEST(DissectEngineLocalTest, FillSummaryReusesTheRowWithoutAllocating) {
    std::vector<int> columns;
    // Relies on the column constants being consecutive from COLUMN_NUMBER to COLUMN_ABSOLUTE_TIME,
    // so that the loop visits each one.
    for (int column = COLUMN_NUMBER; column <= COLUMN_ABSOLUTE_TIME; ++column) {
        columns.push_back(column);
    }
    constexpr size_t kPage = 30;
    for (const std::string& name : kCaptures) {
        const auto file = tracetest::OpenIndexed(tracetest::Capture(name));
        ASSERT_NE(file, nullptr) << name;
        DissectEngineLocal local(file.get());
        // The calls go through the base class, as a user of the interface would make them.
        IDissectEngine& engine = local;
        const uint32_t count = engine.GetPacketCount();
        // Position i holds packet 2 * i. With 5 packets the list is {0, 2, 4}.
        std::vector<unsigned> list;  // every other packet, as a flow's packet list
        for (uint32_t i = 0; i < count; i += 2) {
            list.push_back(i);
        }
        // Lives outside the pass loop, so the strings keep in the second pass the capacity they
        // grew in the first.
        std::vector<std::vector<std::string>> rows(kPage);
        // Pass 0 lets the rows grow and pass 1 repeats the same fills in the same order. Only pass
        // 1 must count no allocation, because by then each row has already held every text it is
        // given.
        for (int pass = 0; pass < 2; ++pass) {
            size_t allocations = 0;
            for (uint32_t i = 0; i < count; ++i) {
                // Packets 0, 30, 60 and so on share row 0, as when a page of 30 rows scrolls.
                std::vector<std::string>& row = rows[i % kPage];
                // The counter is read right before and right after the fill, which keeps the
                // allocations of the GetSummary comparison below out of the sum.
                size_t before = alloccount::Allocations();
                ASSERT_EQ(engine.FillSummary(i, columns, row), RESULT_OK) << name << " " << i;
                allocations += alloccount::Allocations() - before;
                std::vector<std::string> expected;
                ASSERT_EQ(engine.GetSummary(i, columns, expected), RESULT_OK);
                ASSERT_EQ(row, expected) << name << " packet " << i;
                // The list is about half as long as the file, so the list form stops early while
                // the plain form goes on to the last packet.
                if (i >= list.size()) {
                    continue;
                }
                before = alloccount::Allocations();
                // Fills the row that has just held packet i with packet list[i], so old texts must
                // be fully replaced.
                ASSERT_EQ(engine.FillSummary(i, list, columns, row), RESULT_OK);
                allocations += alloccount::Allocations() - before;
                expected.clear();
                ASSERT_EQ(engine.GetSummary(i, list, columns, expected), RESULT_OK);
                ASSERT_EQ(row, expected) << name << " list position " << i;
            }
            if (pass == 1) {
                EXPECT_EQ(allocations, 0u) << name;
            }
        }
        std::vector<std::string>& row = rows[0];
        const std::vector<std::string> kept = row;
        tracetest::LogCapture log;
        // count and list.size() are the smallest indices out of range. The plain form must merely
        // fail, while the list form must name the parameter as invalid.
        EXPECT_NE(engine.FillSummary(count, columns, row), RESULT_OK);
        EXPECT_EQ(engine.FillSummary(uint32_t(list.size()), list, columns, row), RESULT_INVALID_PARAMETER);
        EXPECT_EQ(row, kept) << name;
    }
}

// The shipped display filters pick, on every capture, the frames tshark picks.
TEST(DissectEngineLocalTest, ApplyFilterShowsWhatTsharkSelects) {
    const filtertest::Selections selections = filtertest::ReadSelections();
    const ShippedFilters shipped;
    for (const std::string& capture : kCaptures) {
        const auto file = tracetest::OpenIndexed(tracetest::Capture(capture));
        ASSERT_NE(file, nullptr);
        DissectEngineLocal engine(file.get());
        for (const char* name : {"HTTP", "DNS", "Mail"}) {
            Progress progress;
            engine.ApplyFilter(shipped.Get(name), &Progress::Callback, &progress);
            // at() throws when the selections lack this filter or capture, so a gap in the
            // reference data fails the test instead of passing as an empty list.
            const std::vector<unsigned> expected = RealIndices(selections.at(name).at(capture));
            EXPECT_TRUE(engine.IsFiltered());
            EXPECT_EQ(engine.GetFilteredList(), expected) << name << " in " << capture;
            EXPECT_EQ(progress.percents, std::vector<unsigned>{0}) << "a small file reports once";
            // Without this check, size() - 1 would wrap for an empty selection.
            if (!expected.empty()) {
                // Shown and real indices meet in both directions.
                const uint32_t last = uint32_t(expected.size() - 1);
                EXPECT_EQ(engine.RealIdxToFilteredIdx(expected[last]), int32_t(last));
                EXPECT_EQ(Column(engine, last, COLUMN_NUMBER), std::to_string(expected[last] + 1));
            }
        }
    }
}

// A file of more than 2000 packets reports steady progress and can be stopped; the
// matches found so far stay shown.
TEST(DissectEngineLocalTest, ApplyFilterReportsProgressAndStops) {
    const auto source = tracetest::OpenIndexed(tracetest::Capture("mixed.pcap"));
    ASSERT_NE(source, nullptr);
    const uint32_t perCopy = source->GetPacketCount();
    // mixed.pcap 16 times over, written by the front end itself.
    std::vector<unsigned> repeated;
    for (int copy = 0; copy < 16; ++copy) {
        for (unsigned i = 0; i < perCopy; ++i) {
            repeated.push_back(i);
        }
    }
    tracetest::ScratchDir scratch;
    DissectEngineLocal writer(source.get());
    ASSERT_TRUE(writer.SaveAs((scratch / "big.pcap").c_str(), TRACE_FILE_LIBPCAP, &repeated));
    const auto big = tracetest::OpenIndexed(scratch / "big.pcap");
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(big->GetPacketCount(), repeated.size());

    const ShippedFilters shipped;
    const std::vector<unsigned> dnsOnce = RealIndices(filtertest::ReadSelections().at("DNS").at("mixed.pcap"));
    DissectEngineLocal engine(big.get());
    Progress progress;
    engine.ApplyFilter(shipped.Get("DNS"), &Progress::Callback, &progress);
    const unsigned packets = unsigned(repeated.size());
    // One report each at packets 0, 2000 and 4000. The percentage is the packet index divided by
    // packets / 100 + 1; the added 1 keeps the divisor above zero and the result below 100. With
    // 4800 packets, for example, the divisor is 49 and the reports are 0, 40 and 81.
    EXPECT_EQ(progress.percents, (std::vector<unsigned>{0, 2000 / (packets / 100 + 1), 4000 / (packets / 100 + 1)}));
    EXPECT_EQ(engine.GetFilteredCount(), 16 * dnsOnce.size());

    Progress stop;
    stop.stopAt = 2;  // at packet 2000
    engine.ApplyFilter(shipped.Get("DNS"), &Progress::Callback, &stop);
    EXPECT_TRUE(engine.IsFiltered());
    size_t below = 0;
    // The bound is inclusive: packet 2000, where the callback says stop, still counts if it
    // matches. Each index is folded back to its packet in mixed.pcap and looked up among the DNS
    // matches there.
    for (unsigned i = 0; i <= 2000; ++i) {
        below += std::count(dnsOnce.begin(), dnsOnce.end(), i % perCopy);
    }
    EXPECT_EQ(engine.GetFilteredCount(), below);

    // Nothing matches: filtered and empty.
    const unsigned none[] = {0};
    engine.SetFilteredList(none, 0);
    EXPECT_TRUE(engine.IsFiltered());
    EXPECT_EQ(engine.GetFilteredCount(), 0u);
    // A filter without rules selects no packet, so the result is an empty list and not the whole
    // file. Reusing progress is harmless, as its stopAt is 0 and its percents are not compared
    // again.
    const Filter empty;
    engine.ApplyFilter(&empty, &Progress::Callback, &progress);
    EXPECT_TRUE(engine.IsFiltered());
    EXPECT_EQ(engine.GetFilteredCount(), 0u);
}

// Finds against the reference columns: the summary scope reads the info text only,
// the tree scope every value, the hex scope the bytes.
TEST(DissectEngineLocalTest, FindPacketInEachScope) {
    const auto file = tracetest::OpenIndexed(tracetest::Capture("http.pcap"));
    ASSERT_NE(file, nullptr);
    const capturetest::ReferenceTable fields(tracetest::Capture("http.pcap.fields.tsv"));
    DissectEngineLocal engine(file.get());
    // The first row at or after start whose reference column holds text.
    auto firstRow = [&](const std::string& column, const std::string& text, uint32_t start) {
        for (size_t row = start; row < fields.Rows(); ++row) {
            if (fields.Get(row, column).find(text) != std::string::npos) {
                return int32_t(row);
            }
        }
        return -1;
    };
    // The first response carries the server header.
    int32_t firstResponse = -1;
    // Stays at -1 while the response code column is empty and ends at the first row that has one.
    for (size_t row = 0; row < fields.Rows() && firstResponse < 0; ++row) {
        firstResponse = fields.Get(row, "http.response.code").empty() ? -1 : int32_t(row);
    }
    // Guards the table below: if the capture had no response or no POST, the expected values would
    // be -1 and a search that finds nothing would pass.
    ASSERT_GE(firstResponse, 0);
    ASSERT_GE(firstRow("_ws.col.Info", "POST", 0), 0);
    const std::string server = "52:54:00:6b:12:20";
    struct Case {
        // For the hex scope the pattern is raw bytes. The MAC address is therefore built with an
        // explicit length of 6, because its zero byte would otherwise end the string early.
        std::string pattern;
        bool ignoreCase;
        uint32_t scope;
        // The search includes the start itself: the server address looked for in the tree from 2
        // is found at 2.
        uint32_t start;
        int32_t expected;
    } cases[] = {
        {"POST", false, IDissectEngine::FIND_IN_SUMMARY, 0, firstRow("_ws.col.Info", "POST", 0)},
        {"POST", false, IDissectEngine::FIND_IN_SUMMARY, 43, firstRow("_ws.col.Info", "POST", 43)},
        {"post /API", true, IDissectEngine::FIND_IN_SUMMARY, 0, firstRow("_ws.col.Info", "POST /api", 0)},
        {"post /API", false, IDissectEngine::FIND_IN_SUMMARY, 0, -1},
        {"is at", false, IDissectEngine::FIND_IN_SUMMARY, 0, 1},
        // The server's MAC address is in the info text of the ARP reply only ...
        {server, false, IDissectEngine::FIND_IN_SUMMARY, 2, -1},
        // ... and in the Ethernet header of every later frame's tree and bytes.
        {server, false, IDissectEngine::FIND_IN_DETAIL, 2, 2},
        {std::string("\x52\x54\x00\x6b\x12\x20", 6), false, IDissectEngine::FIND_IN_HEX, 0,
         firstRow("eth.src", server, 0)},
        {"Server: nginx", false, IDissectEngine::FIND_IN_HEX, 0, firstResponse},
        {"SERVER: NGINX", true, IDissectEngine::FIND_IN_HEX, 0, firstResponse},
        {"SERVER: NGINX", false, IDissectEngine::FIND_IN_HEX, 0, -1},
        {"GET", false, 3, 0, -1},
    };
    // No list is set yet, so shown and real indices agree and the reference rows can be compared
    // directly. The last case passes a scope that is none of the three and must find nothing.
    for (const Case& c : cases) {
        Progress progress;
        EXPECT_EQ(engine.FindPacket(c.pattern, c.ignoreCase, c.scope, c.start, &Progress::Callback, &progress),
                  c.expected)
            << c.pattern << " scope " << c.scope << " from " << c.start;
    }

    // Under a shown list the answer is a shown index; start = the shown count finds
    // nothing and reports nothing.
    const std::vector<unsigned> posts = {1, 42, 44, 92};
    engine.SetFilteredList(posts.data(), uint32_t(posts.size()));
    Progress progress;
    EXPECT_EQ(engine.FindPacket("POST /upload", false, IDissectEngine::FIND_IN_SUMMARY, 0, &Progress::Callback,
                                &progress),
              3);
    EXPECT_EQ(progress.percents, std::vector<unsigned>{0}) << "shown index 0 reports before the match";
    // Emptied so that the check below sees only calls made by the next search.
    progress.percents.clear();
    EXPECT_EQ(engine.FindPacket("POST", false, IDissectEngine::FIND_IN_DETAIL, 4, &Progress::Callback, &progress),
              -1);
    EXPECT_TRUE(progress.percents.empty());
    // A callback that says stop ends the search without an answer.
    Progress stop;
    // The first call, at shown index 0, already says stop. The answer is the same -1 as for no
    // match, so the caller must remember that it stopped the search.
    stop.stopAt = 1;
    EXPECT_EQ(engine.FindPacket("POST /upload", false, IDissectEngine::FIND_IN_HEX, 0, &Progress::Callback, &stop),
              -1);
}

TEST(DissectEngineLocalTest, SaveAsWritesRealIndicesOrEveryPacket) {
    tracetest::PinUtc();
    const auto file = tracetest::OpenIndexed(tracetest::Capture("http.pcap"));
    ASSERT_NE(file, nullptr);
    const std::vector<tracetest::Packet> all = tracetest::ReadAll(*file);
    DissectEngineLocal engine(file.get());
    // The list shown has only three rows. If SaveAs took its own list for shown positions, 4, 9
    // and 12 would all lie past the end, so the saved bytes tell the two readings apart.
    const unsigned shown[] = {4, 9, 12};
    engine.SetFilteredList(shown, 3);
    tracetest::ScratchDir scratch;

    const std::vector<unsigned> list = {4, 9, 12};
    // Written in another format than the source and then read back, so the packet bytes are
    // compared rather than the files.
    ASSERT_TRUE(engine.SaveAs((scratch / "three.enc").c_str(), TRACE_FILE_SNIFFER, &list));
    const auto three = tracetest::OpenIndexed(scratch / "three.enc");
    ASSERT_NE(three, nullptr);
    const std::vector<tracetest::Packet> saved = tracetest::ReadAll(*three);
    // Fatal, because the loop below indexes saved up to 2.
    ASSERT_EQ(saved.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(saved[i].bytes, all[list[i]].bytes) << i;
    }

    // No list: every packet of the file, not only the shown ones.
    ASSERT_TRUE(engine.SaveAs((scratch / "all.pcap").c_str(), TRACE_FILE_LIBPCAP, nullptr));
    const std::vector<tracetest::Packet> whole = tracetest::ReadAll(scratch / "all.pcap");
    ASSERT_EQ(whole.size(), all.size());
    EXPECT_EQ(whole.back().bytes, all.back().bytes);

    // 7 is not a type SaveAs accepts. The refusal must also leave no file behind, not even an
    // empty one.
    EXPECT_FALSE(engine.SaveAs((scratch / "none").c_str(), TraceFileType(7), nullptr));
    EXPECT_FALSE(std::filesystem::exists(scratch / "none"));
}
