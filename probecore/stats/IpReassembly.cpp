#include "probecore/stats/IpReassembly.h"

#include <algorithm>
#include <cstring>

#include "basekit/VaeLogger.h"

namespace {

IpFragmentKey EmptyKey() {
    return {EmptyAddressKey(), EmptyAddressKey(), 0, 0};
}
IpFragmentKey DeletedKey() {
    return {DeletedAddressKey(), DeletedAddressKey(), 0xFFFF, 0xFFFF};
}

// The fragment's payload place and size. The length is the header's (not cut to
// the capture), so a datagram with a fragment captured short still completes and
// is then left unanalysed; it is cut where the datagram would pass 65535 bytes.
struct FragmentSpan {
    int32_t offset;
    uint32_t length;
    bool last;
    bool whole;  // every payload byte was captured
};

FragmentSpan SpanOf(const ConstructFrame& fragment) {
    const int32_t offset = fragment.FragmentOffset() * 8;
    const int32_t declared = fragment.DeclaredIpPayload();
    const int32_t room = int32_t(IpReassembly::kMaxPayload) - offset;
    return {offset, uint32_t(std::min(declared, room)), !fragment.MoreFragments(),
            fragment.ipPayloadLength >= declared};
}

// Copies length payload bytes to their place in the entry's buffer, growing it in
// large steps (never past the largest datagram).
void CopyPayload(IpReassEntry& entry, int32_t offset, const uint8_t* bytes, uint32_t length) {
    const uint32_t end = entry.headerLength + uint32_t(offset) + length;
    if (end > entry.buffer.size()) {
        const uint32_t most = entry.headerLength + IpReassembly::kMaxPayload;
        entry.buffer.resize(std::min(most, end + 5 * length));
    }
    std::memcpy(entry.buffer.data() + entry.headerLength + offset, bytes, length);
    entry.used = std::max(entry.used, end);
}

}  // namespace

IpReassembly::IpReassembly() : m_index(EmptyKey(), DeletedKey()) {
    m_index.Reserve(kMaxDatagrams);
    m_entries.reserve(kMaxDatagrams);
    m_spare.reserve(kMaxDatagrams + 1);  // the ones in progress and the last completed
}

std::unique_ptr<IpReassEntry> IpReassembly::TakeEntry() {
    if (m_spare.empty()) {
        auto entry = std::make_unique<IpReassEntry>();
        entry->ranges.reserve(4);  // a few gaps at once grow no re-used entry
        return entry;
    }
    std::unique_ptr<IpReassEntry> entry = std::move(m_spare.back());
    m_spare.pop_back();
    entry->frame = IpReassFrame();
    entry->headerLength = 0;
    entry->buffer.clear();  // keeps its room; Open sizes it, zero-filled as a new one
    entry->used = 0;
    entry->truncated = false;
    entry->portsKnown = false;
    entry->srcPort = 0;
    entry->dstPort = 0;
    entry->ranges.clear();
    return entry;
}

void IpReassembly::Spare(std::unique_ptr<IpReassEntry> entry) {
    if (entry != nullptr) {
        m_spare.push_back(std::move(entry));
    }
}

IpReassembly::~IpReassembly() = default;

bool IpReassembly::Process(ConstructFrame& frame) {
    if (frame.DeclaredIpPayload() < 1) {
        return false;
    }
    const uint8_t* ip = frame.data + frame.l3Offset;
    const IpFragmentKey key{frame.srcIp, frame.dstIp, frame.ipProtocol, uint16_t(ip[4] << 8 | ip[5])};
    const uint32_t slot = m_index.Find(key);
    if (slot == m_index.kNone) {
        if (m_index.Size() >= kMaxDatagrams) {
            // Logged at the 1st, 2nd, 4th, 8th ... refusal: a flood must not fill the log.
            ++m_refused;
            if ((m_refused & (m_refused - 1)) == 0) {
                VaeLogger::AddLineV("There are too many uncompleted IP fragments (%d)!!", int(kMaxDatagrams));
            }
            return false;
        }
        Open(frame, key);
        return false;
    }
    if (!Add(*m_entries[slot], frame)) {
        return false;
    }
    std::unique_ptr<IpReassEntry> completed = std::move(m_entries[slot]);
    Remove(slot);
    Spare(std::move(m_lastCompleted));
    m_lastCompleted = std::move(completed);
    return !m_lastCompleted->truncated;
}

void IpReassembly::Open(ConstructFrame& fragment, const IpFragmentKey& key) {
    std::unique_ptr<IpReassEntry> entry = TakeEntry();
    entry->key = key;
    IpReassFrame& frame = entry->frame;
    frame.packetIndex = fragment.packetIndex;
    frame.timestamp = fragment.timestamp;
    frame.phyErrors = fragment.phyErrors;
    frame.dstMac = fragment.dstMac;
    frame.srcMac = fragment.srcMac;
    frame.vlanId = fragment.vlanId;
    frame.etherType = fragment.etherType;
    frame.l3Offset = fragment.l3Offset;
    frame.dstIp = fragment.dstIp;
    frame.srcIp = fragment.srcIp;
    frame.ipProtocol = fragment.ipProtocol;
    frame.l4Offset = fragment.l4Offset;
    frame.frameLength = 0;
    frame.fragmentWord = 0;

    // Room for the datagram's end whatever the order of arrival, and for eight
    // times this fragment's payload.
    const FragmentSpan span = SpanOf(fragment);
    entry->headerLength = fragment.l4Offset;
    const uint32_t payloadRoom =
        std::min(kMaxPayload, std::max(uint32_t(span.offset) + span.length, 8 * span.length));
    entry->buffer.resize(entry->headerLength + payloadRoom);
    std::memcpy(entry->buffer.data(), fragment.data, entry->headerLength);
    entry->used = entry->headerLength;
    entry->ranges.push_back({span.offset, span.length, span.last});
    if (span.whole) {
        CopyPayload(*entry, span.offset, fragment.data + fragment.l4Offset, span.length);
    } else {
        entry->truncated = true;
    }

    entry->portsKnown = ParseTransportHeader(fragment);
    if (entry->portsKnown) {
        entry->srcPort = fragment.srcPort;
        entry->dstPort = fragment.dstPort;
        fragment.reassemblyState = ConstructFrame::REASM_FIRST;
    } else {
        fragment.reassemblyState = ConstructFrame::REASM_NO_PORTS;
    }

    const uint32_t slot = m_index.Add(key);
    if (slot >= m_entries.size()) {
        m_entries.resize(slot + 1);
    }
    m_entries[slot] = std::move(entry);
}

bool IpReassembly::Add(IpReassEntry& entry, ConstructFrame& fragment) {
    if (entry.portsKnown) {
        fragment.srcPort = entry.srcPort;
        fragment.dstPort = entry.dstPort;
        fragment.reassemblyState = ConstructFrame::REASM_PORTS_KNOWN;
    } else {
        fragment.reassemblyState = ConstructFrame::REASM_NO_PORTS;
    }

    FragmentSpan span = SpanOf(fragment);
    const uint8_t* bytes = fragment.data + fragment.l4Offset;
    std::vector<IpFragmentRange>& ranges = entry.ranges;
    auto place = std::lower_bound(ranges.begin(), ranges.end(), span.offset,
                                  [](const IpFragmentRange& r, int32_t offset) { return r.offset < offset; });
    size_t current = size_t(place - ranges.begin());
    bool merged = false;
    if (place != ranges.begin()) {
        IpFragmentRange& before = *(place - 1);
        const int64_t overlap = int64_t(before.offset) + before.length - span.offset;
        if (overlap >= 0) {
            if (overlap >= int64_t(span.length)) {
                return false;  // nothing new
            }
            // Only the bytes past the earlier run are taken.
            span.offset += int32_t(overlap);
            span.length -= uint32_t(overlap);
            bytes += overlap;
            before.length += span.length;
            before.last = before.last || span.last;
            current -= 1;
            merged = true;
        }
    }
    if (span.whole) {
        CopyPayload(entry, span.offset, bytes, span.length);
    } else {
        entry.truncated = true;
    }
    if (!merged) {
        ranges.insert(ranges.begin() + ptrdiff_t(current), {span.offset, span.length, span.last});
    }
    // Later runs that this one now reaches join it.
    IpFragmentRange& run = ranges[current];
    while (current + 1 < ranges.size()) {
        const IpFragmentRange& next = ranges[current + 1];
        const int64_t overlap = int64_t(run.offset) + run.length - next.offset;
        if (overlap < 0) {
            break;
        }
        if (overlap < int64_t(next.length)) {
            run.length = uint32_t(next.offset + int64_t(next.length) - run.offset);
            run.last = run.last || next.last;
        }
        ranges.erase(ranges.begin() + ptrdiff_t(current + 1));
    }
    if (ranges.front().offset != 0 || !ranges.front().last) {
        return false;
    }
    entry.frame.ipPayloadLength = int32_t(ranges.front().length);
    return true;
}

ConstructFrame& IpReassembly::GetCompletedFrame() {
    IpReassFrame& frame = m_lastCompleted->frame;
    frame.data = m_lastCompleted->buffer.data();
    frame.capturedLength = m_lastCompleted->used;
    frame.wireLength = m_lastCompleted->used;
    frame.reassemblyState = ConstructFrame::REASM_DATAGRAM;
    return frame;
}

void IpReassembly::Remove(uint32_t slot) {
    m_index.Remove(slot);
    Spare(std::move(m_entries[slot]));
}

void IpReassembly::OnTimer(uint64_t now, uint64_t elapsed) {
    // Entries are in opening order: the first young one ends the walk. One opened
    // before the clock stepped back expires kExpiry after the step.
    m_ages.OnTick(now, elapsed);
    for (uint32_t slot = m_index.Front(); slot != m_index.kNone; slot = m_index.Front()) {
        if (m_ages.Age(m_entries[slot]->frame.timestamp, now) < kExpiry) {
            break;
        }
        Remove(slot);
        m_uncompleted.Add(1);
    }
}

void IpReassembly::Finish() {
    m_uncompleted.Add(m_index.Size());
    m_index.Clear();
    m_entries.clear();
    m_lastCompleted.reset();
    m_spare.clear();
}

void IpReassembly::Clear() {
    m_index.Clear();
    m_entries.clear();
    m_lastCompleted.reset();
    m_spare.clear();
    m_uncompleted.Set(0);
    m_refused = 0;
}
