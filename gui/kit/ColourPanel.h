#pragma once

// The colour picker's popup: 40 named swatches (8 x 5 cells of 18 pixels from
// (3, 3)) and a "More Colours..." box below them that opens the system colour
// dialog. Hovering shows the colour's name as a tooltip; a click closes the popup
// and hands the chosen colour to the owning picker. It lives as long as the
// picker's parent window and is shown again for every opening. GUI thread.

#include <wx/bitmap.h>
#include <wx/popupwin.h>

class wxColourPicker;

class wxColourPanel : public wxPopupTransientWindow {
public:
    // What a point of the popup holds.
    struct Hit {
        wxColour colour;  // invalid when not on a swatch
        bool more = false;  // on the "More Colours..." box
        wxString text;  // the tooltip
    };

    explicit wxColourPanel(wxWindow* parent);

    virtual void PopupFor(wxWindow* focus, wxColourPicker* owner);
    void Dismiss() override;

    // The hit test in client coordinates.
    Hit ColourAt(const wxPoint& point) const;
    void SetSelectedColour(const wxColour& colour) { m_selected = colour; }
    wxColour GetSelectedColour() const { return m_selected; }
    wxColour GetHoverColour() const { return m_hover; }
    bool IsMoreHovered() const { return m_moreHovered; }
    const wxBitmap& GetSwatchBitmap() const { return m_swatches; }
    // Draws the popup over its client size, as a paint does.
    void Render(wxDC& dc);

private:
    void BuildSwatches();
    void OnPaint(wxPaintEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    wxBitmap m_swatches;
    wxColour m_selected;
    wxColour m_hover;
    wxColourPicker* m_owner = nullptr;
    bool m_moreHovered = false;
    // Windows menu looks with no counterpart here: both stay false.
    bool m_flatMenus = false;
    bool m_dropShadow = false;

    wxDECLARE_EVENT_TABLE();
};
