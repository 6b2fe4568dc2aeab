#pragma once

// Stands in for the overview's round gauge (DashBoard) until it lands, with the
// same interface: title, radius (best size twice the radius), a value clamped to
// 0..1 shown by a needle, a text under it and the scale labels ("0" to "100" in
// steps of 10 until SetLabels). Drawn plainly. GUI thread.

#include <wx/panel.h>

#include <vector>

class DashBoardPlaceholder : public wxPanel {
public:
    DashBoardPlaceholder(wxWindow* parent, const wxString& title, int radius, int id = wxID_ANY,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    // value: clamped to 0..1 (NaN and minus infinity read 0).
    void SetValue(double value, const wxString& text);
    void SetLabels(const std::vector<wxString>& labels);

    double GetValue() const { return m_value; }
    wxString GetText() const { return m_text; }
    const std::vector<wxString>& GetLabels() const { return m_labels; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);

    wxString m_title;
    int m_radius;
    double m_value = 0.0;
    wxString m_text;
    std::vector<wxString> m_labels;
};
