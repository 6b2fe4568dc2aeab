#pragma once

// The grid that shows a SequenceModel: no grid lines, no row labels, rows 46
// pixels high, message columns at least 120 pixels wide and redrawn whole when
// one is resized; a hand cursor over the message columns. The grid owns the
// model. GUI thread only.

#include <wx/grid.h>

class SequenceModel;

class SequenceChart : public wxGrid {
public:
    // table: owned by the chart from now on.
    SequenceChart(wxWindow* parent, SequenceModel* table, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxBORDER_THEME | wxWANTS_CHARS);

    SequenceModel* GetModel() const { return m_model; }

private:
    void OnColSize(wxGridSizeEvent& event);
    void OnCellLeftClick(wxGridEvent& event);
    void OnMotion(wxMouseEvent& event);

    SequenceModel* m_model;
};
