#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "basekit/Address.h"
#include "basekit/BaseKitExport.h"

// The facts behind one packet's list columns, filled by the dissection engine
// and the dissectors. Reset() puts a record back to its new state before each
// packet so that no column shows a previous packet's fields.
struct BASEKIT_API PacketInfo {
    PacketInfo() { Reset(); }

    // Every address kind 0 holding the single byte "E"; numbers 0; texts empty;
    // index 0xFFFFFFFF (nothing decoded).
    void Reset();

    bool IsIp() const { return etherType == 0x0800 || etherType == 0x86DD; }
    bool HasPorts() const { return IsIp() && !isFragment && (ipProtocol == 6 || ipProtocol == 17); }

    // printf into at most 1023 characters, replacing / appending to info.
    void SetInfo(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendInfo(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Appends text whole, NUL bytes included (a text from the packet), within the
    // same 1023 characters.
    void AppendInfoText(std::string_view text);
    // Marks the bytes [begin, end) of info (clamped to it) as naming a host or a
    // domain (a DNS name, a mail domain): the list shows them by the name display,
    // the rest of the summary as prose (basekit/text/DisplayText.h). At most
    // kInfoNameRanges ranges, kept in order (one that overlaps those before
    // takes them in); a further one widens the last to reach it (the
    // dissector's own words between them shown by the stricter display, never a
    // name by the laxer one). Allocates nothing.
    void MarkInfoName(size_t begin, size_t end);
    // The summary cell of the list: info as it stands where no marked name holds a
    // byte past ASCII (the two displays show such a name alike) and info does not
    // start with kSummaryCellMark; otherwise kSummaryCellMark, the range count, each
    // range as two big-endian 16-bit offsets, then info. A summary from the wire so
    // never reads as marked. Assigned in place (the cell keeps its capacity).
    void SummaryCell(std::string& cell) const;
    // Calls part(text, namesHost) for each piece of a summary cell in order: a
    // marked name with namesHost true, the text around it false.
    template <class Part>
    static void ForEachSummaryPart(std::string_view cell, Part&& part);

    static constexpr size_t kInfoNameRanges = 4;
    static constexpr char kSummaryCellMark = '\xff';
    struct InfoName {
        uint16_t begin;
        uint16_t end;
    };

    uint32_t index;
    uint64_t timestamp;
    uint32_t capturedLength;
    uint32_t wireLength;
    uint32_t phyErrors;
    uint32_t mediumType;
    uint32_t timeResolution;
    Address source;
    Address destination;
    Address srcMac;
    Address dstMac;
    Address srcIp;
    Address dstIp;
    uint16_t etherType;
    uint16_t ipProtocol;
    uint8_t isFragment;
    uint32_t srcPort;
    uint32_t dstPort;
    uint32_t payloadLength;
    uint32_t serverPort;
    std::string info;
    std::string protocol;
    InfoName infoNames[kInfoNameRanges];
    uint8_t infoNameCount;
};

template <class Part>
void PacketInfo::ForEachSummaryPart(std::string_view cell, Part&& part) {
    const auto byteAt = [&cell](size_t i) { return static_cast<uint8_t>(cell[i]); };
    if (cell.size() < 2 || cell[0] != kSummaryCellMark || byteAt(1) > kInfoNameRanges ||
        cell.size() < 2 + 4 * size_t(byteAt(1))) {
        part(cell, false);
        return;
    }
    const size_t count = byteAt(1);
    const std::string_view text = cell.substr(2 + 4 * count);
    size_t at = 0;
    for (size_t r = 0; r < count; ++r) {
        const size_t k = 2 + 4 * r;
        size_t begin = size_t(byteAt(k)) << 8 | byteAt(k + 1);
        const size_t end = std::min(text.size(), size_t(byteAt(k + 2)) << 8 | byteAt(k + 3));
        begin = std::max(begin, at);
        if (begin >= end) {
            continue;
        }
        if (begin > at) {
            part(text.substr(at, begin - at), false);
        }
        part(text.substr(begin, end - begin), true);
        at = end;
    }
    if (at < text.size() || text.empty()) {
        part(text.substr(at), false);
    }
}
