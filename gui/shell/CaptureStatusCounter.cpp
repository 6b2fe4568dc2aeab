/*
 * Presents a capture's statistics as nine labelled rows of text. The constructor takes the labels,
 * and GetValue formats one row at a time straight from the statistics record, so each call shows
 * its current content. The record is only pointed to, not owned, and must outlive the counter.
 */
#include "gui/shell/CaptureStatusCounter.h"

#include <wx/intl.h>

#include "basekit/VaeUtil.h"
#include "gui/base/SharedHelpers.h"
#include "probecore/include/ICaptureObj.h"

namespace {
// Translated once, when the first counter is built.
const std::vector<wxString>& RowLabels() {
    // The position of a label is its row number: a row added or moved here needs the same change
    // in GetValue's switch.
    static const std::vector<wxString> labels = {
        _("Packets Seen"),        _("Packets Captured"), _("Packets Rejected"),
        _("Bytes Seen"),          _("Bytes Captured"),   _("Last Auto Save File"),
        _("Start Time"),          _("Duration"),         _("Buffer Used"),
    };
    return labels;
}
}  // namespace

CaptureStatusCounter::CaptureStatusCounter(const CaptureStatistics* statistics)
    : GroupCounter(_("Statistics"), 260, 300), m_statistics(statistics) {
    m_labels = RowLabels();
}

wxString CaptureStatusCounter::GetValue(int row) {
    const CaptureStatistics& s = *m_statistics;
    switch (row) {
        case 0:
            return FormatCount64(s.packetsSeen);
        case 1:
            return FormatCount64(s.packetsCaptured);
        // With 10 seen and 12 captured the row shows 0.
        case 2:
            // Never below 0, even if a reading caught captured ahead of seen.
            return FormatCount64(s.packetsSeen >= s.packetsCaptured ? s.packetsSeen - s.packetsCaptured : 0);
        case 3:
            return FormatByteSize(s.bytesSeen);
        case 4:
            return FormatByteSize(s.bytesCaptured);
        case 5:
            return s.lastFileName.empty() ? wxString("N/A") : wxString(s.lastFileName);
        case 6:
            return ProseToWxString(VaeUtil::ToAbsTimeString(s.startTime, 1));
        // A duration of 59999999999 is still shown with milliseconds, 60000000000 in whole
        // seconds.
        case 7:
            // Milliseconds below a minute: a short capture does not read 00:00:00.
            return ProseToWxString(VaeUtil::ToDelTimeString(
                0, s.duration, s.duration < 60000000000ull ? TIME_RES_MILLISECOND : TIME_RES_SECOND));
        case 8:
            return FormatByteSize(s.bufferInUse);
        default:
            return wxString();
    }
}
