#pragma once

// The kind of a notebook page of the main frame. The values are single bits: the
// dashboard layouts and the dashboard components' page masks use the same bits.
enum PageType : int {
    PAGE_MONITOR = 1,
    PAGE_CAPTURE = 2,
    PAGE_TRACE_FILE = 4,
};
