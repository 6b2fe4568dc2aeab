/*
 * Turns a map size into rows of slots on an ellipse and keeps track of which host sits in which
 * slot. SetSize has to run first, as it computes the half widths and fills m_free; until then
 * there is nothing to hand out. In a placement pass a slot travels from m_current to m_previous by
 * the swap, then back to m_current for hosts still shown or into m_free for the others. Dragging
 * uses the same stores: DropNode gives up the host's old place and records either a slot or a
 * fraction of the map size.
 */
#include "gui/hosts/MatrixMapLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "probecore/include/IGeneralConfig.h"

bool MatrixSlotOrder::operator()(const MatrixSlot& a, const MatrixSlot& b) const {
    const auto rankOf = [this](int row) -> int64_t {
        const size_t k = size_t(std::abs(row));
        if (rank != nullptr && k < rank->size()) {
            return (*rank)[k];
        }
        // Rows past the table sort after every ranked row: with 9 ranks (0 to 8), row 9 gets 9 + 9
        // = 18.
        return int64_t(k) + (rank != nullptr ? int64_t(rank->size()) : 0);
    };
    const int64_t rankA = rankOf(a.row);
    const int64_t rankB = rankOf(b.row);
    if (rankA != rankB) {
        return rankA < rankB;
    }
    if (a.row != b.row) {
        return a.row < b.row;
    }
    // Two equal slots give false here, which std::set needs to recognise a duplicate.
    return !a.left && b.left;
}

std::vector<int> SpreadRowRanks(size_t rows, int pitch, int ry) {
    std::vector<int> ranks(rows, 0);
    if (rows == 0 || ry <= 0) {
        return ranks;
    }
    // Angles in degrees from the middle row (0) towards the top (90).
    std::vector<double> angle(rows);
    std::vector<double> gap(rows);
    for (size_t k = 0; k < rows; ++k) {
        // The cap at 1.0 keeps asin within its domain when a row lies beyond the radius.
        angle[k] = std::asin(std::min(1.0, double(k) * pitch / ry)) * 180.0 / M_PI;
        // Rows k and -k have their two ends 180 - 2 * angle apart across the top.
        gap[k] = std::min(angle[k], 180.0 - 2 * angle[k]);
    }
    std::vector<bool> ranked(rows, false);
    ranked[0] = true;
    for (size_t next = 1; next < rows; ++next) {
        // Row 0 is ranked already, so 0 can stand for "none found yet". On equal gaps the row
        // nearer the middle wins, because the comparison is strict.
        size_t best = 0;
        for (size_t k = 1; k < rows; ++k) {
            if (!ranked[k] && (best == 0 || gap[k] > gap[best])) {
                best = k;
            }
        }
        ranked[best] = true;
        ranks[best] = int(next);
        for (size_t k = 1; k < rows; ++k) {
            // Only the row just ranked can narrow a gap, so the earlier ones need not be compared
            // again.
            gap[k] = std::min(gap[k], std::abs(angle[k] - angle[best]));
        }
    }
    return ranks;
}

bool IsInsideCircle(MapPoint point, int radius, MapPoint centre) {
    // Widened before subtracting and squaring, so that distant points do not overflow an int.
    const int64_t dx = int64_t(point.x) - centre.x;
    const int64_t dy = int64_t(point.y) - centre.y;
    return int64_t(radius) * radius > dx * dx + dy * dy;
}

MatrixMapLayout::Size MatrixMapLayout::VirtualSize(uint64_t hostCount, int clientWidth, int clientHeight) {
    // Counts beyond what any height holds are cut first, so nothing wraps.
    const uint64_t counted = std::min<uint64_t>(hostCount, 4 * uint64_t(kMaxSize));
    // For 100 hosts: 108 / 2 * 15 + 20 = 830 pixels, which SlotCountForHeight turns into 27 rows
    // and 106 slots.
    const int64_t needed = int64_t((counted + 8) / 2) * kRowPitch + 2 * kMarginY;
    const int64_t height = std::max<int64_t>({clientHeight, kMinHeight, std::min<int64_t>(needed, kMaxSize)});
    const int width = std::max(clientWidth, kMinWidth);
    return {std::min(width, kMaxSize), int(std::min<int64_t>(height, kMaxSize))};
}

size_t MatrixMapLayout::SlotCountForHeight(int height) {
    const int ry = height / 2 - kMarginY;
    if (ry - kRowPitch < 0) {
        return 0;
    }
    // Must count the same rows as the loop in SetSize. Row 0 has two slots and each further row
    // number four, two above and two below: height 300 gives ry 140, 9 rows and 34 slots.
    const size_t rows = size_t((ry - kRowPitch) / kRowPitch) + 1;
    return 4 * rows - 2;
}

MatrixMapLayout::MatrixMapLayout(const MatrixConfig* settings) : m_settings(settings) {
    InitMap(m_current);
    InitMap(m_previous);
    // dense_hash_map needs its empty key before the first insertion and its deleted key before the
    // first erase. Neither key may ever be used as a host.
    m_relative.set_empty_key(EmptyAddressKey());
    m_relative.set_deleted_key(DeletedAddressKey());
}

void MatrixMapLayout::InitMap(SlotMap& map) {
    map.set_empty_key(EmptyAddressKey());
    map.set_deleted_key(DeletedAddressKey());
}

void MatrixMapLayout::SetSize(int width, int height) {
    const int oldRy = m_ry;
    m_width = width;
    m_height = height;
    m_cx = width / 2;
    m_cy = height / 2;
    m_rx = std::max(width / 2 - kMarginX, 0);
    m_ry = height / 2 - kMarginY;
    if (m_settings != nullptr && m_settings->tightMode) {
        // Tight mode keeps the ellipse from being wider than it is high.
        m_rx = std::min(m_rx, std::max(m_ry, 0));
    }
    m_halfWidths.clear();
    const float ry2 = float(m_ry) * float(m_ry);
    // The bound keeps y below m_ry, so the root stays real and ry2 is not zero inside the loop.
    // With both radii 140, the row at y = 75 gets a half width of 118.
    for (int y = 0; y <= m_ry - kRowPitch; y += kRowPitch) {
        const float y2 = float(y) * float(y);
        m_halfWidths.push_back(int(float(m_rx) * std::sqrt(1.0f - y2 / ry2)));
    }
    // The number of rows depends on m_ry alone, so after a change of width or tight mode the held
    // slots are still valid.
    if (m_ry == oldRy) {
        return;
    }
    // The rows moved: no held slot exists any more, and the order follows the new rows.
    m_free = std::set<MatrixSlot, MatrixSlotOrder>(MatrixSlotOrder{
        std::make_shared<const std::vector<int>>(SpreadRowRanks(m_halfWidths.size(), kRowPitch, m_ry))});
    m_current.clear();
    m_previous.clear();
    for (int k = 0; k < int(m_halfWidths.size()); ++k) {
        m_free.insert({k, true});
        m_free.insert({k, false});
        // Row 0 is its own mirror image and gets just the two slots above.
        if (k > 0) {
            m_free.insert({-k, true});
            m_free.insert({-k, false});
        }
    }
}

MapPoint MatrixMapLayout::GetSlotPosition(const MatrixSlot& slot) const {
    const size_t index = size_t(std::abs(slot.row));
    const int half = index < m_halfWidths.size() ? m_halfWidths[index] : 0;
    return {slot.left ? m_cx - half : m_cx + half, m_cy + kRowPitch * slot.row};
}

bool MatrixMapLayout::SlotExists(const MatrixSlot& slot) const {
    return size_t(std::abs(slot.row)) < m_halfWidths.size();
}

// Relies on m_previous having been emptied by ReleasePrevious, so that the new pass starts with no
// current positions.
void MatrixMapLayout::SwapPositionStores() {
    m_current.swap(m_previous);
}

bool MatrixMapLayout::TakePreviousPosition(const Address& host, MapPoint& out) {
    const auto previous = m_previous.find(host);
    if (previous != m_previous.end()) {
        // Copied before the erase, which invalidates the iterator. The slot does not pass through
        // m_free, so no other host can take it in between.
        const MatrixSlot slot = previous->second;
        m_previous.erase(previous);
        m_current[host] = slot;
        out = GetSlotPosition(slot);
        return true;
    }
    const auto relative = m_relative.find(host);
    if (relative != m_relative.end()) {
        // The entry stays in m_relative, so the node moves in proportion when the map is resized:
        // 0.25 of a width of 800 is x = 200.
        out = {int(float(m_width) * relative->second.x), int(float(m_height) * relative->second.y)};
        return true;
    }
    return false;
}

// The host must not hold a slot already: its entry would be overwritten and the former slot would
// be neither free nor held.
bool MatrixMapLayout::TakeFreeSlot(const Address& host, MapPoint& out) {
    if (m_free.empty()) {
        return false;
    }
    const MatrixSlot slot = *m_free.begin();
    m_free.erase(m_free.begin());
    m_current[host] = slot;
    out = GetSlotPosition(slot);
    return true;
}

void MatrixMapLayout::ReleaseSlots(SlotMap& map) {
    for (const auto& [host, slot] : map) {
        if (SlotExists(slot)) {
            m_free.insert(slot);
        }
    }
    map.clear();
}

void MatrixMapLayout::ReleasePrevious() {
    ReleaseSlots(m_previous);
}

void MatrixMapLayout::ReleaseAll() {
    ReleaseSlots(m_current);
    ReleaseSlots(m_previous);
}

void MatrixMapLayout::RemoveNode(const Address& host) {
    // Both stores are searched, as the host may be removed before or after it was taken over in a
    // pass.
    for (SlotMap* map : {&m_current, &m_previous}) {
        const auto held = map->find(host);
        if (held != map->end()) {
            m_free.insert(held->second);
            map->erase(held);
        }
    }
    m_relative.erase(host);
}

bool MatrixMapLayout::FindDockingSlot(MapPoint point, MatrixSlot& out) const {
    const int dy = point.y - m_cy;
    // The nearest row; integer division truncates towards zero.
    const int row = dy <= 0 ? (dy - kRowPitch / 2) / kRowPitch : (dy + kRowPitch / 2) / kRowPitch;
    const MatrixSlot slot{row, point.x <= m_cx};
    // m_free holds existing slots only, so this also rejects rows outside the ellipse. A taken
    // slot is not replaced by a neighbouring one.
    if (m_free.count(slot) == 0) {
        return false;
    }
    out = slot;
    return true;
}

// Applies no distance limit, unlike DropNode; out is left alone when there is no free slot.
bool MatrixMapLayout::GetDockingPosition(MapPoint point, MapPoint& out) const {
    MatrixSlot slot;
    if (!FindDockingSlot(point, slot)) {
        return false;
    }
    out = GetSlotPosition(slot);
    return true;
}

void MatrixMapLayout::DropNode(const Address& host, MapPoint point) {
    // Whatever the host held before goes back first, so no slot leaks.
    RemoveNode(host);
    MatrixSlot slot;
    // RemoveNode has just freed the host's own slot, so a node dropped close to where it stood
    // docks there again.
    if (FindDockingSlot(point, slot) && IsInsideCircle(point, kDockRadius, GetSlotPosition(slot))) {
        m_free.erase(slot);
        m_current[host] = slot;
        return;
    }
    // Without a size there is nothing to divide by; the host is then left without a place until
    // TakeFreeSlot gives it one.
    if (m_width > 0 && m_height > 0) {
        m_relative[host] = {float(point.x) / float(m_width), float(point.y) / float(m_height)};
    }
}

bool MatrixMapLayout::FindCurrentSlot(const Address& host, MatrixSlot& out) const {
    const auto held = m_current.find(host);
    if (held == m_current.end()) {
        return false;
    }
    out = held->second;
    return true;
}

bool MatrixMapLayout::CheckInvariant(std::string* why) const {
    const auto fail = [why](const std::string& text) {
        if (why != nullptr) {
            *why = text;
        }
        return false;
    };
    // Counts the uses of each slot over all three stores. No count other than 1, together with a
    // total equal to GetSlotCount, proves that each slot is accounted for exactly once.
    std::map<MatrixSlot, int, MatrixSlotOrder> uses;
    for (const MatrixSlot& slot : m_free) {
        if (!SlotExists(slot)) {
            return fail("a free slot outside the rows: row " + std::to_string(slot.row));
        }
        ++uses[slot];
    }
    for (const SlotMap* map : {&m_current, &m_previous}) {
        for (const auto& [host, slot] : *map) {
            if (!SlotExists(slot)) {
                return fail("a held slot outside the rows: row " + std::to_string(slot.row));
            }
            ++uses[slot];
        }
    }
    for (const auto& [slot, count] : uses) {
        if (count != 1) {
            return fail("slot row " + std::to_string(slot.row) + (slot.left ? " left" : " right") + " used " +
                        std::to_string(count) + " times");
        }
    }
    if (uses.size() != GetSlotCount()) {
        return fail(std::to_string(uses.size()) + " slots accounted for, " + std::to_string(GetSlotCount()) +
                    " exist");
    }
    for (const auto& [host, slot] : m_current) {
        if (m_previous.count(host) != 0 || m_relative.count(host) != 0) {
            return fail("host " + host.ToString() + " has two places");
        }
    }
    for (const auto& [host, slot] : m_previous) {
        if (m_relative.count(host) != 0) {
            return fail("host " + host.ToString() + " has two places");
        }
    }
    return true;
}
