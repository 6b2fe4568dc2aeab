#pragma once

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
};
