#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "basekit/DataBuffer.h"
#include "basekit/PacketInfo.h"
#include "basekit/ProtocolTree.h"
#include "basekit/VaeUtil.h"
#include "dissect/DissectExport.h"
#include "dissect/ResultCode.h"

class Dissector;
class TraceFile;

// Packet-list column codes of GetSummary.
enum SummaryColumn : int {
    COLUMN_NUMBER = 0,       // packet number, from 1
    COLUMN_MARK_ERRORS = 1,  // "M" on the reference packet, then the error letters
    COLUMN_SOURCE = 2,       // IP source, else MAC source
    COLUMN_DESTINATION = 3,
    COLUMN_SRC_MAC = 4,
    COLUMN_DST_MAC = 5,
    COLUMN_SRC_IP = 6,
    COLUMN_DST_IP = 7,
    COLUMN_SRC_PORT = 8,
    COLUMN_DST_PORT = 9,
    COLUMN_PROTOCOL = 10,
    COLUMN_LENGTH = 11,  // wire length
    COLUMN_INFO = 12,
    COLUMN_RELATIVE_TIME = 13,  // seconds since the reference packet
    COLUMN_DELTA_TIME = 14,     // seconds since the previous packet
    COLUMN_ABSOLUTE_TIME = 15,
};

// One view's state: its reference (marked) packet, the packet before the row
// asked for, and the last packet decoded (the row cache). The cached packet and
// the marked timestamp hold for the trace file's generation they were read in.
struct DissectContext {
    TimeResolution timeResolution = TIME_RES_NANOSECOND;
    uint32_t markedIndex = 0;
    uint64_t markedTimestamp = 0;
    uint64_t markedGeneration = 0;
    uint32_t previousIndex = 0xFFFFFFFF;
    uint64_t previousTimestamp = 0;
    PacketInfo packetInfo;  // index 0xFFFFFFFF: nothing decoded
    uint64_t packetGeneration = 0;
};

// Decodes packet i of one trace file on demand: into a PacketInfo, into the
// texts of summary columns, or into a protocol tree. Not thread-safe: one
// engine, one thread at a time (the contexts and the buffer serve every call).
// The trace file is not owned and must outlive the engine.
class DISSECT_API DissectEngine {
public:
    static constexpr uint32_t INVALID_INDEX = 0xFFFFFFFF;

    explicit DissectEngine(TraceFile* traceFile);
    virtual ~DissectEngine();
    DissectEngine(const DissectEngine&) = delete;
    DissectEngine& operator=(const DissectEngine&) = delete;

    // Decodes without a tree into the caller's buffer and record; no context is touched.
    ResultCode GetPacketInfo(uint32_t index, DataBuffer* buffer, PacketInfo* info);
    // Decodes with a tree into the engine's buffer; refreshes the plain list's row cache.
    ResultCode GetDetail(uint32_t index, ProtocolTree* root);
    // Decodes with a tree into the caller's buffer; no context is touched.
    ResultCode GetDetail(uint32_t index, DataBuffer* buffer, ProtocolTree* root);
    // Appends the texts of the columns (SummaryColumn codes) of packet index.
    ResultCode GetSummary(uint32_t index, const std::vector<int>& columns, std::vector<std::string>& out);
    // The same for the packet list[position], in the list's own context: its
    // reference packet is list[0] and its previous packet list[position - 1].
    // An empty list or a position beyond it gives RESULT_INVALID_PARAMETER.
    ResultCode GetSummary(uint32_t position, const std::vector<unsigned>& list,
                          const std::vector<int>& columns, std::vector<std::string>& out);
    // The same rows, written over the caller's row instead of appended: row ends
    // with one cell per column, each assigned in place so that it keeps its
    // capacity. A row reused for packet after packet allocates nothing once its
    // cells have grown. On failure row is left as it was.
    ResultCode FillSummary(uint32_t index, const std::vector<int>& columns, std::vector<std::string>& row);
    ResultCode FillSummary(uint32_t position, const std::vector<unsigned>& list, const std::vector<int>& columns,
                           std::vector<std::string>& row);

    // The user's reference packet of the plain list.
    void SetMarked(uint32_t index);
    uint32_t GetMarked() const { return m_listContext.markedIndex; }

    // Protocol and subtree ids handed out by the dissectors.
    static uint32_t GetNumberOfSubTree();
    // Appends the names of the protocols that can be decoded; out is not cleared.
    static void GetSupportedProtocols(std::vector<std::string>& out);

private:
    ResultCode DissectPacket(uint32_t index, DataBuffer* buffer, PacketInfo* info, ProtocolTree* tree);
    void InitializePktInfo(uint32_t index, const FrameData& frame, PacketInfo& info) const;
    // Sets the list context's previous packet for index.
    void PrepareListRow(uint32_t index);
    // Sets the filtered context's mark and previous packet; false for a position
    // outside the list.
    bool PrepareFilteredRow(uint32_t position, const std::vector<unsigned>& list);
    // Appends the row's cells to out, or with overwrite, writes them over out's
    // cells (out ends with one cell per column).
    ResultCode DoGetSummary(uint32_t index, const std::vector<int>& columns, std::vector<std::string>& out,
                            DissectContext& context, bool overwrite);
    // The text of column for context's cached packet, assigned to cell.
    void GetColSummary(int column, DissectContext& context, std::string& cell);
    void UpdatePrePktTimestamp(DissectContext& context);
    void UpdateMarkedPktTimestamp(DissectContext& context);
    ResultCode UpdatePreCurPktInfo(uint32_t index, DissectContext& context);
    // True when context's row cache holds packet index of the file's current index.
    bool IsCached(uint32_t index, const DissectContext& context) const;
    // Decodes packet index into context's row cache (and tree, when not null).
    ResultCode DecodeIntoCache(uint32_t index, DissectContext& context, ProtocolTree* tree);
    bool ReadTimestamp(uint32_t index, uint64_t& timestamp);
    // Whether a line about packet index may be logged now (see m_packetLogged).
    bool AdmitPacketLine(uint32_t index);

    TraceFile* m_traceFile;
    Dissector* m_root;
    uint32_t m_mediumType;
    DissectContext m_listContext;
    DissectContext m_filteredContext;
    DataBuffer m_buffer;
    // Lines about malformed or unreadable packets: one per packet, however often
    // its row is decoded again while scrolling, and at most a few a minute, so a
    // file full of damaged frames cannot flood the log. Forgotten when the trace
    // file's index is replaced (its packets are others).
    std::vector<bool> m_packetLogged;
    uint64_t m_packetLoggedGeneration = 0;
    std::chrono::steady_clock::time_point m_packetLineWindowStart;
    unsigned m_packetLines = 0;
    unsigned m_packetLinesDropped = 0;
};
