/*
 * Changes the X screen's size through RandR, waits until the window manager and the toolkit have
 * followed, and measures windows against the work area. SetOn makes the change on a connection
 * opened for it: SetScreenSizeBeforeToolkit then polls the server alone, while ScreenOfSize waits
 * for the running toolkit and gives the earlier size back in its destructor. The other functions
 * read frame extents and the work area from X properties, or wait until the server's size or place
 * for a window agrees with the toolkit's.
 */
#include "tests/gui/support/ScreenSize.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/toplevel.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "tests/gui/support/WaitFor.h"

// Xlib's headers last: their macros (None, Bool, Status) clash with names above.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace guitest {

namespace {

// X errors of the calls below, counted rather than fatal: a server without the
// sizes asked for answers with one.
int g_xErrors = 0;
// Xlib has one error handler for the whole process and ignores what it returns. While this one is
// installed, errors of other connections count too.
int CountXError(Display*, XErrorEvent*) {
    ++g_xErrors;
    return 0;
}

// The mode of exactly size among the screen's, made and given to the output when
// none is; 0 when the server refuses it.
RRMode ModeOfSize(Display* display, Window root, XRRScreenResources* resources, RROutput output,
                  const wxSize& size) {
    // The first mode of this width and height serves, whatever its refresh rate. Coming back to a
    // size therefore makes no second mode, whose name the server would refuse as taken.
    for (int i = 0; i < resources->nmode; ++i) {
        const XRRModeInfo& mode = resources->modes[i];
        if (int(mode.width) == size.x && int(mode.height) == size.y) {
            return mode.id;
        }
    }
    char name[32];
    std::snprintf(name, sizeof name, "%dx%d", size.x, size.y);
    XRRModeInfo info;
    std::memset(&info, 0, sizeof info);
    info.width = unsigned(size.x);
    info.height = unsigned(size.y);
    info.hTotal = unsigned(size.x);
    info.vTotal = unsigned(size.y);
    // The totals equal the visible size, with no blanking, so 60 frames a second need 60 times the
    // pixels: 1280x720 gives a clock of 55,296,000.
    info.dotClock = 60ul * unsigned(size.x) * unsigned(size.y);
    info.name = name;
    info.nameLength = unsigned(std::strlen(name));
    const RRMode made = XRRCreateMode(display, root, &info);
    XRRAddOutputMode(display, output, made);
    return made;
}

// Asks the server each time, since the size Xlib keeps in the Display dates from the opening of
// the connection and would not show a change just made.
wxSize RootSize(Display* display) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, DefaultRootWindow(display), &attributes);
    return wxSize(attributes.width, attributes.height);
}

// Whether a window manager's work area (when one says it runs) is the whole of size.
bool WorkAreaIs(Display* display, const wxSize& size) {
    // With True, an atom that nobody has made comes back as None, which is taken here as no window
    // manager to wait for.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    const Atom workArea = XInternAtom(display, "_NET_WORKAREA", True);
    if (check == None || workArea == None) {
        return true;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A property that is not set still returns Success, but with null data; that too counts as
    // nothing to wait for.
    if (XGetWindowProperty(display, DefaultRootWindow(display), workArea, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) != Success ||
        data == nullptr) {
        return true;
    }
    // Xlib hands over 32-bit property items as C longs, 64 bits wide on most 64-bit systems, so
    // reading them as int would mix up the values.
    const auto* values = reinterpret_cast<const long*>(data);
    // The whole screen and no more: one left from a larger screen also holds a
    // smaller one.
    const bool whole = count >= 4 && values[2] == size.x && values[3] == size.y;
    XFree(data);
    return whole;
}

// Shows the screen of display at size through RandR; false when it cannot.
bool SetOn(Display* display, const wxSize& size) {
    // Nothing is touched when the size is right already, so a server without RandR passes here
    // too.
    if (RootSize(display) == size) {
        return true;
    }
    int event = 0;
    int error = 0;
    int least[2] = {};
    int most[2] = {};
    const Window root = DefaultRootWindow(display);
    if (!XRRQueryExtension(display, &event, &error) ||
        !XRRGetScreenSizeRange(display, root, &least[0], &least[1], &most[0], &most[1]) || size.x > most[0] ||
        size.y > most[1]) {
        return false;
    }
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    if (resources == nullptr || resources->ncrtc < 1 || resources->noutput < 1) {
        if (resources != nullptr) {
            XRRFreeScreenResources(resources);
        }
        return false;
    }
    // Xlib's default handler would end the program on the first refused request. Every path from
    // here must reach the call that puts the former handler back.
    auto* before = XSetErrorHandler(CountXError);
    g_xErrors = 0;
    const RRMode mode = ModeOfSize(display, root, resources, resources->outputs[0], size);
    // Requests are sent without waiting for their errors: XSync brings in those of the new mode
    // before the count decides whether to go on.
    XSync(display, False);
    if (g_xErrors == 0) {
        // The monitor is switched off while the screen changes under it, as a
        // resolution change does: a mode larger than the screen is refused.
        XGrabServer(display);
        XRRSetCrtcConfig(display, resources, resources->crtcs[0], CurrentTime, 0, 0, None, RR_Rotate_0, nullptr,
                         0);
        // Gives the screen a plausible physical size of about 102 dots per inch: 1280x720 is
        // reported as 320x180 mm.
        constexpr int kDotsPerMillimetre = 4;
        XRRSetScreenSize(display, root, size.x, size.y, size.x / kDotsPerMillimetre, size.y / kDotsPerMillimetre);
        XRRSetCrtcConfig(display, resources, resources->crtcs[0], CurrentTime, 0, 0, mode, RR_Rotate_0,
                         &resources->outputs[0], 1);
        XUngrabServer(display);
        // The errors of the switch must arrive while the counting handler is still installed, or
        // the former one would get them.
        XSync(display, False);
    }
    XSetErrorHandler(before);
    XRRFreeScreenResources(resources);
    // The absence of errors is not enough: the root window must also have the size asked for.
    return g_xErrors == 0 && RootSize(display) == size;
}

}  // namespace

// A null name means the display of the environment. False after a timeout below still leaves the
// screen at the new size.
bool SetScreenSizeBeforeToolkit(const wxSize& size, const char* name) {
    Display* display = XOpenDisplay(name);
    if (display == nullptr) {
        return false;
    }
    bool set = SetOn(display, size);
    // A window manager lays its work area over the new screen on its own time:
    // the toolkit, started next, reads it.
    const auto until = std::chrono::steady_clock::now() + HangGuard();
    while (set && !WorkAreaIs(display, size)) {
        if (std::chrono::steady_clock::now() > until) {
            std::fprintf(stderr, "the window manager kept its work area off the %dx%d screen\n", size.x, size.y);
            set = false;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XCloseDisplay(display);
    return set;
}

namespace {

// Tests the toolkit's own view, which trails the server until the toolkit has handled the change;
// the work area counts only when managed.
bool ToolkitSees(const wxSize& size, bool managed) {
    if (wxGetDisplaySize() != size) {
        return false;
    }
    // Under a window manager, its work area over the whole new screen, not one
    // left from a larger screen.
    return !managed || wxDisplay(0u).GetClientArea().GetSize() == size;
}

}  // namespace

// The size to give back is read in the initialiser, before anything changes it.
ScreenOfSize::ScreenOfSize(const wxSize& size) : m_before(wxGetDisplaySize()) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    const bool managed = check != None;
    m_resizable = SetOn(display, size);
    XCloseDisplay(display);
    // Only a change that succeeded is waited for here and undone in the destructor.
    if (m_resizable) {
        WaitUntil([&] { return ToolkitSees(size, managed); },
                  "the toolkit to see a " + std::to_string(size.x) + "x" + std::to_string(size.y) + " screen");
        Settle();
    }
}

ScreenOfSize::~ScreenOfSize() {
    if (!m_resizable) {
        return;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    const bool managed = check != None;
    const bool back = SetOn(display, m_before);
    XCloseDisplay(display);
    // EXPECT records the failure and goes on; gtest's ASSERT macros cannot be used in a
    // destructor. The wait is skipped then, as the earlier size would not come.
    EXPECT_TRUE(back) << "the screen's size was not given back";
    if (back) {
        WaitUntil([&] { return ToolkitSees(m_before, managed); }, "the toolkit to see the screen as it was");
        Settle();
    }
}

// Takes size and place from the X server rather than from the toolkit's record, and widens them by
// the frame the window manager reports. A window with no native X11 window yet gets the toolkit's
// rectangle.
wxRect FramedScreenRect(wxTopLevelWindow* window) {
    GtkWidget* widget = window->GetHandle();
    GdkWindow* own = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    if (own == nullptr || !GDK_IS_X11_WINDOW(own)) {
        return window->GetScreenRect();
    }
    Display* display = GDK_WINDOW_XDISPLAY(own);
    const Window xid = GDK_WINDOW_XID(own);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, xid, &attributes);
    int x = 0;
    int y = 0;
    Window child = None;
    // The attributes give a place relative to the parent, which may be the window manager's frame,
    // so the window's origin is translated to the root instead.
    XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    wxRect rect(x, y, attributes.width, attributes.height);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (extents != None &&
        XGetWindowProperty(display, xid, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (count == 4) {
            const auto* edge = reinterpret_cast<const long*>(data);  // left, right, top, bottom
            // A window of 800x600 at 100,130 with edges 5, 5, 30 and 5 becomes 810x635 at 95,100.
            rect = wxRect(rect.x - int(edge[0]), rect.y - int(edge[2]), rect.width + int(edge[0] + edge[1]),
                          rect.height + int(edge[2] + edge[3]));
        }
        XFree(data);
    }
    return rect;
}

wxRect XWorkArea() {
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const Window root = DefaultRootWindow(display);
    XWindowAttributes screen;
    XGetWindowAttributes(display, root, &screen);
    // The whole screen is the answer unless a work area of four values can be read.
    wxRect area(0, 0, screen.width, screen.height);
    const Atom workArea = XInternAtom(display, "_NET_WORKAREA", True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (workArea != None &&
        XGetWindowProperty(display, root, workArea, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (count == 4) {
            const auto* value = reinterpret_cast<const long*>(data);  // x, y, width, height of desktop 0
            area = wxRect(int(value[0]), int(value[1]), int(value[2]), int(value[3]));
        }
        XFree(data);
    }
    return area;
}

namespace {

// Prefers the window's default button, then tries the ids in the order listed. Hidden buttons are
// passed over, so a dialog with a hidden OK and a visible Cancel yields Cancel; null when none is
// shown.
wxButton* AnsweringButton(wxWindow* window) {
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(window)) {
        if (auto* button = dynamic_cast<wxButton*>(top->GetDefaultItem());
            button != nullptr && button->IsShown()) {
            return button;
        }
    }
    // A wait panel's one answer is Cancel.
    for (int id : {wxID_OK, wxID_YES, wxID_CLOSE, wxID_CANCEL}) {
        if (auto* button = dynamic_cast<wxButton*>(window->FindWindow(id));
            button != nullptr && button->IsShown()) {
            return button;
        }
    }
    return nullptr;
}

}  // namespace

// Gathers every fault instead of stopping at the first, so one call can report up to three; an
// empty result means the window and its button fit.
std::vector<std::string> OffTheWorkArea(wxTopLevelWindow* window) {
    std::vector<std::string> faults;
    const wxRect area = XWorkArea();
    const wxRect framed = FramedScreenRect(window);
    const auto text = [](const wxRect& r) {
        return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) + "," +
               std::to_string(r.y);
    };
    // Touching edges are allowed: a framed window exactly as large as the work area passes.
    if (!area.Contains(framed)) {
        faults.push_back("the window (" + text(framed) + ") reaches past the work area (" + text(area) + ")");
    }
    wxButton* button = AnsweringButton(window);
    if (button == nullptr) {
        // A manager window answers nothing: its own close button ends it.
        if (dynamic_cast<wxDialog*>(window) != nullptr) {
            faults.push_back("no button to answer with");
        }
        return faults;
    }
    const wxRect at = button->GetScreenRect();
    const std::string label = button->GetLabel().utf8_string();
    if (!area.Contains(at)) {
        faults.push_back("its button \"" + label + "\" (" + text(at) + ") lies outside the work area");
    }
    // Checked apart from the work area: a button 30 high at y 590 in a window ending at 600 can be
    // on the screen and still be cut off.
    if (!framed.Contains(at)) {
        faults.push_back("its button \"" + label + "\" (" + text(at) + ") lies outside the window");
    }
    return faults;
}

namespace {

// Waits until the X server holds window's own native window at a size that
// fits(width, height), then handles what the toolkit makes of it.
void WaitUntilServerHolds(wxTopLevelWindow* window, const std::function<bool(GtkWidget*, int, int)>& fits,
                          const std::string& what) {
    GtkWidget* widget = window->GetHandle();
    GdkWindow* own = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    // Without a native X11 window there is nothing to ask the server about, so the call returns at
    // once.
    if (own == nullptr || !GDK_IS_X11_WINDOW(own)) {
        return;
    }
    WaitUntil(
        [&] {
            // Read afresh at each check. The native window is held by a bare pointer, so it must
            // outlive the wait.
            XWindowAttributes attributes;
            XGetWindowAttributes(GDK_WINDOW_XDISPLAY(own), GDK_WINDOW_XID(own), &attributes);
            return fits(widget, attributes.width, attributes.height);
        },
        what);
    Settle();
}

}  // namespace

// The size wanted is the one the toolkit has allocated, read again at each check, so a layout that
// changes during the wait is followed.
void WaitUntilServerHasItsSize(wxTopLevelWindow* window) {
    WaitUntilServerHolds(
        window,
        [](GtkWidget* widget, int width, int height) {
            return width == gtk_widget_get_allocated_width(widget) && height == gtk_widget_get_allocated_height(widget);
        },
        "the window manager to give the window its size");
}

// Here the caller names the size, so the wait does not end early while server and toolkit still
// agree on the old one.
void WaitUntilServerHasClientSize(wxTopLevelWindow* window, const wxSize& size) {
    WaitUntilServerHolds(
        window, [size](GtkWidget*, int width, int height) { return width == size.x && height == size.y; },
        "the window manager to give the window its new size");
}

// Needs a window manager that sets the frame extents: without them the condition below does not
// come true.
void WaitUntilServerHasItsPlace(wxTopLevelWindow* window) {
    GtkWidget* widget = window->GetHandle();
    GdkWindow* own = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    if (own == nullptr || !GDK_IS_X11_WINDOW(own)) {
        return;
    }
    Display* display = GDK_WINDOW_XDISPLAY(own);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
    const auto framed = [&] {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const bool set = extents != None &&
                         XGetWindowProperty(display, GDK_WINDOW_XID(own), extents, 0, 4, False, XA_CARDINAL,
                                            &type, &format, &count, &after, &data) == Success &&
                         data != nullptr && count == 4;
        // Freed whenever data came back, even if the count was not four; each check makes a new
        // copy.
        if (data != nullptr) {
            XFree(data);
        }
        return set;
    };
    // Both halves are needed: until the extents are set, FramedScreenRect gives the bare window,
    // whose position could match the toolkit's before any frame is there.
    WaitUntil([&] { return framed() && FramedScreenRect(window).GetPosition() == window->GetPosition(); },
              "the window manager to frame the window where the toolkit put it");
    Settle();
}

}  // namespace guitest
