// The packet folder's views, registered with the program's view registry.
#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"
#include "gui/packet/PacketPanel.h"

void RegisterPacketViews(ViewRegistry& registry) {
    // The capture page's list follows the running capture; a trace file's is fixed.
    registry.Register(PAGE_CAPTURE | PAGE_TRACE_FILE, "Packets", [](const ViewPlace& place) {
        return MadeView{new PacketPanel(place.parent, place.page, place.kind == PAGE_CAPTURE)};
    });
}
