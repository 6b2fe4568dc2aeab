#pragma once

// Ids of the graph views' windows and commands: the plot panel's tools, the graph
// tree and the graph component's menu entries. They take the upper part of the
// overview folder's range, so the overview pages' own ids (from the start of the
// range) never meet them.

#include "gui/base/CommandIds.h"

enum GraphCommandId {
    ID_GRAPH_FIRST = CommandIdBase(IdOwner::Overview) + 300,
    // The plot panel's toolbar.
    ID_PLOT_ZOOM_CHOICE = ID_GRAPH_FIRST,
    ID_PLOT_CURVE,
    ID_PLOT_BAR,
    ID_PLOT_PIE,
    ID_PLOT_SAVE,
    ID_PLOT_OPTIONS,
    ID_PLOT_PAUSE,
    ID_PLOT_ZOOM_IN,
    ID_PLOT_ZOOM_OUT,
    ID_PLOT_INFO,
    ID_PLOT_TOOLBAR,
    // The graph panel's tree.
    ID_GRAPH_TREE,
    // The graph component's menu entries.
    ID_GRAPH_COMPONENT_CURVE,
    ID_GRAPH_COMPONENT_BAR,
    ID_GRAPH_COMPONENT_PIE,
    ID_GRAPH_COMPONENT_SETTING,
    ID_GRAPH_LAST = ID_GRAPH_COMPONENT_SETTING,
};
static_assert(CommandIdInRange(IdOwner::Overview, ID_GRAPH_LAST), "graph ids leave the overview range");
