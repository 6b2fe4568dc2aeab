#pragma once

#include "gui/base/CommandIds.h"

// Command ids of the main frame's menus, tools and accelerators, from the shell's
// range; the toolkit's standard ids where one exists.
enum MainFrameId {
    ID_RECENT_FILE_FIRST = CommandIdBase(IdOwner::Shell),
    ID_RECENT_FILE_LAST = ID_RECENT_FILE_FIRST + 19,
    ID_RECENT_EMPTY,
    ID_SWITCH_ADAPTER,
    ID_SHOW_TOOLBAR,
    ID_SHOW_STATUSBAR,
    ID_RESET_ALL,
    ID_START_CAPTURE,
    ID_STOP_CAPTURE,
    ID_CAPTURE_OPTIONS,
    ID_FILTERS,
    ID_GRAPHS,
    ID_PROTOCOLS,
    ID_OPTIONS,
    ID_EVENTS,
    ID_NAME_TABLE,
    ID_VISIT_WEB_SITE,
    ID_PAGE_NOTEBOOK,
    ID_DROPPED_FILE,
    ID_SAVE_COUNTERS,
    ID_POST_ANALYSIS,
    ID_PAGE_VIEWS,  // the notebook of views of every page panel
    // The shell's dialogs' controls.
    ID_ADAPTER_TREE,
    ID_ADAPTER_PROMISCUOUS,
    ID_CAPTURE_DIALOG_FIRST,
    ID_CAPTURE_DIALOG_LAST = ID_CAPTURE_DIALOG_FIRST + 9,
    ID_MAIN_FRAME_LAST = ID_CAPTURE_DIALOG_LAST
};
static_assert(CommandIdInRange(IdOwner::Shell, ID_MAIN_FRAME_LAST));
