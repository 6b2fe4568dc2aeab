#pragma once

// Draws one message of a SequenceModel as a slanted arrow between the two
// parties' lifelines, labelled with the message text along the arrow, a host
// icon at each end. The arrow falls 14 pixels in its direction of travel; a text
// longer than the room between the icons is cut at its end, and shown whole as
// the tooltip over it (GridCutTexts.h). GUI thread only.

#include <wx/grid.h>

#include "gui/kit/GridCutTexts.h"

class SequenceModel;

class MessageRenderer : public wxGridCellRenderer, public CutTextRenderer {
public:
    // model: not owned; asked for each row's direction.
    explicit MessageRenderer(SequenceModel* model) : m_model(model) {}

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override {
        return wxSize(100, 46);
    }
    wxGridCellRenderer* Clone() const override { return new MessageRenderer(m_model); }

    wxRect TextBox(wxGrid& grid, const wxRect& cell, int row, int col) override;
    int TextWidth(wxGrid& grid, int row, int col) override;

private:
    SequenceModel* m_model;
};
