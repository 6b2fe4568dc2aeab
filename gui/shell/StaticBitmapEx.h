#pragma once

// A static bitmap that paints its bitmap itself, through the bitmap's mask, and
// never erases its background: the status bar's link dot, drawn over the bar.
// Change the picture with SetBitmap. GUI thread.

#include <wx/statbmp.h>

class wxStaticBitmapEx : public wxStaticBitmap {
public:
    wxStaticBitmapEx(wxWindow* parent, int id, const wxBitmap& bitmap);

private:
    void OnPaint(wxPaintEvent& event);
};
