#pragma once

// What charts draw: datasets (one series each: names, a colour, a current value;
// the x/y kind adds time-ordered points, x where each sample's stretch ends) handed out by plot
// models (a titled list of datasets; the time kind adds the interval and the x and
// y ranges). Charts never read the engine; models do. Owners keep a model alive as
// long as a chart shows it; datasets belong to their model. GUI thread only.

#include <wx/colour.h>
#include <wx/string.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "probecore/include/IHistoryDataMgr.h"

class YDataset {
public:
    YDataset() = default;
    YDataset(const wxString& name, const wxString& shortName, const wxColour& colour)
        : m_name(name), m_shortName(shortName), m_colour(colour) {}
    virtual ~YDataset() = default;

    // The series' value now; charts skip a NaN or infinite one.
    virtual double GetValue() = 0;

    // The full name when full, else the short one.
    wxString GetName(bool full) const { return full ? m_name : m_shortName; }
    wxColour GetColour() const { return m_colour; }

protected:
    wxString m_name;       // statistics: layer, module and counter joined by ">>"
    wxString m_shortName;  // statistics: the counter alone
    wxColour m_colour;
};

class XyDataset : public YDataset {
public:
    using YDataset::YDataset;

    virtual double GetMinX() = 0;  // time of the oldest point (s)
    virtual double GetMaxX() = 0;  // time of the newest point (s)
    // Where the oldest point's stretch begins (s); NaN: one interval before it.
    virtual double GetFromX() { return NAN; }
    virtual double GetMinY() = 0;  // 0 in every dataset here
    virtual double GetMaxY() = 0;  // highest finite value seen
    // The points to draw for the window [x0, x1]: first .. end - 1, including the
    // last point at or before x0 and the first one after x1 (clipped by the chart),
    // up to the newest point. False when there is nothing to draw.
    virtual bool FindRange(double x0, double x1, int& first, int& end) = 0;
    // Point index (0 the oldest); index below the number of points. x: where the
    // sample's stretch ends, seconds since 1970 with their fraction.
    virtual void GetPoint(unsigned index, double& x, double& y) = 0;
};

class YPlotModel {
public:
    virtual ~YPlotModel() = default;
    // Refreshes the datasets and cached ranges from their source.
    virtual void Update() {}
    virtual wxString GetTitle() { return wxString(); }
    virtual int GetCount() = 0;
    // Fills the caller's vector with the datasets in order; the model keeps them.
    virtual void GetDatasets(std::vector<YDataset*>& out) = 0;
    // The unit every dataset's values are in, written after value axis labels
    // ("%"); empty when they have none or differ.
    virtual wxString GetUnit() { return wxString(); }
};

// Where a trend draws a sample: over the stretch of time it covers, from the end of
// the sample before it to its own end (the oldest sample held: from where the
// dataset says it begins, else one interval before its end), the same live, on a
// trace and after a reset: the engine stamps each sample with the exact end of its
// stretch. A trace's coverage clips the stretches to its first and last packets.
// Seconds since 1970, fractional.
struct SampleCoverage {
    bool bounded = false;  // a trace: first and last hold
    double first = 0.0;    // the first packet's time
    double last = 0.0;     // the last packet's time
};
struct SampleSpan {
    double from = 0.0;
    double to = 0.0;
};
// The stretch the sample ending at time covers; previous: where it begins (the end
// of the sample before it), NaN for one interval before time. interval: seconds
// between samples, at least 1.
SampleSpan SpanOfSample(double time, double previous, int interval, const SampleCoverage& coverage);
// Where sample's stretch ends, seconds since 1970 with their fraction.
inline double SampleEnd(const HistorySample& sample) {
    return double(sample.time) + double(sample.nanos) / 1e9;
}
// True when span covers less than interval: a trace's first second and its end.
bool IsPartSample(const SampleSpan& span, int interval);

class PlotModel : public YPlotModel {
public:
    virtual int GetInterval() = 0;  // seconds between samples, at least 1
    virtual double GetMinX() = 0;
    virtual double GetMaxX() = 0;
    virtual double GetMinY() = 0;
    virtual double GetMaxY() = 0;
    // The datasets drawn as curves.
    virtual void GetVisibleDatasets(std::vector<XyDataset*>& out) = 0;
    // True when the samples cover a finished stretch of time (a trace file's,
    // which grows only while the file is analysed): the chart then shows the whole
    // time they cover, GetMinX to GetMaxX being the stretches' ends. False for a
    // live source, whose chart keeps a moving window.
    virtual bool IsComplete() { return false; }
    // The trace's bounds for SpanOfSample; unbounded for a live source.
    virtual SampleCoverage GetCoverage() { return SampleCoverage{}; }
};

// Number of colours of the chart palette.
constexpr unsigned kPaletteSize = 34;
// The palette entry position mod 34, then advances position: a model passing its
// own position colours its datasets 0, 1, 2, ... in creation order.
const wxColour& NextPaletteColour(unsigned& position);

// The last kCapacity samples pushed, oldest first.
class SampleRing {
public:
    static constexpr uint32_t kCapacity = 300;

    SampleRing() { m_records.reserve(kCapacity); }
    void Push(const HistorySample& sample);
    void Clear();
    uint32_t Size() const { return uint32_t(m_records.size()); }
    // Point i, 0 the oldest; i below Size().
    const HistorySample& At(uint32_t i) const { return m_records[(i + m_position) % kCapacity]; }

private:
    std::vector<HistorySample> m_records;
    uint32_t m_position = 0;  // the oldest record once full; 0 until then
};

// One series of the last 300 samples its owner pushes (the monitor's trends push
// one a second).
class TinyDataset : public XyDataset {
public:
    TinyDataset();

    // Appends value for the stretch from the last sample's end to time (s, with
    // its fraction); the highest value is recomputed over the ring, so a
    // peak leaves the y range when it leaves the ring. Non-finite values are kept
    // as points (the chart skips them) but never raise the range.
    void AddSample(double value, double time);
    void Clear();
    uint32_t GetPointCount() const { return m_ring.Size(); }

    double GetValue() override { return m_lastValue; }
    double GetMinX() override { return m_firstTime; }
    double GetMaxX() override { return m_lastTime; }
    double GetMinY() override { return 0.0; }
    double GetMaxY() override { return m_highest; }
    bool FindRange(double x0, double x1, int& first, int& end) override;
    void GetPoint(unsigned index, double& x, double& y) override;

private:
    SampleRing m_ring;
    double m_lastTime = 0.0;
    double m_lastValue = 0.0;
    double m_firstTime = 0.0;
    double m_highest = 0.0;
};

// A time plot of one TinyDataset, interval 1 s.
class TinyPlotModel : public PlotModel {
public:
    TinyDataset& GetDataset() { return m_dataset; }

    int GetCount() override { return 1; }
    void GetDatasets(std::vector<YDataset*>& out) override { out.push_back(&m_dataset); }
    int GetInterval() override { return 1; }
    double GetMinX() override { return m_dataset.GetMinX(); }
    double GetMaxX() override { return m_dataset.GetMaxX(); }
    double GetMinY() override { return m_dataset.GetMinY(); }
    double GetMaxY() override { return m_dataset.GetMaxY(); }
    void GetVisibleDatasets(std::vector<XyDataset*>& out) override { out.push_back(&m_dataset); }
    wxString GetUnit() override { return m_unit; }
    void SetUnit(const wxString& unit) { m_unit = unit; }

private:
    TinyDataset m_dataset;
    wxString m_unit;
};

// x truncated to a whole second and clamped to 0 .. 2^32 - 1 (NaN reads 0).
uint32_t WholeSecond(double x);

// The index range [first, end) of the time-sorted points time(0..n-1) to draw for
// [x0, x1]: from the last point before x0's whole second (or the oldest) to one
// past the first point after x1's, or n. False when no point is at or after x0.
// Windows are clamped to the 32-bit time range before any conversion.
template <class TimeAt>
bool FindTimeRange(uint32_t n, double x0, double x1, TimeAt timeAt, int& first, int& end) {
    const uint32_t t0 = WholeSecond(x0);
    const uint32_t t1 = WholeSecond(x1);
    // Binary searches over the indices: the first time not below t0, the first above t1.
    uint32_t lo = 0;
    uint32_t hi = n;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (timeAt(mid) < t0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == n) {
        return false;
    }
    first = int(lo > 0 ? lo - 1 : 0);
    hi = n;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (timeAt(mid) <= t1) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    end = int(lo < n ? lo + 1 : n);
    return true;
}
