/*
 * Works out the stretch of time a sample covers and keeps a series' latest samples for drawing.
 * Each added value goes into a fixed-size ring, from which the cached time and value bounds are
 * then refreshed; readers pick an index range by time and fetch points one by one.
 */
#include "gui/overview/PlotModel.h"

#include <algorithm>
#include <cmath>

namespace {

// Built once, before any chart asks.
const wxColour kPalette[kPaletteSize] = {
    {85, 85, 255},   {255, 85, 85},   {85, 255, 85},   {255, 255, 85},  {255, 85, 255},  {85, 255, 255},
    {255, 175, 175}, {128, 128, 128}, {192, 0, 0},     {0, 0, 192},     {0, 192, 0},     {192, 192, 0},
    {192, 0, 192},   {0, 192, 192},   {64, 64, 64},    {255, 64, 64},   {64, 64, 255},   {64, 255, 64},
    {255, 255, 64},  {255, 64, 255},  {64, 255, 255},  {192, 192, 192}, {128, 0, 0},     {0, 0, 128},
    {0, 128, 0},     {128, 128, 0},   {128, 0, 128},   {0, 128, 128},   {255, 128, 128}, {128, 128, 255},
    {128, 255, 128}, {255, 255, 128}, {255, 128, 255}, {128, 255, 255},
};

}  // namespace

const wxColour& NextPaletteColour(unsigned& position) {
    const wxColour& colour = kPalette[position % kPaletteSize];
    ++position;
    return colour;
}

SampleSpan SpanOfSample(double time, double previous, int interval, const SampleCoverage& coverage) {
    SampleSpan span;
    span.to = time;
    span.from = std::isnan(previous) ? span.to - std::max(interval, 1) : previous;
    if (coverage.bounded) {
        // With interval 1, a sample ending at 10.4 and no previous end starts at 9.4; a first
        // packet at 10.1 moves the start there, leaving 0.3 s, which IsPartSample reports as
        // partial.
        span.from = std::max(span.from, coverage.first);
        // The trace's last tick closes a second it ends inside.
        span.to = std::max(span.from, std::min(span.to, coverage.last));
    }
    return span;
}

bool IsPartSample(const SampleSpan& span, int interval) {
    // A millisecond below: a trace's times are whole nanoseconds read as doubles.
    return span.to - span.from < double(std::max(interval, 1)) - 0.001;
}

uint32_t WholeSecond(double x) {
    // Negated so that NaN is caught along with zero and negatives, before the conversion below.
    if (!(x > 0.0)) {
        return 0;
    }
    return x >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(x);
}

void SampleRing::Push(const HistorySample& sample) {
    if (m_records.size() < kCapacity) {
        m_records.push_back(sample);
        return;
    }
    // Once full, the oldest record is overwritten and the next slot becomes the oldest: push 301
    // lands in slot 0 and leaves m_position at 1.
    m_records[m_position] = sample;
    m_position = m_position + 1 == kCapacity ? 0 : m_position + 1;
}

void SampleRing::Clear() {
    m_records.clear();
    m_position = 0;
}

TinyDataset::TinyDataset() : XyDataset("f", "s", wxColour(0, 0, 255)) {}

void TinyDataset::AddSample(double value, double time) {
    const double at = std::clamp(time, 0.0, 4294967295.0);
    const double whole = std::floor(at);
    m_lastValue = value;
    // 12.25 is stored as second 12 and 250000000 ns; the cap keeps the nanoseconds below a full
    // second.
    m_ring.Push(HistorySample{value, uint32_t(whole), uint32_t(std::min((at - whole) * 1e9, 999999999.0))});
    // Read back from the ring, so the bounds match what GetPoint returns after the split.
    m_lastTime = SampleEnd(m_ring.At(m_ring.Size() - 1));
    m_firstTime = SampleEnd(m_ring.At(0));
    m_highest = 0.0;
    for (uint32_t i = 0; i < m_ring.Size(); ++i) {
        const double v = m_ring.At(i).value;
        if (std::isfinite(v) && v > m_highest) {
            m_highest = v;
        }
    }
}

void TinyDataset::Clear() {
    m_ring.Clear();
    m_lastTime = m_lastValue = m_firstTime = m_highest = 0.0;
}

bool TinyDataset::FindRange(double x0, double x1, int& first, int& end) {
    return FindTimeRange(m_ring.Size(), x0, x1, [this](uint32_t i) { return m_ring.At(i).time; }, first, end);
}

void TinyDataset::GetPoint(unsigned index, double& x, double& y) {
    const HistorySample& sample = m_ring.At(index);
    x = SampleEnd(sample);
    y = sample.value;
}
