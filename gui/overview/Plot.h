#pragma once

// The chart windows' base: keeps the plot model, the chart options and the paint
// logic; shows "No Data." while the model has no dataset; saves the chart as a
// picture. BarPlot, PiePlot and TrendPlot draw the bodies. Own-drawn: the window
// never erases its background and paints through a buffered, anti-aliased context.
// Also here: the legends all three draw, and the value axis of the bar and trend
// charts. GUI thread only.

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/scrolwin.h>

#include <vector>

#include "gui/overview/ChartLayout.h"

struct PlotConfig;
class YDataset;
class YPlotModel;

// A name drawn cut (a legend's, a title): where, and the whole name it stands for.
struct LegendName {
    wxRect rect;
    wxString name;
};

class Plot : public wxScrolledWindow {
public:
    Plot(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    // Repaints from the model (the base: when a draw model is set).
    virtual void UpdatePlot();
    // Forgets cached view state and repaints (the base: repaints).
    virtual void ResetView();
    virtual void SetZoom(double factor);
    // The model whose datasets are drawn; the caller keeps it updated. Not owned.
    virtual void SetDrawModel(YPlotModel* model);
    // The model the chart updates, reads the title from and draws. Not owned.
    virtual void SetModel(YPlotModel* model);
    // Draws the chart (or "No Data.") at the window's size into a picture of type
    // at path. False when the window has no area or the file cannot be written.
    virtual bool SaveImage(const wxString& path, wxBitmapType type);
    // Draws the whole chart into rect.
    virtual void DrawPlot(wxDC& dc, const wxRect& rect) = 0;

    // Draws what a paint shows into rect: the chart, or "No Data." without datasets.
    void Render(wxDC& dc, const wxRect& rect);
    YPlotModel* GetModel() const { return m_model; }
    YPlotModel* GetDrawModel() const { return m_drawModel; }
    wxColour GetTextColour() const { return m_textColour; }
    wxColour GetStripe1Colour() const { return m_stripe1Colour; }
    wxColour GetStripe2Colour() const { return m_stripe2Colour; }
    wxColour GetBorderColour() const { return m_borderColour; }
    // The right legend's names as the last paint drew them; pointing at one shows
    // its whole name as a tooltip.
    const std::vector<LegendName>& GetLegendNames() const { return m_legendNames; }
    // The title as the last paint drew it when it was cut (its whole text shows as
    // the tooltip there); empty when it was drawn whole or not at all.
    const LegendName& GetCutTitle() const { return m_cutTitle; }

    // The chart's options; owners write them after construction.
    bool m_showLegend = true;
    int m_legendPosition = wxBOTTOM;  // wxBOTTOM or wxRIGHT; anything else: no legend
    bool m_showFullName = false;
    wxColour m_titleColour{0, 0, 0};
    wxColour m_backgroundColour{255, 255, 255};
    wxColour m_textColour{0, 0, 0};
    wxColour m_stripe1Colour{255, 255, 255};
    wxColour m_stripe2Colour{242, 248, 255};
    wxColour m_borderColour{0, 0, 0};

    // Below this size a chart draws only its background.
    static constexpr int kMinWidth = 105;
    static constexpr int kMinHeight = 87;

protected:
    // The frame every chart draws first: background, title, legend. Fills area with
    // what is left for the body; false (only the background drawn) when rect is
    // below the minimum size. title gaps: pixels removed under an empty title, and
    // added under a drawn one. legendModel: the model whose datasets the legend lists.
    bool DrawFrame(wxDC& dc, const wxRect& rect, const wxString& title, int emptyTitleGap, int titleGap,
                   YPlotModel* legendModel, wxRect& area);
    bool HasData() const;
    // The red "No Data." notice at the top left of rect.
    void DrawNoDataNotice(wxDC& dc, const wxRect& rect) const;
    // Sets both model pointers, updates the model and repaints.
    void SetUpdatedModel(YPlotModel* model);

    YPlotModel* m_model = nullptr;
    YPlotModel* m_drawModel = nullptr;
    std::vector<LegendName> m_legendNames;
    LegendName m_cutTitle;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
};

// Scrolls the nearest window around from that can scroll vertically by a vertical
// wheel turn event; true when one took it. Charts on a scrolled page pass it the
// turns they cannot use, so the wheel keeps scrolling the page when the pointer
// comes to rest over a chart. GUI thread.
bool PassWheelToScrolledPage(wxWindow* from, wxMouseEvent& event);

// Copies the user's chart options into plot (colours stored as 0x00RRGGBB); does
// not repaint.
void ApplyPlotConfig(Plot& plot, const PlotConfig& config);

// A legend of datasets at the bottom of area, in as many columns as fit, centred
// when one row holds them all; returns its height.
int DrawBottomLegend(wxDC& dc, const wxRect& area, const std::vector<YDataset*>& datasets, bool full);
// A legend of datasets in one column at the right of area, names beyond
// maxTextWidth pixels cut in the middle (EllipsizeMiddle), so that names of one
// start stay apart; rows closer together where area is too low for them, and
// those that still do not fit whole left out; returns its width. drawn, when
// given, gets each drawn name's place.
int DrawRightLegend(wxDC& dc, const wxRect& area, const std::vector<YDataset*>& datasets, bool full,
                    int maxTextWidth = 200, std::vector<LegendName>* drawn = nullptr);
// The widest and the tallest of the datasets' legend names in the DC's font.
wxSize MeasureLegendNames(wxDC& dc, const std::vector<YDataset*>& datasets, bool full);
// The height DrawBottomLegend takes in an area of width for n names of at most
// names in size.
int BottomLegendHeight(int width, const wxSize& names, int n);

// The y axis with alternating stripes, in its owner's colours.
// Which ticks of a value axis get a label: every first, second, fifth or tenth,
// the fewest that keep labels of labelHeight apart at ticks pitch pixels apart.
int LabelEvery(int pitch, int labelHeight);

class ValueAxis {
public:
    explicit ValueAxis(Plot* owner) : m_owner(owner) {}

    // Back to the scale after construction; rectangle and owner stay.
    void Reset() { m_scale = ValueScale{}; }
    // Keeps area and rescales for maximum when it moved.
    void SetRange(double maximum, const wxRect& area);
    // Written after every label ("%"); empty: none.
    void SetUnit(const wxString& unit) { m_unit = unit; }
    // Draws stripes, ticks and labels; returns the width the labels take at the left.
    int Draw(wxDC& dc);
    // The row of value v in the rectangle.
    int RowOf(double v) const { return m_scale.RowOf(v, m_rect.y, m_rect.height); }
    const ValueScale& GetScale() const { return m_scale; }
    // The label of value v as drawn.
    wxString Label(double v) const;

private:
    Plot* m_owner;
    ValueScale m_scale;
    wxRect m_rect;
    wxString m_unit;
};
