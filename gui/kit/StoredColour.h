#pragma once

// Colours as the configuration stores them: unsigned 32-bit numbers in one of two
// layouts, each with its own pair of conversions.
// - 0x00RRGGBB (red in bits 16-23, green 8-15, blue 0-7): protocol colours, chart
//   options, filters and name-table entries.
// - 0x00BBGGRR (red in bits 0-7, green 8-15, blue 16-23): the matrix map's colours.
// A stored value becomes an opaque colour (the top byte is not read); a colour is
// stored back without its alpha.

#include <wx/colour.h>

#include <cstdint>

wxColour ColourFromRGB(uint32_t rgb);
uint32_t RGBFromColour(const wxColour& colour);

wxColour ColourFromBGR(uint32_t bgr);
uint32_t BGRFromColour(const wxColour& colour);
