#pragma once

// The 40 named colours of the colour picker's popup, row by row (8 columns, 5
// rows: entry = row x 8 + column). Names are shown untranslated.

#include <wx/colour.h>
#include <wx/string.h>

struct ColourPaletteEntry {
    wxColour colour;
    wxString name;
};

class ColourPalette {
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 5;
    static constexpr int kCount = kColumns * kRows;

    static const ColourPaletteEntry& Entry(int index);
};
