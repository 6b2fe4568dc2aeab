#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basekit/DataBuffer.h"
#include "dissect/DissectEngine.h"
#include "probecore/engine/ConstructFailures.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/ProbeCoreExport.h"

class BoyerMooreSearcher;

// The dissection front end of one page over its trace file (an opened file or the
// capture buffer): a dissect engine plus the shown list. Owned by the trace file
// object or capture object; made once the trace file is indexed and deleted before
// it. One thread at a time; the trace file's own lock guards its reads.
//
// A shown index beyond the shown list fails with RESULT_INVALID_PARAMETER in the
// slots that read a packet, and SetMarked ignores it.
class PROBECORE_API DissectEngineLocal : public IDissectEngine {
public:
    // traceFile is not owned and must outlive this object.
    explicit DissectEngineLocal(TraceFile* traceFile);
    ~DissectEngineLocal() override;
    DissectEngineLocal(const DissectEngineLocal&) = delete;
    DissectEngineLocal& operator=(const DissectEngineLocal&) = delete;

    uint32_t GetPacketCount() override;
    uint64_t GetGeneration() override;
    uint32_t GetPacketCount(uint64_t& generation) override;
    uint32_t GetFilteredCount() override;
    uint32_t GetNumberOfSubTree() override;
    ResultCode GetPacketInfo(uint32_t shown, PacketInfo* info) override;
    ResultCode GetPacket(uint32_t shown, FrameData* data) override;
    ResultCode GetSummary(uint32_t position, const std::vector<unsigned>& list, const std::vector<int>& columns,
                          std::vector<std::string>& out) override;
    ResultCode GetSummary(uint32_t shown, const std::vector<int>& columns, std::vector<std::string>& out) override;
    ResultCode FillSummary(uint32_t position, const std::vector<unsigned>& list, const std::vector<int>& columns,
                           std::vector<std::string>& row) override;
    ResultCode FillSummary(uint32_t shown, const std::vector<int>& columns, std::vector<std::string>& row) override;
    ResultCode GetDetail(uint32_t shown, ProtocolTree* root) override;
    void SetFilteredList(const unsigned* indices, uint32_t count) override;
    void ApplyFilter(const Filter* filter, ProgressCallback callback, void* context) override;
    void ClearFilter() override;
    bool IsFiltered() override;
    const std::vector<unsigned>& GetFilteredList() override;
    int32_t RealIdxToFilteredIdx(uint32_t real) override;
    uint32_t FilteredIdxToRealIdx(int32_t shown) override;
    int32_t FindPacket(const std::string& pattern, bool ignoreCase, uint32_t scope, uint32_t start,
                       ProgressCallback callback, void* context) override;
    void SetMarked(uint32_t shown) override;
    bool SaveAs(const char* path, TraceFileType type, const std::vector<unsigned>* indices,
                SaveReport* report = nullptr) override;

    TraceFile* GetTraceFile() const { return m_traceFile; }

private:
    // The real index of shown; false when shown lies beyond the shown list.
    bool ToReal(uint32_t shown, uint32_t& real) const;
    int32_t FindPacketInSummary(const BoyerMooreSearcher& searcher, uint32_t start, ProgressCallback callback,
                                void* context);
    int32_t FindPacketInDetail(const BoyerMooreSearcher& searcher, uint32_t start, ProgressCallback callback,
                               void* context);
    int32_t FindPacketInHexData(const BoyerMooreSearcher& searcher, uint32_t start, ProgressCallback callback,
                                void* context);
    // True when node's value text, or that of a descendant (depth first), matches.
    static bool SearchNode(const BoyerMooreSearcher& searcher, const ProtocolTree* node);

    TraceFile* m_traceFile;
    DissectEngine m_engine;
    bool m_filtered = false;
    std::vector<unsigned> m_filteredList;  // real indices, in shown order
    DataBuffer m_buffer;
    ConstructFailures m_constructFailures;  // the filtering thread
};
