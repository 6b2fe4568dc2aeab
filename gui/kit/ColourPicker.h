#pragma once

// A compact colour button for dialogs: the current colour as a framed swatch, an
// etched line and a small drop-down arrow. A click opens a wxColourPanel under the
// button; a pick that changes the colour redraws the button and sends
// wxEVT_COLOR_PICKER_CHANGED (a wxColorPickerEvent with the picker's id) to the
// picker's event handler. GUI thread.

#include <wx/bmpbuttn.h>

#include "gui/kit/ColorPickerEvent.h"

class wxColourPanel;

class wxColourPicker : public wxBitmapButton {
public:
    wxColourPicker(wxWindow* parent, int id, const wxColour& colour);

    wxColour GetColour() const { return m_colour; }
    // Sends the event when colour differs from the current one (a preset too).
    void SetColour(const wxColour& colour);
    // The popup: a child of the picker's parent, destroyed with it.
    wxColourPanel* GetPanel() const { return m_panel; }

    // The button's label picture for a size: swatch, etched line and arrow on a
    // transparent mask colour (magenta; silver when the colour is magenta). The
    // disabled variant has no swatch and a grey arrow.
    static wxBitmap CreateColourBitmap(const wxColour& colour, const wxSize& size, bool enabled);

protected:
    // A picture of 50 x 20 (a 5-pixel margin around the swatch and arrow) inside
    // the frame the toolkit draws around a button's picture.
    wxSize DoGetBestSize() const override { return wxSize(50, 20) + m_frame - wxSize(10, 10); }
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    // The size the picture is made for at the button's size: the picture fills
    // what the toolkit's frame leaves of the button (a picture larger than that is
    // cut on both sides, which cut the arrow down to a dot).
    wxSize PictureSize(const wxSize& button) const { return button - m_frame + wxSize(10, 10); }

    void OnClick(wxCommandEvent& event);

    wxColourPanel* m_panel;
    wxColour m_colour;
    // What the toolkit's button adds around its picture, both sides together.
    wxSize m_frame{10, 10};

    wxDECLARE_EVENT_TABLE();
};
