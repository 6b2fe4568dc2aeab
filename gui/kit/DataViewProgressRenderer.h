#pragma once

// A percentage bar for data-view columns: the value (a double, clamped to 0 to
// 100) as a blue gradient bar over a light trough, with the value as "%.3f%%"
// centred on it. Inert. GUI thread only.

#include <wx/dataview.h>

class DataViewProgressRenderer : public wxDataViewCustomRenderer {
public:
    DataViewProgressRenderer();

    bool SetValue(const wxVariant& value) override;
    bool GetValue(wxVariant& value) const override;
    bool Render(wxRect cell, wxDC* dc, int state) override;
    // At least 40 x 12; as wide as the column, so the bar fills the cell.
    wxSize GetSize() const override;

private:
    double m_value = 0;
};
