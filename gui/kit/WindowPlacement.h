#pragma once

// Where a window that explains or serves another goes on screen. Pure geometry in
// screen pixels; any thread.

#include <wx/gdicmn.h>

// position moved the least so that a window of size lies inside area.
wxRect PushedInto(const wxRect& area, wxPoint position, const wxSize& size);

// The area (px²) placed and owner share; 0 when they do not meet.
long long Covered(const wxRect& placed, const wxRect& owner);

// The rectangle for a window of size beside owner inside area (the work area of
// owner's screen): right of owner where the area has room, else left of it, at
// owner's top. Where neither side has room for the width, the window is made
// narrower down to minWidth to fit the roomier side; where that does not fit
// either, it goes right of, left of, below or above owner, pushed into the area,
// whichever covers least of owner (in that order when they cover the same). Never
// larger than area.
wxRect PlaceBeside(const wxRect& area, const wxRect& owner, wxSize size, int minWidth);

// The rectangle for a window of size centred over owner inside area (the work
// area of owner's screen): pushed into area where the centre would put part of it
// outside, and never larger than area. An empty owner centres on area.
wxRect CentreOver(const wxRect& area, const wxRect& owner, wxSize size);

// window moved the least, up or down, so that it no longer covers keep (a row the
// user must see), inside area; the other side is taken when the nearer one has no
// room, and window is left where it is when it does not cover keep or neither side
// has room.
wxRect MovedClearOf(const wxRect& area, const wxRect& window, const wxRect& keep);
