#pragma once

// A button that is only its label, centred on the window's background; the label
// shifts one pixel right and down while pressed with the pointer inside, and a
// release inside sends an ordinary button click (wxEVT_BUTTON). The dashboards use
// it for clickable counters. GUI thread.

#include <wx/control.h>

class FlatButton : public wxControl {
public:
    FlatButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE);

    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_label; }
    bool IsPressed() const { return m_pressed; }
    bool HasPushedLook() const { return m_pushedLook; }
    // Where the label's top-left corner goes in the current state.
    wxPoint LabelPosition(wxDC& dc) const;
    // Draws the control to dc, as a paint does.
    void Render(wxDC& dc);

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void SetPushedLook(bool on);

    wxString m_label;
    bool m_pressed = false;
    bool m_pushedLook = false;

    wxDECLARE_EVENT_TABLE();
};
