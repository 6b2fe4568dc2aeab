// The events folder's registration: its views and the dialogs it installs
// behind the dialog hooks.
#include "gui/base/DialogSeam.h"
#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"
#include "gui/events/EventFrame.h"
#include "gui/events/EventLogPanel.h"
#include "gui/events/StatisticDlg.h"

void RegisterEventViews(ViewRegistry& registry) {
    // The event log: the "Events" view of the monitor and trace-file pages.
    registry.Register(PAGE_MONITOR | PAGE_TRACE_FILE, "Events", [](const ViewPlace& place) {
        return MadeView{new EventPanel(place.parent, place.page)};
    });
    // The event manager window behind the main frame's Tools command.
    DialogSeam::SetShowEventManager([](wxWindow* parent) { EventFrame::Show(parent); });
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
