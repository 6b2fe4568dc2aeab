#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "probecore/include/ProbeCoreExport.h"

// Application ids, which are also the statistics module ids of the application layer.
// User applications are numbered by the engine from 1009 on.
enum AppId : uint16_t {
    APP_GLOBAL = 1000,  // the layer's own module
    APP_OTHERS = 1001,
    APP_HTTP = 1002,
    APP_QQ = 1003,
    APP_DNS = 1004,
    APP_POP3 = 1005,
    APP_SMTP = 1006,
    APP_PENDING = 1007,  // flows not classified yet; also "no application" of a port lookup
};

// Transport mask of an application's ports: bit 0 admits frames that are not TCP,
// bit 1 TCP frames.
enum TransportMask : uint16_t {
    TRANSPORT_UDP = 1,
    TRANSPORT_TCP = 2,
    TRANSPORT_BOTH = 3,
};

// One built-in application as it ships.
struct DefaultApplication {
    uint16_t appType;
    std::wstring name;
    std::wstring description;
    bool baseOnPort;      // recognised by its ports
    uint16_t transType;   // TransportMask of the ports
    uint16_t smellCount;  // packets of a flow a content filter may examine
    std::string ports;    // port list text, "80,8080", "109-110"
};

// The table of built-in applications, which the application configuration offers and
// the application layer builds its objects from.
class PROBECORE_API DefaultApplications {
public:
    // The rows in table order. Built on first use, when the descriptions and the name
    // "Others" are translated; lives until the process ends. Thread-safe.
    static const std::vector<DefaultApplication>& GetAll();
};
