/*
 * Fakes mouse and key input through XTest on the connection GTK already has open, and offers two
 * ways to wait for its effect. Every public function here depends on ToolkitDisplay and gives up
 * with false when that yields null. The senders only queue requests and flush them; nothing tells
 * them that the input arrived. WaitUntilKeyboardOn asks the server who holds the focus, so it
 * belongs before a key is sent, while WaitUntilQueued looks through the events already received
 * and leaves them in place.
 */
#include "tests/gui/support/SentInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XI2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "tests/gui/support/WaitFor.h"

namespace guitest {

namespace {

// The toolkit's own connection, when it speaks to an X server with the test
// extension.
Display* ToolkitDisplay() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return nullptr;
    }
    Display* x = gdk_x11_display_get_xdisplay(display);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    return XTestQueryExtension(x, &event, &error, &major, &minor) ? x : nullptr;
}

// Shared between WaitUntilQueued and CountQueued through Xlib's untyped pointer: the two atoms go
// in, the two counts come out.
struct Queued {
    Atom protocols = 0;
    Atom deleteWindow = 0;
    int presses = 0;
    int closes = 0;
};

// Counts and takes nothing: the toolkit's handlers get every event as it came.
Bool CountQueued(Display*, XEvent* event, XPointer data) {
    auto* queued = reinterpret_cast<Queued*>(data);
    if (event->type == GenericEvent) {
        // XInput 2 events arrive as generic cookies; evtype can be read without fetching the
        // cookie's data, and the bool adds 0 or 1.
        queued->presses += event->xcookie.evtype == XI_ButtonPress || event->xcookie.evtype == XI_KeyPress;
    } else if (event->type == ButtonPress || event->type == KeyPress) {
        ++queued->presses;
    } else if (event->type == ClientMessage && event->xclient.message_type == queued->protocols &&
               static_cast<Atom>(event->xclient.data.l[0]) == queued->deleteWindow) {
        ++queued->closes;
    }
    // False for each event makes XCheckIfEvent walk the whole queue and remove none; True would
    // take that event away from the toolkit.
    return False;
}

bool SendKeys(std::initializer_list<std::pair<KeySym, bool>> keys) {
    Display* display = ToolkitDisplay();
    if (display == nullptr) {
        return false;
    }
    for (const auto& [keysym, press] : keys) {
        // Only a keycode is sent, so a keysym that needs Shift must have Shift pressed earlier in
        // the list.
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), press ? True : False, CurrentTime);
    }
    XFlush(display);
    return true;
}

}  // namespace

bool SendButton(unsigned button) {
    Display* display = ToolkitDisplay();
    if (display == nullptr) {
        return false;
    }
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
    return true;
}

bool SendKey(unsigned long keysym) {
    return SendKeys({{keysym, true}, {keysym, false}});
}

bool SendCloseKeys() {
    return SendKeys({{XK_Alt_L, true}, {XK_F4, true}, {XK_F4, false}, {XK_Alt_L, false}});
}

bool WaitUntilKeyboardOn(wxWindow* window) {
    Display* display = ToolkitDisplay();
    auto* top = window != nullptr ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window)) : nullptr;
    if (display == nullptr || top == nullptr) {
        return false;
    }
    const auto focused = [&] {
        GdkWindow* own = top->GetHandle() != nullptr ? gtk_widget_get_window(top->GetHandle()) : nullptr;
        if (own == nullptr) {
            return false;
        }
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        // The toolkit takes the focus a window manager gives into a window of its
        // own inside the top-level one.
        const Window wanted = gdk_x11_window_get_xid(own);
        // Climbs from the focused window towards the root, through at most 8 windows. With the
        // focus on a direct child of wanted, depth 0 compares the child and depth 1 finds the
        // match. 0 (no focus) and PointerRoot name no window to climb from.
        for (int depth = 0; depth < 8 && focus != 0 && focus != PointerRoot; ++depth) {
            if (focus == wanted) {
                return true;
            }
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, focus, &root, &parent, &children, &count) == 0) {
                return false;
            }
            if (children != nullptr) {
                XFree(children);
            }
            focus = parent == root ? 0 : parent;
        }
        return false;
    };
    return WaitUntil(focused, "the keyboard on \"" + top->GetTitle().utf8_string() + "\"");
}

bool WaitUntilQueued(int presses, int closes, const std::string& what) {
    Display* display = ToolkitDisplay();
    if (display == nullptr) {
        return false;
    }
    Queued queued;
    queued.protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    queued.deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    return WaitHandlingNothing(
        [&] {
            // Each try scans the whole queue afresh, so counts kept from the last try would count
            // the same press twice.
            queued.presses = 0;
            queued.closes = 0;
            XEvent none;
            // Reads what the server has sent, and takes nothing (CountQueued).
            XCheckIfEvent(display, &none, CountQueued, reinterpret_cast<XPointer>(&queued));
            return queued.presses >= presses && queued.closes >= closes;
        },
        what + " in the toolkit's queue");
}

}  // namespace guitest
