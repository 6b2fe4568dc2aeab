/*
 * Sets a wxGrid up as a read-only chart that selects whole rows and takes its column widths and
 * message columns from the SequenceModel. The handlers add repaints and the hand cursor; each
 * skips its event, so the grid's own resizing, selection and mouse handling still run.
 */
#include "gui/packet/SequenceChart.h"

#include <algorithm>

#include "gui/kit/GridCutTexts.h"
#include "gui/kit/NativeToolkit.h"
#include "gui/packet/SequenceModel.h"

SequenceChart::SequenceChart(wxWindow* parent, SequenceModel* table, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style)
    : wxGrid(parent, id, pos, size, style), m_model(table) {
    SetDefaultCellFont(parent->GetFont());
    SetLabelFont(parent->GetFont());
    EnableEditing(false);
    EnableDragRowSize(false);
    EnableGridLines(false);
    SetRowLabelSize(0);
    SetColLabelSize(20);
    // Comes before the sizes below, since the grid has no rows or columns until it has a table;
    // true makes the grid delete the model.
    SetTable(table, true, wxGrid::wxGridSelectRows);
    SetDefaultRowSize(46, true);
    // Right-aligned texts of neighbouring columns run together without room
    // between them ("0.000000 2026-12-12 10:12:02.196291").
    const int margin = 2 * GetCharWidth();
    for (int col = 0; col < table->GetNumberCols(); ++col) {
        const wxString sample = table->GetColSample(col);
        int needed = 0;
        if (!sample.empty()) {
            const wxFont font = GetDefaultCellFont();
            GetTextExtent(sample, &needed, nullptr, nullptr, nullptr, &font);
            needed += margin;
        }
        // A 130-pixel sample with 8-pixel characters needs 146, which beats a model width of 120
        // but not 160; without a sample the model's width stands.
        SetColSize(col, std::max(table->GetColWidth(col), needed));
        if (table->IsMessageColumn(col)) {
            SetColMinimalWidth(col, 120);
        }
    }
    Bind(wxEVT_GRID_COL_SIZE, &SequenceChart::OnColSize, this);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &SequenceChart::OnCellLeftClick, this);
    GetGridWindow()->Bind(wxEVT_MOTION, &SequenceChart::OnMotion, this);
    ShowCutGridTexts(this);
    // Columns past the right edge (the times beside a narrow chart) are reached by
    // a scroll bar that is always drawn.
    KeepScrollBarsShown(this);
}

void SequenceChart::OnColSize(wxGridSizeEvent& event) {
    // The arrow's angle and text box follow the message columns' width.
    if (m_model->IsMessageColumn(event.GetRowOrCol())) {
        ForceRefresh();
    }
    event.Skip();
}

void SequenceChart::OnCellLeftClick(wxGridEvent& event) {
    // This only queues the repaint, so it shows the selection the grid makes after the skip.
    Refresh(false);
    event.Skip();
}

void SequenceChart::OnMotion(wxMouseEvent& event) {
    // With the view scrolled down by 90 pixels, a pointer at y 10 becomes 100, which is row index
    // 2 at 46 pixels a row.
    const wxPoint at = CalcUnscrolledPosition(event.GetPosition());
    const int row = YToRow(at.y);
    const int col = XToCol(at.x);
    const bool overMessage = row != wxNOT_FOUND && col != wxNOT_FOUND && m_model->IsMessageColumn(col);
    GetGridWindow()->SetCursor(overMessage ? wxCursor(wxCURSOR_HAND) : *wxSTANDARD_CURSOR);
    event.Skip();
}
