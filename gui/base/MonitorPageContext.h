#pragma once

// The context of the monitor page (PAGE_MONITOR, "::monitor") with the monitor
// object whose engine it shows.

#include "gui/base/PageContext.h"

class IMonitorObj;

class MonitorPageContext : public PageContext {
public:
    using PageContext::PageContext;

    // Not owned; set right after construction.
    IMonitorObj* GetMonitorObj() const { return m_monitor; }
    void SetMonitorObj(IMonitorObj* monitor) { m_monitor = monitor; }

private:
    IMonitorObj* m_monitor = nullptr;
};
