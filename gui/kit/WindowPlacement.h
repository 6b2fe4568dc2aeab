#pragma once

// Where a window that explains or serves another goes on screen. Pure geometry in
// screen pixels; any thread.

#include <wx/gdicmn.h>

// The rectangle for a window of size beside owner inside area (the work area of
// owner's screen): right of owner where the area has room, else left of it, at
// owner's top. Where neither side has room for the width, the window is made
// narrower down to minWidth to fit the roomier side; where that does not fit
// either, it goes right of, left of, below or above owner, pushed into the area,
// whichever covers least of owner (in that order when they cover the same). Never
// larger than area.
wxRect PlaceBeside(const wxRect& area, const wxRect& owner, wxSize size, int minWidth);
