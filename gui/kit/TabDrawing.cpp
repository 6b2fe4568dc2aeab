/*
 * Stateless helpers that turn colours, text widths and pixel runs into what the tabs show. The
 * gradient and the text cut work on the caller's DC, and the cut measures with the font selected
 * there, so the font must be set before the call. Pictures are painted pixel by pixel in a wxImage
 * and become a bitmap only at the end.
 */
#include "gui/kit/TabDrawing.h"

#include <wx/brush.h>
#include <wx/image.h>
#include <wx/pen.h>

#include "gui/kit/DrawHelpers.h"

wxColour LightenColour(const wxColour& colour, int percent) {
    // With c = 100 and percent = 50 this is 100 + 7750 / 100 = 177. A percent from 0 to 100 keeps
    // the result within 0 to 255, so the cast loses nothing.
    auto lighten = [percent](int c) { return static_cast<unsigned char>(c + (255 - c) * percent / 100); };
    return wxColour(lighten(colour.Red()), lighten(colour.Green()), lighten(colour.Blue()), 255);
}

void DrawLinearGradient(wxDC& dc, const wxRect& rect, const wxColour& from, const wxColour& to,
                        bool vertical) {
    const int lines = vertical ? rect.height : rect.width;
    // With a single line, channel would divide by zero.
    if (lines - 1 < 1) {
        return;
    }
    const wxPen oldPen = dc.GetPen();
    const wxBrush oldBrush = dc.GetBrush();
    auto channel = [lines](int a, int b, int i) { return a + ((b - a) * 100 * i / (lines - 1)) / 100; };
    for (int i = 0; i < lines; ++i) {
        const wxColour c(channel(from.Red(), to.Red(), i), channel(from.Green(), to.Green(), i),
                         channel(from.Blue(), to.Blue(), i));
        dc.SetPen(wxPen(c, 1, wxPENSTYLE_SOLID));
        if (vertical) {
            dc.DrawLine(rect.x, rect.y + i, rect.x + rect.width, rect.y + i);
        } else {
            dc.DrawLine(rect.x + i, rect.y, rect.x + i, rect.y + rect.height);
        }
    }
    dc.SetPen(oldPen);
    dc.SetBrush(oldBrush);
}

wxString TruncateTabText(wxDC& dc, const wxString& text, int maxWidth) {
    if (FittingPrefixLength(dc, text, maxWidth + 4) == text.length()) {
        return text;
    }
    // The prefix is narrower than room.
    const int room = maxWidth + 4 - dc.GetTextExtent("..").x;
    if (room <= 0) {
        return wxString();
    }
    // With maxWidth 50 and dots 6 wide, room is 48 and the prefix is measured against 47.
    return text.Left(FittingPrefixLength(dc, text, room - 1)) + "..";
}

wxBitmap SpansBitmap(int size, const PixelSpan* spans, size_t count, const wxColour& colour,
                     const wxColour& maskColour, int dx, int dy) {
    wxImage image(size, size);
    image.SetRGB(wxRect(0, 0, size, size), maskColour.Red(), maskColour.Green(), maskColour.Blue());
    for (size_t i = 0; i < count; ++i) {
        const int y = spans[i].row + dy;
        for (int x = spans[i].first + dx; x <= spans[i].last + dx; ++x) {
            // Pixels that dx or dy push over the edge are dropped: at size 16 with dx 1, a run
            // from 14 to 15 paints column 15 only.
            if (x >= 0 && x < size && y >= 0 && y < size) {
                image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
            }
        }
    }
    // The mask goes by colour alone, so spans drawn in maskColour itself would be transparent too.
    image.SetMaskColour(maskColour.Red(), maskColour.Green(), maskColour.Blue());
    return wxBitmap(image);
}
