#pragma once

// Reading a chart pixel by pixel: the chart rendered off screen at its window's
// size, and counts of the pixels of a colour. Shared by the chart tests.

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include "gui/overview/Plot.h"
#include "tests/gui/support/GuiTestKit.h"

namespace charttest {

// plot drawn into a bitmap of its client size.
inline wxBitmap Rendered(Plot* plot) {
    return guitest::PaintToBitmap(plot->GetClientSize(),
                                  [&](wxDC& dc) { plot->Render(dc, wxRect(plot->GetClientSize())); });
}

inline bool IsColour(const wxImage& image, int x, int y, const wxColour& colour) {
    return image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
           image.GetBlue(x, y) == colour.Blue();
}

// Pixels of colour inside box (the whole bitmap when box is empty).
inline int CountPixels(const wxBitmap& bitmap, const wxColour& colour, const wxRect& box = wxRect()) {
    const wxImage image = bitmap.ConvertToImage();
    const wxRect inside = box.IsEmpty() ? wxRect(image.GetSize()) : box.Intersect(wxRect(image.GetSize()));
    int count = 0;
    for (int y = inside.y; y < inside.y + inside.height; ++y) {
        for (int x = inside.x; x < inside.x + inside.width; ++x) {
            count += IsColour(image, x, y, colour);
        }
    }
    return count;
}

// Red pixels of the "No Data." notice (no palette colour comes near).
inline int NoticePixels(const wxBitmap& bitmap) {
    const wxImage image = bitmap.ConvertToImage();
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            count += image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 40 && image.GetBlue(x, y) < 40;
        }
    }
    return count;
}

}  // namespace charttest
