/*
 * Places time ticks and labels under a plotting area and draws them. Update sets the window and
 * tick step and has to come before Layout, which turns times into pixels and stores where the
 * first tick and label fell, so that the next call continues the same pattern. Draw runs Layout
 * with the measured label width and then fits the label texts between the bounds.
 */
#include "gui/overview/TimeAxis.h"

#include <algorithm>
#include <ctime>

void TimeAxis::Reset() {
    m_span = 300;
    m_step = 20;
    m_start = m_end = m_firstTick = m_firstLabel = m_labelStep = 0;
    m_closed = false;
    m_showDate = true;
}

void TimeAxis::Update(uint32_t lowest, uint32_t to, uint32_t span, const wxRect& area, bool closed) {
    // span / 15 rounded up to a multiple of 10; at least 1, so a span below 15
    // still ticks.
    m_span = std::max<uint32_t>(span, 1);
    // A span of 300 gives (20 + 9) / 10 * 10 = 20 s, a span of 100 gives 10 s.
    m_step = std::max<uint32_t>((m_span / 15 + 9) / 10 * 10, 1);
    m_rect = area;
    m_start = to > m_span ? to - m_span : 0;
    m_start = std::max(m_start, lowest);
    m_end = to;
    m_closed = closed;
    // An open window is anchored once and then keeps its phase; a closed one is anchored again on
    // each update.
    if (m_firstTick == 0 || closed) {
        m_firstTick = m_firstLabel = m_start;
    }
}

wxString TimeAxis::LabelTemplate() const {
    return m_showDate ? "0000-00-00 00:00:00" : "00:00:00";
}

int TimeAxis::GetHeight(wxDC& dc) const {
    return dc.GetTextExtent(LabelTemplate()).y + 8;
}

std::vector<TimeAxis::Tick> TimeAxis::Layout(int templateWidth) {
    std::vector<Tick> ticks;
    if (m_rect.width <= 1) {
        return ticks;
    }
    // Ticks keep their phase as the window moves.
    uint64_t first = uint64_t(m_step) * (m_start / m_step) + m_firstTick % m_step;
    while (first < m_start) {
        first += m_step;
    }
    // The smallest multiple of the step that leaves each label templateWidth + 20 pixels.
    const uint64_t perLabel = uint64_t(std::max(templateWidth, 0) + 20) * m_span / uint64_t(m_rect.width - 1);
    // With labels 120 wide, 300 s over 601 pixels and a step of 20, a label needs 140 * 300 / 600
    // = 70 s, rounded up to 80.
    const uint64_t labelStep = std::max<uint64_t>(m_step * ((perLabel + m_step - 1) / m_step), m_step);
    uint64_t firstLabel = first;
    // The old label phase only means something for the same label step; after a change, or after
    // Reset set it to 0, labels restart at the first tick.
    if (labelStep == m_labelStep) {
        firstLabel = labelStep * (first / labelStep) + m_firstLabel % labelStep;
        while (firstLabel < first) {
            firstLabel += labelStep;
        }
    }
    m_firstTick = uint32_t(std::min<uint64_t>(first, 0xFFFFFFFFu));
    m_firstLabel = uint32_t(std::min<uint64_t>(firstLabel, 0xFFFFFFFFu));
    m_labelStep = uint32_t(std::min<uint64_t>(labelStep, 0xFFFFFFFFu));
    uint64_t nextLabel = firstLabel;
    const int64_t right = int64_t(m_rect.x) + m_rect.width - 1;
    // The end itself is excluded, so the closing tick added below is no duplicate.
    for (uint64_t t = first; t < m_end; t += m_step) {
        Tick tick;
        tick.time = uint32_t(t);
        // Measured back from the right edge over the full span: 60 s before the end lies 120
        // pixels left at 300 s over 601 pixels. A window cut short by lowest keeps this scale and
        // leaves the left part empty.
        tick.x = int(right - int64_t(m_end - t) * (m_rect.width - 1) / int64_t(m_span));
        // Not an equality test: if the step changed but the label step did not, the kept phase can
        // fall between two ticks, and the next tick takes the label.
        if (t >= nextLabel) {
            tick.labelled = true;
            nextLabel = t + labelStep;
        }
        ticks.push_back(tick);
    }
    if (m_closed && m_end > m_start) {
        // A window that stays put names its last second too.
        Tick tick;
        tick.time = m_end;
        tick.x = int(right);
        tick.labelled = true;
        ticks.push_back(tick);
    }
    if (ticks.empty() && m_start == m_end && m_end != 0) {
        // All the data lies in one second (a trace shorter than an interval): the
        // axis names that second at the right edge rather than showing no time.
        Tick tick;
        tick.time = m_end;
        tick.x = int(right);
        tick.labelled = true;
        ticks.push_back(tick);
    }
    return ticks;
}

void TimeAxis::Draw(wxDC& dc) {
    const int templateWidth = dc.GetTextExtent(LabelTemplate()).x;
    const int bottom = m_rect.y + m_rect.height - 1;
    const bool bounded = m_labelLeft < m_labelRight;
    const int leftmost = bounded ? m_labelLeft : m_rect.x;
    const int rightmost = bounded ? m_labelRight : m_rect.x + m_rect.width;
    bool drawn = false;
    int lastRight = 0;
    for (const Tick& tick : Layout(templateWidth)) {
        dc.DrawLine(tick.x, bottom - 2, tick.x, bottom + 3);
        if (!tick.labelled) {
            continue;
        }
        // The left bound is applied last, so it wins when the label is wider than the room.
        const int left = std::max(leftmost, std::min(tick.x - templateWidth / 2, rightmost - templateWidth));
        if (drawn && left < lastRight + 4) {
            continue;
        }
        dc.DrawText(FormatTime(tick.time), left, bottom + 3);
        drawn = true;
        lastRight = left + templateWidth;
    }
}

wxString TimeAxis::FormatTime(uint32_t t) const {
    const time_t seconds = time_t(t);
    struct tm local {};
    if (localtime_r(&seconds, &local) == nullptr) {
        return "error";
    }
    if (m_showDate) {
        return wxString::Format("%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                local.tm_hour, local.tm_min, local.tm_sec);
    }
    return wxString::Format("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
}
