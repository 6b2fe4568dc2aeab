#pragma once

// The registration function of each view folder. A folder defines its own in one
// file of its own (gui/packet/PacketViews.cpp) and registers every view it holds
// there; the shell calls them all from its one list (RegisterViewFolders in
// gui/shell/ViewFolderList.cpp) without including any folder. A new folder adds
// one declaration here and one line to that list.
//
// Why functions and not self-registering static objects: the folders are static
// libraries, and the linker drops an object file that nothing references, taking
// its static registrar with it. The call from the shell's list is the reference
// that keeps each folder's views in the program.

class ViewRegistry;

// The shell's own views of the capture page ("Capture Status").
void RegisterShellViews(ViewRegistry& registry);
// gui/packet: "Packets" on the capture and trace-file pages.
void RegisterPacketViews(ViewRegistry& registry);
// gui/hosts: "Layered View" on the monitor and trace-file pages.
void RegisterHostViews(ViewRegistry& registry);
// gui/overview: "Overview" on the monitor and trace-file pages.
void RegisterOverviewViews(ViewRegistry& registry);
// gui/options: the name table window (a dialog hook, no pane).
void RegisterOptionViews(ViewRegistry& registry);
// gui/filters: the filter editor, picker and manager behind the dialog seam.
void RegisterFilterViews(ViewRegistry& registry);
// gui/events: the event manager, the event editors and the event log.
void RegisterEventViews(ViewRegistry& registry);
