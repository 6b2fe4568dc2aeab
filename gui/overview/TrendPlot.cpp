#include "gui/overview/TrendPlot.h"

#include <algorithm>
#include <cmath>

#include "gui/kit/DrawHelpers.h"
#include "gui/overview/PlotModel.h"

int TimeColumn(int left, int width, int64_t to, int64_t t, int64_t span) {
    if (span <= 0 || width <= 1) {
        return left;
    }
    // Points far outside the window are drawn clipped; keep them within int reach.
    const int64_t back = std::clamp<int64_t>(to - t, -(int64_t(1) << 40), int64_t(1) << 40);
    const int64_t x = int64_t(left) + width - 1 - back * (width - 1) / span;
    return int(std::clamp<int64_t>(x, -1000000, 1000000));
}

int TimeColumnAt(int left, int width, double to, double t, double span) {
    if (!(span > 0.0) || width <= 1 || !std::isfinite(t) || !std::isfinite(to)) {
        return left;
    }
    const double x = double(left) + width - 1 - (to - t) * (width - 1) / span;
    return int(std::lround(std::clamp(x, -1000000.0, 1000000.0)));
}

TrendPlot::TrendPlot(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : Plot(parent, id, pos, size, style | wxHSCROLL | wxVSCROLL | wxWANTS_CHARS),
      m_timeAxis(std::make_unique<TimeAxis>()),
      m_valueAxis(std::make_unique<ValueAxis>(this)) {
    SetScrollRate(10, 10);
    // Scrolling moves no pixels: every paint draws the window the scroll position
    // selects.
    EnableScrolling(false, false);
    Bind(wxEVT_SIZE, &TrendPlot::OnSize, this);
}

TrendPlot::~TrendPlot() = default;

double TrendPlot::LowestTime() {
    return m_timeModel->GetMinX();
}

double TrendPlot::FittedSeconds() {
    // A complete model's axis runs from the whole second before its first sample
    // starts to the one after its last ends.
    return std::ceil(m_timeModel->GetMaxX()) - std::floor(LowestTime());
}

void TrendPlot::RecomputeSpan() {
    const int interval = m_timeModel != nullptr ? std::max(m_timeModel->GetInterval(), 1) : 1;
    double base = interval * 300.0;
    if (m_timeModel != nullptr && m_timeModel->IsComplete() && m_timeModel->GetMaxX() > 0.0) {
        // A complete model shorter than the window fills the axis at zoom 1.
        const double covered = FittedSeconds();
        if (std::isfinite(covered)) {
            base = std::clamp(covered, 1.0, base);
        }
    }
    const double span = base / m_zoom;
    m_span = std::max<int64_t>(1, int64_t(std::clamp(span, 1.0, 4294967295.0)));
}

void TrendPlot::RecomputeVirtualSize() {
    if (m_timeModel == nullptr) {
        return;
    }
    const wxSize client = GetClientSize();
    const double range = m_timeModel->GetMaxX() - LowestTime();
    double width = range / double(m_span) * client.x + 0.5;
    if (!std::isfinite(width) || width < 0.0) {
        width = 0.0;
    }
    const int virtualWidth = int(std::min<double>(width, double(kMaxVirtualWidth)));
    const wxSize wanted(virtualWidth, client.y);
    if (GetVirtualSize() != wanted) {
        SetVirtualSize(wanted);
    }
}

void TrendPlot::UpdatePlot() {
    if (m_model == nullptr) {
        return;
    }
    m_model->Update();
    RecomputeSpan();
    RecomputeVirtualSize();
    int units = 0;
    int unitsY = 0;
    GetVirtualSize(&units, &unitsY);
    int rateX = 0;
    int rateY = 0;
    GetScrollPixelsPerUnit(&rateX, &rateY);
    Scroll(rateX > 0 ? units / rateX : 0, -1);  // clamped to the range by the toolkit
    Refresh(false);
}

void TrendPlot::ResetView() {
    m_timeAxis->Reset();
    m_valueAxis->Reset();
    Refresh(false);
}

void TrendPlot::SetZoom(double factor) {
    if (!(factor > 0.0) || !std::isfinite(factor)) {
        return;
    }
    m_zoom = factor;
    RecomputeSpan();
    RecomputeVirtualSize();
    Refresh(false);
}

void TrendPlot::SetModel(YPlotModel* model) {
    Plot::SetModel(model);
    m_timeModel = dynamic_cast<PlotModel*>(model);
    if (m_timeModel == nullptr) {
        m_drawModel = nullptr;  // not a time plot: nothing to draw
    }
    if (model != nullptr) {
        model->Update();
    }
    RecomputeSpan();
    RecomputeVirtualSize();
    Refresh(false);
}

void TrendPlot::OnSize(wxSizeEvent& event) {
    if (m_timeModel == nullptr) {
        return;
    }
    RecomputeVirtualSize();
    event.Skip();
}

void TrendPlot::ComputeWindow() {
    const double lo = LowestTime();
    const double hi = m_timeModel->GetMaxX();
    const double d = std::max(hi - lo, 0.0);
    const auto whole = [](double x) { return int64_t(std::clamp(x + 0.5, 0.0, 4294967295.0)); };
    m_fitted = false;
    const bool complete = m_timeModel->IsComplete() && hi > 0.0;
    if (complete && FittedSeconds() <= double(m_span)) {
        m_from = int64_t(std::clamp(std::floor(lo), 0.0, 4294967295.0));
        m_to = int64_t(std::clamp(std::ceil(hi), 0.0, 4294967295.0));
        m_fitted = true;
        return;
    }
    if (!complete && whole(d) <= m_span) {
        // Up to the second after the newest sample's end: its step is drawn whole.
        m_to = int64_t(std::clamp(std::ceil(hi), 0.0, 4294967295.0));
        m_from = std::min(whole(lo), m_to);
        return;
    }
    const int p = GetScrollPos(wxHORIZONTAL);
    const int range = GetScrollRange(wxHORIZONTAL);
    const int thumb = GetScrollThumb(wxHORIZONTAL);
    if (p <= 0 || range <= 0) {
        m_from = int64_t(std::clamp(std::floor(lo), 0.0, 4294967295.0));
        m_to = m_from + m_span;
        return;
    }
    // The right edge of the thumb marks the window's right edge.
    const double right = std::min<double>(double(std::min(p, range)) + thumb, range);
    m_to = int64_t(std::clamp(std::ceil(right * d / range + lo), 0.0, 4294967295.0));
    m_from = m_to - m_span;
}

void TrendPlot::DrawPlot(wxDC& dc, const wxRect& rect) {
    const wxString title = m_model != nullptr ? m_model->GetTitle() : wxString();
    wxRect area;
    if (m_timeModel == nullptr || !DrawFrame(dc, rect, title, 10, 10, m_model, area)) {
        return;
    }
    m_timeAxis->SetLabelBounds(rect.x + 2, rect.x + rect.width - 2);
    DrawAxes(dc, area);
    DrawCurves(dc, area);
    // A trace without a single sample (shorter than one interval) shows its empty
    // axes with the notice a chart without datasets shows.
    if (std::all_of(m_vertexCounts.begin(), m_vertexCounts.end(), [](size_t n) { return n == 0; })) {
        DrawNoDataNotice(dc, area);
    }
}

void TrendPlot::DrawAxes(wxDC& dc, wxRect& area) {
    ComputeWindow();
    area = RectTrimBottom(area, m_timeAxis->GetHeight(dc));
    m_valueAxis->SetUnit(m_timeModel->GetUnit());
    // Whether the columns need saying depends on the plotting area's width, taken
    // with the note's line below the time axis.
    const int noteHeight = dc.GetCharHeight() + 2;
    const wxRect withNote = RectTrimBottom(area, noteHeight);
    m_valueAxis->SetRange(m_timeModel->GetMaxY(), withNote);
    const int labels = dc.GetTextExtent(m_valueAxis->Label(m_valueAxis->GetScale().top)).x + 4;
    m_note = ColumnNote(m_span, std::max(m_timeModel->GetInterval(), 1), withNote.width - labels);
    if (!m_note.empty()) {
        area = withNote;
    }
    m_valueAxis->SetRange(m_timeModel->GetMaxY(), area);
    area = RectTrimLeft(area, m_valueAxis->Draw(dc));
    dc.SetTextForeground(m_textColour);
    dc.SetPen(wxPen(m_borderColour, 1, wxPENSTYLE_SOLID));
    const auto bound = [](double x) { return uint32_t(std::clamp(x, 0.0, 4294967295.0)); };
    // A fitted window's axis runs from its first second to its last, both ticked.
    m_timeAxis->Update(bound(m_fitted ? double(m_from) : m_timeModel->GetMinX()), bound(double(m_to)),
                       uint32_t(m_span), area, m_fitted);
    m_timeAxis->Draw(dc);
    if (!m_note.empty()) {
        const int top = area.y + area.height + m_timeAxis->GetHeight(dc);
        DrawTextInRect(dc, m_note, wxRect(area.x, top, area.width, noteHeight), wxALIGN_RIGHT);
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(area);
}

wxString ColumnNote(int64_t span, int interval, int width) {
    if (width <= 1 || span <= 0 || double(span) / double(width - 1) <= double(std::max(interval, 1))) {
        return wxString();
    }
    const auto seconds = static_cast<unsigned long long>(std::ceil(double(span) / double(width - 1)));
    return wxString::Format(_("Each pixel column: lowest to highest of its %llu s"), seconds);
}

void AddStepRun(std::vector<StepRun>& runs, int x0, int x1, double value, bool part, bool joined) {
    if (!std::isfinite(value)) {
        return;
    }
    if (x1 < x0) {
        std::swap(x0, x1);
    }
    if (joined && x0 == x1 && !runs.empty() && runs.back().x0 == x0 && runs.back().x1 == x1) {
        StepRun& last = runs.back();
        last.value = std::max(last.value, value);
        last.low = std::min(last.low, value);
        ++last.samples;
        last.part = last.part || part;
        return;
    }
    runs.push_back(StepRun{x0, x1, value, value, 1, part, joined});
}

void FoldColumns(const std::vector<wxPoint>& path, std::vector<wxPoint>& folded) {
    folded.clear();
    const auto add = [&](int x, int row) {
        const size_t n = folded.size();
        if (n >= 1 && folded[n - 1].x == x && folded[n - 1].y == row) {
            return;
        }
        // A vertex on the way between the two before it adds nothing.
        if (n >= 2 && folded[n - 1].x == x && folded[n - 2].x == x &&
            std::min(folded[n - 2].y, row) <= folded[n - 1].y &&
            folded[n - 1].y <= std::max(folded[n - 2].y, row)) {
            folded[n - 1].y = row;
            return;
        }
        folded.emplace_back(x, row);
    };
    for (size_t i = 0; i < path.size();) {
        size_t j = i + 1;
        int low = path[i].y;
        int high = path[i].y;
        for (; j < path.size() && path[j].x == path[i].x; ++j) {
            low = std::min(low, path[j].y);
            high = std::max(high, path[j].y);
        }
        if (j - i <= 2) {
            // Entered and left: nothing to fold.
            folded.insert(folded.end(), path.begin() + std::ptrdiff_t(i), path.begin() + std::ptrdiff_t(j));
            i = j;
            continue;
        }
        const int x = path[i].x;
        const int entry = path[i].y;
        const int exit = path[j - 1].y;
        // Entered, to the extreme farther from where it is left, to the other, left.
        const bool lowFirst = exit - low > high - exit;
        add(x, entry);
        add(x, lowFirst ? low : high);
        add(x, lowFirst ? high : low);
        add(x, exit);
        i = j;
    }
}

void TrendPlot::DrawCurves(wxDC& dc, const wxRect& area) {
    m_vertexCounts.clear();
    m_markerCounts.clear();
    m_partCounts.clear();
    m_area = area;
    if (area.width <= 1 || area.height <= 1) {
        return;  // a plotting area of one pixel or less
    }
    // Dots and lines on the newest second, at 0 or at the top are drawn whole over
    // the frame; on the left the value axis's ticks stay clear.
    const int pad = kSinglePointRadius + 1;
    wxDCClipper clip(dc, wxRect(area.x, area.y - pad, area.width + pad, area.height + 2 * pad));
    const int interval = std::max(m_timeModel->GetInterval(), 1);
    const SampleCoverage coverage = m_timeModel->GetCoverage();
    const double to = double(m_to);
    const double span = double(m_span);
    const auto column = [&](double t) { return TimeColumnAt(area.x, area.width, to, t, span); };
    std::vector<XyDataset*> datasets;
    m_timeModel->GetVisibleDatasets(datasets);
    for (XyDataset* dataset : datasets) {
        m_runs.clear();
        int first = 0;
        int end = 0;
        size_t parts = 0;
        if (dataset->FindRange(double(std::max<int64_t>(m_from, 0)), double(std::max<int64_t>(m_to, 0)), first,
                               end) &&
            end > first) {
            double previous = first > 0 ? NAN : dataset->GetFromX();
            if (first > 0) {
                double y = 0.0;
                dataset->GetPoint(unsigned(first - 1), previous, y);
            }
            double previousEnd = NAN;
            for (int i = first; i < end; ++i) {
                double x = 0.0;
                double y = 0.0;
                dataset->GetPoint(unsigned(i), x, y);
                const SampleSpan stretch = SpanOfSample(x, previous, interval, coverage);
                previous = x;
                const bool part = IsPartSample(stretch, interval);
                const bool joined = std::abs(stretch.from - previousEnd) < 1e-6;
                previousEnd = std::isfinite(y) ? stretch.to : NAN;
                parts += part && std::isfinite(y) ? 1 : 0;
                AddStepRun(m_runs, column(stretch.from), column(stretch.to), y, part, joined);
            }
        }
        m_partCounts.push_back(parts);
        // Each run of joined samples drawing alike is one line: across each sample
        // at its value, up or down where the next begins. A sample that covers
        // less than its interval is dashed.
        size_t vertices = 0;
        const wxPen solid(dataset->GetColour(), 2, wxPENSTYLE_SOLID);
        const wxPen dashed(dataset->GetColour(), 2, wxPENSTYLE_SHORT_DASH);
        for (size_t i = 0; i < m_runs.size();) {
            const bool part = m_runs[i].part;
            m_vertices.clear();
            if (m_runs[i].joined && i > 0) {
                m_vertices.emplace_back(m_runs[i - 1].x1, m_valueAxis->RowOf(m_runs[i - 1].value));
            }
            size_t j = i;
            for (; j < m_runs.size() && m_runs[j].part == part && (j == i || m_runs[j].joined); ++j) {
                const StepRun& run = m_runs[j];
                const int row = m_valueAxis->RowOf(run.value);
                m_vertices.emplace_back(run.x0, row);
                if (run.x1 != run.x0) {
                    m_vertices.emplace_back(run.x1, row);
                } else if (run.low != run.value) {
                    m_vertices.emplace_back(run.x0, m_valueAxis->RowOf(run.low));
                }
            }
            // Steps within one column draw that column from their lowest to their
            // highest, whatever their number.
            FoldColumns(m_vertices, m_folded);
            vertices += m_folded.size() - (m_runs[i].joined && i > 0 ? 1 : 0);
            dc.SetPen(part ? dashed : solid);
            if (m_folded.size() >= 2) {
                dc.DrawLines(int(m_folded.size()), m_folded.data());
            } else {
                dc.DrawLine(m_folded[0], m_folded[0] + wxPoint(1, 0));
            }
            i = j;
        }
        m_vertexCounts.push_back(vertices);
        // Samples far enough apart to be taken for single strokes get a dot at
        // their middle. The pitch is measured where the samples lie, not over the
        // whole width: a young monitor's first minute, crowded at the right, would
        // be a band of dots over the axis.
        // A column of several samples is no single stroke: no dot.
        const size_t samples = m_runs.size();
        const bool single =
            std::all_of(m_runs.begin(), m_runs.end(), [](const StepRun& run) { return run.samples == 1; });
        bool sparse = single && samples == 1;
        if (samples >= 2) {
            const int extent = m_runs.back().x0 - m_runs.front().x0;
            sparse = single && size_t(extent) >= (samples - 1) * size_t(kMarkerPitch);
        }
        m_markerCounts.push_back(sparse ? samples : 0);
        if (sparse) {
            dc.SetPen(wxPen(dataset->GetColour(), 1, wxPENSTYLE_SOLID));
            dc.SetBrush(wxBrush(dataset->GetColour()));
            for (const StepRun& run : m_runs) {
                dc.DrawCircle((run.x0 + run.x1) / 2, m_valueAxis->RowOf(run.value), kSinglePointRadius);
            }
        }
    }
}
