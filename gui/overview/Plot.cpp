/*
 * Turns a plot model's datasets into a chart on screen or in a picture file. Painting and saving
 * meet in one render step, which either calls the subclass's body drawing or shows the notice for
 * missing data. The frame step takes margins, title and legend off the rectangle and hands the
 * remainder to the body, and the value axis draws stripes and labels within the rectangle it was
 * last given. Rendering also records where names were drawn, and mouse motion looks tooltips up in
 * those records, so they describe the latest render.
 */
#include "gui/overview/Plot.h"

#include <wx/dcbuffer.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>

#include "gui/base/SharedHelpers.h"
#include "gui/contributes/tooltips.h"
#include "gui/kit/DrawHelpers.h"
#include "gui/kit/StoredColour.h"
#include "gui/overview/PlotModel.h"
#include "probecore/include/IGeneralConfig.h"

Plot::Plot(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxScrolledWindow(parent, id, pos, size, style, wxPanelNameStr) {
    // wxAutoBufferedPaintDC in OnPaint requires this style; the empty erase handler below keeps
    // the background from being wiped between paints, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &Plot::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_MOUSEWHEEL, &Plot::OnMouseWheel, this);
    Bind(wxEVT_MOTION, &Plot::OnMotion, this);
}

// A turn is skipped only when no outer page took it. Skipping a taken one as well would let it be
// handled a second time.
void Plot::OnMouseWheel(wxMouseEvent& event) {
    // A chart scrolls only sideways (through its time range).
    if (!PassWheelToScrolledPage(this, event)) {
        event.Skip();
    }
}

bool PassWheelToScrolledPage(wxWindow* from, wxMouseEvent& event) {
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) {
        return false;
    }
    // The search starts at the parent, so from itself is never scrolled, and ends below the
    // top-level window. A scrolled window whose content fits is passed over in favour of one
    // further out.
    for (wxWindow* window = from->GetParent(); window != nullptr && !window->IsTopLevel();
         window = window->GetParent()) {
        auto* scrolled = dynamic_cast<wxScrolledWindow*>(window);
        if (scrolled != nullptr && scrolled->GetVirtualSize().y > scrolled->GetClientSize().y) {
            scrolled->HandleOnMouseWheel(event);
            return true;
        }
    }
    return false;
}

void Plot::UpdatePlot() {
    if (m_drawModel != nullptr) {
        Refresh(false);
    }
}

void Plot::ResetView() {
    Refresh(false);
}

void Plot::SetZoom(double) {}

void Plot::SetDrawModel(YPlotModel* model) {
    m_drawModel = model;
}

// Also overwrites the draw model, so a caller that wants a different model drawn has to call
// SetDrawModel after this.
void Plot::SetModel(YPlotModel* model) {
    m_model = model;
    m_drawModel = model;
}

// The qualified call bypasses any override of SetModel, while UpdatePlot stays virtual. The model
// is updated first so that the repaint finds current data; a null model is stored but not updated.
void Plot::SetUpdatedModel(YPlotModel* model) {
    Plot::SetModel(model);
    if (model != nullptr) {
        model->Update();
    }
    UpdatePlot();
}

bool Plot::HasData() const {
    return m_drawModel != nullptr && m_drawModel->GetCount() >= 1;
}

// Both records are in window coordinates, as is the mouse position. The title is tested first, a
// legend name under the pointer replaces it, and the tip is empty when neither is hit.
void Plot::OnMotion(wxMouseEvent& event) {
    event.Skip();
    wxString tip;
    if (m_cutTitle.rect.Contains(event.GetPosition())) {
        tip = m_cutTitle.name;
    }
    for (const LegendName& legend : m_legendNames) {
        if (legend.rect.Contains(event.GetPosition())) {
            tip = legend.name;
        }
    }
    SetTooltip(this, tip);
}

// The old records are dropped before either branch, so names from an earlier chart leave no
// tooltips behind on the notice.
void Plot::Render(wxDC& dc, const wxRect& rect) {
    m_legendNames.clear();
    m_cutTitle = LegendName();
    if (HasData()) {
        DrawPlot(dc, rect);
        return;
    }
    dc.SetBackground(wxBrush(m_backgroundColour));
    dc.Clear();
    DrawNoDataNotice(dc, rect);
}

void Plot::DrawNoDataNotice(wxDC& dc, const wxRect& rect) const {
    dc.SetFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS).Bold());
    dc.SetTextForeground(*wxRED);
    dc.DrawText(_("No Data."), rect.x + 10, rect.y + 10);
}

void Plot::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC paintDc(this);
    wxGCDC dc(paintDc);
    Render(dc, wxRect(GetClientSize()));
}

bool Plot::SaveImage(const wxString& path, wxBitmapType type) {
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) {
        return false;
    }
    wxBitmap bitmap(size, 24);
    if (!bitmap.IsOk()) {
        return false;
    }
    {
        // The inner block destroys the drawing context and then the memory DC, which finishes the
        // drawing and releases the bitmap before it is saved.
        wxMemoryDC memory(bitmap);
        wxGCDC dc(memory);
        Render(dc, wxRect(size));
    }
    // Handlers are registered only when the wanted type has none yet, so repeated saves do not
    // register them again.
    if (wxImage::FindHandler(type) == nullptr) {
        wxInitAllImageHandlers();
    }
    return bitmap.SaveFile(path, type);
}

bool Plot::DrawFrame(wxDC& dc, const wxRect& rect, const wxString& title, int emptyTitleGap, int titleGap,
                     YPlotModel* legendModel, wxRect& area) {
    dc.SetBackground(wxBrush(m_backgroundColour));
    dc.Clear();
    if (rect.width < kMinWidth || rect.height < kMinHeight) {
        return false;
    }
    // The two-point rectangle includes both corners, so the area is 25 pixels narrower and 7 lower
    // than rect: the minimum 105 by 87 leaves 80 by 80.
    area = wxRect(wxPoint(rect.x + 10, rect.y + 5), wxPoint(rect.x + rect.width - 16, rect.y + rect.height - 3));
    if (title.empty()) {
        area = RectTrimTop(area, emptyTitleGap);
    } else {
        dc.SetFont(wxFontInfo(11).Family(wxFONTFAMILY_SWISS).Bold());
        dc.SetTextForeground(m_titleColour);
        const wxRect drawn = DrawTextInRect(dc, title, area, wxALIGN_CENTRE_HORIZONTAL);
        // Measured while the bold title font is still selected and before area is trimmed, so the
        // comparison uses the width the title was drawn into.
        if (dc.GetTextExtent(title).x > area.width) {
            m_cutTitle = {drawn, title};
        }
        area = RectTrimTop(area, drawn.height + titleGap);
    }
    // Set before the legend because the bottom legend's box uses the current pen and both legends
    // measure names in the current font. The colour squares change the pen, hence the second
    // setting after the legend.
    dc.SetTextForeground(m_textColour);
    dc.SetPen(wxPen(m_borderColour, 1, wxPENSTYLE_SOLID));
    dc.SetFont(GetFont());
    if (m_showLegend && legendModel != nullptr) {
        std::vector<YDataset*> datasets;
        legendModel->GetDatasets(datasets);
        if (m_legendPosition == wxRIGHT) {
            area = RectTrimRight(area, DrawRightLegend(dc, area, datasets, m_showFullName, 200, &m_legendNames) + 10);
        } else if (m_legendPosition == wxBOTTOM) {
            area = RectTrimBottom(area, DrawBottomLegend(dc, area, datasets, m_showFullName) + 10);
        }
        dc.SetTextForeground(m_textColour);
        dc.SetPen(wxPen(m_borderColour, 1, wxPENSTYLE_SOLID));
    }
    return true;
}

// The legend position is not among the copied options and keeps whatever the owner set.
void ApplyPlotConfig(Plot& plot, const PlotConfig& config) {
    plot.m_showLegend = config.showLegend;
    plot.m_showFullName = config.showFullName;
    plot.m_titleColour = ColourFromRGB(config.titleColor);
    plot.m_backgroundColour = ColourFromRGB(config.backgroundColor);
    plot.m_textColour = ColourFromRGB(config.textColor);
    plot.m_stripe1Colour = ColourFromRGB(config.stripe1Color);
    plot.m_stripe2Colour = ColourFromRGB(config.stripe2Color);
    plot.m_borderColour = ColourFromRGB(config.borderColor);
}

wxSize MeasureLegendNames(wxDC& dc, const std::vector<YDataset*>& datasets, bool full) {
    // Starting from the character height gives rows a usable height even with no datasets or only
    // empty names.
    wxSize most(0, dc.GetCharHeight());
    for (YDataset* dataset : datasets) {
        const wxSize extent = dc.GetTextExtent(dataset->GetName(full));
        most.x = std::max(most.x, extent.x);
        most.y = std::max(most.y, extent.y);
    }
    return most;
}

// Rounds the row count up: 5 names in 3 columns need (5 + 2) / 3 = 2 rows, and with names 13 high
// that makes 2 * 18 + 5 = 41 pixels.
int BottomLegendHeight(int width, const wxSize& names, int n) {
    const int columns = LegendColumns(width, names.x);
    const int rows = (n + columns - 1) / columns;
    return rows * (names.y + 5) + 5;
}

namespace {

void LegendSquare(wxDC& dc, const wxColour& colour, int x, int y) {
    dc.SetPen(wxPen(colour));
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(x, y, 9, 9);
}

}  // namespace

int DrawBottomLegend(wxDC& dc, const wxRect& area, const std::vector<YDataset*>& datasets, bool full) {
    const int n = int(datasets.size());
    const wxSize most = MeasureLegendNames(dc, datasets, full);
    const int columnWidth = most.x + 29;
    const int columns = LegendColumns(area.width, most.x);
    const int height = BottomLegendHeight(area.width, most, n);
    const wxRect box(area.x, area.y + area.height - height, area.width, height);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(box);
    wxDCClipper clip(dc, box);
    // Centres the widest row; later rows start at the same x. With width 400, two columns in use
    // and 100 pixels per column, the indent is 15 + (400 - 15 - 200) / 2 = 107.
    const int x0 = box.x + 15 + std::max(0, (area.width - 15 - std::min(n, columns) * columnWidth) / 2);
    int x = x0;
    int y = box.y + 5;
    for (int i = 0; i < n; ++i) {
        LegendSquare(dc, datasets[i]->GetColour(), x, y + (most.y - 9) / 2);
        dc.DrawText(datasets[i]->GetName(full), x + 14, y);
        if ((i + 1) % columns == 0) {
            y += most.y + 5;
            x = x0;
        } else {
            x += columnWidth;
        }
    }
    return height;
}

int DrawRightLegend(wxDC& dc, const wxRect& area, const std::vector<YDataset*>& datasets, bool full,
                    int maxTextWidth, std::vector<LegendName>* drawn) {
    const wxSize most = MeasureLegendNames(dc, datasets, full);
    // The upper bound is raised to at least 0 because std::clamp is undefined when its bounds are
    // reversed.
    const int textWidth = std::clamp(most.x, 0, std::max(maxTextWidth, 0));
    const wxRect box(area.x + area.width - (textWidth + 14), area.y, textWidth + 14, area.height);
    wxDCClipper clip(dc, box);
    // Rows 5 pixels apart where all fit so, closer where not; rows that fit no
    // longer whole are left out rather than cut.
    const int count = static_cast<int>(datasets.size());
    int pitch = most.y + 5;
    // The count test also guards the division. Eight names 13 high in a box of 100 would need 5 +
    // 7 * 18 + 13 = 144, so the pitch becomes max(13, 82 / 7) = 13; seven rows then fit and the
    // loop drops the eighth.
    if (count > 1 && 5 + (count - 1) * pitch + most.y > box.height) {
        pitch = std::max(most.y, (box.height - 5 - most.y) / (count - 1));
    }
    int y = box.y + 5;
    for (YDataset* dataset : datasets) {
        if (y + most.y > box.y + box.height) {
            break;
        }
        LegendSquare(dc, dataset->GetColour(), box.x, y + (most.y - 9) / 2);
        const wxString name = dataset->GetName(full);
        const wxRect shown =
            DrawTextInRect(dc, EllipsizeMiddle(dc, name, textWidth), wxRect(box.x + 14, y, textWidth, most.y), 0);
        if (drawn != nullptr) {
            // Names drawn whole are recorded too, always with their full text rather than the
            // shortened one.
            drawn->push_back({shown, name});
        }
        y += pitch;
    }
    return textWidth + 14;
}

// Ticks 10 pixels apart with labels 15 high give 2, since 20 is the first multiple to reach 15.
// The 64-bit product cannot overflow, and a pitch of 0 falls through to 10.
int LabelEvery(int pitch, int labelHeight) {
    for (const int every : {1, 2, 5, 10}) {
        if (every * int64_t(pitch) >= labelHeight) {
            return every;
        }
    }
    return 10;
}

void ValueAxis::SetRange(double maximum, const wxRect& area) {
    m_rect = area;
    m_scale.SetRange(maximum);
}

wxString ValueAxis::Label(double v) const {
    if (m_scale.step > 1.0) {
        // The clamp keeps the conversion defined: negative values become 0, and 1.8e19 lies just
        // below the largest 64-bit unsigned value.
        return FormatCount64(uint64_t(std::clamp(v, 0.0, 1.8e19))) + m_unit;
    }
    return wxString::Format(wxString(m_scale.LabelFormat()), v) + m_unit;
}

// Needs SetRange first for the rectangle and scale. The width is returned even when nothing is
// drawn, so a caller can measure with it.
int ValueAxis::Draw(wxDC& dc) {
    // The widest tick label sets the axis width: with decimals the top one ("10.0")
    // is wider than the first step's ("2.0").
    wxSize label = dc.GetTextExtent(Label(m_scale.step > 1.0 ? m_scale.top : m_scale.step));
    for (int i = 0; i <= m_scale.ticks; ++i) {
        label.IncTo(dc.GetTextExtent(Label(i * m_scale.step)));
    }
    const int tickX = m_rect.x + label.x + 2;
    const int stripeX = m_rect.x + label.x + 4;
    if (m_rect.height <= 1 || m_rect.width <= 1) {
        return label.x + 4;  // a plotting area of one pixel or less: nothing to draw
    }
    const int stripeHeight = RowOf(0.0) - RowOf(m_scale.step);
    // Stripe i hangs from tick i down towards tick i - 1, so tick 0 has none. They are painted
    // before the ticks, which would otherwise be covered.
    for (int i = 1; i <= m_scale.ticks; ++i) {
        const wxColour& colour = i % 2 == 1 ? m_owner->GetStripe1Colour() : m_owner->GetStripe2Colour();
        dc.SetPen(wxPen(colour));
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(stripeX, RowOf(i * m_scale.step), m_rect.x + m_rect.width - stripeX - 1, stripeHeight);
    }
    dc.SetTextForeground(m_owner->GetTextColour());
    dc.SetPen(wxPen(m_owner->GetBorderColour(), 1, wxPENSTYLE_SOLID));
    // A low chart labels every second, fifth or tenth tick: labels closer than
    // their own height overlap into a smear (eleven in 100 pixels).
    const int every = LabelEvery(stripeHeight, label.y + 2);
    for (int i = 0; i <= m_scale.ticks; ++i) {
        const double v = i * m_scale.step;
        const int y = RowOf(v);
        dc.DrawLine(tickX, y, tickX + 5, y);
        if (i % every == 0) {
            // Shifting up by half the label height centres the text on its tick; right alignment
            // lines labels of different lengths up against the tick marks.
            DrawTextInRect(dc, Label(v), wxRect(m_rect.x, y - (label.y / 2 + 1), label.x, label.y), wxALIGN_RIGHT);
        }
    }
    return label.x + 4;
}
