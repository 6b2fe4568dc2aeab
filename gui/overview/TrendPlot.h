#pragma once

// A time plot model drawn as one curve per dataset over a time axis: a window of
// 300 samples at zoom 1 that scrolls over the model's whole time range; every
// refresh jumps to the newest data. A complete model (a finished trace) shorter
// than that window fills the axis: the window runs from the whole second before
// its first sample starts to the one after its last ends. Each sample is drawn as
// a step over the stretch of time it covers (SpanOfSample), live and on a trace
// alike, dashed where that is less than its interval; nothing is drawn where no
// sample is. Where samples are narrower than a pixel column, each column runs
// from the lowest to the highest value of the samples within it, so an idle
// second between bursts stays a drop to 0 and a burst its peak, and the chart
// says so under its time axis (ColumnNote). A curve has at most four vertices per
// pixel column, whatever the number of samples; a sparse curve marks its samples
// with dots. GUI thread only.

#include <cstdint>
#include <memory>

#include "gui/overview/Plot.h"
#include "gui/overview/TimeAxis.h"

class PlotModel;

// One sample of a curve drawn as one step, pixel columns x0 to x1 at value; or,
// when x0 == x1, the samples that lie within that one column, drawn from low to
// value. part when one of them covers less than its interval; joined when it
// begins where the one before ends.
struct StepRun {
    int x0 = 0;
    int x1 = 0;
    double value = 0.0;  // the highest value of its samples
    double low = 0.0;    // the lowest
    unsigned samples = 1;
    bool part = false;
    bool joined = false;
};
// Adds a sample's step in time order: one within a single column that joins a
// step within that same column widens that step to its value instead, so the
// steps follow the width, not the number of samples. Non-finite values are
// skipped.
void AddStepRun(std::vector<StepRun>& runs, int x0, int x1, double value, bool part, bool joined);
// The vertices of a curve whose successive vertices may stand in one column:
// each column of three or more keeps the vertex it is entered at, the lowest and
// highest row between and the one it is left at (fewer where they coincide or lie
// on the way), so the column still covers every row the whole path covered there.
void FoldColumns(const std::vector<wxPoint>& path, std::vector<wxPoint>& folded);
// What each pixel column of a window of span seconds over width columns shows,
// when its samples (interval seconds apart) are narrower than a column; empty
// when each sample is a column wide or more.
wxString ColumnNote(int64_t span, int interval, int width);

class TrendPlot : public Plot {
public:
    TrendPlot(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);
    ~TrendPlot() override;

    // Updates the model, sizes the scroll range to its time range and scrolls to
    // the newest data.
    void UpdatePlot() override;
    // Forgets the time axis's phase and the value axis's scale.
    void ResetView() override;
    // factor > 0: the window shows interval × 300 / factor seconds.
    void SetZoom(double factor) override;
    // model must be a PlotModel (anything else shows as no data).
    void SetModel(YPlotModel* model) override;
    void DrawPlot(wxDC& dc, const wxRect& rect) override;

    void SetShowDate(bool show) { m_timeAxis->SetShowDate(show); }
    int64_t GetSpan() const { return m_span; }
    // The window drawn last, in seconds.
    int64_t GetFrom() const { return m_from; }
    int64_t GetTo() const { return m_to; }
    const TimeAxis& GetTimeAxis() const { return *m_timeAxis; }
    const ValueAxis& GetValueAxis() const { return *m_valueAxis; }
    // What the columns showed in the last drawing (ColumnNote); empty when the
    // samples were a column wide or more.
    const wxString& GetLastNote() const { return m_note; }
    // Vertices of the curves drawn last, for each visible dataset.
    const std::vector<size_t>& GetLastVertexCounts() const { return m_vertexCounts; }

    // The samples drawn last (dashed) that cover less than their interval, for
    // each visible dataset.
    const std::vector<size_t>& GetLastPartCounts() const { return m_partCounts; }
    // The samples' dots drawn last, for each visible dataset (0: a curve without
    // dots).
    const std::vector<size_t>& GetLastMarkerCounts() const { return m_markerCounts; }
    // The area the curves were drawn in last, in client pixels.
    const wxRect& GetPlotArea() const { return m_area; }
    // True when the window drawn last was fitted to a complete model's time.
    bool IsFitted() const { return m_fitted; }

    // The largest virtual width the chart asks of the toolkit.
    static constexpr int64_t kMaxVirtualWidth = 1 << 24;
    // Radius in pixels of the dot that marks a sample of a sparse curve.
    static constexpr int kSinglePointRadius = 4;
    // A curve gets dots when its samples lie this many pixels apart or more on
    // average where they are drawn: too few to read as a line (one vertex draws no
    // line at all).
    static constexpr int kMarkerPitch = 12;

private:
    // The oldest time the window may show: the model's lowest.
    double LowestTime();
    // Whole seconds a complete model's fitted window spans.
    double FittedSeconds();
    void RecomputeSpan();
    void RecomputeVirtualSize();
    void ComputeWindow();
    void DrawAxes(wxDC& dc, wxRect& area);
    void DrawCurves(wxDC& dc, const wxRect& area);
    void OnSize(wxSizeEvent& event);

    PlotModel* m_timeModel = nullptr;  // m_model as a time plot model, or null
    std::unique_ptr<TimeAxis> m_timeAxis;
    std::unique_ptr<ValueAxis> m_valueAxis;
    double m_zoom = 1.0;
    int64_t m_span = 300;
    int64_t m_from = 0;
    int64_t m_to = 0;
    bool m_fitted = false;
    std::vector<size_t> m_vertexCounts;
    std::vector<size_t> m_markerCounts;
    std::vector<size_t> m_partCounts;
    std::vector<StepRun> m_runs;         // scratch of DrawCurves
    wxRect m_area;
    wxString m_note;
    std::vector<wxPoint> m_vertices;     // scratch of DrawCurves
    std::vector<wxPoint> m_folded;       // scratch of DrawCurves
};

// Column of time t in an area [left, left + width) whose right edge is time to,
// span seconds wide; 64-bit, clamped to what can be drawn.
int TimeColumn(int left, int width, int64_t to, int64_t t, int64_t span);
// The same for a time of fractional seconds (a trace's sample ends).
int TimeColumnAt(int left, int width, double to, double t, double span);
