#pragma once

// Reading the screenshots of owner-drawn controls pixel by pixel (tests of the
// notebook, its tabs, title bars and category lists).

#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstdlib>

#include "tests/gui/support/GuiTestKit.h"

namespace kittest {

// The window as drawn, kept as <name>.png; an invalid image (and a failure) when
// it cannot be taken.
inline wxImage Shot(wxWindow* window, const wxString& name) {
    const wxString path = guitest::SaveScreenshot(window, name);
    EXPECT_FALSE(path.empty()) << name;
    return path.empty() ? wxImage() : wxImage(path, wxBITMAP_TYPE_PNG);
}

inline wxColour Pixel(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Each channel within tolerance: for the ends of gradients, which lie a step in.
inline bool Near(const wxColour& a, const wxColour& b, int tolerance) {
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

}  // namespace kittest
