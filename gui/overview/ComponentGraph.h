#pragma once

// The "Graph" component of an overview page: one of the user's graphs, drawn as a
// curve, pie or bar chart in the component's row. Its menu switches the chart kind
// and opens the graph picker; without a usable graph it shows a notice whose
// button opens the picker. Each chart kind is made once and kept. GUI thread only.

#include <wx/panel.h>

#include <memory>

#include "gui/overview/OverviewComponent.h"
#include "probecore/include/ComponentDataGraph.h"

class BarPlot;
class MyPlotModel;
class PageContext;
class PiePlot;
class Plot;
class TrendPlot;
class UpdateEvent;

class ComponentGraph : public wxPanel, public ovComponent {
public:
    // data: a ComponentDataGraph, or null for defaults; anything else throws (the
    // data then stays the caller's). page: not owned; may be null (no data shown).
    ComponentGraph(wxWindow* parent, PageContext* page, ComponentData* data);
    ~ComponentGraph() override;

    // The registry name, then " - " and the graph's name when one is assigned.
    wxString GetName() const override;
    void AppendMenuItems(wxMenu* menu) override;
    ComponentData* CreateDefaultData() const override;
    wxWindow* GetWindow() override { return this; }

    // The picker "Select a Graph"; a chosen graph is shown when it is usable, and
    // its name is stored either way.
    void SelectGraph();
    // Shows the graph of that name as the picker's choice would.
    void AssignGraph(const wxString& name);
    // The chart kind of the menu: 0 curve, 1 pie, 2 bar (the stored show type).
    void SetShowType(int showType);

    ComponentDataGraph* GetGraphData() { return static_cast<ComponentDataGraph*>(GetData()); }
    MyPlotModel* GetModel() const { return m_model.get(); }
    Plot* GetCurrentChart() const { return m_chart; }
    wxWindow* GetCurrentWindow() const { return m_shown; }
    TrendPlot* GetTrendPlot() const { return m_trend; }
    PiePlot* GetPiePlot() const { return m_pie; }
    BarPlot* GetBarPlot() const { return m_bar; }

private:
    // A model of the named graph when it exists and is enabled, else null.
    std::unique_ptr<MyPlotModel> MakeModel(const wxString& name) const;
    void ShowChart(int showType);
    void OnUpdate(UpdateEvent& event);
    void OnMenu(wxCommandEvent& event);

    PageContext* m_page;
    // Held until construction succeeds, then handed to the base.
    ComponentDataGraph* m_graphData;
    TrendPlot* m_trend = nullptr;
    BarPlot* m_bar = nullptr;
    PiePlot* m_pie = nullptr;
    Plot* m_chart = nullptr;
    wxWindow* m_shown = nullptr;
    std::unique_ptr<MyPlotModel> m_model;
};
