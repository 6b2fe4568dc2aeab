// The overview folder's views, registered with the program's view registry.
#include "gui/base/PageType.h"
#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"
#include "gui/overview/GraphViews.h"
#include "gui/overview/OverviewPanel.h"

void RegisterOverviewViews(ViewRegistry& registry) {
    registry.Register(PAGE_TRACE_FILE, "Overview", [](const ViewPlace& place) {
        return MadeView{new OverviewPanel(place.parent, place.page)};
    });
    // The monitor page's overview follows the program's one-second timer.
    registry.Register(PAGE_MONITOR, "Overview", [](const ViewPlace& place) {
        return MadeView{new MonitorOverviewPnl(place.parent, place.page)};
    });
    RegisterGraphViews(registry);
}
