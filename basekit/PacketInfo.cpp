#include "basekit/PacketInfo.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// The record's texts are capped like the 1024-byte buffer they were printed into.
constexpr size_t kInfoBuffer = 1024;

// Formats onto the end of text, in place: the record keeps its capacity from
// packet to packet, so a decode allocates nothing once it has grown.
void AppendFormatted(std::string& text, const char* format, va_list args) {
    char buffer[kInfoBuffer];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n > 0) {
        // The appended text never lets the line grow past the cap either.
        const size_t room = text.size() < kInfoBuffer - 1 ? kInfoBuffer - 1 - text.size() : 0;
        text.append(buffer, std::min({static_cast<size_t>(n), kInfoBuffer - 1, room}));
    }
}

}  // namespace

void PacketInfo::Reset() {
    static const char kUnset = 'E';
    index = 0xFFFFFFFF;
    timestamp = 0;
    capturedLength = 0;
    wireLength = 0;
    phyErrors = 0;
    mediumType = 0;
    timeResolution = 0;
    for (Address* a : {&source, &destination, &srcMac, &dstMac, &srcIp, &dstIp}) {
        a->SetValue(Address::NONE, &kUnset);
    }
    etherType = 0;
    ipProtocol = 0;
    isFragment = 0;
    srcPort = 0;
    dstPort = 0;
    payloadLength = 0;
    serverPort = 0;
    info.clear();
    protocol.clear();
}

void PacketInfo::SetInfo(const char* format, ...) {
    va_list args;
    va_start(args, format);
    info.clear();
    AppendFormatted(info, format, args);
    va_end(args);
}

void PacketInfo::AppendInfo(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatted(info, format, args);
    va_end(args);
}
