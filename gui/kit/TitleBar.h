#pragma once

// A one-line caption strip: a colour gradient with the title in bold, placed at
// the top of panels and option pages. GUI thread only.

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/panel.h>

class TitleBar : public wxPanel {
public:
    // Callers use wxBORDER_NONE. The gradient runs from (28, 102, 255) on the left
    // to the parent's background on the right; the text is white.
    TitleBar(wxWindow* parent, const wxString& title, wxWindowID id = wxID_ANY,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = wxBORDER_NONE);

    // Each setter stores its value for the next paint.
    void SetGradientColours(const wxColour& start, const wxColour& end);
    void SetTextColour(const wxColour& colour);
    // The direction the start colour fades in: wxRIGHT runs left to right, wxDOWN
    // top to bottom.
    void SetGradientDirection(wxDirection direction);
    void SetTitle(const wxString& title);
    const wxString& GetTitle() const { return m_title; }

protected:
    // Any width, 23 pixels high.
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnSize(wxSizeEvent& event);

    wxString m_title;
    wxDirection m_direction = wxRIGHT;
    wxFont m_font;
    wxColour m_textColour = wxColour(255, 255, 255);
    wxColour m_startColour = wxColour(28, 102, 255);
    wxColour m_endColour;
};
