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

// One slice per dataset, labelled with its share when it is wide enough.
class PiePlot : public Plot {
public:
    PiePlot(wxWindow* parent, wxWindowID id);

    void SetModel(YPlotModel* model) override;
    void DrawPlot(wxDC& dc, const wxRect& rect) override;
};
