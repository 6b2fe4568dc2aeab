#pragma once

#include <cstdint>
#include <string>

#include "basekit/Address.h"
#include "probecore/include/ProbeCoreExport.h"

// A copy of one visited page of the HTTP application, for the GUI. The records
// themselves come from AppObject::GetTableItem (1000, i) of the HTTP application
// and stay valid until its statistics are cleared; the packet thread may re-use a
// record for another page meanwhile, so a view reads each time it shows one.
struct HttpPageRow {
    std::string url;  // UTF-8, copied under the application's text lock
    Address client;   // the requesting address
    uint32_t subUrls = 0;
    uint64_t startTime = 0;   // ns
    uint64_t updateTime = 0;  // ns
};

// Copies the page record (a GetTableItem (1000, i) of the HTTP application) into
// out; false, out untouched, for null. Any thread.
PROBECORE_API bool ReadHttpPageRow(const void* record, HttpPageRow& out);
