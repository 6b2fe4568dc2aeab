/*
 * Instantiates the shared event list code for packet events and supplies what is particular to
 * them: the name length an editor accepts and the ranges checked for three of an event's fields.
 */
#include "probecore/config/PktEventConfigLocal.h"

#include "probecore/config/EventArchive.h"
#include "probecore/config/EventListConfigImpl.h"
#include "probecore/include/EditableName.h"

template class EventListConfig<PktEventConfigLocal, IPktEventConfig, PacketEvent>;

bool IPktEventConfig::IsEditable(const PacketEvent& event) {
    return IsEditableName(event.name, kMaxNameLength);
}

void PktEventConfigLocal::CheckRanges(const std::string& path, PacketEvent& event) {
    EventArchive::CheckSeverity(path, "event.severity", event.severity);
    ConfigArchive::Clamp(path, "event.belongsTo", event.belongsTo, 0, 2);
    EventArchive::CheckActionKind(path, "event.actionKind", event.actionKind);
}
