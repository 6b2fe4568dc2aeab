#pragma once

// One application of a page as the application overview shows it; built by the
// page context from the engine's application list and owned by it. The figures
// start at 0; the application overview refreshes them. GUI thread only.

#include <wx/string.h>

#include <cstdint>

class AppObject;

struct AppOverviewRow {
    AppObject* m_app = nullptr;  // the engine's; lives as long as the engine
    wxString m_label;            // name, then " - " and the description when there is one
    uint64_t m_bytes = 0;
    uint64_t m_packets = 0;
    double m_bandwidth = 0.0;  // kbit/s
    uint64_t m_flows = 0;
};
