#pragma once

// One bar per dataset over a value axis, each labelled with its share of the total.
// GUI thread only.

#include <memory>

#include "gui/overview/Plot.h"

class BarPlot : public Plot {
public:
    BarPlot(wxWindow* parent, wxWindowID id);
    ~BarPlot() override;

    // Both model pointers; updates the model and repaints.
    void SetModel(YPlotModel* model) override;
    void DrawPlot(wxDC& dc, const wxRect& rect) override;

    const ValueAxis& GetValueAxis() const { return *m_axis; }

private:
    std::unique_ptr<ValueAxis> m_axis;
};

// One slice per dataset, labelled with its share when it is wide enough and the
// label finds room. A legend asked for at the right goes below the pie, or has
// its names shortened, when the pie would not fit beside it (ChoosePieLegend).
class PiePlot : public Plot {
public:
    PiePlot(wxWindow* parent, wxWindowID id);

    void SetModel(YPlotModel* model) override;
    void DrawPlot(wxDC& dc, const wxRect& rect) override;

    // What the last drawing placed: the pie's square (empty: no pie), the
    // labels drawn, and whether the legend went below the pie.
    const wxRect& GetPieBox() const { return m_pieBox; }
    const std::vector<wxRect>& GetLabelRects() const { return m_labelRects; }
    bool IsLegendBelow() const { return m_legendBelow; }

private:
    wxRect m_pieBox;
    std::vector<wxRect> m_labelRects;
    bool m_legendBelow = false;
};
