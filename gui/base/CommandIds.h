#pragma once

// The program's one allocation of window and command ids. A command event or an
// update-UI event that a window does not answer climbs to its parents up to the
// main frame, so two owners using one number answer each other's tools. Each
// owner therefore numbers its ids inside a range of its own:
//
//     enum PacketCommandId { ID_PACKET_LIST = CommandIdBase(IdOwner::Packet), ... };
//
// and checks at compile time that it stays inside (static_assert with
// CommandIdInRange on its last id). A new owner appends itself to IdOwner before
// Count; the ranges of the others do not move.
//
// Left outside the ranges: the toolkit's standard ids (wxID_COPY, wxID_SAVEAS ...,
// 4999-5999), which every owner may use for the standard meaning, and the widget
// kit's own ids (6100-7099: gui/kit/ListExport.h, gui/kit/EditToolBar.h),
// which the kit numbers itself because it includes nothing of this floor.
// Controls inside a dialog may be numbered freely: a dialog stops the climb of
// events (wxWS_EX_BLOCK_EVENTS), so its ids meet no other owner's.
// Ranges start at 10000 and end below 32767; wx's automatic ids are negative.

enum class IdOwner : int {
    Base,      // the base floor's own windows (DisabledPanel)
    Shell,     // main frame, its dialogs, status bar and page panels
    Packet,    // packet pane, its list, tree, hex view, find dialog, QQ accounts
    Hosts,     // host lists, applications, conversations
    Overview,  // overview, dashboards, charts, matrix map
    Filters,   // filter manager and editors
    Events,    // events, event log
    Options,   // options dialog
    Names,     // name table and protocol manager
    Count
};

// Ids an owner may use: CommandIdBase(owner) up to CommandIdBase(owner) + kCommandIdRange - 1.
constexpr int kCommandIdFirst = 10000;
constexpr int kCommandIdRange = 500;

constexpr int CommandIdBase(IdOwner owner) {
    return kCommandIdFirst + static_cast<int>(owner) * kCommandIdRange;
}

constexpr bool CommandIdInRange(IdOwner owner, int id) {
    return id >= CommandIdBase(owner) && id < CommandIdBase(owner) + kCommandIdRange;
}

// The owner of id; IdOwner::Count for an id outside every range.
constexpr IdOwner CommandIdOwner(int id) {
    const int slot = id < kCommandIdFirst ? -1 : (id - kCommandIdFirst) / kCommandIdRange;
    return slot >= 0 && slot < static_cast<int>(IdOwner::Count) ? static_cast<IdOwner>(slot) : IdOwner::Count;
}

static_assert(CommandIdBase(IdOwner::Count) <= 32767, "ids must fit the toolkit's positive range");
