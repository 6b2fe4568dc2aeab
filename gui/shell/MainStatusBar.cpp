#include "gui/shell/MainStatusBar.h"

#include <wx/intl.h>
#include <wx/timer.h>

#include <algorithm>
#include <iterator>

#include "gui/base/BitmapCache.h"
#include "gui/base/SharedHelpers.h"
#include "gui/kit/LedGaugeBar.h"
#include "gui/shell/StaticBitmapEx.h"
#include "gui/shell/TarvineRoot.h"
#include "probecore/include/IModuleRoot.h"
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
    SetFieldText(FIELD_START, wxString(_("Start Time")) + ": " + m_startTime.Format(wxDefaultDateTimeFormat));
    SetFieldText(FIELD_DURATION, DurationText(wxDateTime::Now() - m_startTime));
    TarvineRoot::Instance()->AddTimerListener(this);
}

void MainStatusBar::OnTimer(wxTimerEvent&) {
    SetFieldText(FIELD_DURATION, DurationText(wxDateTime::Now() - m_startTime));
    IMonitorObj* monitor = IModuleRoot::GetMonitorObj();
    if (monitor == nullptr) {
        return;
    }
    SetFieldText(FIELD_PACKETS, wxString(_("Packets")) + ": " + FormatCount64(monitor->GetTotalPackets()));
    const bool up = monitor->IsLinkUp();
    m_linkDot->SetBitmap(up ? m_greenDot : m_redDot);
    m_linkDot->SetToolTip(up ? _("Link Up") : _("Link Down"));
    const unsigned utilization = monitor->GetUtilization();
    m_gauge->SetValue(static_cast<int>(utilization));
    m_gauge->Refresh(false);
    m_gauge->SetToolTip(UtilizationText(utilization));
}

void MainStatusBar::SetFieldText(int field, const wxString& text) {
    // The locale's date and time, a long count or a translation can be wider than
    // the field's width: the field grows rather than cut the text off.
    const int needed = GetTextExtent(text).x + 2 * kTextMargin;
    if (needed > m_fieldWidths[field]) {
        m_fieldWidths[field] = needed;
        SetStatusWidths(FIELD_COUNT, m_fieldWidths);
    }
    SetStatusText(text, field);
}

wxString MainStatusBar::DurationText(const wxTimeSpan& span) {
    return wxString(_("Duration")) + ": " + span.Format(wxDefaultTimeSpanFormat);
}

wxString MainStatusBar::UtilizationText(unsigned utilization) {
    return wxString(_("Utilization")) + ": " + wxString::Format("%.2f%%", utilization / 100.0);
}
