/*
 * Works out window rectangles from plain rectangles, with no state and no calls to the screen.
 * PlaceBeside and CentreOver first shrink the size to the area, then let PushedInto bring a wished
 * position inside it; PlaceBeside also ranks its candidates by Covered. MovedClearOf stands apart
 * and moves a window only vertically.
 */
#include "gui/kit/WindowPlacement.h"

#include <algorithm>

namespace {

// Between the owner and the window placed beside it.
constexpr int kBesideGap = 8;

}  // namespace

// The size must not exceed area: std::clamp needs its lower bound at or below its upper one. Both
// callers shrink the size first.
wxRect PushedInto(const wxRect& area, wxPoint position, const wxSize& size) {
    position.x = std::clamp(position.x, area.x, area.x + area.width - size.x);
    position.y = std::clamp(position.y, area.y, area.y + area.height - size.y);
    return wxRect(position, size);
}

long long Covered(const wxRect& placed, const wxRect& owner) {
    const wxRect both = placed.Intersect(owner);
    return both.IsEmpty() ? 0 : static_cast<long long>(both.width) * both.height;
}

wxRect PlaceBeside(const wxRect& area, const wxRect& owner, wxSize size, int minWidth) {
    size.x = std::min(size.x, area.width);
    size.y = std::min(size.y, area.height);
    const int roomRight = area.x + area.width - (owner.x + owner.width + kBesideGap);
    const int roomLeft = owner.x - kBesideGap - area.x;
    const int room = std::max(roomRight, roomLeft);
    // With area 0 to 1000 and owner at x 200, 400 wide, the right has 392 and the left 192: a
    // width of 500 becomes 392 if minWidth allows, else stays 500.
    if (size.x > room && room >= minWidth) {
        size.x = room;
    }
    const wxPoint candidates[] = {
        {owner.x + owner.width + kBesideGap, owner.y},
        {owner.x - kBesideGap - size.x, owner.y},
        {owner.x, owner.y + owner.height + kBesideGap},
        {owner.x, owner.y - kBesideGap - size.y},
    };
    wxRect best;
    long long bestCovered = -1;
    for (const wxPoint& candidate : candidates) {
        const wxRect placed = PushedInto(area, candidate, size);
        const long long covered = Covered(placed, owner);
        // Strictly less, so an earlier candidate wins a tie; -1 lets the first one in.
        if (bestCovered < 0 || covered < bestCovered) {
            best = placed;
            bestCovered = covered;
        }
    }
    return best;
}

wxRect CentreOver(const wxRect& area, const wxRect& owner, wxSize size) {
    size.x = std::min(size.x, area.width);
    size.y = std::min(size.y, area.height);
    const wxRect over = owner.IsEmpty() ? area : owner;
    const wxPoint centred(over.x + (over.width - size.x) / 2, over.y + (over.height - size.y) / 2);
    return PushedInto(area, centred, size);
}

wxRect MovedClearOf(const wxRect& area, const wxRect& window, const wxRect& keep) {
    if (!window.Intersects(keep)) {
        return window;
    }
    // For keep at y 100, 20 high, and a window at y 90, 50 high: above is 42, below 128, so below
    // is nearer (38 against 48).
    const wxRect above(wxPoint(window.x, keep.y - kBesideGap - window.height), window.GetSize());
    const wxRect below(wxPoint(window.x, keep.y + keep.height + kBesideGap), window.GetSize());
    const auto fits = [&area](const wxRect& placed) {
        return placed.y >= area.y && placed.y + placed.height <= area.y + area.height;
    };
    // The nearer side first: the window moves as little as it can.
    const bool aboveNearer = window.y - above.y <= below.y - window.y;
    const wxRect& first = aboveNearer ? above : below;
    const wxRect& second = aboveNearer ? below : above;
    if (fits(first)) {
        return first;
    }
    return fits(second) ? second : window;
}
