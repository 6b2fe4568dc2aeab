#include "gui/kit/GridCutTexts.h"

#include <wx/grid.h>

#include "gui/contributes/celltips.h"

namespace {

// The whole text of grid's cell under point (in the cells window's coordinates)
// when less of it is on screen than it takes; empty otherwise.
wxString CutGridText(wxGrid* grid, const wxPoint& point) {
    wxWindow* cells = grid->GetGridWindow();
    const wxPoint at = grid->CalcUnscrolledPosition(point);
    int row = grid->YToRow(at.y);
    int col = grid->XToCol(at.x);
    if (row == wxNOT_FOUND || col == wxNOT_FOUND) {
        return {};
    }
    // Inside a cell another spans: that cell's text is drawn here. A span a table
    // gives through its attributes marks only its first cell, so the cells to the
    // left are asked too.
    int rows = 0;
    int cols = 0;
    if (grid->GetCellSize(row, col, &rows, &cols) == wxGrid::CellSpan_Inside) {
        row += rows;
        col += cols;
    } else {
        for (int left = col - 1; left >= 0; --left) {
            if (grid->GetCellSize(row, left, &rows, &cols) == wxGrid::CellSpan_Main && left + cols > col) {
                col = left;
                break;
            }
        }
    }
    const wxString text = grid->GetCellValue(row, col);
    if (text.empty()) {
        return {};
    }
    const wxRect cell = grid->CellToRect(row, col);
    wxGridCellRenderer* renderer = grid->GetCellRenderer(row, col);
    wxRect box;
    int width = 0;
    if (auto* own = dynamic_cast<CutTextRenderer*>(renderer)) {
        box = own->TextBox(*grid, cell, row, col);
        width = own->TextWidth(*grid, row, col);
    } else {
        // The renderer draws the text a pixel in on each side.
        box = wxRect(cell).Deflate(1, 0);
        const wxFont font = grid->GetCellFont(row, col);
        cells->GetTextExtent(text, &width, nullptr, nullptr, nullptr, &font);
    }
    if (renderer != nullptr) {
        renderer->DecRef();
    }
    const wxRect shown =
        box.Intersect(wxRect(grid->CalcUnscrolledPosition(wxPoint(0, 0)), cells->GetClientSize()));
    return width > shown.width ? text : wxString();
}

}  // namespace

void ShowCutGridTexts(wxGrid* grid) {
    ShowCutTexts(grid->GetGridWindow(), [grid](const wxPoint& point) { return CutGridText(grid, point); });
}
