/*
 * Draws the datasets of a plot model as bars over a value axis or as slices of a pie, labelled
 * with their percentages of the total. Both DrawPlot methods draw the frame first and then shrink
 * the area left over: the axis takes room at the left of the bars, the legend beside or below the
 * pie. Values are read once through ShownValue into a vector, and shapes and labels are computed
 * from that copy. The pie also records where it and its labels ended up, for its getters.
 */
#include "gui/overview/BarPlot.h"

#include <algorithm>
#include <cmath>

#include "gui/kit/DrawHelpers.h"
#include "gui/overview/PlotModel.h"

namespace {

// A null model gives an empty list, so the drawing code treats it like a model without datasets.
std::vector<YDataset*> DatasetsOf(YPlotModel* model) {
    std::vector<YDataset*> datasets;
    if (model != nullptr) {
        model->GetDatasets(datasets);
    }
    return datasets;
}

wxString ShareText(double part, double total) {
    return wxString::Format("%.2f%%", total > 0.0 ? part / total * 100.0 : 0.0);
}

}  // namespace

BarPlot::BarPlot(wxWindow* parent, wxWindowID id)
    : Plot(parent, id, wxDefaultPosition, wxDefaultSize, 0), m_axis(std::make_unique<ValueAxis>(this)) {}

BarPlot::~BarPlot() = default;

void BarPlot::SetModel(YPlotModel* model) {
    SetUpdatedModel(model);
}

void BarPlot::DrawPlot(wxDC& dc, const wxRect& rect) {
    // An empty title leaves 10 pixels; a drawn one exactly its height.
    const bool titled = m_model != nullptr && m_drawModel != nullptr && !m_model->GetTitle().empty();
    wxRect area;
    if (!DrawFrame(dc, rect, titled ? m_drawModel->GetTitle() : wxString(), 10, 0, m_drawModel, area)) {
        return;
    }
    const std::vector<YDataset*> datasets = DatasetsOf(m_drawModel);
    // One snapshot of the values: the shares and the total come from the same reads.
    std::vector<double> values;
    double largest = 0.0;
    double total = 0.0;
    for (YDataset* dataset : datasets) {
        values.push_back(ShownValue(dataset->GetValue()));
        largest = std::max(largest, values.back());
        total += values.back();
    }
    m_axis->SetUnit(m_drawModel != nullptr ? m_drawModel->GetUnit() : wxString());
    // The range is set before Draw and RowOf so that bars and ticks share one scale; the extra 5
    // percent add room above the tallest bar.
    m_axis->SetRange(largest * 1.05, area);
    area = RectTrimLeft(area, m_axis->Draw(dc));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(area);
    const int n = int(datasets.size());
    // Without datasets or a total to divide by, the axis and the empty area are the whole drawing.
    if (n == 0 || total < 0.000001 || area.height <= 1) {
        return;
    }
    const BarLayout layout = ComputeBarLayout(area.width, n);
    int left = area.x + layout.left;
    for (int i = 0; i < n; ++i) {
        int top = m_axis->RowOf(values[i]);
        int height = area.y + area.height - top;
        // A value of 0 still shows as a thin bar standing on the area's bottom edge. With y 10 and
        // height 100 a top at row 109 leaves height 1; it becomes top 108 and height 2, which
        // still ends at 110.
        if (height < 2) {
            height = 2;
            top -= 1;
        }
        const wxColour colour = datasets[i]->GetColour();
        dc.SetPen(wxPen(ScaleColour(colour, 0.9), 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(left, top, layout.barWidth, height);
        const wxString label = ShareText(values[i], total);
        const wxSize extent = dc.GetTextExtent(label);
        // Centred over the bar; a label wider than its bar gets a negative offset and sticks out
        // evenly on both sides.
        dc.DrawText(label, left + (layout.barWidth - extent.x) / 2, top - extent.y - 5);
        left += layout.barWidth + layout.unit;
    }
}

PiePlot::PiePlot(wxWindow* parent, wxWindowID id) : Plot(parent, id, wxDefaultPosition, wxDefaultSize, 0) {}

void PiePlot::SetModel(YPlotModel* model) {
    SetUpdatedModel(model);
}

void PiePlot::DrawPlot(wxDC& dc, const wxRect& rect) {
    // Reset before the first return, so that a drawing that ends early does not leave the getters
    // with the previous pie.
    m_pieBox = wxRect();
    m_labelRects.clear();
    m_legendBelow = false;
    wxRect area;
    // The legend is placed below, once the room it leaves the pie is known.
    if (!DrawFrame(dc, rect, m_drawModel != nullptr ? m_drawModel->GetTitle() : wxString(), 0, 10, nullptr,
                   area)) {
        return;
    }
    const std::vector<YDataset*> datasets = DatasetsOf(m_drawModel);
    if (m_showLegend && (m_legendPosition == wxRIGHT || m_legendPosition == wxBOTTOM)) {
        const wxSize names = MeasureLegendNames(dc, datasets, m_showFullName);
        const int bottomHeight = BottomLegendHeight(area.width, names, int(datasets.size()));
        PieLegend legend;
        legend.below = m_legendPosition == wxBOTTOM;
        // Only a legend asked for at the right may change place; one asked for at the bottom stays
        // there however little height remains.
        if (m_legendPosition == wxRIGHT) {
            legend = ChoosePieLegend(area.width, area.height, names.x, bottomHeight);
        }
        m_legendBelow = legend.below;
        if (legend.below) {
            area = RectTrimBottom(area, DrawBottomLegend(dc, area, datasets, m_showFullName) + 10);
        } else {
            area = RectTrimRight(area,
                                 DrawRightLegend(dc, area, datasets, m_showFullName, legend.textWidth, &m_legendNames) + 10);
        }
        // Set again after the legend, so the labels below do not depend on the colours its drawing
        // left in dc.
        dc.SetTextForeground(m_textColour);
        dc.SetPen(wxPen(m_borderColour, 1, wxPENSTYLE_SOLID));
    }
    std::vector<double> values;
    double total = 0.0;
    for (YDataset* dataset : datasets) {
        values.push_back(ShownValue(dataset->GetValue()));
        total += values.back();
    }
    // Room for the labels around the pie while it stays large enough with it;
    // otherwise the pie takes the room and labels that find none are dropped.
    const wxSize template_ = dc.GetTextExtent("888.8%");
    const wxRect region = area;
    wxRect inner = area;
    // Deflate takes the margin off both sides. With a template of 40 x 14, an area of 200 x 150
    // shrinks to 100 x 102 and keeps the label room; one of 160 x 150 would leave a width of 60,
    // below kMinPieDiameter, so the pie gets 156 x 146 instead.
    inner.Deflate(template_.x + 10, template_.y + 10);
    if (std::min(inner.width, inner.height) < kMinPieDiameter) {
        inner = area;
        inner.Deflate(2, 2);
    }
    const int d = std::min(inner.width, inner.height);
    // The legend is already drawn here, but m_pieBox is still empty, which tells callers that
    // there is no pie.
    if (d < 10 || total < 0.000001) {
        return;
    }
    const int left = inner.x + (inner.width - d) / 2;
    const int top = inner.y + (inner.height - d) / 2;
    m_pieBox = wxRect(left, top, d, d);
    std::vector<wxString> texts;
    double start = 0.0;
    for (size_t i = 0; i < datasets.size(); ++i) {
        const double f = values[i] / total;
        const double end = start + f * 360.0;
        const wxColour colour = datasets[i]->GetColour();
        dc.SetPen(wxPen(ScaleColour(colour, 0.6), 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(colour));
        // A share of 0 draws nothing: with equal start and end angles wxDC would draw a complete
        // ellipse.
        if (f >= 1.0) {
            dc.DrawEllipse(left, top, d, d);  // the whole pie: an arc from 0 to 360 degrees may draw nothing
        } else if (f > 0.0) {
            dc.DrawEllipticArc(left, top, d, d, start, end);
        }
        texts.push_back(ShareText(values[i], total));
        // An empty rectangle also stands in for an unlabelled slice, so that index i means the
        // same slice in texts, m_labelRects and datasets.
        m_labelRects.emplace_back();
        if (PieSliceLabelled(end - start, d)) {
            const wxSize extent = dc.GetTextExtent(texts.back());
            const double mid = (start + end) / 2.0 * M_PI / 180.0;
            // The label's centre lies on a circle g wider than the pie, so that about 5 pixels
            // stay free between them. For a 40 x 14 label at 0 degrees g is 50: the centre is 25
            // pixels outside the pie, of which the label covers 20. At 90 degrees g is 24, so 12
            // pixels less 7.
            const int g = int(std::fabs(std::cos(mid) * extent.x) + 10 + std::fabs(std::sin(mid) * extent.y) + 0.5);
            const wxPoint centre = EllipsePointInBox(d + g, d + g, left - g / 2, top - g / 2, mid);
            m_labelRects.back() = wxRect(centre.x - extent.x / 2, centre.y - extent.y / 2, extent.x, extent.y);
        }
        start = end;
    }
    // Labels of small neighbouring slices would stand on each other.
    PlacePieLabels(m_labelRects, region, wxPoint(left + d / 2, top + d / 2), d / 2);
    for (size_t i = 0; i < m_labelRects.size(); ++i) {
        if (!m_labelRects[i].IsEmpty()) {
            dc.DrawText(texts[i], m_labelRects[i].GetTopLeft());
        }
    }
    // Only after the texts are drawn, since removing the empty rectangles breaks the match with
    // the indexes of texts.
    m_labelRects.erase(std::remove_if(m_labelRects.begin(), m_labelRects.end(),
                                      [](const wxRect& r) { return r.IsEmpty(); }),
                       m_labelRects.end());
}
