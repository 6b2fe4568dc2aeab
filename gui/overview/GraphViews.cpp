/*
 * Hands the registry and the dialog seam callbacks that capture nothing, so no window is made at
 * registration, only when a callback runs.
 */
#include "gui/overview/GraphViews.h"

#include "gui/base/DialogSeam.h"
#include "gui/base/PageType.h"
#include "gui/base/ViewRegistry.h"
#include "gui/overview/GraphFrame.h"
#include "gui/overview/GraphPanel.h"

void RegisterGraphViews(ViewRegistry& registry) {
    registry.Register(PAGE_MONITOR | PAGE_TRACE_FILE, "Graphs", [](const ViewPlace& place) {
        return MadeView{new GraphPanel(place.parent, place.page)};
    });
    DialogSeam::SetShowGraphManager([](wxWindow* parent) { ShowGraphFrame(parent); });
}
