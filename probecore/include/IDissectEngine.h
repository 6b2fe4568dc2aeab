#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basekit/PacketInfo.h"
#include "basekit/ProgressCallback.h"
#include "basekit/ProtocolTree.h"
#include "dissect/ResultCode.h"
#include "dissect/TraceFile.h"
#include "probecore/include/ProbeCoreExport.h"

class Filter;

// The packet source of one page as the packet views see it: decodes, lists,
// filters, finds and saves the packets of a trace file or of the capture buffer.
// Operations that take a packet number take a shown index: the position in the
// shown list while a filter is in force, else the real index. Owned by its trace
// file object or capture object; one thread at a time (the GUI thread, or a job
// the page waits for).
class PROBECORE_API IDissectEngine {
public:
    // Search scopes of FindPacket.
    enum FindScope : uint32_t { FIND_IN_SUMMARY = 0, FIND_IN_DETAIL = 1, FIND_IN_HEX = 2 };

    virtual ~IDissectEngine() = default;

    virtual uint32_t GetPacketCount() = 0;
    // The packet store's generation: moves each time its packets are replaced or
    // emptied (the capture buffer restarting at an auto-save, a new capture, a
    // reset), never while packets are appended. A count and rows belong together
    // only when read under one generation: the count comes with its generation,
    // and a row read is the generation's when the generation is the same after it.
    virtual uint64_t GetGeneration() = 0;
    virtual uint32_t GetPacketCount(uint64_t& generation) = 0;
    virtual uint32_t GetFilteredCount() = 0;
    virtual uint32_t GetNumberOfSubTree() = 0;
    virtual ResultCode GetPacketInfo(uint32_t shown, PacketInfo* info) = 0;
    virtual ResultCode GetPacket(uint32_t shown, FrameData* data) = 0;
    // The list form: list holds real indices and position indexes it.
    virtual ResultCode GetSummary(uint32_t position, const std::vector<unsigned>& list,
                                  const std::vector<int>& columns, std::vector<std::string>& out) = 0;
    virtual ResultCode GetSummary(uint32_t shown, const std::vector<int>& columns,
                                  std::vector<std::string>& out) = 0;
    // The same rows written over the caller's row instead of appended: row ends with
    // one cell per column, each assigned in place so that it keeps its capacity, so a
    // row reused packet after packet allocates nothing once its cells have grown. On
    // failure row is left as it was.
    virtual ResultCode FillSummary(uint32_t position, const std::vector<unsigned>& list,
                                   const std::vector<int>& columns, std::vector<std::string>& row) = 0;
    virtual ResultCode FillSummary(uint32_t shown, const std::vector<int>& columns,
                                   std::vector<std::string>& row) = 0;
    virtual ResultCode GetDetail(uint32_t shown, ProtocolTree* root) = 0;
    // Shows only these real indices, in the caller's order.
    virtual void SetFilteredList(const unsigned* indices, uint32_t count) = 0;
    // Shows the packets the display filter accepts, ascending; the callback may stop
    // the pass, which keeps the matches found so far.
    virtual void ApplyFilter(const Filter* filter, ProgressCallback callback, void* context) = 0;
    virtual void ClearFilter() = 0;
    virtual bool IsFiltered() = 0;
    virtual const std::vector<unsigned>& GetFilteredList() = 0;
    // -1 when real is not shown.
    virtual int32_t RealIdxToFilteredIdx(uint32_t real) = 0;
    virtual uint32_t FilteredIdxToRealIdx(int32_t shown) = 0;
    // Shown index of the first match at or after start (FindScope), -1 when none.
    virtual int32_t FindPacket(const std::string& pattern, bool ignoreCase, uint32_t scope, uint32_t start,
                               ProgressCallback callback, void* context) = 0;
    virtual void SetMarked(uint32_t shown) = 0;
    // Writes the given real indices (null: every packet) as a file of type. report
    // (may be null) says why nothing was saved, or what the saved file left out.
    virtual bool SaveAs(const char* path, TraceFileType type, const std::vector<unsigned>* indices,
                        SaveReport* report = nullptr) = 0;
};
