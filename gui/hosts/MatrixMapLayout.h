#pragma once

// Where the matrix map puts its nodes: the ellipse inscribed in the map's virtual
// area, cut into places ("slots") at the two ends of horizontal rows 15 pixels
// apart. New hosts take free slots spread over the ellipse (the middle row, then
// the rows that best fill the gaps), so a few hosts use the whole height; a host keeps its
// slot from one placement pass to the next while it stays shown; a node the user
// dropped docks into a free slot within 6 pixels of the drop, else keeps its place
// relative to the virtual size. Works on host addresses only: no statistics, no
// drawing, no window. Owned by its map; GUI thread only.
//
// Invariant: every slot is either free or held by exactly one host (in the current
// or the previous positions), and a host has at most one entry across the current,
// previous and relative positions.

#include <cstdint>
#include <memory>
#include <set>
#include <sparsehash/dense_hash_map>
#include <string>
#include <vector>

#include "basekit/Address.h"
#include "basekit/AddressHash.h"

struct MatrixConfig;

// One place on the ellipse: row 0 runs through the centre, negative rows lie
// above it, positive below; left or right end of the row.
struct MatrixSlot {
    int row = 0;
    bool left = false;

    bool operator==(const MatrixSlot&) const = default;
};

// The order in which free slots are handed out: by the rank of |row|, then the row
// above before the row below, then right before left. rank[k] is the place of rows
// k and -k in the order (null or rows past its end: |row| itself, the middle row
// outwards); shared so that the set holding the order may be copied.
struct MatrixSlotOrder {
    std::shared_ptr<const std::vector<int>> rank;

    bool operator()(const MatrixSlot& a, const MatrixSlot& b) const;
};

// Ranks for rows 0..rows-1 at pitch pixels on an ellipse of vertical radius ry:
// row 0 first, then each time the row whose angle on the ellipse lies farthest
// from the rows already ranked (the top counted by the gap between its two ends),
// so that the first few hosts stand spread around the whole ellipse.
std::vector<int> SpreadRowRanks(size_t rows, int pitch, int ry);

// A pixel of the virtual area.
struct MapPoint {
    int x = 0;
    int y = 0;

    bool operator==(const MapPoint&) const = default;
};

// A position as fractions of the virtual width and height.
struct RelativePosition {
    float x = 0;
    float y = 0;
};

// radius² > squared distance of point and centre: a point on the circle is outside.
bool IsInsideCircle(MapPoint point, int radius, MapPoint centre);

class MatrixMapLayout {
public:
    static constexpr int kMarginX = 160;
    static constexpr int kMarginY = 10;
    static constexpr int kRowPitch = 15;
    static constexpr int kDockRadius = 6;
    static constexpr int kMinWidth = 600;
    static constexpr int kMinHeight = 300;
    // The largest width or height the toolkit draws.
    static constexpr int kMaxSize = 32767;

    // The virtual size for hostCount shown hosts in a client area of clientWidth by
    // clientHeight: max(client, 600) wide, max(client, 300, ((n + 8) / 2) * 15 + 20)
    // high, both at most kMaxSize. Below kMaxSize the height leaves at least n slots.
    struct Size {
        int width = 0;
        int height = 0;
        bool operator==(const Size&) const = default;
    };
    static Size VirtualSize(uint64_t hostCount, int clientWidth, int clientHeight);
    // Slots a layout of that height has: 4N + 2 for rows 0 to N (0 without rows).
    static size_t SlotCountForHeight(int height);

    // settings: read for its tight-mode flag at every SetSize; not owned, outlives
    // the layout.
    explicit MatrixMapLayout(const MatrixConfig* settings);

    // Recomputes centre, radii and row half widths. A change of the vertical
    // radius rebuilds the slots: all become free and the current positions are
    // dropped (relative positions stay); otherwise hosts keep their slots, which
    // follow the new half widths sideways.
    void SetSize(int width, int height);
    MapPoint GetSlotPosition(const MatrixSlot& slot) const;

    // One placement pass: SwapPositionStores, TakePreviousPosition for each shown
    // host, ReleasePrevious, then TakeFreeSlot for those still without a place.
    void SwapPositionStores();
    // The host's place from the last pass (moved into the current positions) or
    // from its relative position; false when it has neither.
    bool TakePreviousPosition(const Address& host, MapPoint& out);
    // The best free slot for host; false when none is free.
    bool TakeFreeSlot(const Address& host, MapPoint& out);
    // Frees the slots of hosts not placed again in this pass.
    void ReleasePrevious();
    // Frees every slot (a reset); relative positions stay.
    void ReleaseAll();

    // Takes host out of the layout before it is dragged.
    void RemoveNode(const Address& host);
    // The free slot nearest point's row on point's side (left when x <= cx).
    bool FindDockingSlot(MapPoint point, MatrixSlot& out) const;
    bool GetDockingPosition(MapPoint point, MapPoint& out) const;
    // Places a dropped node: into the docking slot when point lies within
    // kDockRadius of it, else at point relative to the virtual size. Any place the
    // host had before is released first.
    void DropNode(const Address& host, MapPoint point);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    MapPoint GetCentre() const { return {m_cx, m_cy}; }
    int GetRadiusX() const { return m_rx; }
    int GetRadiusY() const { return m_ry; }
    const std::vector<int>& GetHalfWidths() const { return m_halfWidths; }
    size_t GetSlotCount() const { return m_halfWidths.empty() ? 0 : 4 * m_halfWidths.size() - 2; }
    size_t GetFreeSlotCount() const { return m_free.size(); }
    bool IsFree(const MatrixSlot& slot) const { return m_free.count(slot) != 0; }
    // The host's slot in the current positions.
    bool FindCurrentSlot(const Address& host, MatrixSlot& out) const;
    bool HasRelativePosition(const Address& host) const { return m_relative.count(host) != 0; }
    // False with the reason when the invariant above does not hold (tests).
    bool CheckInvariant(std::string* why) const;

private:
    using SlotMap = google::dense_hash_map<Address, MatrixSlot, AddressHash>;
    using RelativeMap = google::dense_hash_map<Address, RelativePosition, AddressHash>;

    static void InitMap(SlotMap& map);
    bool SlotExists(const MatrixSlot& slot) const;
    void ReleaseSlots(SlotMap& map);

    const MatrixConfig* m_settings;
    int m_width = 0;
    int m_height = 0;
    int m_cx = 0;
    int m_cy = 0;
    int m_rx = 0;
    int m_ry = 0;
    std::vector<int> m_halfWidths;  // element k: rows k and -k
    std::set<MatrixSlot, MatrixSlotOrder> m_free;
    SlotMap m_current;
    SlotMap m_previous;
    RelativeMap m_relative;
};
