#pragma once

// The main frame's status bar: menu help in field 0, then the duration, start
// time and packet count of the active page, the link utilisation as an LED gauge
// and the link state as a coloured dot. For the monitor page the start time is
// the main window's making and the duration counts from it (neither Reset All nor
// Switch Adapter restarts them; the physical overview shows the time since a
// reset), and the packets are the monitor's, with the packets
// the kernel dropped when there are any; a trace-file
// page shows its trace's span, first packet time and packets, the capture page
// its capture's, with the frames it lacks (the kernel's drops while it ran and
// what its buffer could not keep). The root's one-second tick refreshes it, attached to the frame
// or not. GUI thread.

#include <wx/bitmap.h>
#include <wx/datetime.h>

#include <cstdint>

#include "gui/contributes/statusbar.h"
#include "probecore/include/ICaptureObj.h"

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
    // Brings every field up to date at once.
    void UpdateFigures();
    // Shows PacketsText in the packet field, widening the field first when the
    // text would not fit.
    void ShowPackets(uint64_t packets, uint64_t drops);

    // "Duration: 01:02:03"
    static wxString DurationText(const wxTimeSpan& span);
    // The same for a span of ns, with milliseconds below a minute
    // ("Duration: 00:00:00.250") so that a short trace or capture reads as such.
    static wxString DurationText(uint64_t nanoseconds);
    // "Packets: 1,234"; with packets the kernel dropped, "Packets: 1,234 (dropped: 56)",
    // so that a monitor that missed packets does not present its count as complete.
    static wxString PacketsText(uint64_t packets, uint64_t kernelDrops);
    // The first sentence of why a capture stopped by itself (CaptureStopText);
    // empty when it did not.
    static wxString CaptureStopNote(CaptureStopReason reason);
    // "Utilization: 12.34%" of hundredths of a percent.
    static wxString UtilizationText(unsigned utilization);

    LedGaugeBar* GetGauge() const { return m_gauge; }
    wxStaticBitmapEx* GetLinkDot() const { return m_linkDot; }

private:
    // Sets a text field, first widening it when the text would not fit.
    void SetFieldText(int field, const wxString& text);
    void ShowStartTime(const wxDateTime& start);
    // The figures of the active page; false for the monitor page (or none).
    bool ShowPageFigures();
    // Shows or takes away the capture's stop note for the page in front.
    void ShowCaptureStop();

    int m_fieldWidths[6];  // -1, 130, 180, 130, 150, 30 at first
    wxDateTime m_startTime;
    wxString m_stopNote;  // the capture's stop note the help field shows; empty for none
    LedGaugeBar* m_gauge = nullptr;
    wxStaticBitmapEx* m_linkDot = nullptr;
    wxBitmap m_redDot;
    wxBitmap m_greenDot;

    wxDECLARE_EVENT_TABLE();
};
