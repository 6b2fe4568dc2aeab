/*
 * Makes the button's picture to measure and connects the button to its popup. The constructor
 * finds out how much frame the theme adds; from then on a resize redraws the enabled and disabled
 * pictures. A click passes the current colour to the panel and shows it, and the panel's pick
 * comes back through SetColour, which redraws and sends the event.
 */
#include "gui/kit/ColourPicker.h"

#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>

#include "gui/kit/ColourPanel.h"

wxDEFINE_EVENT(wxEVT_COLOR_PICKER_CHANGED, wxColorPickerEvent);

wxBEGIN_EVENT_TABLE(wxColourPicker, wxBitmapButton)
    EVT_BUTTON(wxID_ANY, wxColourPicker::OnClick)
wxEND_EVENT_TABLE()

wxColourPicker::wxColourPicker(wxWindow* parent, int id, const wxColour& colour)
    : wxBitmapButton(parent, id, CreateColourBitmap(*wxBLACK, wxSize(20, 20), true), wxDefaultPosition,
                     wxDefaultSize, wxBU_AUTODRAW),
      m_panel(new wxColourPanel(parent)),
      m_colour(colour) {
    // Fits the panel's drawing: 6 + 138 + 6 pixels across, and below the swatches a box 23 high
    // from 96, with 6 left under it.
    m_panel->SetClientSize(150, 125);
    // The initial picture is 10 x 10: the button's natural size around it tells
    // the frame the toolkit's theme draws.
    const wxSize natural = wxBitmapButton::DoGetBestSize();
    // A natural width of 26 gives a frame of 16, so the best width becomes 50 + 16 - 10 = 56. The
    // lower bound of 10 keeps the picture no larger than the button.
    m_frame = wxSize(std::max(natural.x - 10, 10), std::max(natural.y - 10, 10));
    // wxWidgets caches the best size, and a value computed before m_frame was known would be out
    // of date.
    InvalidateBestSize();
}

// Works in the full size but stores the picture without the 5-pixel margins. For 50 x 20 the image
// is 40 x 10: swatch in columns 0 to 27, etched line at 31 and 32, arrow from 34 to 38 with rows
// of 5, 3 and 1 pixels starting at y = 3.
wxBitmap wxColourPicker::CreateColourBitmap(const wxColour& colour, const wxSize& size, bool enabled) {
    const int w = size.x;
    const int h = size.y;
    const wxColour mask = colour == wxColour(255, 0, 255) ? wxColour(192, 192, 192) : wxColour(255, 0, 255);
    wxImage image(std::max(w - 10, 1), std::max(h - 10, 1), false);
    image.SetRGB(wxRect(0, 0, image.GetWidth(), image.GetHeight()), mask.Red(), mask.Green(), mask.Blue());
    // Drops pixels outside the image, so a size too small for the whole design is cut instead of
    // written out of bounds.
    const auto put = [&image](int x, int y, const wxColour& c) {
        if (x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight()) {
            image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
        }
    };
    if (enabled) {
        for (int y = 0; y <= h - 11; ++y) {
            for (int x = 0; x <= w - 23; ++x) {
                const bool frame = x == 0 || x == w - 23 || y == 0 || y == h - 11;
                put(x, y, frame ? *wxBLACK : colour);
            }
        }
    }
    if (w - 19 >= 0) {
        for (int y = 0; y <= h - 11; ++y) {
            if (enabled) {
                put(w - 18, y, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
            }
            put(w - 19, y, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
        }
    }
    if (w - 16 >= 0) {
        const wxColour arrow = enabled ? *wxBLACK : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
        const int x0 = w - 16;
        const int y0 = (h - 14) / 2;
        for (int row = 0; row < 3; ++row) {
            for (int x = x0 + row; x <= x0 + 4 - row; ++x) {
                put(x, y0 + row, arrow);
            }
        }
    }
    wxBitmap bitmap(image);
    bitmap.SetMask(new wxMask(bitmap, mask));
    return bitmap;
}

void wxColourPicker::SetColour(const wxColour& colour) {
    // The panel calls this even when nothing was picked; the test keeps that from sending an
    // event.
    if (colour == m_colour) {
        return;
    }
    m_colour = colour;
    // The disabled picture shows no swatch, so it is not redone here. Colour and label are in
    // place before the handlers run, because ProcessEvent calls them at once.
    SetBitmapLabel(CreateColourBitmap(m_colour, PictureSize(GetSize()), true));
    wxColorPickerEvent event(GetId(), m_colour);
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void wxColourPicker::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxBitmapButton::DoSetSize(x, y, width, height, sizeFlags);
    // Read back after the base call, since width or height may be -1 for "unchanged". At 10 pixels
    // or less nothing would remain inside the margins, so the old pictures stay.
    const wxSize size = PictureSize(GetSize());
    if (size.x > 10 && size.y > 10) {
        SetBitmapLabel(CreateColourBitmap(m_colour, size, true));
        SetBitmapDisabled(CreateColourBitmap(m_colour, size, false));
    }
}

void wxColourPicker::OnClick(wxCommandEvent&) {
    // The button's lower left corner in screen coordinates, which is what a popup is placed by.
    // The -1 sizes keep the panel's own size.
    const wxPoint at = ClientToScreen(wxPoint(0, GetSize().y));
    m_panel->SetSelectedColour(m_colour);
    m_panel->SetSize(at.x, at.y, -1, -1, 0);
    m_panel->PopupFor(wxGetTopLevelParent(this), this);
}
