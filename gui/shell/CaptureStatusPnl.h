#pragma once

// The "Capture Status" page of the capture page: a gauge of the capture buffer in
// use and one of the packets captured per second above the capture's counters.
// Polls the capture object once a second with its own timer, running or stopped,
// and shows what it reports. GUI thread.

#include <wx/panel.h>
#include <wx/timer.h>

#include "gui/kit/DashBoard.h"
#include "probecore/include/ICaptureObj.h"

class CaptureStatusCounter;
class GroupTable;
class wxStaticText;

// Why a capture stopped by itself, for the user; empty while it runs, before it,
// and after the user's Stop.
wxString CaptureStopText(CaptureStopReason reason);

class CaptureStatusPnl : public wxPanel {
public:
    // capture: not owned; outlives the panel (it belongs to the module root). Null
    // (an engine without a capture object): the counters stay at 0.
    CaptureStatusPnl(wxWindow* parent, ICaptureObj* capture);
    ~CaptureStatusPnl() override;

    // What the tests read: the latest copy of the statistics and the windows.
    const CaptureStatistics& GetStatistics() const { return m_statistics; }
    DashBoard* GetBufferGauge() const { return m_bufferGauge; }
    DashBoard* GetRateGauge() const { return m_rateGauge; }
    GroupTable* GetTable() const { return m_table; }
    // Why the capture stopped by itself (hidden while there is nothing to say).
    wxStaticText* GetStopText() const { return m_stopText; }

private:
    void OnTimer(wxTimerEvent& event);

    ICaptureObj* m_capture;
    CaptureStatistics m_statistics;
    wxTimer m_timer;
    CaptureStatusCounter* m_counter = nullptr;  // owned by the table's model
    GroupTable* m_table = nullptr;
    DashBoard* m_bufferGauge = nullptr;
    DashBoard* m_rateGauge = nullptr;
    wxStaticText* m_stopText = nullptr;
};
