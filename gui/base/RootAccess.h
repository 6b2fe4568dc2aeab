#pragma once

// What the views read and ask of the program's root without knowing the shell:
// the pages, the one-second timer, navigation and "Jump to Host" on the current
// page. The shell's root (TarvineRoot) implements it and installs itself while it
// exists. GUI thread only.

#include <wx/string.h>

#include <vector>

#include "basekit/Address.h"

class Navigatable;
class PageContext;
class UpdateEvent;
class wxWindow;

class RootAccess {
public:
    // The program's root; null while none exists (views made without the shell,
    // as in tests, then skip what needs it).
    static RootAccess* Get();

    // The window gets every tick of the one-second timer as a wxEVT_TIMER through
    // its event handler, until it is destroyed (held weakly).
    virtual void AddTimerListener(wxWindow* window) = 0;
    // The first page context of that name (compared exactly), or null.
    virtual PageContext* FindPage(const wxString& name) const = 0;
    virtual PageContext* GetMonitorPage() const = 0;
    // The context of the selected page; null when none is selected.
    virtual PageContext* GetCurrentPage() const = 0;
    // The navigator of the current page; null without a page or a navigator.
    virtual Navigatable* GetCurrentNavigatable() const = 0;
    // Selects the page of the context with that name; nothing when none.
    virtual void SelectPage(const wxString& name) = 0;
    // Shows the view of path (innermost name first) on the current page, then sends
    // event to that page's views on screen. Nothing without a current page.
    virtual void NavigateCurrentPage(const std::vector<wxString>& path, UpdateEvent& event) = 0;
    // Takes the current page to the host list of the address's kind, which selects
    // the host.
    virtual void JumpToHost(const Address& address) = 0;

protected:
    // The implementation installs itself from its constructor and removes itself
    // (null) in its destructor.
    static void Install(RootAccess* root);
    virtual ~RootAccess() = default;
};
