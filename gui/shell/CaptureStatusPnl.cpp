/*
 * Presents one member copy of the capture statistics as two gauges, a table and a line of text.
 * The constructor fills the copy, builds the child windows and starts the timer; a tick then
 * refills the copy and passes it on to the gauges, the table and the stop text. The table's
 * counter holds a pointer to the same copy, so the refill has to come before the table is told
 * that its values changed.
 */
#include "gui/shell/CaptureStatusPnl.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cmath>

#include "gui/base/SharedHelpers.h"
#include "gui/kit/GroupTable.h"
#include "gui/kit/GroupTableModel.h"
#include "gui/shell/CaptureStatusCounter.h"

wxString CaptureStopText(CaptureStopReason reason) {
    switch (reason) {
        case CaptureStopReason::BufferFull:
            return _("The capture stopped by itself: its buffer is full. Save it, or start again with a larger "
                     "buffer or with auto-save.");
        case CaptureStopReason::FileCount:
            return _("The capture stopped by itself: auto-save wrote its last file (the file count of the capture "
                     "options).");
        case CaptureStopReason::SaveFailed:
            return _("The capture stopped by itself: an auto-save file could not be written.");
        // Both reasons fall through to the empty string, which OnTimer takes as the sign to hide
        // the text.
        case CaptureStopReason::None:
        case CaptureStopReason::User:
            break;
    }
    return wxString();
}

CaptureStatusPnl::CaptureStatusPnl(wxWindow* parent, ICaptureObj* capture)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(0, 0), wxTAB_TRAVERSAL | wxNO_BORDER),
      m_capture(capture),
      m_timer(this, wxID_ANY) {
    if (m_capture != nullptr) {
        m_capture->GetStatistics(m_statistics);
    }
    SetBackgroundColour(wxColour(102, 102, 102));

    m_bufferGauge = new DashBoard(this, "buffer usage", 66);
    m_bufferGauge->SetBackgroundColour(GetBackgroundColour());
    m_bufferGauge->SetValue(0, "0.0%");
    m_rateGauge = new DashBoard(this, "packets/s", 66);
    m_rateGauge->SetBackgroundColour(GetBackgroundColour());
    // Seven labels cut the scale into six equal parts, one per power of ten, and OnTimer's
    // division by 6 depends on that. A rate of 1000 gives log10 = 3 and 3 / 6 = 0.5, the place of
    // the fourth label, "1K".
    m_rateGauge->SetLabels({"0", "10", "100", "1K", "10K", "100K", "1M"});
    m_rateGauge->SetValue(0, "0");

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* gauges = new wxBoxSizer(wxHORIZONTAL);
    gauges->Add(m_bufferGauge, 0, wxALL, 5);
    gauges->Add(m_rateGauge, 0, wxALL, 5);
    gauges->AddStretchSpacer(1);
    top->Add(gauges, 0, wxEXPAND, 5);
    m_stopText = new wxStaticText(this, wxID_ANY, wxString());
    m_stopText->SetForegroundColour(*wxWHITE);
    m_stopText->Hide();
    top->Add(m_stopText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    m_table = new GroupTable(this, wxID_ANY, wxDefaultPosition, wxSize(0, 0), wxBORDER_THEME | wxWANTS_CHARS);
    top->Add(m_table, 1, wxEXPAND, 5);
    SetSizer(top);

    m_counter = new CaptureStatusCounter(&m_statistics);
    m_table->GetModel()->AddCounter(m_counter);
    Layout();

    Bind(wxEVT_TIMER, &CaptureStatusPnl::OnTimer, this);
    m_timer.Start(1000, wxTIMER_CONTINUOUS);
}

CaptureStatusPnl::~CaptureStatusPnl() {
    m_timer.Stop();
}

void CaptureStatusPnl::OnTimer(wxTimerEvent&) {
    if (m_capture != nullptr) {
        m_capture->GetStatistics(m_statistics);
    }
    // bufferUsage is a fraction: 0.256 goes to the gauge unchanged and reads "25.6%".
    m_bufferGauge->SetValue(m_statistics.bufferUsage, wxString::Format("%.1f%%", m_statistics.bufferUsage * 100.0));
    // One decade per sixth of the scale; 1 packet a second or less (log10(0) is
    // minus infinity) rests at 0.
    m_rateGauge->SetValue(std::log10(double(m_statistics.rate)) / 6.0, FormatScaledCount(m_statistics.rate));
    m_table->ShownValuesChanged();
    const wxString stopped = CaptureStopText(m_statistics.stopReason);
    // The second test is true for an empty text still shown or a non-empty one still hidden.
    // Without these tests the page would be laid out again on each tick.
    if (stopped != m_stopText->GetLabel() || stopped.empty() == m_stopText->IsShown()) {
        m_stopText->SetLabel(stopped);
        m_stopText->Show(!stopped.empty());
        Layout();
    }
}
