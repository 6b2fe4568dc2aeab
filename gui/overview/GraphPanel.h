#pragma once

// The "Graphs" view of the monitor page and of every trace-file page: the user's
// enabled graphs as a tree on the left (each item owning the graph's plot model,
// built from the page's engine when the view is made) and, on the right, the plot
// panel that draws the selected graph as a curve, bar or pie chart with zoom,
// pause, picture saving, chart options and graph information. Only the shown
// graph's model is brought up to date on a tick; a reset clears every graph's
// data, paused or not. GUI thread only.

#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/treectrl.h>

#include <vector>

class BarPlot;
class MessagePanel;
class MyPlotModel;
class PageContext;
class PiePlot;
class Plot;
class TrendPlot;
class UpdateEvent;
class wxAuiToolBar;
class wxChoice;

// The kinds of chart the plot panel shows.
enum PlotKind { PLOT_CURVE = 0, PLOT_BAR = 1, PLOT_PIE = 2 };

class PlotPanel : public wxPanel {
public:
    PlotPanel(wxWindow* parent, wxWindowID id = wxID_ANY);

    // The model of the shown graph (not owned; null: none) to the current chart.
    void SetModel(MyPlotModel* model);
    // Unless paused or without a model: updates the model and redraws the chart.
    void UpdateView();
    // Forgets the current chart's view state and repaints.
    void ResetView();

    void ShowKind(PlotKind kind);
    // The zoom step (clamped to the steps) to the choice and the curve chart.
    void SetZoomStep(int step);
    void SetPaused(bool paused);
    // Draws the current chart into a picture at path of the type of the save
    // dialog's filter (0 PNG, 1 JPEG, 2 BMP), adding that type's extension to a
    // name without one; false when there is no model or the file was not written.
    bool SaveChart(wxString& path, int filterIndex);
    // The user's chart options to all three charts again, then a repaint.
    void ApplyOptions();

    PlotKind GetKind() const { return m_kind; }
    int GetZoomStep() const { return m_zoomStep; }
    bool IsPaused() const { return m_paused; }
    MyPlotModel* GetModel() const { return m_model; }
    Plot* GetCurrentChart() const { return m_current; }
    TrendPlot* GetTrendPlot() const { return m_trend; }
    BarPlot* GetBarPlot() const { return m_bar; }
    PiePlot* GetPiePlot() const { return m_pie; }
    wxAuiToolBar* GetToolBar() const { return m_toolBar; }
    wxChoice* GetZoomChoice() const { return m_zoomChoice; }

private:
    void CreateToolBar();
    void OnKind(wxCommandEvent& event);
    void OnZoom(wxCommandEvent& event);
    void OnPause(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnOptions(wxCommandEvent& event);
    void OnInfo(wxCommandEvent& event);
    void OnUpdateTool(wxUpdateUIEvent& event);

    wxAuiToolBar* m_toolBar = nullptr;
    wxChoice* m_zoomChoice = nullptr;
    TrendPlot* m_trend = nullptr;
    BarPlot* m_bar = nullptr;
    PiePlot* m_pie = nullptr;
    Plot* m_current = nullptr;
    PlotKind m_kind = PLOT_CURVE;
    MyPlotModel* m_model = nullptr;
    int m_zoomStep;
    bool m_paused = false;
};

class GraphPanel : public wxSplitterWindow {
public:
    // page: not owned, outlives the view; its engine may be null (no data).
    GraphPanel(wxWindow* parent, PageContext* page, wxWindowID id = wxID_ANY);
    ~GraphPanel() override;

    wxTreeCtrl* GetTree() const { return m_tree; }
    PlotPanel* GetPlotPanel() const { return m_plot; }
    // The strip under the tree explaining the row colours; null when no row is coloured.
    MessagePanel* GetTip() const { return m_tip; }
    // The model an item owns; null for the root or a foreign item.
    MyPlotModel* ModelOf(const wxTreeItemId& item) const;
    // Every graph's model, in tree order.
    std::vector<MyPlotModel*> GetModels() const;

private:
    wxWindow* CreateTree();
    void OnUpdate(UpdateEvent& event);
    void OnSelChanged(wxTreeEvent& event);

    PageContext* m_page;
    wxTreeCtrl* m_tree = nullptr;
    PlotPanel* m_plot = nullptr;
    MessagePanel* m_tip = nullptr;
};
