#pragma once

// A read-only grid of counter sets side by side: two columns per GroupCounter
// (labels on grey, values right-aligned) under one header cell spanning both that
// shows the counter's title. Clicking selects whole rows; no cell cursor is drawn.
// Counters past its edge are reached by scroll bars that are always drawn.
// A cell its column or the grid's edge cuts shows its whole text as the tooltip
// over it (GridCutTexts.h).
// Every page update (wxEVT_PAGE_UPDATE) repaints it, so the values shown are the
// counters' current ones; scroll position and selection stay. GUI thread only.

#include <wx/grid.h>

#include "gui/kit/GroupTableModel.h"
#include "gui/kit/ShownValues.h"

class GroupTable : public wxGrid, public ShownValues {
public:
    // The least size the grid is made with, whatever the caller asks: room for
    // its scroll bars.
    static inline const wxSize kStartSize{120, 80};

    GroupTable(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS);

    // The grid's table; owned by the grid.
    GroupTableModel* GetModel() const { return m_model; }

    // Paints the cells again: the grid reads the counters' values as it paints.
    void ShownValuesChanged() override;

    // Draws the header cell of counter k over its two columns.
    virtual void DrawGroupLabel(wxDC& dc, int counterIndex);

protected:
    void DrawCellHighlight(wxDC& dc, const wxGridCellAttr* attr) override;
    void DrawColLabels(wxDC& dc, const wxArrayInt& cols) override;

private:
    void OnColumnSize(wxGridSizeEvent& event);
    void OnUpdate(wxEvent& event);

    GroupTableModel* m_model;

    wxDECLARE_EVENT_TABLE();
};
