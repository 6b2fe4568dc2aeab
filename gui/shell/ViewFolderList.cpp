/*
 * Runs the registration function of each view folder against the one shared registry, guarded by a
 * static flag.
 */
#include "gui/shell/ViewFolderList.h"

#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"

void RegisterViewFolders() {
    static bool registered = false;
    if (registered) {
        return;
    }
    // Set before the registrations run, so a nested call would return at once.
    registered = true;
    ViewRegistry& registry = ViewRegistry::Instance();
    // One line per view folder (declared in gui/base/ViewFolders.h).
    RegisterShellViews(registry);
    RegisterPacketViews(registry);
    RegisterHostViews(registry);
    RegisterOverviewViews(registry);
    RegisterOptionViews(registry);
    RegisterFilterViews(registry);
    RegisterEventViews(registry);
}
