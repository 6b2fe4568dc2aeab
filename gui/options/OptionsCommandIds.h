#pragma once

// The ids of the options dialog's pages and controls, inside the range of
// IdOwner::Options. Each page numbers its own controls from its block; the
// standard buttons (OK, Cancel, Help, Reset to Default, Up, Down, Add, Edit,
// Delete) keep their wx ids.

#include "gui/base/CommandIds.h"

enum OptionsCommandId {
    // Analysis modules page
    ID_OPT_MODULE_PROTOCOLS = CommandIdBase(IdOwner::Options),
    ID_OPT_MODULE_IP_HOST_COUNT,
    ID_OPT_MODULE_IP_MATRIX_COUNT,
    ID_OPT_MODULE_MAC_HOST_COUNT,
    ID_OPT_MODULE_MAC_MATRIX_COUNT,
    ID_OPT_MODULE_VLAN_COUNT,
    // Decode page
    ID_OPT_DECODE_COLOURS,
    ID_OPT_DECODE_COLUMNS,
    // Matrix map page: eight colours in the order of MatrixColourFields, then the two choices
    ID_OPT_MATRIX_COLOUR_FIRST,
    ID_OPT_MATRIX_COLOUR_LAST = ID_OPT_MATRIX_COLOUR_FIRST + 7,
    ID_OPT_MATRIX_RANKING,
    ID_OPT_MATRIX_STATISTIC,
    // Graphs page: six colours in the order of PlotColourFields
    ID_OPT_GRAPH_FULL_NAME,
    ID_OPT_GRAPH_LEGEND,
    ID_OPT_GRAPH_COLOUR_FIRST,
    ID_OPT_GRAPH_COLOUR_LAST = ID_OPT_GRAPH_COLOUR_FIRST + 5,
    ID_OPT_GRAPH_MANAGER,
    // Events page
    ID_OPT_EVENT_TEST,
    ID_OPT_EVENT_ACTIONS,
    ID_OPT_EVENT_PENDING,
    ID_OPT_EVENT_MAX_EVENTS,
    ID_OPT_EVENT_FULL,
    ID_OPT_EVENT_INTERVAL,
    ID_OPT_EVENT_TRACE,
    // Warnings page
    ID_OPT_WARNING_LIST,
    ID_OPT_WARNING_ENABLE_ALL,
    ID_OPT_WARNING_DISABLE_ALL,
    // Language page
    ID_OPT_LANGUAGE_LIST,
    // Others page
    ID_OPT_OTHERS_FILES,
    ID_OPT_OTHERS_FONT,
    ID_OPT_OTHERS_RESOLVE,
    ID_OPT_OTHERS_MAXIMIZE,
    ID_OPTIONS_NEXT,  // the next free id of the dialog
};

static_assert(CommandIdInRange(IdOwner::Options, ID_OPTIONS_NEXT), "options ids leave their range");
