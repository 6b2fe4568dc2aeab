/*
 * Decodes packets of one trace file on demand and turns them into records, protocol trees or
 * column texts. A summary call first sets the previous and reference packet of its context, then
 * UpdatePreCurPktInfo refreshes both timestamps and decodes the packet unless the row cache holds
 * it, and GetColSummary formats the cells. Every decode ends in DissectPacket, which reads the
 * frame, resets the record and runs the root dissector. The plain list and the filtered list have
 * separate contexts but share one buffer. Cached data counts only while the trace file's
 * generation is the one it was read in.
 */
#include "dissect/DissectEngine.h"

#include <chrono>
#include <cstring>

#include "basekit/VaeLogger.h"
#include "dissect/DissectFrame.h"
#include "dissect/Dissector.h"
#include "dissect/DissectorRegistry.h"
#include "dissect/TraceFile.h"

namespace {

// Letters of the physical error flags, in the order the column lists them
// (code violation before symbol error).
constexpr struct {
    uint32_t flag;
    char letter;
} kErrorLetters[] = {
    {PHY_ERR_CRC, 'C'},      {PHY_ERR_ALIGNMENT, 'A'}, {PHY_ERR_RUNT, 'R'},           {PHY_ERR_FRAGMENT, 'F'},
    {PHY_ERR_OVERSIZE, 'O'}, {PHY_ERR_JABBER, 'J'},    {PHY_ERR_CODE_VIOLATION, 'V'}, {PHY_ERR_SYMBOL, 'S'},
};

// The window is not a fixed minute of the clock: it opens with the first line admitted after the
// last one ran out.
constexpr unsigned kPacketLinesPerWindow = 20;
constexpr std::chrono::seconds kPacketLineWindow{60};

}  // namespace

// Only the plain list's mark is read here. The filtered context gets its mark from the first list
// it is asked about. traceFile is used at once, so it must not be null.
DissectEngine::DissectEngine(TraceFile* traceFile)
    : m_traceFile(traceFile),
      m_root(DissectorRegistry::Instance().FindByName("Frame")),
      m_mediumType(traceFile->GetMediumType()) {
    const TimeResolution resolution = traceFile->GetTimeResolution();
    m_listContext.timeResolution = resolution;
    m_filteredContext.timeResolution = resolution;
    UpdateMarkedPktTimestamp(m_listContext);
}

DissectEngine::~DissectEngine() = default;

uint32_t DissectEngine::GetNumberOfSubTree() {
    return DissectorRegistry::Instance().GetFieldIdCount();
}

void DissectEngine::GetSupportedProtocols(std::vector<std::string>& out) {
    DissectorRegistry::Instance().GetSupportedProtocols(out);
}

ResultCode DissectEngine::GetPacketInfo(uint32_t index, DataBuffer* buffer, PacketInfo* info) {
    if (buffer == nullptr || info == nullptr) {
        return RESULT_INVALID_PARAMETER;
    }
    return DissectPacket(index, buffer, info, nullptr);
}

// Decodes even when the row cache holds the packet, because the cache keeps no tree. A summary of
// the same packet in the plain list then needs no second decode.
ResultCode DissectEngine::GetDetail(uint32_t index, ProtocolTree* root) {
    return DecodeIntoCache(index, m_listContext, root);
}

ResultCode DissectEngine::GetDetail(uint32_t index, DataBuffer* buffer, ProtocolTree* root) {
    if (buffer == nullptr) {
        return RESULT_INVALID_PARAMETER;
    }
    // A throwaway record: the dissectors need one to fill, but the caller gets only the tree.
    PacketInfo info;
    return DissectPacket(index, buffer, &info, root);
}

void DissectEngine::PrepareListRow(uint32_t index) {
    // The first packet's predecessor is itself: its delta is 0.
    m_listContext.previousIndex = index == 0 ? 0 : index - 1;
}

bool DissectEngine::PrepareFilteredRow(uint32_t position, const std::vector<unsigned>& list) {
    // Also catches the empty list, where even position 0 is not below size 0, so list[0] below
    // always exists.
    if (position >= list.size()) {
        VaeLogger::AddLine("Invalid parameters in DissectEngine::GetSummary().");
        return false;
    }
    // The list's reference packet is its first entry.
    if (m_filteredContext.markedIndex != list[0]) {
        // Rows of one list share the first entry, so its timestamp is read once and not for each
        // row.
        m_filteredContext.markedIndex = list[0];
        UpdateMarkedPktTimestamp(m_filteredContext);
    }
    // For the list {4, 9, 12}, position 2 gives packet 9 as the previous one, not packet 11;
    // position 0 gives packet 4 itself and so a delta of 0.
    m_filteredContext.previousIndex = list[position == 0 ? 0 : position - 1];
    return true;
}

ResultCode DissectEngine::GetSummary(uint32_t index, const std::vector<int>& columns,
                                     std::vector<std::string>& out) {
    PrepareListRow(index);
    return DoGetSummary(index, columns, out, m_listContext, false);
}

ResultCode DissectEngine::GetSummary(uint32_t position, const std::vector<unsigned>& list,
                                     const std::vector<int>& columns, std::vector<std::string>& out) {
    if (!PrepareFilteredRow(position, list)) {
        return RESULT_INVALID_PARAMETER;
    }
    return DoGetSummary(list[position], columns, out, m_filteredContext, false);
}

ResultCode DissectEngine::FillSummary(uint32_t index, const std::vector<int>& columns,
                                      std::vector<std::string>& row) {
    PrepareListRow(index);
    return DoGetSummary(index, columns, row, m_listContext, true);
}

ResultCode DissectEngine::FillSummary(uint32_t position, const std::vector<unsigned>& list,
                                      const std::vector<int>& columns, std::vector<std::string>& row) {
    if (!PrepareFilteredRow(position, list)) {
        return RESULT_INVALID_PARAMETER;
    }
    return DoGetSummary(list[position], columns, row, m_filteredContext, true);
}

// The row cache stays valid: the mark is no part of the decoded record, and the "M" and the
// relative time are worked out when a cell is formatted. The filtered list is not affected, since
// its mark follows its first entry.
void DissectEngine::SetMarked(uint32_t index) {
    m_listContext.markedIndex = index;
    UpdateMarkedPktTimestamp(m_listContext);
}

// Passes no buffer, as only the timestamp is wanted. On failure timestamp keeps its value, which
// UpdateMarkedPktTimestamp relies on to keep the old reference time.
bool DissectEngine::ReadTimestamp(uint32_t index, uint64_t& timestamp) {
    FrameData frame;
    if (m_traceFile->GetPacket(index, nullptr, &frame) != RESULT_OK) {
        return false;
    }
    timestamp = frame.timestamp;
    return true;
}

ResultCode DissectEngine::DissectPacket(uint32_t index, DataBuffer* buffer, PacketInfo* info,
                                        ProtocolTree* tree) {
    FrameData data;
    // Taken before the read, so that a failure can be told apart from an index replaced meanwhile.
    const uint64_t generation = m_traceFile->GetGeneration();
    const ResultCode result = m_traceFile->GetPacket(index, buffer, &data);
    if (result != RESULT_OK) {
        // A store emptied under the read, or before it past a count its reader still
        // holds (a capture buffer restarting), is no fault: the reader hears the
        // new generation and reads again.
        if (m_traceFile->GetGeneration() == generation && index < m_traceFile->GetPacketCount() &&
            AdmitPacketLine(index)) {
            // The line counts packets from 1, as the number column does.
            VaeLogger::AddLineV("DissectEngine::DissectPacket: %s: packet %u cannot be read (result 0x%08X).",
                                m_traceFile->GetLogName(), index + 1, result);
        }
        // info has not been written yet, so on failure it still describes whatever packet it held
        // before.
        return result;
    }
    // Must come before Dissect: the reset would wipe the fields the dissectors fill in.
    InitializePktInfo(index, data, *info);
    DissectFrame frame(data.data, data.status, data.capturedLength, data.wireLength);
    m_root->Dissect(frame, *info, tree);
    // A malformed frame is logged but still gives RESULT_OK, so its row shows what could be
    // decoded.
    if (frame.malformed != nullptr && AdmitPacketLine(index)) {
        VaeLogger::AddLineV("DissectorFrame::Dissect dissect failed(%s).", frame.malformed);
    }
    return RESULT_OK;
}

void DissectEngine::InitializePktInfo(uint32_t index, const FrameData& frame, PacketInfo& info) const {
    // A full reset: no column may show a field the previous packet left behind.
    info.Reset();
    info.index = index;
    info.timestamp = frame.timestamp;
    info.capturedLength = frame.capturedLength;
    info.wireLength = frame.wireLength;
    info.phyErrors = frame.phyErrors;
    info.mediumType = m_mediumType;
    // Taking the plain list's resolution suits both views: the constructor gives the two contexts
    // the same one.
    info.timeResolution = m_listContext.timeResolution;
}

// Not a pure query: a call uses up the packet's one chance. The packet is marked before the rate
// limit is checked, so a line refused for the limit is not offered again until the generation
// changes.
bool DissectEngine::AdmitPacketLine(uint32_t index) {
    const uint64_t generation = m_traceFile->GetGeneration();
    if (generation != m_packetLoggedGeneration) {
        m_packetLogged.clear();
        m_packetLoggedGeneration = generation;
    }
    if (index >= m_packetLogged.size()) {
        // Widened before adding 1, so that where size_t has 64 bits the largest 32-bit index does
        // not wrap to a size of 0.
        m_packetLogged.resize(static_cast<size_t>(index) + 1);
    }
    if (m_packetLogged[index]) {
        return false;
    }
    m_packetLogged[index] = true;
    const auto now = std::chrono::steady_clock::now();
    // With 20 lines admitted in the first 10 seconds, the 21st is dropped and counted; the first
    // one offered 60 seconds or more after the window opened starts a new window. The steady clock
    // keeps changes of the system time out of this.
    if (m_packetLines == 0 || now - m_packetLineWindowStart >= kPacketLineWindow) {
        m_packetLineWindowStart = now;
        m_packetLines = 0;
    }
    if (m_packetLines >= kPacketLinesPerWindow) {
        ++m_packetLinesDropped;
        return false;
    }
    ++m_packetLines;
    // Reached with a count only on the first line of a new window, since drops begin once a window
    // is full. The notice itself does not count towards the limit.
    if (m_packetLinesDropped > 0) {
        VaeLogger::AddLineV("%u malformed-packet lines were not logged.", m_packetLinesDropped);
        m_packetLinesDropped = 0;
    }
    return true;
}

// The index alone is not enough: after the file's index is replaced, the same number may mean
// another packet.
bool DissectEngine::IsCached(uint32_t index, const DissectContext& context) const {
    return context.packetInfo.index == index && context.packetGeneration == m_traceFile->GetGeneration();
}

void DissectEngine::UpdatePrePktTimestamp(DissectContext& context) {
    // Scrolling down hits this: when row 8 is asked for after row 7, the cache still holds packet
    // 7 and the file is not read for its time.
    if (IsCached(context.previousIndex, context)) {
        context.previousTimestamp = context.packetInfo.timestamp;
        return;
    }
    const uint64_t generation = m_traceFile->GetGeneration();
    // A failure does not stop the row, which is still decoded. It is logged only if the generation
    // is unchanged and the packet should exist.
    if (!ReadTimestamp(context.previousIndex, context.previousTimestamp) &&
        m_traceFile->GetGeneration() == generation && context.previousIndex < m_traceFile->GetPacketCount()) {
        VaeLogger::AddLine("DissectEngine::UpdatePrePktTimestamp failed.");
    }
}

void DissectEngine::UpdateMarkedPktTimestamp(DissectContext& context) {
    // Read before the timestamp: an index swapped in meanwhile reads again next
    // time. A mark the file does not hold keeps the reference time it had.
    context.markedGeneration = m_traceFile->GetGeneration();
    ReadTimestamp(context.markedIndex, context.markedTimestamp);
}

ResultCode DissectEngine::UpdatePreCurPktInfo(uint32_t index, DissectContext& context) {
    if (context.markedGeneration != m_traceFile->GetGeneration()) {
        UpdateMarkedPktTimestamp(context);
    }
    // Must run before the decode below, which overwrites the cached packet that often is the
    // previous one.
    UpdatePrePktTimestamp(context);
    // The row cache: many columns of one row decode the packet once.
    if (IsCached(index, context)) {
        return RESULT_OK;
    }
    return DecodeIntoCache(index, context, nullptr);
}

ResultCode DissectEngine::DecodeIntoCache(uint32_t index, DissectContext& context, ProtocolTree* tree) {
    // Read before the packet: an index swapped in meanwhile decodes again next time.
    const uint64_t generation = m_traceFile->GetGeneration();
    const ResultCode result = DissectPacket(index, &m_buffer, &context.packetInfo, tree);
    context.packetGeneration = generation;
    // Suppose packet 5 was cached in generation 3 and reading packet 6 fails in generation 4. The
    // record would then say packet 5, generation 4, and IsCached would hand out the old packet as
    // current.
    if (result != RESULT_OK) {
        // The record still holds an earlier packet; it must not pass for this generation's.
        context.packetInfo.index = INVALID_INDEX;
    }
    return result;
}

ResultCode DissectEngine::DoGetSummary(uint32_t index, const std::vector<int>& columns,
                                       std::vector<std::string>& out, DissectContext& context,
                                       bool overwrite) {
    // Comes before out is resized, so a failed read leaves the caller's cells untouched.
    const ResultCode result = UpdatePreCurPktInfo(index, context);
    if (result != RESULT_OK) {
        return result;
    }
    // The first cell to write. Appending 2 columns to a row of 3 cells fills cells 3 and 4;
    // overwriting starts at 0 and leaves exactly 2 cells.
    size_t cell = 0;
    if (overwrite) {
        out.resize(columns.size());
    } else {
        cell = out.size();
        out.resize(cell + columns.size());
    }
    for (const int column : columns) {
        GetColSummary(column, context, out[cell++]);
    }
    return RESULT_OK;
}

void DissectEngine::GetColSummary(int column, DissectContext& context, std::string& cell) {
    const PacketInfo& p = context.packetInfo;
    // Texts are written here and copied over the cell, which keeps its capacity.
    // Its length mostly stays from row to row (addresses, times): then the
    // bytes are overwritten in place, which costs less than an assignment.
    char text[VaeUtil::TEXT_BUFFER];
    // format writes into text and returns the length, with no terminator needed. A length of 0
    // gives an empty cell, which also clears text left by an earlier row.
    const auto write = [&cell, &text](auto format) {
        const size_t length = format(text);
        if (length == cell.size()) {
            std::memcpy(cell.data(), text, length);
        } else {
            cell.assign(text, length);
        }
    };
    switch (column) {
        case COLUMN_NUMBER:
            write([&](char* text) { return VaeUtil::FormatDecimal(p.index + 1, text); });
            return;
        case COLUMN_MARK_ERRORS:
            // At most "M" and eight letters with their commas: the buffer holds it.
            write([&](char* text) {
                // n doubles as the test for a comma: the marked packet with a CRC and a symbol
                // error gives "M,C,S", an unmarked one with only the CRC error gives "C".
                size_t n = 0;
                if (p.index == context.markedIndex) {
                    text[n++] = 'M';
                }
                for (const auto& e : kErrorLetters) {
                    if ((p.phyErrors & e.flag) != 0) {
                        if (n != 0) {
                            text[n++] = ',';
                        }
                        text[n++] = e.letter;
                    }
                }
                return n;
            });
            return;
        case COLUMN_SOURCE:
            write([&](char* text) { return p.source.Format(text); });
            return;
        case COLUMN_DESTINATION:
            write([&](char* text) { return p.destination.Format(text); });
            return;
        case COLUMN_SRC_MAC:
            write([&](char* text) { return p.srcMac.Format(text); });
            return;
        case COLUMN_DST_MAC:
            write([&](char* text) { return p.dstMac.Format(text); });
            return;
        case COLUMN_SRC_IP:
            // A packet without IP gets an empty cell, not a zero address; the port columns do the
            // same for packets without ports.
            write([&](char* text) { return p.IsIp() ? p.srcIp.Format(text) : 0; });
            return;
        case COLUMN_DST_IP:
            write([&](char* text) { return p.IsIp() ? p.dstIp.Format(text) : 0; });
            return;
        case COLUMN_SRC_PORT:
            write([&](char* text) { return p.HasPorts() ? VaeUtil::FormatDecimal(p.srcPort, text) : 0; });
            return;
        case COLUMN_DST_PORT:
            write([&](char* text) { return p.HasPorts() ? VaeUtil::FormatDecimal(p.dstPort, text) : 0; });
            return;
        case COLUMN_PROTOCOL:
            cell.assign(p.protocol);
            return;
        case COLUMN_LENGTH:
            write([&](char* text) { return VaeUtil::FormatDecimal(p.wireLength, text); });
            return;
        case COLUMN_INFO:
            p.SummaryCell(cell);
            return;
        case COLUMN_RELATIVE_TIME:
            // 0 stands for a reference time not read yet. This matters for a filtered list
            // starting with packet 0: its mark equals the context's initial one, so
            // PrepareFilteredRow sees no change and reads nothing.
            if (context.markedTimestamp == 0) {
                UpdateMarkedPktTimestamp(context);
            }
            write([&](char* text) {
                return VaeUtil::FormatDelSecond(context.markedTimestamp, p.timestamp, context.timeResolution, text);
            });
            return;
        case COLUMN_DELTA_TIME:
            write([&](char* text) {
                return VaeUtil::FormatDelSecond(context.previousTimestamp, p.timestamp, context.timeResolution,
                                                text);
            });
            return;
        case COLUMN_ABSOLUTE_TIME:
            write([&](char* text) { return VaeUtil::FormatAbsTime(p.timestamp, context.timeResolution, text); });
            return;
        default:
            // An unknown code still fills its cell, so the cells after it stay in line with their
            // columns.
            cell.assign("Unknown col");
            return;
    }
}
