/*
 * Checks DissectEngine against small hand-made frames held in a MemoryTraceFile, so that each
 * expected cell, time and count of byte reads can be worked out by hand. The tests go through Row
 * and Cell for single rows and call GetSummary, FillSummary, GetDetail and GetPacketInfo directly
 * where result codes or reused output matter. An engine carries state between calls, namely the
 * marked packet and a cache of decoded rows, so the order of calls inside a test is part of what
 * it checks. The last test also starts the process-wide VaeLogger and counts the lines that
 * damaged frames leave in its file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "basekit/VaeLogger.h"
#include "dissect/DissectEngine.h"
#include "tests/TimeZoneSupport.h"
#include "tests/dissect/DissectTestSupport.h"

using namespace dissecttest;

namespace {

constexpr uint64_t kSecond = 1000000000ULL;
// In UTC this is 2026-12-12 10:11:34. Packet 2 of the fixture comes 1.5 s later, which in CET
// reads 11:11:35.500000.
constexpr uint64_t kBase = 1797070294ULL * kSecond;

// 42-byte ARP request or reply between 10.0.0.1 (00:0c:29:00:00:01) and 10.0.0.2.
Bytes ArpFrame(uint16_t opcode) {
    Bytes frame = Concat({EthHeader(0x0806),
                          Hex("0001 0800 06 04"),
                          {0, static_cast<uint8_t>(opcode)},
                          Hex("00 0c 29 00 00 01  0a 00 00 01  00 00 00 00 00 00  0a 00 00 02")});
    return frame;
}

Bytes LldpFrame() {
    // 14 + 46 zero bytes give a 60-byte frame; the tests on length rely on that sum.
    return Concat({EthHeader(0x88CC), Bytes(46, 0)});
}

std::vector<std::string> Row(DissectEngine& engine, uint32_t index, const std::vector<int>& columns) {
    std::vector<std::string> out;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. After a failure the caller gets whatever is in out.
    EXPECT_EQ(engine.GetSummary(index, columns, out), RESULT_OK) << "packet " << index;
    return out;
}

std::string Cell(DissectEngine& engine, uint32_t index, int column) {
    const std::vector<std::string> out = Row(engine, index, {column});
    // A failed call can leave the row empty; the placeholder avoids indexing into it and shows up
    // plainly in the failed comparison.
    return out.empty() ? "<failed>" : out[0];
}

class DissectEngineTest : public ::testing::Test {
protected:
    // Packets at 0, 0.25 and 1.5 s. The gaps differ, so a time taken from the wrong packet changes
    // the text. Only packet 1 has a physical error.
    void SetUp() override {
        m_trace.Add(TestFrame{ArpFrame(1), kBase});
        m_trace.Add(TestFrame{LldpFrame(), kBase + kSecond / 4, 0, PHY_ERR_CRC});
        m_trace.Add(TestFrame{ArpFrame(2), kBase + 3 * kSecond / 2});
    }
    MemoryTraceFile m_trace;
};

TEST_F(DissectEngineTest, ColumnsOfRows) {
    const timezonetest::PinnedTimeZone zone(timezonetest::kCentralEurope);
    DissectEngine engine(&m_trace);
    struct Case {
        uint32_t index;
        int column;
        std::string text;
    };
    // For packet 2 the relative time is 1.5 - 0 = 1.5 s and the delta 1.5 - 0.25 = 1.25 s. Columns
    // 16 and -1 lie just outside the valid 0 to 15 and must give a text, not a failure.
    const Case cases[] = {
        {0, COLUMN_NUMBER, "1"},
        {0, COLUMN_MARK_ERRORS, "M"},  // packet 0 is the reference until one is marked
        {0, COLUMN_SOURCE, "00:0c:29:00:00:01"},
        {0, COLUMN_DESTINATION, "52:54:00:00:00:02"},
        {0, COLUMN_SRC_MAC, "00:0c:29:00:00:01"},
        {0, COLUMN_DST_MAC, "52:54:00:00:00:02"},
        {0, COLUMN_SRC_IP, ""},
        {0, COLUMN_DST_IP, ""},
        {0, COLUMN_SRC_PORT, ""},
        {0, COLUMN_DST_PORT, ""},
        {0, COLUMN_PROTOCOL, "ARP"},
        {0, COLUMN_LENGTH, "42"},
        {0, COLUMN_INFO, "Who has 10.0.0.2?  Tell 10.0.0.1"},
        {0, COLUMN_RELATIVE_TIME, "0.000000"},
        {0, COLUMN_DELTA_TIME, "0.000000"},  // the first packet is its own predecessor
        {0, 16, "Unknown col"},
        {0, -1, "Unknown col"},
        {1, COLUMN_NUMBER, "2"},
        {1, COLUMN_MARK_ERRORS, "C"},
        {1, COLUMN_PROTOCOL, "Ethernet"},
        {1, COLUMN_INFO, "Eth protocol=802.1 Link Layer Discovery Protocol (LLDP)"},
        {1, COLUMN_LENGTH, "60"},
        {1, COLUMN_RELATIVE_TIME, "0.250000"},
        {1, COLUMN_DELTA_TIME, "0.250000"},
        {2, COLUMN_MARK_ERRORS, ""},
        {2, COLUMN_INFO, "10.0.0.1 is at 00:0c:29:00:00:01"},
        {2, COLUMN_RELATIVE_TIME, "1.500000"},
        {2, COLUMN_DELTA_TIME, "1.250000"},
        {2, COLUMN_ABSOLUTE_TIME, "2026-12-12 11:11:35.500000"},  // local time: CET, UTC+1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cell(engine, c.index, c.column), c.text) << "packet " << c.index << " column " << c.column;
    }
}

TEST_F(DissectEngineTest, MarkedPacketMovesTheReference) {
    DissectEngine engine(&m_trace);
    // The reference time is now 0.25 s: packet 2 shows 1.5 - 0.25 = 1.25 and packet 0, which is
    // earlier, a negative time. The mark comes before the error letters, and packet 0 loses its
    // default M.
    engine.SetMarked(1);
    EXPECT_EQ(engine.GetMarked(), 1u);
    EXPECT_EQ(Cell(engine, 1, COLUMN_MARK_ERRORS), "M,C");
    EXPECT_EQ(Cell(engine, 0, COLUMN_MARK_ERRORS), "");
    EXPECT_EQ(Cell(engine, 2, COLUMN_RELATIVE_TIME), "1.250000");
    EXPECT_EQ(Cell(engine, 0, COLUMN_RELATIVE_TIME), "-0.250000");
    // A mark beyond the file keeps the old reference time.
    engine.SetMarked(99);
    EXPECT_EQ(Cell(engine, 2, COLUMN_RELATIVE_TIME), "1.250000");
}

TEST(DissectEngineErrorStatus, LettersInColumnOrder) {
    struct Case {
        uint32_t flags;
        const char* text;
    };
    // 0xC1 has bits 0, 6 and 7 set and gives C,V,S. 0x100 lies above the eight bits that have
    // letters and gives nothing.
    const Case cases[] = {
        {0x00, ""},  {0x01, "C"}, {0xC1, "C,V,S"}, {0x3F, "C,A,R,F,O,J"}, {0xFF, "C,A,R,F,O,J,V,S"},
        {0x100, ""},
    };
    MemoryTraceFile trace;
    for (const Case& c : cases) {
        trace.Add(TestFrame{ArpFrame(1), kBase, 0, c.flags});
    }
    DissectEngine engine(&trace);
    // With no packet marked, packet 0 loses its default M, which would otherwise stand in the
    // first case's cell.
    engine.SetMarked(DissectEngine::INVALID_INDEX);
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Cell(engine, i, COLUMN_MARK_ERRORS), cases[i].text) << "flags " << cases[i].flags;
    }
}

TEST(DissectEngineListForm, ReferenceAndPreviousComeFromTheList) {
    MemoryTraceFile trace;
    for (uint32_t i = 0; i < 13; ++i) {
        // Packet i is at i seconds plus i*i milliseconds, so neighbouring gaps all differ and a
        // delta tells which predecessor was used.
        trace.Add(TestFrame{ArpFrame(1), kBase + i * kSecond + i * i * 1000000ULL});
    }
    DissectEngine engine(&trace);
    const std::vector<unsigned> list = {7, 9, 12};
    const std::vector<int> columns = {COLUMN_NUMBER, COLUMN_MARK_ERRORS, COLUMN_RELATIVE_TIME,
                                      COLUMN_DELTA_TIME};

    std::vector<std::string> out;
    // The first argument is a position in the list, not a packet index: position 2 is packet 12,
    // whose number column shows 13.
    ASSERT_EQ(engine.GetSummary(2, list, columns, out), RESULT_OK);
    // Packet 12 at 12.144 s, its previous packet 9 at 9.081 s, the reference 7 at 7.049 s.
    EXPECT_EQ(out, (std::vector<std::string>{"13", "", "5.095000", "3.063000"}));

    out.clear();
    ASSERT_EQ(engine.GetSummary(0, list, columns, out), RESULT_OK);
    // The first entry of a list is both the reference and its own predecessor, so both times are
    // zero.
    EXPECT_EQ(out, (std::vector<std::string>{"8", "M", "0.000000", "0.000000"}));

    // The plain list keeps its own reference (packet 0) and cache.
    EXPECT_EQ(Row(engine, 12, columns), (std::vector<std::string>{"13", "", "12.144000", "1.023000"}));

    // Written over a row of another shape: exactly the columns' cells remain.
    std::vector<std::string> row(6, std::string(40, '#'));
    ASSERT_EQ(engine.FillSummary(1, list, columns, row), RESULT_OK);
    // Position 1 is packet 9. Packet 7 is its reference and its predecessor alike, so both times
    // are 9.081 - 7.049 = 2.032.
    EXPECT_EQ(row, (std::vector<std::string>{"10", "", "2.032000", "2.032000"}));
    ASSERT_EQ(engine.FillSummary(3, columns, row), RESULT_OK);
    // Without a list the index is the packet itself: 3.009 s from packet 0, and 3.009 - 2.004 =
    // 1.005 s from packet 2.
    EXPECT_EQ(row, (std::vector<std::string>{"4", "", "3.009000", "1.005000"}));
}

TEST(DissectEngineListForm, PositionOutsideTheListIsRefused) {
    MemoryTraceFile trace;
    trace.Add(ArpFrame(1));
    DissectEngine engine(&trace);
    // The sentinel shows that a refused call leaves the caller's row as it was.
    std::vector<std::string> out = {"kept"};
    EXPECT_EQ(engine.GetSummary(0, {}, kAllColumns, out), RESULT_INVALID_PARAMETER);
    // A position at the list's size used to read past the list.
    EXPECT_EQ(engine.GetSummary(1, {0}, kAllColumns, out), RESULT_INVALID_PARAMETER);
    EXPECT_EQ(engine.GetSummary(7, {0}, kAllColumns, out), RESULT_INVALID_PARAMETER);
    EXPECT_EQ(engine.FillSummary(1, {0}, kAllColumns, out), RESULT_INVALID_PARAMETER);
    // Without a list, an index past the trace's end is a failed read, not a bad parameter, hence
    // the other result code.
    EXPECT_EQ(engine.FillSummary(3, kAllColumns, out), RESULT_FAILED);
    EXPECT_EQ(out, std::vector<std::string>{"kept"});
}

TEST_F(DissectEngineTest, EachRowIsDecodedOnce) {
    DissectEngine engine(&m_trace);
    std::vector<std::string> out;
    ASSERT_EQ(engine.GetSummary(1, kAllColumns, out), RESULT_OK);
    EXPECT_EQ(out.size(), kAllColumns.size());
    for (int column : kAllColumns) {
        engine.GetSummary(1, {column}, out);
    }
    // byteReads counts only reads that ask for frame bytes. It stays at 1 although the delta
    // column also needs the time of packet 0.
    EXPECT_EQ(m_trace.byteReads, 1u);
    engine.GetSummary(2, kAllColumns, out);
    EXPECT_EQ(m_trace.byteReads, 2u);

    // The list-context detail decode refreshes the row cache; the caller-buffer one touches no context.
    ProtocolTree root;
    ASSERT_EQ(engine.GetDetail(0, &root), RESULT_OK);
    engine.GetSummary(0, kAllColumns, out);
    // The third read is the detail decode's own; the row after it comes from the cache.
    EXPECT_EQ(m_trace.byteReads, 3u);
    DataBuffer buffer;
    ProtocolTree other;
    ASSERT_EQ(engine.GetDetail(1, &buffer, &other), RESULT_OK);
    engine.GetSummary(0, kAllColumns, out);
    // The fourth read is the decode of packet 1 into the caller's buffer. Row 0 is still cached
    // and costs nothing.
    EXPECT_EQ(m_trace.byteReads, 4u);
}

TEST_F(DissectEngineTest, ReadFailureIsReturnedAndNothingIsCached) {
    DissectEngine engine(&m_trace);
    std::vector<std::string> out;
    // The fixture has packets 0 to 2, so index 3 is the first one that cannot be read.
    EXPECT_EQ(engine.GetSummary(3, kAllColumns, out), RESULT_FAILED);
    EXPECT_TRUE(out.empty());
    ProtocolTree root;
    EXPECT_EQ(engine.GetDetail(3, &root), RESULT_FAILED);
    EXPECT_EQ(root.GetFirstChild(), nullptr);
    PacketInfo info;
    DataBuffer buffer;
    EXPECT_EQ(engine.GetPacketInfo(3, &buffer, &info), RESULT_FAILED);
    EXPECT_EQ(info.index, DissectEngine::INVALID_INDEX);
    // The engine must stay usable after failed reads.
    EXPECT_EQ(Cell(engine, 2, COLUMN_NUMBER), "3");
}

TEST_F(DissectEngineTest, PacketInfoIntoTheCallersRecord) {
    DissectEngine engine(&m_trace);
    PacketInfo info;
    DataBuffer buffer;
    ASSERT_EQ(engine.GetPacketInfo(1, &buffer, &info), RESULT_OK);
    EXPECT_EQ(info.index, 1u);
    EXPECT_EQ(info.timestamp, kBase + kSecond / 4);
    EXPECT_EQ(info.wireLength, 60u);
    EXPECT_EQ(info.phyErrors, static_cast<uint32_t>(PHY_ERR_CRC));
    EXPECT_EQ(info.etherType, 0x88CC);
    EXPECT_EQ(info.protocol, "Ethernet");
    EXPECT_EQ(engine.GetPacketInfo(1, nullptr, &info), RESULT_INVALID_PARAMETER);
}

// Every field a packet leaves behind is cleared before the next: a frame too
// short for any header shows no address of the packet decoded before it.
TEST(DissectEngineReset, NoColumnShowsThePreviousPacket) {
    MemoryTraceFile trace;
    trace.Add(ArpFrame(1));
    trace.Add(Hex("01 02 03 04 05"));
    DissectEngine engine(&trace);
    const std::vector<int> columns = {COLUMN_SOURCE, COLUMN_DESTINATION, COLUMN_SRC_MAC, COLUMN_DST_MAC,
                                      COLUMN_PROTOCOL};
    // Packet 0 has to be decoded first, or there would be no old addresses for the five-byte frame
    // to show.
    EXPECT_EQ(Row(engine, 0, columns)[0], "00:0c:29:00:00:01");
    EXPECT_EQ(Row(engine, 1, columns), (std::vector<std::string>{"", "", "", "", "Ethernet"}));
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t CountOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// Scrolling re-decodes rows over and over; a file of damaged frames must not flood the log.
TEST(DissectEngineMalformedLog, OncePerPacketAndLimitedOverall) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("dissect-log-" + std::to_string(getpid()))).string();
    ASSERT_TRUE(VaeLogger::Init(folder, 1024, 2, "test"));
    const std::string path = VaeLogger::GetCurrentFile();
    // Lines other tests logged before Init land in the file first.
    const size_t earlier = ReadFile(path).size();

    MemoryTraceFile trace;
    for (int i = 0; i < 200; ++i) {
        trace.Add(Hex("ff ff ff ff ff ff  00 0c 29 00 00 01  08"));  // 13 bytes: no room for the type
    }
    trace.Add(TestFrame{Concat({EthHeader(0x0806), Hex("0001 0800")}), 0, 60});  // cut at capture
    DissectEngine engine(&trace);
    // GetDetail has to build a new tree in each pass, so packet 0 is decoded repeatedly whatever
    // the row cache holds. Still, one line for each of the two packets is expected.
    for (int pass = 0; pass < 3; ++pass) {
        Row(engine, 0, kAllColumns);
        Row(engine, 1, kAllColumns);
        ProtocolTree root;
        engine.GetDetail(0, &root);
    }
    const std::string twoRows = ReadFile(path).substr(earlier);
    EXPECT_EQ(
        CountOf(twoRows, "DissectorFrame::Dissect dissect failed(Offset exceeds packet buffer boundary)."),
        2u);

    Row(engine, 200, kAllColumns);  // a capture cut is marked, not logged
    for (uint32_t i = 0; i < 200; ++i) {
        Row(engine, i, kAllColumns);
    }
    VaeLogger::Shutdown();
    const std::string all = ReadFile(path).substr(earlier);
    // The lower bound covers the two lines already seen above; the upper one proves a limit across
    // packets, since one line per packet would give 200.
    EXPECT_GE(CountOf(all, "dissect failed"), 2u);
    EXPECT_LE(CountOf(all, "dissect failed"), 20u);
    std::filesystem::remove_all(folder);
}

}  // namespace
