#pragma once

class wxWindow;

namespace guitest {

// Puts a press and release of the Escape key for window's top-level window straight
// into the toolkit's queue of window-system events: no round trip to the server and
// no yield, so it reaches whichever loop handles those events next, as a key the
// user pressed does. False where the toolkit offers no such queue.
bool QueueEscapeKey(wxWindow* window);

}  // namespace guitest
