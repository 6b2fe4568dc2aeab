// The shell's own views, registered like any view folder's.
#include "gui/base/CapturePageContext.h"
#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"
#include "gui/shell/CaptureStatusPnl.h"

// The cast is unchecked, so it relies on a PAGE_CAPTURE place carrying a CapturePageContext; with
// no page, the panel is built on a null capture object.
void RegisterShellViews(ViewRegistry& registry) {
    registry.Register(PAGE_CAPTURE, "Capture Status", [](const ViewPlace& place) {
        auto* page = static_cast<CapturePageContext*>(place.page);
        return MadeView{new CaptureStatusPnl(place.parent, page ? page->GetCaptureObj() : nullptr)};
    });
}
