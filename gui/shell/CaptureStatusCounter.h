#pragma once

// The counters of the capture status view: nine rows over the view's copy of the
// capture statistics (packets seen, captured, rejected, bytes seen and captured,
// last auto-saved file, start time, duration, buffer used). GUI thread.

#include "gui/kit/GroupCounter.h"

struct CaptureStatistics;

class CaptureStatusCounter : public GroupCounter {
public:
    // statistics: not owned; outlives the counter.
    explicit CaptureStatusCounter(const CaptureStatistics* statistics);

    // The value text of a row; empty for a row outside 0..8.
    wxString GetValue(int row) override;

private:
    const CaptureStatistics* m_statistics;
};
