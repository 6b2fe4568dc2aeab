#include "gui/kit/DataViewProgressRenderer.h"

#include <wx/dc.h>

#include <algorithm>

#include "gui/kit/DrawHelpers.h"

DataViewProgressRenderer::DataViewProgressRenderer()
    : wxDataViewCustomRenderer("double", wxDATAVIEW_CELL_INERT, wxDVR_DEFAULT_ALIGNMENT) {}

bool DataViewProgressRenderer::SetValue(const wxVariant& value) {
    m_value = std::clamp(value.GetDouble(), 0.0, 100.0);
    return true;
}

bool DataViewProgressRenderer::GetValue(wxVariant& value) const {
    value = m_value;
    return true;
}

bool DataViewProgressRenderer::Render(wxRect cell, wxDC* dc, int state) {
    wxRect r = cell;
    r.y += 1;
    r.height -= 2;
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    dc->SetPen(wxPen(wxColour(153, 153, 153), 1, wxPENSTYLE_SOLID));
    dc->DrawRectangle(r);

    r.Deflate(1);
    dc->SetPen(*wxTRANSPARENT_PEN);
    dc->GradientFillLinear(r, wxColour(220, 220, 220), wxColour(251, 251, 251), wxSOUTH);
    wxRect bar = r;
    bar.width = static_cast<int>(r.width * m_value / 100);
    if (bar.width > 0) {
        dc->GradientFillLinear(bar, wxColour(147, 174, 211), wxColour(49, 100, 172), wxSOUTH);
    }

    // The platform has no "Tahoma": the GUI's own face in the Swiss family.
    dc->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    const wxDataViewItemAttr& attr = GetAttr();
    dc->SetTextForeground(attr.HasColour() ? attr.GetColour() : *wxBLACK);
    DrawTextInRect(*dc, wxString::Format("%.3f%%", m_value), r,
                   wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL);
    return true;
}

wxSize DataViewProgressRenderer::GetSize() const {
    // The toolkit narrows the drawing rectangle to this width when the cell is
    // wider: asking for the column's width keeps the bar across the whole cell.
    const wxDataViewColumn* column = GetOwner();
    return wxSize(column ? std::max(40, column->GetWidth()) : 40, 12);
}
