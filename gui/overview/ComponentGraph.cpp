/*
 * Draws one configured graph as a curve, pie or bar chart, or shows a notice when no model can be
 * made for it. MakeModel turns the stored graph name into a model, and ShowChart puts the matching
 * window into the sizer, creating it on first use. Page updates feed the model and then the
 * visible chart. The charts hold plain pointers to the model that m_model owns, so they must be
 * pointed elsewhere before that model is destroyed. Menu choices and the graph picker write to the
 * component data and then report the change.
 */
#include "gui/overview/ComponentGraph.h"

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "gui/base/DisabledPanel.h"
#include "gui/base/PageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/GuiConfig.h"
#include "gui/overview/BarPlot.h"
#include "gui/overview/ChartLayout.h"
#include "gui/overview/GraphCommandIds.h"
#include "gui/overview/GraphFrame.h"
#include "gui/overview/MyPlotModel.h"
#include "gui/overview/TrendPlot.h"
#include "probecore/include/IGeneralConfig.h"

namespace {

constexpr int kShowCurve = 0;
constexpr int kShowPie = 1;
constexpr int kShowBar = 2;

// The component's settings from what the factory gives: null makes defaults, a
// graph's data is taken, anything else is refused before a window exists.
ComponentDataGraph* CheckedData(ComponentData* data) {
    if (data == nullptr) {
        return new ComponentDataGraph();
    }
    auto* graph = dynamic_cast<ComponentDataGraph*>(data);
    if (graph == nullptr) {
        // This throws a string literal, so a handler has to catch const char*; one for
        // std::exception does not match.
        throw "Wrong component data for Graph component!!";
    }
    return graph;
}

// The notice's button: the variant holds the component.
void SelectFromNotice(wxVariant* argument) {
    if (auto* component = dynamic_cast<ComponentGraph*>(argument->GetWxObjectPtr())) {
        component->SelectGraph();
    }
}

}  // namespace

// CheckedData runs in the initializer list, before Create, so refused data leaves no native window
// behind. Until AdoptData the code works through m_graphData, because the base does not hold the
// data yet.
ComponentGraph::ComponentGraph(wxWindow* parent, PageContext* page, ComponentData* data)
    : m_page(page), m_graphData(CheckedData(data)) {
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL);
    // A stored kind this component does not draw shows as a curve and is stored so.
    const bool unknownKind = m_graphData->m_showType < kShowCurve || m_graphData->m_showType > kShowBar;
    if (unknownKind) {
        m_graphData->m_showType = kShowCurve;
    }
    // The model has to exist before ShowChart, which chooses between chart and notice by testing
    // m_model.
    m_model = MakeModel(m_graphData->m_graphName);
    SetSizer(new wxBoxSizer(wxHORIZONTAL));
    SetMinSize(wxSize(200, ChartMinimumHeight(wxGetDisplaySize().y)));
    ShowChart(m_graphData->m_showType);
    Bind(wxEVT_PAGE_UPDATE, &ComponentGraph::OnUpdate, this);
    AdoptData(m_graphData);
    // Reported only now, after AdoptData, when the base holds the corrected data.
    if (unknownKind) {
        NotifyChanged();
    }
}

// m_model is destroyed with this class's members, while the child windows are destroyed later by
// the wxPanel base.
ComponentGraph::~ComponentGraph() {
    // The charts die with the panel, after the model: they must not draw it again.
    for (Plot* chart : {static_cast<Plot*>(m_trend), static_cast<Plot*>(m_bar), static_cast<Plot*>(m_pie)}) {
        if (chart != nullptr) {
            chart->SetModel(nullptr);
        }
    }
}

wxString ComponentGraph::GetName() const {
    const wxString name = ovComponent::GetName();
    return m_graphData->m_graphName.empty() ? name : name + " - " + wxString(m_graphData->m_graphName);
}

void ComponentGraph::AppendMenuItems(wxMenu* menu) {
    menu->AppendSeparator();
    const struct {
        int id;
        const char* label;
        int showType;
    } kinds[] = {{ID_GRAPH_COMPONENT_BAR, wxTRANSLATE("Bar Chart"), kShowBar},
                 {ID_GRAPH_COMPONENT_PIE, wxTRANSLATE("Pie Chart"), kShowPie},
                 {ID_GRAPH_COMPONENT_CURVE, wxTRANSLATE("Curve Chart"), kShowCurve}};
    for (const auto& kind : kinds) {
        wxMenuItem* item = menu->AppendCheckItem(kind.id, wxGetTranslation(kind.label));
        item->Check(m_graphData->m_showType == kind.showType);
        item->Enable(m_model != nullptr);
    }
    menu->AppendSeparator();
    menu->Append(ID_GRAPH_COMPONENT_SETTING, _("Setting..."));
    // The menu pops up on the component's frame; its own handler reaches us first.
    menu->Bind(wxEVT_MENU, &ComponentGraph::OnMenu, this, ID_GRAPH_COMPONENT_CURVE, ID_GRAPH_COMPONENT_SETTING);
}

ComponentData* ComponentGraph::CreateDefaultData() const {
    return new ComponentDataGraph();
}

std::unique_ptr<MyPlotModel> ComponentGraph::MakeModel(const wxString& name) const {
    IGraphConfig* config = ConfiguredGraphs();
    GraphSetting graph;
    // The order of the tests matters: graph.enable means something only after GetGraph has found
    // the name and filled the setting.
    if (config == nullptr || name.empty() || !config->GetGraph(name.ToStdWstring(), graph) || !graph.enable) {
        return nullptr;
    }
    // The chart shows the graph's name in the component's title instead.
    graph.graphName.clear();
    return std::make_unique<MyPlotModel>(m_page != nullptr ? m_page->GetEngine() : nullptr, graph);
}

// Makes the window for the given kind current. Without a model the kind is ignored and the notice
// is shown. It is also called when the kind is unchanged but the model is new.
void ComponentGraph::ShowChart(int showType) {
    wxWindow* next = nullptr;
    if (m_model != nullptr) {
        if (showType == kShowPie) {
            if (m_pie == nullptr) {
                m_pie = new PiePlot(this, wxID_ANY);
                m_pie->m_legendPosition = wxRIGHT;
            }
            m_chart = m_pie;
        } else if (showType == kShowBar) {
            if (m_bar == nullptr) {
                m_bar = new BarPlot(this, wxID_ANY);
            }
            m_chart = m_bar;
        } else {
            if (m_trend == nullptr) {
                m_trend = new TrendPlot(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
            }
            m_chart = m_trend;
        }
        // A chart kept from earlier may still hold another model or none, so model and plot
        // settings are applied at every switch.
        m_chart->SetModel(m_model.get());
        IGeneralConfig* general = GetGeneralConfig();
        PlotConfig config = general != nullptr ? general->GetPlotConfig() : PlotConfig();
        config.showFullName = false;
        // A count of 1 hides the legend; 2 or more shows it.
        config.showLegend = m_model->GetCount() > 1;
        ApplyPlotConfig(*m_chart, config);
        next = m_chart;
    } else {
        m_chart = nullptr;
        // One notice, kept like the charts.
        static const char* const kNoticeName = "graph_notice";
        next = FindWindow(kNoticeName);
        if (next == nullptr) {
            next = new DisabledPanel(this, _("Invalid or disabled graph"), _("to assign a graph for this component."),
                                     &SelectFromNotice, wxVariant(static_cast<wxObject*>(this)));
            // The name is what lets FindWindow find this notice next time; without it every call
            // would create another one.
            next->SetName(kNoticeName);
        }
    }
    if (m_shown != nullptr && m_shown != next) {
        m_shown->Hide();
    }
    // Clear(false) only detaches the old window from the sizer. Passing true would destroy a chart
    // that the member pointers still refer to.
    GetSizer()->Clear(false);
    GetSizer()->Add(next, 1, wxEXPAND);
    next->Show();
    m_shown = next;
    Layout();
}

// While the notice is shown there is no chart, and updates are ignored.
void ComponentGraph::OnUpdate(UpdateEvent& event) {
    if (m_chart == nullptr || m_model == nullptr) {
        return;
    }
    if (event.m_reason == 1) {
        m_model->Reset();
        m_chart->ResetView();
        return;
    }
    m_model->Update();
    m_chart->UpdatePlot();
}

void ComponentGraph::SetShowType(int showType) {
    // Out-of-range kinds go to the nearest valid one: -1 becomes 0 (curve) and 7 becomes 2 (bar).
    m_graphData->m_showType = std::clamp(showType, kShowCurve, kShowBar);
    ShowChart(m_graphData->m_showType);
}

void ComponentGraph::OnMenu(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_GRAPH_COMPONENT_CURVE:
            SetShowType(kShowCurve);
            break;
        case ID_GRAPH_COMPONENT_BAR:
            SetShowType(kShowBar);
            break;
        case ID_GRAPH_COMPONENT_PIE:
            SetShowType(kShowPie);
            break;
        default:
            // The remaining id in the bound range is the setting command. It returns before
            // NotifyChanged because AssignGraph reports its own change and a cancelled picker
            // changes nothing.
            SelectGraph();
            return;
    }
    // Stored with the layout; the title stays as it is.
    NotifyChanged();
}

void ComponentGraph::SelectGraph() {
    GraphPickerDlg picker(wxGetTopLevelParent(this), _("Select a Graph"), m_page);
    if (picker.ShowModal() == wxID_OK) {
        AssignGraph(picker.GetSelectedGraph());
    }
}

// A name that yields no model leaves the present chart or notice in place.
void ComponentGraph::AssignGraph(const wxString& name) {
    if (std::unique_ptr<MyPlotModel> model = MakeModel(name)) {
        // Every chart made so far, shown or hidden, lets go of the old model first.
        for (Plot* chart : {static_cast<Plot*>(m_trend), static_cast<Plot*>(m_bar), static_cast<Plot*>(m_pie)}) {
            if (chart != nullptr) {
                chart->SetModel(model.get());
            }
        }
        // The assignment destroys the old model, which no chart points to by now. ShowChart then
        // replaces the notice if that was showing, and sets the legend by the new model's count.
        m_model = std::move(model);
        ShowChart(m_graphData->m_showType);
    }
    m_graphData->m_graphName = name.ToStdWstring();
    NotifyChanged();
}
