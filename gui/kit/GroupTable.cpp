#include "gui/kit/GroupTable.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>

#include "gui/kit/GridCutTexts.h"
#include "gui/kit/NativeToolkit.h"
#include "gui/kit/PageUpdateEvent.h"

wxBEGIN_EVENT_TABLE(GroupTable, wxGrid) EVT_GRID_COL_SIZE(GroupTable::OnColumnSize)
    EVT_PAGE_UPDATE_ANY(GroupTable::OnUpdate) wxEND_EVENT_TABLE()

        GroupTable::GroupTable(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                               long style)
    // Until a sizer places it the grid keeps the size it was made with, and GTK
    // refuses to fit its scroll bars into less than their own length: start at
    // least that large.
    : wxGrid(parent, id, pos, wxSize(std::max(size.x, kStartSize.x), std::max(size.y, kStartSize.y)), style,
             wxGridNameStr),
      m_model(new GroupTableModel()) {
    SetLabelFont(parent->GetFont());
    EnableEditing(false);
    EnableDragRowSize(false);
    SetRowLabelSize(0);
    SetColLabelSize(20);
    SetTable(m_model, true, wxGridSelectRows);
    // Counters past the right edge (a flow's fourth set beside a navigation tree)
    // are reached by a scroll bar that is always drawn.
    KeepScrollBarsShown(this);
    ShowCutGridTexts(this);
}

void GroupTable::DrawGroupLabel(wxDC& dc, int counterIndex) {
    const int a = counterIndex * 2;
    const int w = GetColSize(a) + GetColSize(a + 1);
    const int h = GetColLabelSize();
    if (w <= 0 || h <= 0) {
        return;
    }
    const int left = GetColLeft(a);
    const int right = GetColRight(a + 1);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(right - 1, 0, right - 1, h - 1);
    dc.DrawLine(left, 0, right - 1, 0);
    dc.DrawLine(left, h - 1, right, h - 1);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLine(left, 1, left, h - 1);
    dc.DrawLine(left, 1, right - 1, 1);

    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetTextForeground(GetLabelTextColour());
    dc.SetFont(GetLabelFont());
    int horizontal = 0;
    int vertical = 0;
    GetColLabelAlignment(&horizontal, &vertical);
    DrawTextRectangle(dc, m_model->GetCounterTitle(counterIndex), wxRect(left + 2, 2, std::max(w - 4, 0), std::max(h - 4, 0)),
                      horizontal, vertical, GetColLabelTextOrientation());
}

void GroupTable::DrawCellHighlight(wxDC& dc, const wxGridCellAttr* attr) {}

void GroupTable::DrawColLabels(wxDC& dc, const wxArrayInt& cols) {
    if (GetNumberCols() == 0) {
        return;
    }
    // Each header cell spans two columns and is drawn once per visible column
    // under it, so a half-visible group still shows its whole cell.
    for (int col : cols) {
        DrawGroupLabel(dc, col / 2);
    }
}

void GroupTable::OnColumnSize(wxGridSizeEvent& event) {
    ForceRefresh();
    event.Skip();
}

void GroupTable::ShownValuesChanged() {
    Refresh(true);
}

void GroupTable::OnUpdate(wxEvent&) {
    ShownValuesChanged();
}
