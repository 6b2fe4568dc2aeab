#include "basekit/PacketInfo.h"

#include <cstdarg>

#include "basekit/TextFormat.h"

namespace {

// The record's texts are capped like the 1024-byte buffer they were printed into.
constexpr size_t kInfoBuffer = 1024;

// Formats onto the end of text, in place: the record keeps its capacity from
// packet to packet, so a decode allocates nothing once it has grown. The line
// never grows past the cap.
void AppendFormatted(std::string& text, const char* format, va_list args) {
    AppendFormatV(text, format, args);
    if (text.size() > kInfoBuffer - 1) {
        text.resize(kInfoBuffer - 1);
    }
}

}  // namespace

void PacketInfo::Reset() {
    static const Address kUnset(Address::NONE, "E");
    index = 0xFFFFFFFF;
    timestamp = 0;
    capturedLength = 0;
    wireLength = 0;
    phyErrors = 0;
    mediumType = 0;
    timeResolution = 0;
    source = destination = srcMac = dstMac = srcIp = dstIp = kUnset;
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
