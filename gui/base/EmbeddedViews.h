#pragma once

// Windows of one view folder that another folder's view shows inside its own: the
// packet folder's conversation chart of one flow and its QQ account list, shown
// by the application views. The folder that builds them installs the makers from
// its registration; until then a maker gives null and the caller goes without
// that page. So neither folder includes the other. GUI thread only.

#include <wx/defs.h>

#include <cstdint>
#include <functional>
#include <memory>

class AppFlow;
class AppObject;
class PageContext;
class wxWindow;

// The packet sequence chart of one flow of a trace file, as its host view drives it.
class FlowChartView {
public:
    virtual ~FlowChartView() = default;
    // The chart's window (owned by its parent window, not by this object).
    virtual wxWindow* GetWindow() = 0;
    // Shows the packets of flow (not owned; null: none) and repaints.
    virtual void SetFlow(const AppFlow* flow) = 0;
    // For a grid cell of the chart: whether it is on an arrow (a message column of
    // a row that exists), and then that packet's number in the trace file.
    virtual bool PacketAt(int row, int column, uint32_t& packet) const = 0;
};

using FlowChartMaker = std::function<std::unique_ptr<FlowChartView>(wxWindow* parent, PageContext* page, wxWindowID id)>;
// application: the QQ application object, not owned.
using QQAccountsMaker = std::function<wxWindow*(wxWindow* parent, AppObject* application, wxWindowID id)>;

class EmbeddedViews {
public:
    static void SetFlowChartMaker(FlowChartMaker maker);
    static void SetQQAccountsMaker(QQAccountsMaker maker);
    // Null when no maker is installed.
    static std::unique_ptr<FlowChartView> MakeFlowChart(wxWindow* parent, PageContext* page, wxWindowID id);
    static wxWindow* MakeQQAccounts(wxWindow* parent, AppObject* application, wxWindowID id);
};
