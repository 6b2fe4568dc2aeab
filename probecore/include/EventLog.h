#pragma once

#include <cstdint>
#include <string>

#include <wx/string.h>

#include "basekit/Address.h"
#include "probecore/include/ProbeCoreExport.h"

// The kinds of event in EventLog::type.
enum EventType : uint32_t {
    EVENT_PACKET = 0,
    EVENT_STATISTIC = 1,
    EVENT_ADVANCED = 2,
};

// The layers in EventLog::layer; also the index of the event manager's layer counts.
enum EventLayer : uint32_t {
    LAYER_APPLICATION = 0,
    LAYER_NET = 1,
    LAYER_PHYSICAL = 2,
};

// One raised event, as the event log keeps it and as actions read it. Plain data:
// copied by value into action requests and out of the log.
struct PROBECORE_API EventLog {
    uint32_t severity = 0;     // one flag: 1 Informational, 2 Minor, 4 Major, 8 Severe
    uint32_t type = 0;         // EventType
    uint32_t layer = 0;        // EventLayer
    uint64_t timestamp = 0;    // ns since 1970 UTC, packet time
    uint32_t packetIndex = 0;  // frame that raised a packet or advanced event
    Address srcAddress;        // empty when none
    Address dstAddress;
    uint16_t srcPort = 0;  // 0 when none
    uint16_t dstPort = 0;
    std::wstring description;  // the event's name

    // Translated names: "Packet", "Statistic", any other type "Advanced".
    wxString GetTypeName() const;
    // "Application Layer", "Net/Transport Layer", any other layer "Physical Layer".
    wxString GetLayerName() const;
    // By the severity's lowest set bit: "Informational", "Minor", "Major", "Severe";
    // empty for 0 or a bit above 8.
    wxString GetSeverityName() const;
};
