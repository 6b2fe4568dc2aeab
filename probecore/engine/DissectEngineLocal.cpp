/*
 * Gives a page its view of a trace file: it maps shown positions to real packet indices and
 * decodes, filters, searches, marks and saves by them. A shown index goes through ToReal, which
 * reads m_filteredList only while m_filtered is set, and the real index then goes to m_engine or
 * m_traceFile. ApplyFilter and SetFilteredList replace that list, ClearFilter drops it, and the
 * counts and index conversions follow it. The searches share one forward walk and return a shown
 * position or -1. They and ApplyFilter use local buffers, while m_buffer serves GetPacketInfo and
 * GetPacket.
 */
#include "probecore/engine/DissectEngineLocal.h"

#include <algorithm>
#include <exception>

#include "basekit/VaeLogger.h"
#include "dissect/TraceFileFactory.h"
#include "probecore/engine/BoyerMooreSearcher.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/Filter.h"

namespace {

// Progress every this many packets of ApplyFilter and of the summary and hex searches;
// the decode-tree search is slower per packet and reports more often.
constexpr uint32_t kProgressStep = 2000;
constexpr uint32_t kDetailProgressStep = 500;

// Callers always pass a callback; a missing one only means nobody listens.
bool Report(ProgressCallback callback, void* context, unsigned percent) {
    return callback == nullptr || callback(context, percent);
}

bool Matches(const BoyerMooreSearcher& searcher, const std::string& text) {
    return searcher.Find(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size())) != nullptr;
}

// What one shown packet gave a search: Failed packets (unreadable) skip the progress report.
enum class Probe { Found, Missed, Failed };

// Walks the shown indices from start below count, forward only; progress is
// 100 * (i - start) / (count - start) at every step-th index.
template <class ProbeFn>
int32_t WalkShown(uint32_t start, uint32_t count, uint32_t step, ProgressCallback callback, void* context,
                  ProbeFn probe) {
    // A start at or past count skips the loop, so the division below cannot meet a zero divisor.
    for (uint32_t i = start; i < count; ++i) {
        const Probe outcome = probe(i);
        if (outcome == Probe::Found) {
            return int32_t(i);
        }
        // With start 1000, count 5000 and step 2000, reports come at i = 2000 (25) and i = 4000
        // (75). The 64-bit product keeps 100 * (i - start) from overflowing once the distance
        // passes about 42.9 million. A false answer from the callback ends the walk.
        if (outcome == Probe::Missed && i % step == 0 &&
            !Report(callback, context, unsigned(uint64_t(100) * (i - start) / (count - start)))) {
            return -1;
        }
    }
    // Callers get the same -1 for a search that found nothing and for one the callback stopped.
    return -1;
}

}  // namespace

DissectEngineLocal::DissectEngineLocal(TraceFile* traceFile) : m_traceFile(traceFile), m_engine(traceFile) {}

DissectEngineLocal::~DissectEngineLocal() = default;

// Unfiltered, shown and real indices are the same and no range is checked here. Filtered, real is
// set only when the result is true.
bool DissectEngineLocal::ToReal(uint32_t shown, uint32_t& real) const {
    if (!m_filtered) {
        real = shown;
        return true;
    }
    if (shown >= m_filteredList.size()) {
        return false;
    }
    real = m_filteredList[shown];
    return true;
}

uint32_t DissectEngineLocal::GetPacketCount() {
    return m_traceFile->GetPacketCount();
}

uint64_t DissectEngineLocal::GetGeneration() {
    return m_traceFile->GetGeneration();
}

uint32_t DissectEngineLocal::GetPacketCount(uint64_t& generation) {
    return m_traceFile->GetPacketCount(generation);
}

// An active filter with no matches counts 0; without a filter the count is that of the whole trace
// file.
uint32_t DissectEngineLocal::GetFilteredCount() {
    return m_filtered ? uint32_t(m_filteredList.size()) : GetPacketCount();
}

uint32_t DissectEngineLocal::GetNumberOfSubTree() {
    return DissectEngine::GetNumberOfSubTree();
}

ResultCode DissectEngineLocal::GetPacketInfo(uint32_t shown, PacketInfo* info) {
    uint32_t real = 0;
    if (!ToReal(shown, real)) {
        return RESULT_INVALID_PARAMETER;
    }
    return m_engine.GetPacketInfo(real, &m_buffer, info);
}

// Reads through the same m_buffer as GetPacketInfo, so treat the bytes as valid only until the
// next call of either.
ResultCode DissectEngineLocal::GetPacket(uint32_t shown, FrameData* data) {
    uint32_t real = 0;
    if (!ToReal(shown, real)) {
        return RESULT_INVALID_PARAMETER;
    }
    return m_traceFile->GetPacket(real, &m_buffer, data);
}

// position and list go to the engine as given, without ToReal, so the shown list has no say in
// this overload. FillSummary has the same pair of forms.
ResultCode DissectEngineLocal::GetSummary(uint32_t position, const std::vector<unsigned>& list,
                                          const std::vector<int>& columns, std::vector<std::string>& out) {
    return m_engine.GetSummary(position, list, columns, out);
}

ResultCode DissectEngineLocal::GetSummary(uint32_t shown, const std::vector<int>& columns,
                                          std::vector<std::string>& out) {
    uint32_t real = 0;
    if (!ToReal(shown, real)) {
        return RESULT_INVALID_PARAMETER;
    }
    return m_engine.GetSummary(real, columns, out);
}

ResultCode DissectEngineLocal::FillSummary(uint32_t position, const std::vector<unsigned>& list,
                                           const std::vector<int>& columns, std::vector<std::string>& row) {
    return m_engine.FillSummary(position, list, columns, row);
}

ResultCode DissectEngineLocal::FillSummary(uint32_t shown, const std::vector<int>& columns,
                                           std::vector<std::string>& row) {
    uint32_t real = 0;
    if (!ToReal(shown, real)) {
        return RESULT_INVALID_PARAMETER;
    }
    return m_engine.FillSummary(real, columns, row);
}

ResultCode DissectEngineLocal::GetDetail(uint32_t shown, ProtocolTree* root) {
    uint32_t real = 0;
    if (!ToReal(shown, real)) {
        return RESULT_INVALID_PARAMETER;
    }
    return m_engine.GetDetail(real, root);
}

// The indices are copied and must be ascending, because RealIdxToFilteredIdx does a binary search
// on them. A count of 0 leaves the filter on with nothing shown.
void DissectEngineLocal::SetFilteredList(const unsigned* indices, uint32_t count) {
    m_filtered = true;
    m_filteredList.assign(indices, indices + count);
}

// Tests the packets in real order, so the new list comes out ascending, as RealIdxToFilteredIdx
// needs. A null filter matches nothing: the list ends up empty with the filter on.
void DissectEngineLocal::ApplyFilter(const Filter* filter, ProgressCallback callback, void* context) {
    m_filtered = true;
    m_filteredList.clear();

    DataBuffer buffer;
    FrameData data{};
    // One frame serves the whole run, since SetPacket and the parse overwrite or reset what they
    // fill. m_constructFailures is a member instead, so its count, and with it the thinning of log
    // lines, carries on into later filter runs.
    ConstructFrame frame;
    const uint32_t crc = m_traceFile->GetCrcLength();
    // Read once, so packets added during the run are not tested.
    const uint32_t count = m_traceFile->GetPacketCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (m_traceFile->GetPacket(i, &buffer, &data) != RESULT_OK) {
            VaeLogger::AddLineV("GetPacket failed during ApplyFilter(packet index=%u)", i);
            // An unreadable packet stays out of the list, and its turn to report progress is
            // passed over too.
            continue;
        }
        frame.SetPacket(data, i);
        // A record shorter than the link header is tested unparsed (length and error
        // rules can still match it).
        frame.ConstructLogged(crc, m_constructFailures);
        if (filter != nullptr && filter->Match(frame)) {
            m_filteredList.push_back(i);
        }
        // The + 1 keeps the divisor above zero for counts under 100. With 10000 packets the
        // divisor is 101, so i = 8000 reports 79; the figure stays below 100.
        if (i % kProgressStep == 0 && !Report(callback, context, i / (count / 100 + 1))) {
            // Stopping keeps the matches found so far, and the filter stays on.
            break;
        }
    }
}

void DissectEngineLocal::ClearFilter() {
    m_filtered = false;
    m_filteredList.clear();
}

bool DissectEngineLocal::IsFiltered() {
    return m_filtered;
}

const std::vector<unsigned>& DissectEngineLocal::GetFilteredList() {
    return m_filteredList;
}

// With the list {3, 8, 20}, real 8 gives 1. Real 9 lands on 20, which is not equal, so the answer
// is -1: the packet is not shown.
int32_t DissectEngineLocal::RealIdxToFilteredIdx(uint32_t real) {
    if (!m_filtered) {
        return int32_t(real);
    }
    const auto it = std::lower_bound(m_filteredList.begin(), m_filteredList.end(), real);
    if (it == m_filteredList.end() || *it != real) {
        return -1;
    }
    return int32_t(it - m_filteredList.begin());
}

// Undoes RealIdxToFilteredIdx for positions in the list. A position outside it is logged and comes
// back unchanged.
uint32_t DissectEngineLocal::FilteredIdxToRealIdx(int32_t shown) {
    if (!m_filtered) {
        return uint32_t(shown);
    }
    if (shown >= 0 && size_t(shown) < m_filteredList.size()) {
        return m_filteredList[size_t(shown)];
    }
    VaeLogger::AddLine("A problem has been encountered in FilteredIdxToRealIdx.");
    return uint32_t(shown);
}

int32_t DissectEngineLocal::FindPacket(const std::string& pattern, bool ignoreCase, uint32_t scope,
                                       uint32_t start, ProgressCallback callback, void* context) {
    if (scope > FIND_IN_HEX) {
        return -1;
    }
    // Built once and passed by reference, so the pattern is prepared a single time for the whole
    // walk.
    const BoyerMooreSearcher searcher(pattern, ignoreCase);
    switch (scope) {
        case FIND_IN_SUMMARY: return FindPacketInSummary(searcher, start, callback, context);
        case FIND_IN_DETAIL: return FindPacketInDetail(searcher, start, callback, context);
        default: return FindPacketInHexData(searcher, start, callback, context);
    }
}

int32_t DissectEngineLocal::FindPacketInSummary(const BoyerMooreSearcher& searcher, uint32_t start,
                                                ProgressCallback callback, void* context) {
    DataBuffer buffer;
    PacketInfo info;
    return WalkShown(start, GetFilteredCount(), kProgressStep, callback, context, [&](uint32_t i) {
        uint32_t real = 0;
        // A decode that fails is passed over silently: its row shows no info text either.
        if (!ToReal(i, real) || m_engine.GetPacketInfo(real, &buffer, &info) != RESULT_OK) {
            // Missed rather than Failed, so progress is still reported at this index.
            return Probe::Missed;
        }
        return Matches(searcher, info.info) ? Probe::Found : Probe::Missed;
    });
}

int32_t DissectEngineLocal::FindPacketInDetail(const BoyerMooreSearcher& searcher, uint32_t start,
                                               ProgressCallback callback, void* context) {
    DataBuffer buffer;
    ProtocolTree root;
    return WalkShown(start, GetFilteredCount(), kDetailProgressStep, callback, context, [&](uint32_t i) {
        uint32_t real = 0;
        // The tree is reused, so the nodes of the previous packet must go before the next decode;
        // otherwise old text could match again.
        root.DeleteChildren();
        if (!ToReal(i, real) || m_engine.GetDetail(real, &buffer, &root) != RESULT_OK) {
            VaeLogger::AddLine("DissectEngineLocal::FindPacketInDetail get detail failed.");
            return Probe::Failed;
        }
        // The walk starts at the root's children; the root's own value is not tested.
        for (const ProtocolTree* node = root.GetFirstChild(); node != nullptr; node = node->GetNextChild()) {
            if (SearchNode(searcher, node)) {
                return Probe::Found;
            }
        }
        return Probe::Missed;
    });
}

int32_t DissectEngineLocal::FindPacketInHexData(const BoyerMooreSearcher& searcher, uint32_t start,
                                                ProgressCallback callback, void* context) {
    DataBuffer buffer;
    FrameData data{};
    return WalkShown(start, GetFilteredCount(), kProgressStep, callback, context, [&](uint32_t i) {
        uint32_t real = 0;
        if (!ToReal(i, real) || m_traceFile->GetPacket(real, &buffer, &data) != RESULT_OK) {
            VaeLogger::AddLine("DissectEngineLocal::FindPacketInHexData get packet failed.");
            return Probe::Failed;
        }
        // Only the captured bytes are searched, since wireLength can exceed what data holds.
        return searcher.Find(data.data, int32_t(data.capturedLength)) != nullptr ? Probe::Found : Probe::Missed;
    });
}

// Tests the node before its children and stops at the first match. The recursion goes as deep as
// the decode tree.
bool DissectEngineLocal::SearchNode(const BoyerMooreSearcher& searcher, const ProtocolTree* node) {
    if (Matches(searcher, node->GetValue())) {
        return true;
    }
    for (const ProtocolTree* child = node->GetFirstChild(); child != nullptr; child = child->GetNextChild()) {
        if (SearchNode(searcher, child)) {
            return true;
        }
    }
    return false;
}

void DissectEngineLocal::SetMarked(uint32_t shown) {
    uint32_t real = 0;
    if (ToReal(shown, real)) {
        m_engine.SetMarked(real);
    }
}

bool DissectEngineLocal::SaveAs(const char* path, TraceFileType type, const std::vector<unsigned>* indices,
                                SaveReport* report) {
    // A type without a handle gives false before anything is written. The shown list is not
    // consulted here: indices goes to the handle as the caller gave it.
    const SaveAsHandle handle = TraceFileFactory::GetSaveAsHandle(type);
    if (handle == nullptr) {
        return false;
    }
    return handle(path, m_traceFile, indices, report);
}
