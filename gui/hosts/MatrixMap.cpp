/*
 * Draws an interactive map of hosts and their conversations and keeps it up to date. A page update
 * goes through OnUpdate to Poll, which reads new records and ranks the hosts; the next paint runs
 * DrawMap, which refills the back buffer if it is dirty or lacks the needed area, then lays hover,
 * drag and selection on a copy. Placing happens inside that refill, so m_nodes and the label
 * rectangles used for pointing date from the last drawing. The mouse handlers move one node out of
 * m_nodes into m_dragNode and back. Entry points call ForgetIfCleared before touching records,
 * since the engine may have cleared its lists.
 */
#include "gui/hosts/MatrixMap.h"

#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/settings.h>

#include <algorithm>

#include "gui/base/PageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"
#include "gui/contributes/tooltips.h"
#include "gui/kit/DrawHelpers.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/StoredColour.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/NameResolver.h"

namespace {

constexpr int kScrollRate = 10;
constexpr int kTextMargin = 10;

wxPoint ToPoint(MapPoint p) {
    return wxPoint(p.x, p.y);
}

// The lines on a device context; the brush stays transparent for the loops.
class DcLinePainter : public MatrixLinePainter {
public:
    // Self loops are drawn as circles, which a device context fills with its current brush.
    // Clearing the brush here keeps a loop from painting over the lines beneath it.
    explicit DcLinePainter(wxDC& dc) : m_dc(dc) { m_dc.SetBrush(*wxTRANSPARENT_BRUSH); }
    void SetLinePen(uint32_t bgr, int width) override {
        m_dc.SetPen(wxPen(ColourFromBGR(bgr), width, wxPENSTYLE_SOLID));
    }
    void Line(MapPoint from, MapPoint to) override { m_dc.DrawLine(ToPoint(from), ToPoint(to)); }
    void Circle(MapPoint centre, int radius) override { m_dc.DrawCircle(ToPoint(centre), radius); }

private:
    wxDC& m_dc;
};

}  // namespace

// Sets a pen only when it differs from the last one set. Of external linkage: the
// drawing lambda of MatrixMap<Trait>, of external linkage, holds one.
class PenTracker {
public:
    explicit PenTracker(MatrixLinePainter& painter) : m_painter(painter) {}
    void Use(uint32_t bgr, int width) {
        // m_set forces a pen on the first call, even if the request equals the initial zeros.
        // After that, a run of lines with the same colour and width costs one SetLinePen. The
        // tracker can't see pens set on the painter by others, so nothing else may change the pen
        // while it is in use.
        if (!m_set || bgr != m_bgr || width != m_width) {
            m_painter.SetLinePen(bgr, width);
            m_set = true;
            m_bgr = bgr;
            m_width = width;
        }
    }

private:
    MatrixLinePainter& m_painter;
    bool m_set = false;
    uint32_t m_bgr = 0;
    int m_width = 0;
};

namespace {

template <class Host>
MatrixHostCounters CountersOf(const Host& host) {
    return {host.packetsIn, host.packetsOut, host.bytesIn, host.bytesOut};
}

// Without a general config the setting counts as on. DrawMap compares this value with m_resolution
// to notice a switch.
bool ResolutionSetting() {
    const IGeneralConfig* general = GetGeneralConfig();
    return general == nullptr || general->GetResolution();
}

}  // namespace

// The base class is default constructed and the window made by Create, so that the background
// style is set before the native window exists. With wxBG_STYLE_PAINT nothing is erased before a
// paint, so the drawing has to cover the whole visible area itself. The font is set before
// GetCharHeight, because the label boxes are computed from that height.
template <class Trait>
MatrixMap<Trait>::MatrixMap(wxWindow* parent, PageContext* page, const HostView* hosts, const PairView* pairs,
                            const MatrixConfig* settings, wxWindowID id)
    : m_settings(settings),
      m_hosts(hosts),
      m_pairs(pairs),
      m_hovered(EmptyAddressKey()),
      m_selected(EmptyAddressKey()),
      m_layout(settings) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxBORDER_THEME);
    SetScrollRate(kScrollRate, kScrollRate);
    m_font = wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    SetFont(m_font);
    m_charHeight = GetCharHeight();
    if (page != nullptr) {
        page->RegisterView(this);
        if (IVaEngine* engine = page->GetEngine()) {
            m_resolver = engine->GetNameResolver();
        }
    }
    m_resolution = ResolutionSetting();
    Bind(wxEVT_SIZE, &MatrixMap::OnSize, this);
    Bind(wxEVT_PAGE_UPDATE, &MatrixMap::OnUpdate, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &MatrixMap::OnCaptureLost, this);
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
                             wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MOTION, wxEVT_LEFT_DCLICK,
                             wxEVT_RIGHT_DCLICK, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL}) {
        // One handler takes all the listed types and skips each event first, so the ones it has no
        // branch for, such as the wheel, still reach the default handling and scroll the map.
        Bind(type, &MatrixMap::OnMouse, this);
    }
    // Forced, so that the scroll area, back buffer and layout have a size before the first update
    // or paint.
    UpdateVirtualSize(true);
}

// A window must not be destroyed while it holds the mouse capture, which it still does if it is
// closed in the middle of a drag.
template <class Trait>
MatrixMap<Trait>::~MatrixMap() {
    if (HasCapture()) {
        ReleaseMouse();
    }
}

// --- engine -------------------------------------------------------------------

template <class Trait>
bool MatrixMap<Trait>::ForgetIfCleared() {
    // One cleared list is enough to drop both, because nodes, lines and labels are built from
    // hosts and pairs together. After a true result, pointers or nodes fetched before the call
    // must not be used.
    if (m_hosts.Current() && m_pairs.Current()) {
        return false;
    }
    Reset();
    return true;
}

template <class Trait>
bool MatrixMap<Trait>::Poll() {
    const HostView* hostList = m_hosts.GetSource();
    if (hostList == nullptr) {
        return false;
    }
    ForgetIfCleared();
    const uint64_t updated = hostList->GetLastUpdateTime();
    // Example: the list reports time 5 on three calls in a row. The first reads the records, sets
    // m_recent and returns true; the second clears m_recent and returns true for one more picture;
    // the third returns false, so an idle trace costs no redraws.
    if (updated == m_lastUpdate) {
        // One more picture after the last new data: every line back to normal.
        const bool wasRecent = m_recent;
        m_recent = false;
        return wasRecent;
    }
    m_lastUpdate = updated;
    m_recent = true;
    m_hosts.AppendFromList();
    // Recomputed from zero over every host held, shown or not, since DrawNode scales each radius
    // against it. It has to follow the append, or a new largest sender would be missed.
    m_largestBytesSent = 0;
    for (const Host* host : m_hosts.Records()) {
        m_largestBytesSent = std::max<uint64_t>(m_largestBytesSent, host->bytesOut);
    }
    RankHosts();
    m_pairs.AppendFromList();
    return true;
}

template <class Trait>
void MatrixMap<Trait>::RankHosts() {
    // Only the order of the host list and m_nodeCount change here; no host is removed. With a
    // limit of 100, 60 hosts give 60 nodes and keep their order, while 250 hosts give 100 nodes
    // and the list is reordered so that the chosen ones come first. PlaceNodes and the size
    // computation rely on that prefix.
    ForgetIfCleared();
    std::vector<const Host*>& hosts = m_hosts.Records();
    const size_t limit = m_settings->maxHostCount;
    m_nodeCount = std::min(limit, hosts.size());
    if (limit >= hosts.size()) {
        return;
    }
    // Ranked over a copy of the counters: the engine moves them meanwhile.
    std::vector<MatrixRankEntry> entries(hosts.size());
    for (size_t i = 0; i < hosts.size(); ++i) {
        // The index leads back to the record once the entries are reordered.
        entries[i] = {MatrixNodeStatistic(m_settings->showCondition, CountersOf(*hosts[i])), uint32_t(i)};
    }
    SelectShownHosts(entries, m_nodeCount, m_settings->nodeRanking == 1);
    std::vector<const Host*> ranked(hosts.size());
    // If entries[0] carries index 2, hosts[2] moves to the front. Each index has to occur once in
    // entries, otherwise a host would appear twice and a slot of ranked would stay null.
    for (size_t i = 0; i < entries.size(); ++i) {
        ranked[i] = hosts[entries[i].index];
    }
    hosts.swap(ranked);
}

template <class Trait>
void MatrixMap<Trait>::Reset() {
    // The drag must end first: the dragged node is not in m_nodes, so ClearNodes would miss it.
    // StopDrag hands it to the free list and releases the mouse.
    StopDrag(false);
    // Whatever the lists hold now is read afresh.
    m_pairs.Restart();
    m_hosts.Restart();
    m_layout.ReleaseAll();
    ClearNodes();
    m_labels.clear();
    m_hovered = m_selected = EmptyAddressKey();
    SetTooltip(this, wxString());
    m_nodeCount = 0;
    m_leftOut = 0;
    // Back to zero, so that the next nonzero update time counts as new data in Poll.
    m_lastUpdate = 0;
    m_largestBytesSent = 0;
    m_recent = false;
    UpdateVirtualSize(false);
    m_dirty = true;
}

template <class Trait>
void MatrixMap<Trait>::OnUpdate(UpdateEvent& event) {
    // A reset always comes through, paused or dragging: the records it freed are
    // dropped (as by a map that missed the event) and not painted.
    if (ForgetIfCleared()) {
        Refresh(false);
        return;
    }
    // Nothing is read while paused, nor from the press of the button to its release. The records
    // stay with the engine, and the next update that gets through picks them up.
    if (m_paused || m_dragState != DRAG_IDLE) {
        return;
    }
    if (!Poll()) {
        return;
    }
    Redraw();
}

// --- size ---------------------------------------------------------------------

template <class Trait>
bool MatrixMap<Trait>::UpdateVirtualSize(bool force) {
    // The size depends on m_nodeCount as well as on the window, so a growing host count can
    // enlarge the map without a resize. With force and no change, the scroll area and layout are
    // set again but the existing bitmap is kept. The picture is marked dirty either way, because a
    // new bitmap has no content and the layout may place hosts differently.
    const wxSize client = GetClientSize();
    const MatrixMapLayout::Size size = MatrixMapLayout::VirtualSize(m_nodeCount, client.x, client.y);
    const bool changed = size.width != m_width || size.height != m_height;
    if (!changed && !force) {
        return false;
    }
    m_width = size.width;
    m_height = size.height;
    SetVirtualSize(m_width, m_height);
    if (changed || !m_back.IsOk()) {
        m_back = wxBitmap(m_width, m_height);
    }
    m_layout.SetSize(m_width, m_height);
    m_dirty = true;
    return changed;
}

template <class Trait>
void MatrixMap<Trait>::OnSize(wxSizeEvent& event) {
    // Marked dirty even when the virtual size stays the same. Skipping the event leaves the base
    // class to do its own size handling.
    UpdateVirtualSize(false);
    m_dirty = true;
    event.Skip();
}

template <class Trait>
void MatrixMap<Trait>::ApplyHostLimit() {
    // Ranked again: on a finished trace no poll would ever bring a new choice.
    RankHosts();
    UpdateVirtualSize(true);
    Redraw();
}

template <class Trait>
void MatrixMap<Trait>::Redraw() {
    m_dirty = true;
    Refresh(false);
}

// --- nodes --------------------------------------------------------------------

template <class Trait>
typename MatrixMap<Trait>::Node* MatrixMap<Trait>::AcquireNode() {
    // Records are reused before new ones are allocated, as each new picture rebuilds m_nodes. A
    // recycled node is reset to defaults, so no old label or host pointer survives.
    if (!m_freeNodes.empty()) {
        Node* node = m_freeNodes.back();
        m_freeNodes.pop_back();
        *node = Node();
        return node;
    }
    // The pool owns the nodes through unique_ptr, so the raw pointers in m_nodes, m_freeNodes and
    // m_dragNode stay valid when the vector grows.
    m_pool.push_back(std::make_unique<Node>());
    return m_pool.back().get();
}

template <class Trait>
void MatrixMap<Trait>::ClearNodes() {
    for (auto& [address, node] : m_nodes) {
        m_freeNodes.push_back(node);
    }
    m_nodes.clear();
}

template <class Trait>
size_t MatrixMap<Trait>::PlaceNodes() {
    // Works in two passes so that hosts keep their place from picture to picture. The first gives
    // back previous positions, the second hands free slots to the rest. In a single pass, a newly
    // ranked host could take a slot before its earlier holder was looked up.
    ClearNodes();
    const std::vector<const Host*>& hosts = m_hosts.Records();
    const size_t count = std::min(m_nodeCount, hosts.size());
    std::vector<Address> addresses(count);
    std::vector<bool> placed(count, false);
    const auto add = [this](const Address& address, const Host* host, MapPoint at) {
        Node* node = AcquireNode();
        node->centre = at;
        node->address = address;
        node->host = host;
        m_nodes[address] = node;
    };
    // The order of the layout calls matters: swap the stores, take previous positions, release
    // what is left of them, and only then ask for free slots.
    m_layout.SwapPositionStores();
    for (size_t i = 0; i < count; ++i) {
        // Read once per host, so both passes work with the same address.
        addresses[i] = hosts[i]->address.Load();
        MapPoint at;
        if (m_layout.TakePreviousPosition(addresses[i], at)) {
            placed[i] = true;
            add(addresses[i], hosts[i], at);
        }
    }
    m_layout.ReleasePrevious();
    size_t leftOut = 0;
    for (size_t i = 0; i < count; ++i) {
        if (placed[i]) {
            continue;
        }
        MapPoint at;
        // After the first refusal no further slot is asked for; the remaining unplaced hosts are
        // just counted. If A and C have old positions and B and D are new, a refusal for B makes
        // leftOut 1, and D raises it to 2 without a try.
        if (leftOut == 0 && m_layout.TakeFreeSlot(addresses[i], at)) {
            add(addresses[i], hosts[i], at);
        } else {
            ++leftOut;
        }
    }
    return leftOut;
}

template <class Trait>
const typename MatrixMap<Trait>::Node* MatrixMap<Trait>::NodeOf(const Address& address) const {
    const auto found = m_nodes.find(address);
    return found != m_nodes.end() ? found->second : nullptr;
}

template <class Trait>
bool MatrixMap<Trait>::FindNode(const Address& host, MapPoint& centre, wxRect& label) const {
    const Node* node = NodeOf(host);
    // A node being dragged is missing from m_nodes, so it is looked up separately.
    if (node == nullptr && m_dragNode != nullptr && m_dragNode->address == host) {
        node = m_dragNode;
    }
    if (node == nullptr) {
        return false;
    }
    centre = node->centre;
    label = node->label;
    return true;
}

template <class Trait>
std::vector<Address> MatrixMap<Trait>::GetShownAddresses() const {
    std::vector<Address> shown;
    for (const auto& [address, node] : m_nodes) {
        shown.push_back(address);
    }
    return shown;
}

template <class Trait>
typename MatrixMap<Trait>::Node* MatrixMap<Trait>::FindNodeAt(const wxPoint& point) const {
    // A linear search in address order: where labels overlap, the lowest address wins. Only the
    // text's rectangle counts, not the node's circle, and a node under drag is not found.
    for (const auto& [address, node] : m_nodes) {
        if (node->label.Contains(point)) {
            return node;
        }
    }
    return nullptr;
}

// --- drawing ------------------------------------------------------------------

template <class Trait>
wxString MatrixMap<Trait>::NameOf(const Address& address) const {
    return m_resolver != nullptr ? m_resolver->GetName(address) : FormatAddress(address);
}

template <class Trait>
wxString MatrixMap<Trait>::GetHostTooltip(const Host& host) const {
    const Address address = host.address.Load();
    return MatrixHostTooltip(address, NameOf(address), CountersOf(host));
}

template <class Trait>
void MatrixMap<Trait>::OnDraw(wxDC& dc) {
    // The window's top left corner in virtual coordinates, which is the system that nodes, labels
    // and DrawMap's area use.
    const wxPoint origin = CalcUnscrolledPosition(wxPoint(0, 0));
    const wxSize client = GetClientSize();
    // Only what is on screen is copied and overdrawn.
    const wxRect visible = wxRect(origin, client).Intersect(wxRect(0, 0, m_width, m_height));
    if (!visible.IsEmpty()) {
        DrawMap(dc, visible);
    }
}

template <class Trait>
void MatrixMap<Trait>::DrawMap(wxDC& dc, const wxRect& area) {
    ForgetIfCleared();
    const wxColour background = ColourFromBGR(m_settings->backgroundColor);
    // Returns before anything is placed, so hosts without a single conversation show the notice
    // instead of nodes.
    if (m_pairs.Empty()) {
        dc.SetBrush(wxBrush(background));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(area);
        dc.SetFont(m_font);
        dc.SetTextForeground(InvertColour(background));
        dc.DrawText(_("No matrix data"), kTextMargin, kTextMargin);
        return;
    }
    const bool resolution = ResolutionSetting();
    if (resolution != m_resolution) {
        // The labels name the hosts anew.
        m_resolution = resolution;
        m_dirty = true;
    }
    // Scrolling beyond the part drawn last refills the buffer for the new area but keeps the hosts
    // where they are, as only a dirty map places them.
    if (m_dirty || !m_current.Contains(area)) {
        RedrawBackBuffer(area);
    }
    // Hover, drag and selection go onto this copy, so moving the mouse needs no new back buffer,
    // and the finished result reaches the screen in one blit without flicker.
    wxBitmap overlay(area.width, area.height);
    {
        wxMemoryDC back(m_back);
        wxMemoryDC top(overlay);
        // Shifts the drawing so that virtual coordinates can be used unchanged: with area.y at
        // 300, a label at y 350 lands on row 50 of the overlay. The device contexts end with this
        // block, before the size check below may replace m_back.
        top.SetDeviceOrigin(-area.x, -area.y);
        top.Blit(area.x, area.y, area.width, area.height, &back, area.x, area.y);
        DrawOverlay(top, area);
        dc.Blit(area.x, area.y, area.width, area.height, &top, area.x, area.y);
    }
    // Hosts without a place: the map grows, unless it already is as big as it gets.
    if (m_leftOut > 0 && UpdateVirtualSize(false)) {
        Redraw();
    }
}

template <class Trait>
void MatrixMap<Trait>::RedrawBackBuffer(const wxRect& area) {
    // Declared before smooth and so destroyed after it: the wxGCDC draws into this context and
    // must be finished while it still exists.
    wxMemoryDC memory(m_back);
    // Anti-aliasing costs too much for many nodes: the plain DC draws everything then.
    std::unique_ptr<wxGCDC> smooth;
    wxDC* dc = &memory;
    // 100 nodes are still smoothed, 101 are not.
    if (m_nodeCount <= kSmoothLinesUpTo) {
        smooth = std::make_unique<wxGCDC>(memory);
        dc = smooth.get();
    } else if (wxGraphicsContext* context = memory.GetGraphicsContext()) {
        // A memory DC may draw through a graphics context of its own (GTK 3), which
        // smooths by default.
        context->SetAntialiasMode(wxANTIALIAS_NONE);
    }
    // Only area is drawn: at 1000 nodes the whole picture is ten windows high, and
    // its lines would cost most of a refresh tick. The rest is drawn when it shows.
    dc->SetClippingRegion(area);
    dc->SetPen(*wxTRANSPARENT_PEN);
    dc->SetBrush(wxBrush(ColourFromBGR(m_settings->backgroundColor)));
    dc->DrawRectangle(area);
    if (m_settings->showTrack) {
        dc->SetBrush(*wxTRANSPARENT_BRUSH);
        dc->SetPen(wxPen(ColourFromBGR(m_settings->trackColor), 1, wxPENSTYLE_SOLID));
        const MapPoint centre = m_layout.GetCentre();
        const int rx = m_layout.GetRadiusX();
        const int ry = m_layout.GetRadiusY();
        // The ellipse is given by its bounding box: centre (400, 300) with radii 300 and 200 gives
        // a box at (100, 100) of 600 by 400.
        dc->DrawEllipse(centre.x - rx, centre.y - ry, 2 * rx, 2 * ry);
    }
    // A new picture places the hosts; drawing more of the same one does not.
    if (m_dirty && m_dragState != DRAG_MOVING) {
        // Skipped during a drag, because PlaceNodes goes by the host list and would create a
        // second node for the host that m_dragNode already stands for.
        m_leftOut = PlaceNodes();
    }
    DcLinePainter painter(*dc);
    // Lines come first, so that circles and names lie on top of them.
    DrawLinks(painter, area);
    DrawNodes(*dc, area);
    dc->DestroyClippingRegion();
    m_dirty = false;
    // Only this area is now valid. Parts drawn earlier are not added to it, since they may show an
    // older picture.
    m_current = area;
}

template <class Trait>
void MatrixMap<Trait>::DrawLinks(MatrixLinePainter& painter) const {
    DrawLinks(painter, wxRect(0, 0, m_width, m_height));
}

template <class Trait>
template <class Visit>
void MatrixMap<Trait>::ForEachPair(Visit visit) const {
    for (size_t i = 0; i < m_pairs.Count(); ++i) {
        const Pair* pair = m_pairs.At(i);
        if (pair == nullptr) {
            return;  // the lists were cleared: no line to draw
        }
        visit(*pair, pair->a.Load(), pair->b.Load());
    }
}

template <class Trait>
void MatrixMap<Trait>::DrawLinks(MatrixLinePainter& painter, const wxRect& area) const {
    PenTracker pens(painter);
    const int cx = m_layout.GetCentre().x;
    ForEachPair([&](const Pair& pair, const Address& a, const Address& b) {
        const Node* from = NodeOf(a);
        // A line needs both ends in m_nodes. That leaves out conversations of unranked or unplaced
        // hosts, and those of a dragged node, which DrawNodeLinks draws on the overlay.
        const Node* to = from != nullptr ? NodeOf(b) : nullptr;
        if (to == nullptr) {
            return;
        }
        const bool loop = a.bytes == b.bytes;
        const MapPoint loopCentre = loop ? SelfLoopCentre(from->centre, cx) : MapPoint{};
        const wxRect bounds = loop ? wxRect(loopCentre.x - kSelfLoopRadius, loopCentre.y - kSelfLoopRadius,
                                            2 * kSelfLoopRadius + 1, 2 * kSelfLoopRadius + 1)
                                   : wxRect(ToPoint(from->centre), ToPoint(to->centre));
        // Widened by the pen, so a thick line just outside the area is still drawn. The test is on
        // the bounding box: a diagonal that misses the area may pass it, and clipping then
        // discards the pixels.
        if (!bounds.Inflate(kActiveLineWidth, kActiveLineWidth).Intersects(area)) {
            return;
        }
        if (IsActiveLine(m_recent, pair.lastSeen, m_lastUpdate)) {
            pens.Use(m_settings->activeLineColor, kActiveLineWidth);
        } else {
            pens.Use(m_settings->normalLineColor, kNormalLineWidth);
        }
        if (loop) {
            painter.Circle(loopCentre, kSelfLoopRadius);
        } else {
            painter.Line(from->centre, to->centre);
        }
    });
}

template <class Trait>
void MatrixMap<Trait>::DrawNodeLinks(MatrixLinePainter& painter, const Node& node) const {
    // The caller sets the pen. For a dragged A with conversations A-B, C-A and A-A this draws two
    // lines and one circle. The moving end comes from node itself, the other from m_nodes, so a
    // partner that is not shown gets no line.
    const int cx = m_layout.GetCentre().x;
    ForEachPair([&](const Pair&, const Address& a, const Address& b) {
        const bool fromNode = a == node.address;
        const bool toNode = b == node.address;
        if (fromNode && toNode) {
            painter.Circle(SelfLoopCentre(node.centre, cx), kSelfLoopRadius);
        } else if (const Node* other = fromNode ? NodeOf(b) : toNode ? NodeOf(a) : nullptr) {
            painter.Line(node.centre, other->centre);
        }
    });
}

template <class Trait>
void MatrixMap<Trait>::DrawNodes(wxDC& dc, const wxRect& area) {
    const wxColour colour = ColourFromBGR(m_settings->hostNodeColor);
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colour));
    // The chosen colour, lightened or darkened where it would not stand out from
    // the background (the default olive on charcoal).
    dc.SetTextForeground(
        ReadableOn(ColourFromBGR(m_settings->hostNameColor), ColourFromBGR(m_settings->backgroundColor)));
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetFont(m_font);
    for (auto& [address, node] : m_nodes) {
        DrawNode(dc, *node, &area);
    }
}

template <class Trait>
wxRect MatrixMap<Trait>::DrawNode(wxDC& dc, Node& node, const wxRect* area) {
    const Host* host = HostOf(node);
    // Without a current host record the node counts as having sent nothing.
    const int radius = MatrixNodeRadius(host != nullptr ? uint64_t(host->bytesOut) : 0, m_largestBytesSent);
    // Every label is measured, drawn or not, so that pointing finds any node.
    wxString shown;
    node.label = LabelRect(dc, node, shown);
    // A little margin for the pen and for glyphs that reach past their extent.
    const wxRect circle(node.centre.x - radius - 2, node.centre.y - radius - 2, 2 * radius + 5, 2 * radius + 5);
    if (area == nullptr || circle.Intersects(*area)) {
        dc.DrawCircle(ToPoint(node.centre), radius);
    }
    if (area == nullptr || wxRect(node.label).Inflate(2, 2).Intersects(*area)) {
        dc.DrawText(shown, node.label.x, node.label.y);
    }
    return node.label;
}

template <class Trait>
wxRect MatrixMap<Trait>::LabelRect(wxDC& dc, const Node& node, wxString& shown) {
    // As DrawTextInRect lays text out in the label's box.
    const MatrixLabelBox box = LabelBoxFor(node.centre, m_layout.GetCentre().x, m_width, m_charHeight);
    // Measuring text costs most of a redraw at many nodes: a label is measured
    // again only when its name or its box's width changed.
    const wxString name = NameOf(node.address);
    LabelText& text = m_labels[node.address];
    if (!text.measured || text.boxWidth != box.width || text.name != name) {
        text.name = name;
        text.boxWidth = box.width;
        text.shown = EllipsizeText(dc, name, box.width);
        text.extent = dc.GetTextExtent(text.shown);
        text.measured = true;
    }
    shown = text.shown;
    // Right aligned text ends one pixel inside its box: with box.x 10, width 80 and a text of 50,
    // x is 39 and the text covers 39 to 88, while the box reaches 89.
    const int x = box.rightAligned ? box.x + box.width - text.extent.x - 1 : box.x;
    return wxRect(x, box.y, text.extent.x, text.extent.y);
}

template <class Trait>
wxRect MatrixMap<Trait>::DrawLabel(wxDC& dc, const Node& node) {
    wxString shown;
    // Unlike DrawNode, this leaves node.label untouched.
    const wxRect label = LabelRect(dc, node, shown);
    dc.DrawText(shown, label.x, label.y);
    return label;
}

template <class Trait>
void MatrixMap<Trait>::DrawOverlay(wxDC& dc, const wxRect& area) {
    // The frame uses the label rectangle stored by the last DrawNodes. A hovered node under drag
    // is not in m_nodes and gets no frame.
    if (const Node* hovered = NodeOf(m_hovered)) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(ColourFromBGR(m_settings->hostNameColor), 1, wxPENSTYLE_LONG_DASH));
        dc.DrawRectangle(hovered->label.Inflate(1, 1));
    }
    dc.SetFont(m_font);
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour highlightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    if (m_dragNode != nullptr) {
        DcLinePainter painter(dc);
        painter.SetLinePen(m_settings->movingLineColor, 1);
        // Drawn before the node, so that its circle and label cover the line ends.
        DrawNodeLinks(painter, *m_dragNode);
        const wxColour node = ColourFromBGR(m_settings->hostNodeColor);
        dc.SetPen(wxPen(node, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(node));
        dc.SetTextForeground(highlightText);
        dc.SetTextBackground(highlight);
        dc.SetBackgroundMode(wxSOLID);
        DrawNode(dc, *m_dragNode, nullptr);
        // Set back to transparent, or the notice below would get a highlighted background.
        dc.SetBackgroundMode(wxTRANSPARENT);
        MapPoint dock;
        if (m_layout.GetDockingPosition(m_dragNode->centre, dock)) {
            const wxColour sign = ColourFromBGR(m_settings->dockingSignColor);
            dc.SetPen(wxPen(sign, 1, wxPENSTYLE_SOLID));
            // The sign is filled once the node's centre is within kDockRadius of the docking
            // position, and is an outline until then.
            const bool docks = IsInsideCircle(m_dragNode->centre, MatrixMapLayout::kDockRadius, dock);
            dc.SetBrush(docks ? wxBrush(sign) : *wxTRANSPARENT_BRUSH);
            dc.DrawCircle(ToPoint(dock), MatrixMapLayout::kDockRadius);
        }
    } else if (const Node* selected = NodeOf(m_selected)) {
        dc.SetTextForeground(highlightText);
        dc.SetTextBackground(highlight);
        dc.SetBackgroundMode(wxSOLID);
        DrawLabel(dc, *selected);
        dc.SetBackgroundMode(wxTRANSPARENT);
    }
    // Shown only at the full height; below it DrawMap enlarges the map instead. The text sits at
    // the corner of the painted area, so it stays in view when scrolled.
    if (m_leftOut > 0 && m_height >= MatrixMapLayout::kMaxSize) {
        const wxColour background = ColourFromBGR(m_settings->backgroundColor);
        dc.SetTextForeground(InvertColour(background));
        dc.DrawText(
            wxString::Format(wxPLURAL("%zu host is not shown: the map cannot grow any larger.",
                                      "%zu hosts are not shown: the map cannot grow any larger.", m_leftOut),
                             m_leftOut),
            area.x + kTextMargin, area.y + kTextMargin);
    }
}

// --- mouse --------------------------------------------------------------------

template <class Trait>
void MatrixMap<Trait>::OnMouse(wxMouseEvent& event) {
    event.Skip();
    const wxPoint point = CalcUnscrolledPosition(event.GetPosition());
    const wxEventType type = event.GetEventType();
    if (ForgetIfCleared()) {
        Refresh(false);
        return;
    }
    if (type == wxEVT_MOTION && !event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
        const Node* hovered = NodeOf(m_hovered);
        // Still over the same label: the tooltip is left alone and nothing is repainted.
        if (hovered != nullptr && hovered->label.Contains(point)) {
            return;
        }
        if (const Node* found = FindNodeAt(point); found != nullptr && HostOf(*found) != nullptr) {
            m_hovered = found->address;
            SetTooltip(this, GetHostTooltip(*HostOf(*found)));
            Refresh(false);
        } else if (m_hovered.kind != Address::NONE) {
            m_hovered = EmptyAddressKey();
            SetTooltip(this, wxString());
            Refresh(false);
        }
    } else if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN) {
        // A press selects whatever is hovered, so a click on empty ground clears the selection.
        // Only the left button arms a drag, and the node is not lifted until the first motion with
        // the button held.
        if (m_selected != m_hovered) {
            m_selected = m_hovered;
            Refresh(false);
        }
        if (HasSelection() && type == wxEVT_LEFT_DOWN) {
            m_dragState = DRAG_ARMED;
        }
    } else if (type == wxEVT_LEFT_UP) {
        if (m_dragState == DRAG_MOVING) {
            // Dropped where the button went up: the toolkit may fold the last
            // motion into the release.
            MoveDraggedNode(point);
            // A release without motion finds the state still armed: nothing was lifted, so the
            // click only selects.
            EndDrag();
        }
        m_dragState = DRAG_IDLE;
    } else if (type == wxEVT_MOTION) {
        if (m_dragState == DRAG_ARMED) {
            BeginDrag(point);
        } else if (m_dragState == DRAG_MOVING && MoveDraggedNode(point)) {
            Refresh(false);
        }
    }
}

template <class Trait>
void MatrixMap<Trait>::BeginDrag(const wxPoint& point) {
    SetTooltip(this, wxString());
    const auto found = m_nodes.find(m_selected);
    if (found == m_nodes.end()) {
        // Nothing of the selected host is drawn: nothing to drag.
        m_dragState = DRAG_IDLE;
        return;
    }
    m_dragState = DRAG_MOVING;
    // m_dragNode must be set before MoveDraggedNode, which reads its label size. Taking the node
    // out of m_nodes keeps it and its lines out of the back buffer while it moves.
    m_dragNode = found->second;
    m_nodes.erase(found);
    MoveDraggedNode(point);
    m_layout.RemoveNode(m_dragNode->address);
    if (!HasCapture()) {
        // With the capture, motion and the release arrive even when the pointer leaves the window.
        CaptureMouse();
    }
    Redraw();
}

template <class Trait>
bool MatrixMap<Trait>::MoveDraggedNode(const wxPoint& point) {
    const wxRect& label = m_dragNode->label;
    // A refused move keeps the last centre that fitted, so a release outside the map drops the
    // node there.
    if (!DraggedNodeFits({point.x, point.y}, label.width, label.height, m_width, m_height)) {
        return false;
    }
    m_dragNode->centre = {point.x, point.y};
    return true;
}

template <class Trait>
void MatrixMap<Trait>::EndDrag() {
    StopDrag(true);
    // The redraw makes the map dirty, so the node's final place comes from the layout, which was
    // told of the drop.
    Redraw();
}

template <class Trait>
void MatrixMap<Trait>::StopDrag(bool drop) {
    if (m_dragNode != nullptr) {
        if (drop) {
            m_layout.DropNode(m_dragNode->address, m_dragNode->centre);
            // Back in m_nodes before the next paint, so lookups by address find the node at once.
            m_nodes[m_dragNode->address] = m_dragNode;
        } else {
            // Given up: the record goes back for reuse, and the layout is not told of any
            // position.
            m_freeNodes.push_back(m_dragNode);
        }
        m_dragNode = nullptr;
    }
    m_dragState = DRAG_IDLE;
    if (HasCapture()) {
        ReleaseMouse();
    }
}

template <class Trait>
void MatrixMap<Trait>::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // The system may take the capture away in the middle of a drag; the node is then dropped where
    // it is. An armed drag holds no capture and just falls back to idle.
    if (m_dragState == DRAG_MOVING) {
        EndDrag();
    }
    m_dragState = DRAG_IDLE;
}

// --- picture ------------------------------------------------------------------

template <class Trait>
bool MatrixMap<Trait>::SaveImage(const wxString& path, wxBitmapType type) {
    wxBitmap picture(m_width, m_height);
    {
        wxMemoryDC dc(picture);
        // Uses the same path as the screen, so the picture includes the hover frame, the selection
        // and any notice. The inner block ends before saving, which takes the bitmap out of the
        // device context first.
        DrawMap(dc, wxRect(0, 0, m_width, m_height));
    }
    return picture.SaveFile(path, type);
}

// The member templates are defined in this source file, so other units can link only against the
// instantiations listed here. A further trait needs its own line.
template class MatrixMap<NET_MATRIX_TRAIT>;
template class MatrixMap<PHY_MATRIX_TRAIT>;
