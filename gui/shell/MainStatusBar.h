#pragma once

// The main frame's status bar: menu help in field 0, then the time since the
// main window was made, its start time, the monitor's packet count, the link
// utilisation as an LED gauge and the link state as a coloured dot. The root's
// one-second tick refreshes it, attached to the frame or not, from the module
// root's monitor. GUI thread.

#include <wx/bitmap.h>
#include <wx/datetime.h>

#include "gui/contributes/statusbar.h"

class LedGaugeBar;
class wxStaticBitmapEx;
class wxTimerEvent;

class MainStatusBar : public wxStatusBarEx {
public:
    // parent: the main frame, which decides whether the bar is attached. Registers
    // with the root's timer for the bar's life.
    explicit MainStatusBar(wxWindow* parent);

    // The once-a-second refresh (the root hands its timer events to the bar).
    void OnTimer(wxTimerEvent& event);

    // "Duration: 01:02:03"
    static wxString DurationText(const wxTimeSpan& span);
    // "Utilization: 12.34%" of hundredths of a percent.
    static wxString UtilizationText(unsigned utilization);

    LedGaugeBar* GetGauge() const { return m_gauge; }
    wxStaticBitmapEx* GetLinkDot() const { return m_linkDot; }

private:
    // Sets a text field, first widening it when the text would not fit.
    void SetFieldText(int field, const wxString& text);

    int m_fieldWidths[6];  // -1, 130, 180, 130, 150, 30 at first
    wxDateTime m_startTime;
    LedGaugeBar* m_gauge = nullptr;
    wxStaticBitmapEx* m_linkDot = nullptr;
    wxBitmap m_redDot;
    wxBitmap m_greenDot;

    wxDECLARE_EVENT_TABLE();
};
