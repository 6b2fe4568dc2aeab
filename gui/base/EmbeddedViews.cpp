/*
 * Keeps one maker per embedded view and forwards each creation request to it, giving null while
 * none is set.
 */
#include "gui/base/EmbeddedViews.h"

#include <utility>

namespace {

// A function-local static is built on first use, so a maker may be installed even during another
// file's static initialisation.
FlowChartMaker& ChartMaker() {
    static FlowChartMaker maker;
    return maker;
}

QQAccountsMaker& AccountsMaker() {
    static QQAccountsMaker maker;
    return maker;
}

}  // namespace

void EmbeddedViews::SetFlowChartMaker(FlowChartMaker maker) {
    ChartMaker() = std::move(maker);
}

void EmbeddedViews::SetQQAccountsMaker(QQAccountsMaker maker) {
    AccountsMaker() = std::move(maker);
}

std::unique_ptr<FlowChartView> EmbeddedViews::MakeFlowChart(wxWindow* parent, PageContext* page, wxWindowID id) {
    return ChartMaker() ? ChartMaker()(parent, page, id) : nullptr;
}

wxWindow* EmbeddedViews::MakeQQAccounts(wxWindow* parent, AppObject* application, wxWindowID id) {
    return AccountsMaker() ? AccountsMaker()(parent, application, id) : nullptr;
}
