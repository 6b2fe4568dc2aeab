#pragma once

// The matrix map: the hosts of one layer as nodes on an ellipse, their
// conversations as lines between them, live. On each refresh of its page it reads
// the hosts and conversations the engine added since the last one, ranks the hosts
// (at most the configured number, the highest or the lowest by the node
// statistic), places them through its MatrixMapLayout and repaints. Lines of
// conversations seen in the last second of traffic stand out. Pointing at a label
// shows the host's counters, a click selects it, a drag moves its node to a free
// slot or anywhere. The picture is drawn into a back buffer only when something
// changed, and only the part that is painted (at 1000 nodes the picture is ten
// windows high); a paint copies only the visible part of it and draws hover, drag
// and selection over that.
//
// Templates over NET_MATRIX_TRAIT (IP hosts and conversations) and
// PHY_MATRIX_TRAIT (MAC). The host and conversation records belong to the engine
// and are held in RecordCursors: once the engine cleared either list, the map
// drops them, whatever state it is in, before it reads, ranks, paints or points
// at a host. GUI thread only.

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/scrolwin.h>

#include <map>
#include <memory>
#include <vector>

#include "basekit/Address.h"
#include "gui/base/RecordCursor.h"
#include "gui/hosts/MatrixMapLayout.h"
#include "gui/hosts/MatrixMapRules.h"
#include "probecore/include/MatrixTraits.h"

class NameResolver;
class PageContext;
class UpdateEvent;
class wxDC;
class wxMouseCaptureLostEvent;
class wxMouseEvent;
class wxSizeEvent;
struct MatrixConfig;

// What the conversation lines are drawn on: the map's device context, or a
// recorder in tests. Pens come as stored colours (0x00BBGGRR) and pixel widths.
class MatrixLinePainter {
public:
    virtual ~MatrixLinePainter() = default;
    virtual void SetLinePen(uint32_t bgr, int width) = 0;
    virtual void Line(MapPoint from, MapPoint to) = 0;
    virtual void Circle(MapPoint centre, int radius) = 0;
};

// Addresses ordered by kind, then raw bytes: the order nodes are drawn and hit in.
struct AddressBytesLess {
    bool operator()(const Address& a, const Address& b) const {
        return a.kind != b.kind ? a.kind < b.kind : a.bytes.view() < b.bytes.view();
    }
};

template <class Trait>
class MatrixMap : public wxScrolledWindow {
public:
    using Host = typename Trait::Host;
    using Pair = typename Trait::Matrix;
    using HostView = typename Trait::HostView;
    using PairView = typename Trait::MatrixView;

    // Drag states.
    enum { DRAG_IDLE = 0, DRAG_ARMED = 1, DRAG_MOVING = 2 };
    // Lines are anti-aliased only up to this many shown nodes.
    static constexpr size_t kSmoothLinesUpTo = 100;

    // page: registered with for its UpdateEvents; its engine's name resolver labels
    // the nodes (null page or engine: address texts). hosts and pairs: the engine's
    // lists, null when there is no engine (the map then stays empty). settings: the
    // panel's copy, read at every use; not owned, outlives the map.
    MatrixMap(wxWindow* parent, PageContext* page, const HostView* hosts, const PairView* pairs,
              const MatrixConfig* settings, wxWindowID id = wxID_ANY);
    ~MatrixMap() override;

    // The virtual size for the shown hosts and the client area; when it changed (or
    // force), the scroll area, the back buffer and the layout follow. True when the
    // size changed.
    bool UpdateVirtualSize(bool force);
    // After a change of the host limit, of tight mode or of the shown map: ranks the
    // known hosts against the limit, forces the size and redraws.
    void ApplyHostLimit();
    // Chooses the shown hosts: the first GetNodeCount() of the host list (none
    // when the engine cleared the lists since they were read).
    void RankHosts();
    // The back buffer is drawn again at the next paint.
    void Redraw();
    void SetPaused(bool paused) { m_paused = paused; }
    bool IsPaused() const { return m_paused; }
    // Kind NONE with the byte "E" (EmptyAddressKey) when none.
    Address GetSelectedAddress() const { return m_selected; }
    bool HasSelection() const { return m_selected.kind != Address::NONE; }
    // Draws the whole virtual area into a picture of type and writes it to path.
    bool SaveImage(const wxString& path, wxBitmapType type);

    // Reads what the engine added; true when something is to be drawn anew.
    bool Poll();
    // Forgets every record (the engine is freeing them), ends a drag, frees the slots.
    void Reset();
    // Draws the part area (virtual coordinates) of the map on dc, which maps
    // virtual coordinates to its own (a prepared paint DC, or a picture's DC).
    void DrawMap(wxDC& dc, const wxRect& area);
    // The conversation lines between shown nodes, in list order.
    void DrawLinks(MatrixLinePainter& painter) const;

    size_t GetNodeCount() const { return m_nodeCount; }
    size_t GetHostCount() const { return m_hosts.Count(); }
    size_t GetPairCount() const { return m_pairs.Count(); }
    // Shown hosts that found no place because the map cannot grow any more.
    size_t GetLeftOutCount() const { return m_leftOut; }
    // The hosts read, in ranked order; none once the lists were cleared since.
    std::vector<const Host*> GetHosts() const {
        return m_hosts.Current() ? m_hosts.Held() : std::vector<const Host*>();
    }
    // The node of host as last placed: its centre and its label's rectangle.
    bool FindNode(const Address& host, MapPoint& centre, wxRect& label) const;
    std::vector<Address> GetShownAddresses() const;
    Address GetHoveredAddress() const { return m_hovered; }
    int GetDragState() const { return m_dragState; }
    bool IsRecent() const { return m_recent; }
    bool IsDirty() const { return m_dirty; }
    uint64_t GetLargestBytesSent() const { return m_largestBytesSent; }
    const MatrixMapLayout& GetLayout() const { return m_layout; }
    wxSize GetVirtualArea() const { return wxSize(m_width, m_height); }
    wxString GetHostTooltip(const Host& host) const;

private:
    struct Node {
        MapPoint centre;
        wxRect label;
        Address address;
        const Host* host = nullptr;  // one of m_hosts: read through HostOf
    };
    using NodeMap = std::map<Address, Node*, AddressBytesLess>;
    // A host's label as last measured.
    struct LabelText {
        wxString name;
        int boxWidth = 0;
        wxString shown;  // name, cut to the box
        wxSize extent;
        bool measured = false;
    };

    void OnDraw(wxDC& dc) override;
    void OnSize(wxSizeEvent& event);
    void OnUpdate(UpdateEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    // Draws area of the back buffer anew; a dirty map places its hosts first.
    void RedrawBackBuffer(const wxRect& area);
    // Places the first GetNodeCount() hosts; the number of those left without a place.
    size_t PlaceNodes();
    // Measures every node's label; draws what meets area.
    void DrawNodes(wxDC& dc, const wxRect& area);
    // area: draws only what meets it; null draws the whole node.
    wxRect DrawNode(wxDC& dc, Node& node, const wxRect* area);
    // The label's rectangle and its text as shown (cut to the box).
    wxRect LabelRect(wxDC& dc, const Node& node, wxString& shown);
    wxRect DrawLabel(wxDC& dc, const Node& node);
    // The lines that meet area.
    void DrawLinks(MatrixLinePainter& painter, const wxRect& area) const;
    void DrawNodeLinks(MatrixLinePainter& painter, const Node& node) const;
    // visit(pair, a, b) for each conversation held, in list order, with its ends
    // read once; none once the lists were cleared since they were read.
    template <class Visit>
    void ForEachPair(Visit visit) const;
    void DrawOverlay(wxDC& dc, const wxRect& area);
    wxString NameOf(const Address& address) const;
    Node* FindNodeAt(const wxPoint& point) const;
    const Node* NodeOf(const Address& address) const;

    void BeginDrag(const wxPoint& point);
    bool MoveDraggedNode(const wxPoint& point);
    void EndDrag();
    // A drag is dropped where it is (capture lost) or given up (reset).
    void StopDrag(bool drop);

    Node* AcquireNode();
    void ClearNodes();
    // Reset when the engine cleared either list since the map read it; true then.
    bool ForgetIfCleared();
    // The node's host record; null once the lists were cleared since.
    const Host* HostOf(const Node& node) const { return m_hosts.Current() ? node.host : nullptr; }

    const MatrixConfig* m_settings;
    NameResolver* m_resolver = nullptr;

    RecordCursor<const Host, HostView> m_hosts;  // ranked once there are more than the limit
    RecordCursor<const Pair, PairView> m_pairs;
    uint64_t m_lastUpdate = 0;
    uint64_t m_largestBytesSent = 0;
    bool m_recent = false;
    size_t m_nodeCount = 0;
    size_t m_leftOut = 0;

    NodeMap m_nodes;
    std::map<Address, LabelText, AddressBytesLess> m_labels;  // hosts drawn since the last reset
    std::vector<std::unique_ptr<Node>> m_pool;  // every node record
    std::vector<Node*> m_freeNodes;
    Address m_hovered;
    Address m_selected;
    int m_dragState = DRAG_IDLE;
    Node* m_dragNode = nullptr;
    bool m_paused = false;

    int m_width = 0;
    int m_height = 0;
    wxBitmap m_back;
    bool m_dirty = true;
    wxRect m_current;  // the part of m_back that shows the picture; the rest is stale
    bool m_resolution = true;
    wxFont m_font;
    int m_charHeight = 0;
    MatrixMapLayout m_layout;
};
