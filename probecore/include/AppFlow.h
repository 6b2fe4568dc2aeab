#pragma once

#include <cstdint>
#include <string>

#include "probecore/include/ProbeCoreExport.h"

// One flow of an application: a bidirectional conversation between a client
// address and port and a server address and port, read by the GUI through
// indexed attributes. The engine owns every flow; a flow object stays valid until
// its engine's statistics are cleared or the engine ends, and may be re-used for
// another conversation meanwhile (it then reports a new serial).
//
// Any thread, no lock: values may be mid-update while the packet thread counts.
// An index no class knows gives false, 0, 0 or "".
class PROBECORE_API AppFlow {
public:
    // GetBoolAttr.
    enum BoolAttr : uint32_t {
        FLOW_BOOL_TCP = 0,     // the flow tracks a TCP connection
        FLOW_BOOL_ACTIVE = 1,  // in use ("Active"), else out of use ("Completed")
    };
    // GetIntAttr. Indices 11-13 belong to the application's own flows.
    enum IntAttr : uint32_t {
        FLOW_INT_CLIENT_PORT = 0,
        FLOW_INT_SERVER_PORT = 1,
        FLOW_INT_MAX_LENGTH = 2,
        FLOW_INT_MIN_LENGTH = 3,
        FLOW_INT_AVERAGE_SIZE = 4,  // bytes per packet, both directions
        FLOW_INT_RETRIES = 5,
        FLOW_INT_MIN_WINDOW_TO_SERVER = 6,  // TCP window fields as sent; all ones: none
        FLOW_INT_MAX_WINDOW_TO_SERVER = 7,
        FLOW_INT_MIN_WINDOW_TO_CLIENT = 8,
        FLOW_INT_MAX_WINDOW_TO_CLIENT = 9,
    };
    // GetU64Attr.
    enum U64Attr : uint32_t {
        FLOW_U64_FIRST_TIME = 0,  // ns since 1970
        FLOW_U64_LAST_TIME = 1,
        FLOW_U64_PACKETS_TO_CLIENT = 2,
        FLOW_U64_PACKETS_TO_SERVER = 3,
        FLOW_U64_BYTES_TO_CLIENT = 4,
        FLOW_U64_BYTES_TO_SERVER = 5,
        FLOW_U64_SETUP_TIME = 6,  // TCP connection set-up in ns; all ones: none
    };
    // GetStringAttr. Indices 5-8 belong to the application's own flows.
    enum StringAttr : uint32_t {
        FLOW_STRING_DESCRIPTION = 0,  // "client/port <--> server/port"
        FLOW_STRING_CLIENT_IP = 1,    // raw address bytes (4)
        FLOW_STRING_SERVER_IP = 2,
        FLOW_STRING_CLIENT_MAC = 3,  // raw address bytes (6)
        FLOW_STRING_SERVER_MAC = 4,
    };

    virtual ~AppFlow() = default;

    virtual bool GetBoolAttr(uint32_t index) const = 0;
    virtual uint32_t GetIntAttr(uint32_t index) const = 0;
    virtual uint64_t GetU64Attr(uint32_t index) const = 0;
    virtual std::string GetStringAttr(uint32_t index) const = 0;
    // The id of the application the flow belongs to.
    virtual uint16_t GetAppId() const = 0;
    // Changes whenever the engine re-uses the object for another conversation, so a
    // view that keeps the object notices that it now describes another flow. 0 from
    // a flow that is never re-used.
    virtual uint32_t GetSerial() const { return 0; }
};
