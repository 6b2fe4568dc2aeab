/*
 * Works out the matrix map's choices, sizes, positions and texts from plain values, keeping no
 * state between calls. Ranking takes two steps: MatrixNodeStatistic yields a host's key, then
 * SelectShownHosts partitions the copied keys. The geometry hangs on the node's side of the centre
 * x: the label goes to the outer side and the self-loop to the inner one, so they do not overlap.
 * Label box and drag limit share the same gap.
 */
#include "gui/hosts/MatrixMapRules.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>

#include "gui/base/SharedHelpers.h"
#include "probecore/include/IGeneralConfig.h"

namespace {
constexpr uint64_t kOneSecondNs = 1000000000;
constexpr int kSmallestRadius = 2;
constexpr int kLargestRadius = 6;
constexpr int kLabelGap = 10;
}  // namespace

uint64_t MatrixNodeStatistic(int32_t showCondition, const MatrixHostCounters& counters) {
    if (showCondition == MatrixShowBytes) {
        return counters.bytesIn + counters.bytesOut;
    }
    return counters.packetsIn + counters.packetsOut;
}

void SelectShownHosts(std::vector<MatrixRankEntry>& entries, size_t shown, bool highest) {
    if (shown >= entries.size()) {
        return;
    }
    // Equal keys fall back to the index, which makes the order strict and the chosen set
    // repeatable; without it, hosts tied at the cut could differ from call to call.
    const auto before = [highest](const MatrixRankEntry& a, const MatrixRankEntry& b) {
        if (a.key != b.key) {
            return highest ? a.key > b.key : a.key < b.key;
        }
        return a.index < b.index;
    };
    std::nth_element(entries.begin(), entries.begin() + long(shown), entries.end(), before);
}

// With the host list at 5 s, a recent line seen at 4.2 s is active and one seen at exactly 4 s is
// not.
bool IsActiveLine(bool recent, uint64_t lastSeen, uint64_t hostListTime) {
    // lastSeen > hostListTime - 1 s, where the subtraction would wrap below 1 s.
    return recent && (hostListTime < kOneSecondNs || lastSeen > hostListTime - kOneSecondNs);
}

int MatrixNodeRadius(uint64_t bytesSent, uint64_t largestBytesSent) {
    if (largestBytesSent == 0) {
        return kSmallestRadius;
    }
    const double share = std::min(double(bytesSent) / double(largestBytesSent), 1.0);
    // Adding 0.5 before the cast rounds to the nearest pixel: a share of 0.9 gives 3.6 + 2 + 0.5 =
    // 6.1, so 6.
    const int radius = int(share * (kLargestRadius - kSmallestRadius) + kSmallestRadius + 0.5);
    return std::clamp(radius, kSmallestRadius, kLargestRadius);
}

MapPoint SelfLoopCentre(MapPoint node, int cx) {
    return {node.x > cx ? node.x - kSelfLoopRadius : node.x + kSelfLoopRadius, node.y};
}

MatrixLabelBox LabelBoxFor(MapPoint node, int cx, int virtualWidth, int charHeight) {
    MatrixLabelBox box;
    box.y = node.y - charHeight / 2;
    box.height = charHeight;
    if (node.x > cx) {
        box.x = node.x + kLabelGap;
        // The box includes the pixel at the right edge: node x 400 in a width of 500 gives x 410
        // and width 91. Close to the edge the width stops at 0 instead of going negative.
        box.width = std::max(virtualWidth - node.x - (kLabelGap - 1), 0);
    } else {
        box.x = 0;
        box.width = std::max(node.x - (kLabelGap - 1), 0);
        box.rightAligned = true;
    }
    return box;
}

bool DraggedNodeFits(MapPoint point, int labelWidth, int labelHeight, int virtualWidth, int virtualHeight) {
    // Both sides are tested because the label changes sides when the node crosses the centre. A
    // label 60 wide in a width of 500 allows x from 70 to 430.
    return point.x >= labelWidth + kLabelGap && point.x <= virtualWidth - (labelWidth + kLabelGap) &&
           point.y >= labelHeight && point.y <= virtualHeight - labelHeight;
}

wxString MatrixHostTooltip(const Address& address, const wxString& name, const MatrixHostCounters& counters) {
    const wxString gap = ":  ";
    const wxString addressLabel = address.kind == Address::MAC ? _("MAC Address") : _("IP Address");
    return addressLabel + gap + FormatAddress(address) + "\r\n" + _("Host Name") + gap + name + "\r\n" +
           _("Packets Sent") + gap + FormatCount64(counters.packetsOut) + "\r\n" + _("Packets Received") +
           gap + FormatCount64(counters.packetsIn) + "\r\n" + _("Bytes Sent") + gap +
           FormatByteSize(counters.bytesOut) + "\r\n" + _("Bytes Received") + gap +
           FormatByteSize(counters.bytesIn);
}
