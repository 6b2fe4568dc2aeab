// The events folder's registration: its views and the dialogs it installs
// behind the dialog hooks.
#include "gui/base/DialogSeam.h"
#include "gui/base/ViewFolders.h"
#include "gui/events/EventFrame.h"

void RegisterEventViews(ViewRegistry&) {
    // The event manager window behind the main frame's Tools command.
    DialogSeam::SetShowEventManager([](wxWindow* parent) { EventFrame::Show(parent); });
}
