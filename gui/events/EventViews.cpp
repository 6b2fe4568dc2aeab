// The events folder's registration: its views and the dialogs it installs
// behind the dialog hooks.
#include "gui/base/ViewFolders.h"

void RegisterEventViews(ViewRegistry&) {
}
