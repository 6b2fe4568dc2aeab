#pragma once

// An event loop active while the object lives: the one active when it was made, or,
// when none was (at start-up, in tests, in a wait before any window runs a loop), a
// loop of its own, activated here and deactivated by End() or at the end of the
// object. A dialog made meanwhile uses it instead of making one of its own and
// freeing it with itself, inside a turn of that very loop; a wait dispatches on it
// (Dispatch blocks until the toolkit has an event). GUI thread.

#include <wx/evtloop.h>

#include <optional>

class ActiveEventLoop {
public:
    ActiveEventLoop();
    ~ActiveEventLoop();
    ActiveEventLoop(const ActiveEventLoop&) = delete;
    ActiveEventLoop& operator=(const ActiveEventLoop&) = delete;

    wxEventLoopBase& Get() { return *m_loop; }
    // Deactivates the loop of its own now (the one active before is again); nothing
    // when the loop was there already. Get() must not be called after it.
    void End();

private:
    std::optional<wxGUIEventLoop> m_own;
    std::optional<wxEventLoopActivator> m_activator;
    wxEventLoopBase* m_loop;
};
