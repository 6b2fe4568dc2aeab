#include "gui/shell/MainStatusBar.h"

#include <wx/intl.h>
#include <wx/timer.h>

#include <algorithm>
#include <iterator>

#include "gui/base/BitmapCache.h"
#include "gui/base/SharedHelpers.h"
#include "gui/contributes/tooltips.h"
#include "gui/kit/LedGaugeBar.h"
#include "gui/shell/CaptureStatusPnl.h"
#include "gui/shell/StaticBitmapEx.h"
#include "gui/shell/TarvineRoot.h"
#include "gui/base/PageContext.h"
#include "probecore/include/ICaptureObj.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/PhysicalSummary.h"
#include "probecore/include/IMonitorObj.h"

namespace {

enum { FIELD_HELP, FIELD_DURATION, FIELD_START, FIELD_PACKETS, FIELD_GAUGE, FIELD_LINK, FIELD_COUNT };
constexpr int kWidths[FIELD_COUNT] = {-1, 130, 180, 130, 150, 30};
constexpr int kTextMargin = 4;  // between a field's text and each of its edges

}  // namespace

wxBEGIN_EVENT_TABLE(MainStatusBar, wxStatusBarEx)
    EVT_TIMER(wxID_ANY, MainStatusBar::OnTimer)
wxEND_EVENT_TABLE()

MainStatusBar::MainStatusBar(wxWindow* parent) : wxStatusBarEx(parent) {
    m_redDot = *BitmapCache::Instance()->GetBitmap("dot_red.png");
    m_greenDot = *BitmapCache::Instance()->GetBitmap("dot_green.png");
    std::copy(std::begin(kWidths), std::end(kWidths), m_fieldWidths);
    SetFieldsCount(FIELD_COUNT);
    SetStatusWidths(FIELD_COUNT, m_fieldWidths);

    m_linkDot = new wxStaticBitmapEx(this, wxID_ANY, m_redDot);
    AddFieldControl(FIELD_LINK, m_linkDot, 5);
    m_gauge = new LedGaugeBar(this, wxID_ANY, wxDefaultPosition, wxSize(140, 12), wxNO_BORDER);
    m_gauge->SetRange(10000);  // hundredths of a percent
    AddFieldControl(FIELD_GAUGE, m_gauge, 3);

    SetFieldText(FIELD_PACKETS, wxString(_("Packets")) + ": " + wxString::Format("%d", 0));
    m_startTime = wxDateTime::Now();
    ShowStartTime(m_startTime);
    SetFieldText(FIELD_DURATION, DurationText(wxDateTime::Now() - m_startTime));
    TarvineRoot::Instance()->AddTimerListener(this);
}

void MainStatusBar::ShowStartTime(const wxDateTime& start) {
    SetFieldText(FIELD_START, wxString(_("Start Time")) + ": " + start.Format(wxDefaultDateTimeFormat));
}

void MainStatusBar::ShowPackets(uint64_t packets, uint64_t drops) {
    SetFieldText(FIELD_PACKETS, PacketsText(packets, drops));
}

void MainStatusBar::OnTimer(wxTimerEvent&) {
    UpdateFigures();
}

bool MainStatusBar::ShowPageFigures() {
    PageContext* page = TarvineRoot::Instance()->GetCurrentPage();
    if (page == nullptr || page->GetType() == PAGE_MONITOR) {
        return false;
    }
    uint64_t start = 0;
    uint64_t span = 0;
    uint64_t packets = 0;
    uint64_t drops = 0;
    if (page->GetType() == PAGE_CAPTURE) {
        ICaptureObj* capture = IModuleRoot::GetCaptureObj();
        if (capture != nullptr) {
            CaptureStatistics statistics;
            capture->GetStatistics(statistics);
            start = statistics.startTime;
            span = statistics.duration;
            packets = statistics.packetsCaptured;
            // What the kernel dropped on the adapter and what the buffer could not
            // keep: frames the capture lacks.
            drops = statistics.kernelDrops + statistics.packetsDropped;
        }
    } else {
        PhysicalSummary summary;
        if (IVaEngine* engine = page->GetEngine(); engine != nullptr && engine->GetPhysicalSummary(summary)) {
            start = summary.firstFrameTime;
            span = summary.lastFrameTime > summary.firstFrameTime ? summary.lastFrameTime - summary.firstFrameTime : 0;
        }
        if (IDissectEngine* source = page->GetDissectEngine()) {
            packets = source->GetPacketCount();
        }
    }
    SetFieldText(FIELD_DURATION, DurationText(span));
    if (start != 0) {
        ShowStartTime(wxDateTime(wxLongLong(int64_t(start / 1000000))));
    } else {
        SetFieldText(FIELD_START, wxString(_("Start Time")) + ": ");
    }
    ShowPackets(packets, drops);
    return true;
}

void MainStatusBar::UpdateFigures() {
    ShowCaptureStop();
    IMonitorObj* monitor = IModuleRoot::GetMonitorObj();
    if (!ShowPageFigures()) {
        SetFieldText(FIELD_DURATION, DurationText(wxDateTime::Now() - m_startTime));
        ShowStartTime(m_startTime);
        if (monitor != nullptr) {
            ShowPackets(monitor->GetTotalPackets(), monitor->GetKernelDrops());
        }
    }
    if (monitor == nullptr) {
        return;
    }
    const bool up = monitor->IsLinkUp();
    m_linkDot->SetBitmap(up ? m_greenDot : m_redDot);
    SetTooltip(m_linkDot, up ? _("Link Up") : _("Link Down"));
    const unsigned utilization = monitor->GetUtilization();
    m_gauge->SetValue(static_cast<int>(utilization));
    m_gauge->Refresh(false);
    SetTooltip(m_gauge, UtilizationText(utilization));
}

wxString MainStatusBar::CaptureStopNote(CaptureStopReason reason) {
    // Up to the end of the first sentence or the start of a remark in brackets.
    wxString text = CaptureStopText(reason);
    const size_t sentence = text.find(". ");
    const size_t remark = text.find(" (");
    const size_t end = std::min(sentence == wxString::npos ? sentence : sentence + 1, remark);
    if (end != wxString::npos) {
        text.Truncate(end);
        if (!text.EndsWith(".")) {
            text += ".";
        }
    }
    return text;
}

void MainStatusBar::ShowCaptureStop() {
    // Why a capture stopped by itself belongs to the capture page: told in the help
    // field while that page is in front, by its first sentence (the page's status
    // panel says the rest, and the whole text is longer than the field at a
    // small screen's width), and taken away on any other page.
    wxString note;
    PageContext* page = TarvineRoot::Instance()->GetCurrentPage();
    ICaptureObj* capture = IModuleRoot::GetCaptureObj();
    if (page != nullptr && page->GetType() == PAGE_CAPTURE && capture != nullptr) {
        CaptureStatistics statistics;
        note = CaptureStopNote(capture->GetStatistics(statistics).stopReason);
    }
    if (note == m_stopNote) {
        return;
    }
    if (!note.empty()) {
        SetStatusText(note, FIELD_HELP);
    } else if (GetStatusText(FIELD_HELP) == m_stopNote) {
        // Menu help may have taken the field meanwhile: only the note goes.
        SetStatusText(wxString(), FIELD_HELP);
    }
    m_stopNote = note;
}

void MainStatusBar::SetFieldText(int field, const wxString& text) {
    // The locale's date and time, a long count or a translation can be wider than
    // the field's width: the field grows rather than cut the text off.
    // The field's rectangle, where the text is drawn, lies within its width by
    // the bar's borders: they are added to the text's room.
    wxRect rect;
    const int borders = GetFieldRect(field, rect) ? std::clamp(m_fieldWidths[field] - rect.width, 0, 16) : 0;
    const int needed = GetTextExtent(text).x + 2 * kTextMargin + borders;
    if (needed > m_fieldWidths[field]) {
        m_fieldWidths[field] = needed;
        SetStatusWidths(FIELD_COUNT, m_fieldWidths);
    }
    SetStatusText(text, field);
}

wxString MainStatusBar::DurationText(const wxTimeSpan& span) {
    return wxString(_("Duration")) + ": " + span.Format(wxDefaultTimeSpanFormat);
}

wxString MainStatusBar::DurationText(uint64_t nanoseconds) {
    const wxTimeSpan span = wxTimeSpan::Milliseconds(wxLongLong(int64_t(nanoseconds / 1000000)));
    return wxString(_("Duration")) + ": " + span.Format(nanoseconds < 60000000000ull ? "%H:%M:%S.%l" : "%H:%M:%S");
}

wxString MainStatusBar::PacketsText(uint64_t packets, uint64_t kernelDrops) {
    wxString text = wxString(_("Packets")) + ": " + FormatCount64(packets);
    if (kernelDrops != 0) {
        text += " (" + wxString(_("dropped")) + ": " + FormatCount64(kernelDrops) + ")";
    }
    return text;
}

wxString MainStatusBar::UtilizationText(unsigned utilization) {
    return wxString(_("Utilization")) + ": " + wxString::Format("%.2f%%", utilization / 100.0);
}
