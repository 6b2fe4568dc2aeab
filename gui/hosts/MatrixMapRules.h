#pragma once

// The decisions of the matrix map that need no window: which hosts are shown,
// how big a node is, which lines stand out, where labels and self-loops go and
// what a host's tooltip says. The map (MatrixMap.h) draws what these decide.
// Pure functions; the tooltip text is translated, so GUI thread for that one.

#include <wx/string.h>

#include <cstdint>
#include <vector>

#include "basekit/Address.h"
#include "gui/hosts/MatrixMapLayout.h"

// The counters of one host, copied once from its record.
struct MatrixHostCounters {
    uint64_t packetsIn = 0;
    uint64_t packetsOut = 0;
    uint64_t bytesIn = 0;
    uint64_t bytesOut = 0;
};

// The node statistic a host is ranked by: total bytes for MatrixShowBytes, total
// packets for MatrixShowPackets and for any value out of range (the default).
uint64_t MatrixNodeStatistic(int32_t showCondition, const MatrixHostCounters& counters);

// One host to rank: its statistic, copied, and where it stands in the map's list.
struct MatrixRankEntry {
    uint64_t key = 0;
    uint32_t index = 0;
};
// Moves the shown entries to the front: with shown below entries.size(), the first
// shown entries are those with the highest keys (highest) or the lowest, ties going
// to the lower index; the order among them and behind them is unspecified. A
// partial selection over the copied keys: values moving underneath cannot upset it.
void SelectShownHosts(std::vector<MatrixRankEntry>& entries, size_t shown, bool highest);

// A conversation line stands out while the last poll found new data and the
// conversation was seen less than one second before the host list's last update.
// Written without subtraction so it cannot wrap near time 0.
bool IsActiveLine(bool recent, uint64_t lastSeen, uint64_t hostListTime);
constexpr int kActiveLineWidth = 2;
constexpr int kNormalLineWidth = 1;

// The radius of a host's circle from its bytes sent against the largest bytes
// sent: 2 to 6 pixels, 2 when the largest is 0.
int MatrixNodeRadius(uint64_t bytesSent, uint64_t largestBytesSent);

// A host talking to itself gets a loop circle of this radius on the inner side of
// its node: left of a node right of the centre (x > cx), else right of it.
constexpr int kSelfLoopRadius = 20;
MapPoint SelfLoopCentre(MapPoint node, int cx);

// The box a node's label is drawn in: one character high, centred on the node's y;
// right of a node right of the centre (from x + 10 to the right edge, text
// left-aligned), else from 0 to x - 10 (text right-aligned).
struct MatrixLabelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool rightAligned = false;
};
MatrixLabelBox LabelBoxFor(MapPoint node, int cx, int virtualWidth, int charHeight);

// Whether a dragged node may move to point: its label must stay inside the
// virtual area on either side.
bool DraggedNodeFits(MapPoint point, int labelWidth, int labelHeight, int virtualWidth, int virtualHeight);

// The six-line tooltip of a host (lines joined by "\r\n"): its address, name,
// packets sent and received, bytes sent and received.
wxString MatrixHostTooltip(const Address& address, const wxString& name, const MatrixHostCounters& counters);
