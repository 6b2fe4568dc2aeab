// The packet folder's views, registered with the program's view registry.
#include <memory>

#include "gui/base/EmbeddedViews.h"
#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"
#include "gui/packet/FlowSequenceModel.h"
#include "gui/packet/PacketPanel.h"
#include "gui/packet/QQListCtrl.h"
#include "gui/packet/SequenceChart.h"

namespace {

// The conversation chart the application views show for a flow.
class FlowChart : public FlowChartView {
public:
    FlowChart(wxWindow* parent, PageContext* page, wxWindowID id)
        : m_model(new FlowSequenceModel(page)), m_chart(new SequenceChart(parent, m_model, id)) {}

    wxWindow* GetWindow() override { return m_chart; }
    void SetFlow(const AppFlow* flow) override {
        m_model->SetFlow(flow);
        m_chart->ForceRefresh();
    }
    bool PacketAt(int row, int column, uint32_t& packet) const override {
        if (!m_model->IsMessageColumn(column) || row < 0 || row >= m_model->GetNumberRows()) {
            return false;
        }
        packet = m_model->GetPacketIndex(row);
        return true;
    }

private:
    FlowSequenceModel* m_model;  // owned by the chart
    SequenceChart* m_chart;      // owned by its parent window
};

}  // namespace

void RegisterPacketViews(ViewRegistry& registry) {
    // The capture page's list follows the running capture; a trace file's is fixed.
    registry.Register(PAGE_CAPTURE | PAGE_TRACE_FILE, "Packets", [](const ViewPlace& place) {
        return MadeView{new PacketPanel(place.parent, place.page, place.kind == PAGE_CAPTURE)};
    });
    EmbeddedViews::SetFlowChartMaker([](wxWindow* parent, PageContext* page, wxWindowID id) {
        return std::unique_ptr<FlowChartView>(new FlowChart(parent, page, id));
    });
    EmbeddedViews::SetQQAccountsMaker([](wxWindow* parent, AppObject* application, wxWindowID id) -> wxWindow* {
        return new QQListCtrl(parent, application, id);
    });
}
