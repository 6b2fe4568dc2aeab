#include "gui/shell/MainStatusBar.h"

#include <wx/intl.h>
#include <wx/timer.h>

#include "gui/kit/LedGaugeBar.h"
#include "gui/shell/BitmapCache.h"
#include "gui/shell/ShellHelpers.h"
#include "gui/shell/StaticBitmapEx.h"
#include "gui/shell/TarvineRoot.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IMonitorObj.h"

namespace {

enum { FIELD_HELP, FIELD_DURATION, FIELD_START, FIELD_PACKETS, FIELD_GAUGE, FIELD_LINK, FIELD_COUNT };
constexpr int kWidths[FIELD_COUNT] = {-1, 130, 180, 130, 150, 30};

}  // namespace

wxBEGIN_EVENT_TABLE(MainStatusBar, wxStatusBarEx)
    EVT_TIMER(wxID_ANY, MainStatusBar::OnTimer)
wxEND_EVENT_TABLE()

MainStatusBar::MainStatusBar(wxWindow* parent) : wxStatusBarEx(parent) {
    m_redDot = *BitmapCache::Instance()->GetBitmap("dot_red.png");
    m_greenDot = *BitmapCache::Instance()->GetBitmap("dot_green.png");
    SetFieldsCount(FIELD_COUNT);
    SetStatusWidths(FIELD_COUNT, kWidths);

    m_linkDot = new wxStaticBitmapEx(this, wxID_ANY, m_redDot);
    AddFieldControl(FIELD_LINK, m_linkDot, 5);
    m_gauge = new LedGaugeBar(this, wxID_ANY, wxDefaultPosition, wxSize(140, 12), wxNO_BORDER);
    m_gauge->SetRange(10000);  // hundredths of a percent
    AddFieldControl(FIELD_GAUGE, m_gauge, 3);

    SetStatusText(wxString(_("Packets")) + ": " + wxString::Format("%d", 0), FIELD_PACKETS);
    m_startTime = wxDateTime::Now();
    SetStatusText(wxString(_("Start Time")) + ": " + m_startTime.Format(wxDefaultDateTimeFormat), FIELD_START);
    SetStatusText(DurationText(wxDateTime::Now() - m_startTime), FIELD_DURATION);
    TarvineRoot::Instance()->AddTimerListener(this);
}

void MainStatusBar::OnTimer(wxTimerEvent&) {
    SetStatusText(DurationText(wxDateTime::Now() - m_startTime), FIELD_DURATION);
    IMonitorObj* monitor = IModuleRoot::GetMonitorObj();
    if (monitor == nullptr) {
        return;
    }
    SetStatusText(wxString(_("Packets")) + ": " + FormatCount64(monitor->GetTotalPackets()), FIELD_PACKETS);
    const bool up = monitor->IsLinkUp();
    m_linkDot->SetBitmap(up ? m_greenDot : m_redDot);
    m_linkDot->SetToolTip(up ? _("Link Up") : _("Link Down"));
    const unsigned utilization = monitor->GetUtilization();
    m_gauge->SetValue(static_cast<int>(utilization));
    m_gauge->Refresh(false);
    m_gauge->SetToolTip(UtilizationText(utilization));
}

wxString MainStatusBar::DurationText(const wxTimeSpan& span) {
    return wxString(_("Duration")) + ": " + span.Format(wxDefaultTimeSpanFormat);
}

wxString MainStatusBar::UtilizationText(unsigned utilization) {
    return wxString(_("Utilization")) + ": " + wxString::Format("%.2f%%", utilization / 100.0);
}
