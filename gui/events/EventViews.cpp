// The events folder's registration: its views and the dialogs it installs
// behind the dialog hooks.
#include "gui/base/ViewFolders.h"

// --- statistic picker and event log -----------------------------------------
#include "gui/base/DialogSeam.h"
#include "gui/base/ViewRegistry.h"
#include "gui/events/EventLogPanel.h"
#include "gui/events/StatisticDlg.h"

namespace {

void RegisterLogAndStatisticViews(ViewRegistry& registry) {
    registry.Register(PAGE_MONITOR | PAGE_TRACE_FILE, "Events", [](const ViewPlace& place) {
        return MadeView{new EventPanel(place.parent, place.page)};
    });
    DialogSeam::SetPickStatistic(
        [](wxWindow* parent, const wxString& title, IRegisterMgr* registry, PersistentID& statistic) {
            StatisticDlg dialog(parent, title, registry, &statistic);
            if (dialog.ShowModal() != wxID_OK) {
                return false;
            }
            statistic = dialog.GetPersistentID();
            return true;
        });
}

}  // namespace
// --- end of statistic picker and event log ----------------------------------

void RegisterEventViews(ViewRegistry& registry) {
    RegisterLogAndStatisticViews(registry);
}
