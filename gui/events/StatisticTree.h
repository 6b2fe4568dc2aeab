#pragma once

// What the statistic picker shows, without a window: the registry of an engine as
// a tree of layers, modules and statistics, flattened in depth-first order (an
// item before its children, children in registry order), and the search over it.
// The dialog makes one tree item per node in this order. Pure data; any thread.

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "probecore/include/PersistentID.h"

class IRegisterMgr;

// The layer item a module is listed under, by its id (LayerOfModule): 0 the
// application layer (1000 and above), 1 net/transport (500 to 999), 2 physical.
int StatisticLayerItem(uint32_t moduleId);

// The message of a Find Next without a match: the typed text in double quotes,
// then "not found in the statistics." (translated).
wxString StatisticNotFoundText(const wxString& typed);

class StatisticTree {
public:
    enum Kind { NODE_LAYER, NODE_MODULE, NODE_STATISTIC };
    struct Node {
        Kind kind = NODE_LAYER;
        int depth = 0;    // 0 layers, 1 modules, 2 statistics
        int parent = -1;  // index of the parent node; -1 for a layer
        wxString text;
        PersistentID pid;  // statistics only
    };

    // The three layers, then the registry's modules under their layers and its
    // statistics under their modules, both in registry order. A statistic whose
    // module is not registered, or whose id does not convert to a PersistentID, is
    // left out. registry may be null: the layers alone.
    explicit StatisticTree(IRegisterMgr* registry);

    const std::vector<Node>& Nodes() const { return m_nodes; }
    // The node of the statistic pid; -1 when the tree does not hold it.
    int Find(const PersistentID& pid) const;
    // Find Next: the first node after from (in the order above, never wrapping
    // round) whose text contains text, both compared in lower case; -1 when none.
    // from -1 searches from the top.
    int FindNext(int from, const wxString& text) const;

private:
    std::vector<Node> m_nodes;
};
