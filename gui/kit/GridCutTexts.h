#pragma once

// A grid's cut texts, shown whole as the tooltip over them (contributes/celltips.h):
// a cell's text its column or the grid's edge cuts, or the room its renderer draws
// it in (a CutTextRenderer's). GUI thread.

#include <wx/gdicmn.h>

class wxGrid;

// A cell renderer that draws its cell's text in a box of its own inside the cell
// (a chart's label along its arrow) rather than across the cell.
class CutTextRenderer {
public:
    virtual ~CutTextRenderer() = default;
    // The part of cell (the cell's rectangle, in the grid's unscrolled
    // coordinates) the renderer draws the text of (row, col) in.
    virtual wxRect TextBox(wxGrid& grid, const wxRect& cell, int row, int col) = 0;
    // The width the whole text of (row, col) takes as the renderer draws it.
    virtual int TextWidth(wxGrid& grid, int row, int col) = 0;
};

// Shows the whole text of each cell of grid that is cut as the tooltip over it.
// Once per grid, after it was created.
void ShowCutGridTexts(wxGrid* grid);
