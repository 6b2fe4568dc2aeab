/*
 * Paints the bitmap itself, masked and at the top left corner, with background erasing switched
 * off.
 */
#include "gui/shell/StaticBitmapEx.h"

#include <wx/dcclient.h>

wxStaticBitmapEx::wxStaticBitmapEx(wxWindow* parent, int id, const wxBitmap& bitmap)
    : wxStaticBitmap(parent, id, bitmap, wxDefaultPosition, wxDefaultSize, 0, wxStaticBitmapNameStr) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &wxStaticBitmapEx::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

void wxStaticBitmapEx::OnPaint(wxPaintEvent&) {
    // Made even without a valid bitmap, because a paint handler has to create its paint DC.
    wxPaintDC dc(this);
    const wxBitmap bitmap = GetBitmap();
    if (bitmap.IsOk()) {
        dc.DrawBitmap(bitmap, 0, 0, true);
    }
}
