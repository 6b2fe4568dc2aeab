#include "basekit/PacketInfo.h"

#include <algorithm>
#include <cstdarg>

#include "basekit/TextFormat.h"

namespace {

// The record's texts are capped like the 1024-byte buffer they were printed into.
constexpr size_t kInfoBuffer = 1024;

// The address every field holds before a dissector sets it.
const Address kUnset(Address::NONE, "E");

// The line never grows past the cap.
void Cap(std::string& text) {
    if (text.size() > kInfoBuffer - 1) {
        text.resize(kInfoBuffer - 1);
    }
}

}  // namespace

void PacketInfo::Reset() {
    index = 0xFFFFFFFF;
    timestamp = 0;
    capturedLength = 0;
    wireLength = 0;
    phyErrors = 0;
    mediumType = 0;
    timeResolution = 0;
    // Each from kUnset, not in a chain: a copy of a field just stored would
    // wait for the store.
    source = kUnset;
    destination = kUnset;
    srcMac = kUnset;
    dstMac = kUnset;
    srcIp = kUnset;
    dstIp = kUnset;
    etherType = 0;
    ipProtocol = 0;
    isFragment = 0;
    srcPort = 0;
    dstPort = 0;
    payloadLength = 0;
    serverPort = 0;
    info.clear();
    protocol.clear();
    infoNameCount = 0;
}

// Both format onto the end of info, in place: the record keeps its capacity
// from packet to packet, so a decode allocates nothing once it has grown.
void PacketInfo::SetInfo(const char* format, ...) {
    info.clear();
    APPEND_FORMAT_ARGS(info, format);
    Cap(info);
}

void PacketInfo::AppendInfo(const char* format, ...) {
    APPEND_FORMAT_ARGS(info, format);
    Cap(info);
}

void PacketInfo::AppendInfoText(std::string_view text) {
    // Only what fits: the record never grows past the cap, not even for a moment.
    const size_t room = info.size() < kInfoBuffer - 1 ? kInfoBuffer - 1 - info.size() : 0;
    info.append(text.data(), std::min(text.size(), room));
}

void PacketInfo::MarkInfoName(size_t begin, size_t end) {
    end = std::min(end, info.size());
    if (begin >= end) {
        return;
    }
    // Kept in order and apart: a range reaching back into the ones before takes them in.
    while (infoNameCount > 0 && begin < infoNames[infoNameCount - 1].end) {
        --infoNameCount;
        begin = std::min<size_t>(begin, infoNames[infoNameCount].begin);
        end = std::max<size_t>(end, infoNames[infoNameCount].end);
    }
    if (infoNameCount == kInfoNameRanges) {
        infoNames[kInfoNameRanges - 1].end = static_cast<uint16_t>(end);
        return;
    }
    infoNames[infoNameCount++] = {static_cast<uint16_t>(begin), static_cast<uint16_t>(end)};
}

void PacketInfo::SummaryCell(std::string& cell) const {
    bool marked = !info.empty() && info[0] == kSummaryCellMark;
    for (size_t r = 0; r < infoNameCount && !marked; ++r) {
        const size_t end = std::min<size_t>(infoNames[r].end, info.size());
        for (size_t i = infoNames[r].begin; i < end && !marked; ++i) {
            marked = static_cast<uint8_t>(info[i]) >= 0x80;
        }
    }
    if (!marked) {
        cell.assign(info);
        return;
    }
    cell.assign(1, kSummaryCellMark);
    cell.push_back(static_cast<char>(infoNameCount));
    for (size_t r = 0; r < infoNameCount; ++r) {
        for (const uint16_t offset : {infoNames[r].begin, infoNames[r].end}) {
            cell.push_back(static_cast<char>(offset >> 8));
            cell.push_back(static_cast<char>(offset & 0xFF));
        }
    }
    cell.append(info);
}
