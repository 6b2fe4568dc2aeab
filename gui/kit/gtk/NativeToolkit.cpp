// The kit's native part on GTK 3, built against the toolkit's own headers.

#include "gui/kit/NativeToolkit.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <wx/dataview.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "basekit/VaeLogger.h"
#include "gui/contributes/tooltips.h"

namespace {

// One view's drag watch, owned by its tree view.
struct ColumnDragWatch {
    std::function<void(bool)> dragging;
    GtkWidget* tree = nullptr;
    GtkGesture* presses = nullptr;  // on the tree view's parent
    bool down = false;
};

// The tree view resizes a column by a gesture of its own, which takes the press
// before the tree view's button signals: a gesture on its parent sees the press on
// its way down. A press outside the rows (on a column's border or its title) may
// start a drag; a title click changes no width.
void OnPress(GtkGestureMultiPress* gesture, gint, gdouble, gdouble, gpointer data) {
    auto* watch = static_cast<ColumnDragWatch*>(data);
    GtkGesture* presses = GTK_GESTURE(gesture);
    const GdkEvent* event = gtk_gesture_get_last_event(presses, gtk_gesture_get_last_updated_sequence(presses));
    if (event == nullptr || event->type != GDK_BUTTON_PRESS || watch->down ||
        event->button.window == gtk_tree_view_get_bin_window(GTK_TREE_VIEW(watch->tree))) {
        return;
    }
    // Not the parent's scroll bars.
    GtkWidget* target = gtk_get_event_widget(const_cast<GdkEvent*>(event));
    if (target != watch->tree && (target == nullptr || !gtk_widget_is_ancestor(target, watch->tree))) {
        return;
    }
    watch->down = true;
    watch->dragging(true);
}

// The gesture's sequence ends with the release, wherever it happens (a title's
// button takes the release from the tree view), or when it is taken away.
void OnPressEnd(GtkGesture*, GdkEventSequence*, gpointer data) {
    auto* watch = static_cast<ColumnDragWatch*>(data);
    if (watch->down) {
        watch->down = false;
        watch->dragging(false);
    }
}

void DeleteWatch(gpointer data) {
    auto* watch = static_cast<ColumnDragWatch*>(data);
    g_object_unref(watch->presses);
    delete watch;
}

// One file dialog's type-list watch, owned by its signal connection.
struct FileTypeWatch {
    std::function<void()> changed;
};

void OnFileTypeChosen(GObject*, GParamSpec*, gpointer data) {
    static_cast<FileTypeWatch*>(data)->changed();
}

void DeleteFileTypeWatch(gpointer data, GClosure*) {
    delete static_cast<FileTypeWatch*>(data);
}

}  // namespace

void TakeOwnInputGroup(wxTopLevelWindow* window) {
    GtkWidget* widget = window->GetHandle();
    if (widget == nullptr) {
        return;
    }
    GtkWindowGroup* group = gtk_window_group_new();
    gtk_window_group_add_window(group, GTK_WINDOW(widget));
    g_object_unref(group);  // the window holds its group
}

void StandForOwner(wxTopLevelWindow* window, wxTopLevelWindow* owner) {
    GtkWidget* widget = window->GetHandle();
    GtkWidget* ownerWidget = owner != nullptr ? owner->GetHandle() : nullptr;
    // An owner not on screen yet has no native window to stand for.
    GdkWindow* ownerWindow = ownerWidget != nullptr ? gtk_widget_get_window(ownerWidget) : nullptr;
    if (widget == nullptr || ownerWindow == nullptr) {
        return;
    }
    // Told to the window manager only: the toolkit's own transient link would also
    // make the window share its owner's input, and a modal owner then loses its
    // clicks and keys.
    gtk_widget_realize(widget);
    gdk_window_set_transient_for(gtk_widget_get_window(widget), ownerWindow);
}

wxRect ShownRowsRect(wxDataViewCtrl* view) {
    GtkWidget* tree = view->GtkGetTreeView();
    if (tree == nullptr || !GTK_IS_TREE_VIEW(tree)) {
        return wxRect(view->GetClientSize());
    }
    // The rows the tree shows, in its own coordinates (where GetItemRect's lie).
    GdkRectangle visible;
    gtk_tree_view_get_visible_rect(GTK_TREE_VIEW(tree), &visible);
    int x = 0;
    int y = 0;
    gtk_tree_view_convert_tree_to_widget_coords(GTK_TREE_VIEW(tree), visible.x, visible.y, &x, &y);
    return wxRect(x, y, visible.width, visible.height);
}

void WatchColumnDrags(wxDataViewCtrl* view, std::function<void(bool)> dragging) {
    GtkWidget* tree = view->GtkGetTreeView();
    GtkWidget* parent = tree != nullptr ? gtk_widget_get_parent(tree) : nullptr;
    if (parent == nullptr) {
        return;
    }
    auto* watch = new ColumnDragWatch{std::move(dragging), tree};
    watch->presses = gtk_gesture_multi_press_new(parent);
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(watch->presses), 1);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(watch->presses), GTK_PHASE_CAPTURE);
    g_signal_connect(watch->presses, "pressed", G_CALLBACK(OnPress), watch);
    g_signal_connect(watch->presses, "end", G_CALLBACK(OnPressEnd), watch);
    // The watch and its gesture go with the tree view.
    g_object_set_data_full(G_OBJECT(tree), "tarvine-column-drag-watch", watch, DeleteWatch);
}

void WatchFileTypeChoice(wxFileDialog* dialog, std::function<void()> changed) {
    GtkWidget* chooser = dialog->GetHandle();
    if (chooser == nullptr || !GTK_IS_FILE_CHOOSER(chooser)) {
        return;
    }
    // The chooser tells each change of its filter; wx's filter index follows it.
    g_signal_connect_data(chooser, "notify::filter", G_CALLBACK(OnFileTypeChosen),
                          new FileTypeWatch{std::move(changed)}, DeleteFileTypeWatch, GConnectFlags(0));
}

namespace {

// The icon of a message box's type; null for a box of no type.
const char* MessageTypeIcon(GtkMessageType type) {
    switch (type) {
        case GTK_MESSAGE_ERROR: return "dialog-error";
        case GTK_MESSAGE_WARNING: return "dialog-warning";
        case GTK_MESSAGE_QUESTION: return "dialog-question";
        case GTK_MESSAGE_INFO: return "dialog-information";
        default: return nullptr;
    }
}

// Every widget's "show" passes here: a message box gets its type's icon before it
// is first on screen. The image call is deprecated but the only way to put one in.
gboolean GiveMessageBoxItsIcon(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count == 0 || !G_VALUE_HOLDS_OBJECT(&values[0])) {
        return TRUE;
    }
    auto* object = static_cast<GObject*>(g_value_get_object(&values[0]));
    static const char kGiven[] = "tarvine-icon-given";
    if (!GTK_IS_MESSAGE_DIALOG(object) || g_object_get_data(object, kGiven) != nullptr) {
        return TRUE;
    }
    g_object_set_data(object, kGiven, GINT_TO_POINTER(1));
    GtkMessageType type = GTK_MESSAGE_OTHER;
    g_object_get(object, "message-type", &type, nullptr);
    if (const char* icon = MessageTypeIcon(type)) {
        GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(object), image);
        G_GNUC_END_IGNORE_DEPRECATIONS
        gtk_widget_show(image);
    }
    return TRUE;  // stays for every later show
}

}  // namespace

void ShowMessageBoxIcons() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    // The class must exist before its signal can be looked up.
    g_type_class_unref(g_type_class_ref(GTK_TYPE_MESSAGE_DIALOG));
    g_signal_add_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), 0, GiveMessageBoxItsIcon, nullptr,
                               nullptr);
}

namespace {

// A hook below rests on the toolkit's internals; when they no longer hold, the
// hook does nothing useful and the log says so, once per hook and cause.
void ReportBrokenAssumption(const char* hook, const char* what) {
    VaeLogger::AddLineV("%s: %s", hook, what);
    wxLogDebug("%s: %s", hook, what);
}

#ifdef GDK_WINDOWING_X11
// Set on a top-level window's native window once the server has mapped it.
const char kMappedOnce[] = "tarvine-mapped-once";

// Every top-level window's "map-event" passes here, after the server's MapNotify
// went through DropExtentsOfLetGoWindows: a window the filter never saw mapped
// means the server's events no longer pass it first, and the frame sizes of
// hidden windows reach wx again.
gboolean CheckFilterSawMap(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count == 0 || !G_VALUE_HOLDS_OBJECT(&values[0])) {
        return TRUE;
    }
    auto* object = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (!GTK_IS_WINDOW(object)) {
        return TRUE;
    }
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(object));
    if (window != nullptr && g_object_get_data(G_OBJECT(window), kMappedOnce) == nullptr) {
        ReportBrokenAssumption("KeepFrameSizesOfHiddenWindowsOut",
                               "a window was mapped unseen by the X event filter; the frame sizes a window "
                               "manager gives hidden windows reach wx");
        return FALSE;  // said once
    }
    return TRUE;
}

// Every X event passes here before the toolkit's own handling. wx takes every
// _NET_FRAME_EXTENTS it hears of as the decoration size of all later windows of
// that kind. A window manager that lets a hidden window go sets them to 0 on it
// (openbox, as a modal dialog ends), and the next new frame was then thought
// undecorated: wx held its show back until the manager answered, gave a size of a
// few pixels at the show, and the frame was centred for that size (and pushed into
// the screen's far corner). A window waiting for its first extents has never been
// mapped, and a hidden window shown again is told its extents anew: the news of a
// hidden, once-mapped window is dropped without loss.
GdkFilterReturn DropExtentsOfLetGoWindows(GdkXEvent* native, GdkEvent*, gpointer) {
    const auto* event = static_cast<const XEvent*>(native);
    if (event->type != MapNotify && event->type != PropertyNotify) {
        return GDK_FILTER_CONTINUE;
    }
    GdkDisplay* display = gdk_x11_lookup_xdisplay(event->xany.display);
    GdkWindow* window = display != nullptr ? gdk_x11_window_lookup_for_display(display, event->xany.window) : nullptr;
    if (window == nullptr) {
        return GDK_FILTER_CONTINUE;
    }
    GtkWidget* widget = nullptr;
    gdk_window_get_user_data(window, reinterpret_cast<gpointer*>(&widget));
    if (widget == nullptr || !GTK_IS_WINDOW(widget) || gtk_widget_get_window(widget) != window) {
        return GDK_FILTER_CONTINUE;
    }
    if (event->type == MapNotify) {
        g_object_set_data(G_OBJECT(window), kMappedOnce, GINT_TO_POINTER(1));
        return GDK_FILTER_CONTINUE;
    }
    if (event->xproperty.atom != gdk_x11_get_xatom_by_name_for_display(display, "_NET_FRAME_EXTENTS")) {
        return GDK_FILTER_CONTINUE;
    }
    const bool letGo = !gtk_widget_get_visible(widget) && g_object_get_data(G_OBJECT(window), kMappedOnce) != nullptr;
    return letGo ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}
#endif

}  // namespace

void KeepFrameSizesOfHiddenWindowsOut() {
#ifdef GDK_WINDOWING_X11
    static bool installed = false;
    if (installed || !GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
        return;
    }
    installed = true;
    gdk_window_add_filter(nullptr, DropExtentsOfLetGoWindows, nullptr);
    g_type_class_unref(g_type_class_ref(GTK_TYPE_WINDOW));
    g_signal_add_emission_hook(g_signal_lookup("map-event", GTK_TYPE_WIDGET), 0, CheckFilterSawMap, nullptr, nullptr);
#endif
}

namespace {

// The window's size given to the toolkit before realisation, to be checked when
// it is realised.
struct OwnSize {
    int width;
    int height;
};

void DeleteOwnSize(gpointer data, GClosure*) {
    delete static_cast<OwnSize*>(data);
}

// Once, as the window is realised: wx realises it over the allocation it has then.
void CheckRealisedAtOwnSize(GtkWidget* widget, gpointer data) {
    const OwnSize own = *static_cast<const OwnSize*>(data);
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(CheckRealisedAtOwnSize), data);
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    if (allocation.width != own.width || allocation.height != own.height) {
        static bool said = false;
        if (!said) {
            said = true;
            ReportBrokenAssumption("LayOutAtOwnSizeWhenFirstShown",
                                   "the allocation set before realisation was not the one realised; the "
                                   "window is first laid out over another size");
        }
    }
}

}  // namespace

void LayOutAtOwnSizeWhenFirstShown(wxTopLevelWindow* window) {
    GtkWidget* widget = window != nullptr ? window->GetHandle() : nullptr;
    if (widget == nullptr || !GTK_IS_WINDOW(widget) || gtk_widget_get_realized(widget)) {
        return;
    }
    // The toolkit leaves the layout of a window not yet realised to its realisation
    // while it has its first allocation, (-1, -1) 1x1; wx realises it at 2x1 (so
    // that it is not laid out then) before the borders are known, and the window is
    // laid out over that size when shown. With the window's own size, it is
    // realised and first laid out at that size; the borders' answer then resizes it.
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    const wxSize size = window->GetSize();
    if (size.x <= 1 || size.y <= 1) {
        return;
    }
    if (allocation.width != 1 || allocation.height != 1) {
        // Neither realised nor laid out yet, so still at its first allocation.
        static bool said = false;
        if (!said) {
            said = true;
            ReportBrokenAssumption("LayOutAtOwnSizeWhenFirstShown",
                                   "a window not yet realised no longer has the toolkit's first allocation of 1x1");
        }
        return;
    }
    allocation.width = size.x;
    allocation.height = size.y;
    gtk_widget_set_allocation(widget, &allocation);
    g_signal_connect_data(widget, "realize", G_CALLBACK(CheckRealisedAtOwnSize), new OwnSize{size.x, size.y},
                          DeleteOwnSize, GConnectFlags(0));
}

void KeepScrollBarsShown(wxWindow* scrolled) {
    // A window with scroll styles is a GtkScrolledWindow around its drawing area.
    GtkWidget* widget = scrolled != nullptr ? scrolled->GetHandle() : nullptr;
    if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget)) {
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), FALSE);
    }
}

void KeepScrollBarsWhole(wxWindow* window) {
    if (window == nullptr) {
        return;
    }
    GtkWidget* widget = window->GetHandle();
    if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget)) {
        GtkWidget* vertical = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(widget));
        GtkWidget* horizontal = gtk_scrolled_window_get_hscrollbar(GTK_SCROLLED_WINDOW(widget));
        if (vertical != nullptr && horizontal != nullptr) {
            // The toolkit's least size of the window holds each bar's least length
            // (and its frame), not the other bar beside it.
            int width = 0;
            int height = 0;
            int verticalBreadth = 0;
            int horizontalBreadth = 0;
            gtk_widget_get_preferred_width(widget, &width, nullptr);
            gtk_widget_get_preferred_height(widget, &height, nullptr);
            gtk_widget_get_preferred_width(vertical, &verticalBreadth, nullptr);
            gtk_widget_get_preferred_height(horizontal, &horizontalBreadth, nullptr);
            const wxSize given = window->GetMinSize();
            const wxSize least(std::max(given.x, width + verticalBreadth), std::max(given.y, height + horizontalBreadth));
            window->SetMinSize(least);
            // A window its parent has not laid out yet keeps the size it was made
            // with until then, and is drawn at it.
            const wxSize size = window->GetSize();
            if (size.x < least.x || size.y < least.y) {
                window->SetSize(wxSize(std::max(size.x, least.x), std::max(size.y, least.y)));
            }
        }
    }
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsTopLevel()) {
            KeepScrollBarsWhole(child);
        }
    }
}

size_t OneLineFieldCapacity() {
    // The entry's buffer, its closing NUL included.
    return GTK_ENTRY_BUFFER_MAX_SIZE - 1;
}

int NaturalHeight(wxWindow* window) {
    GtkWidget* widget = window != nullptr ? window->GetHandle() : nullptr;
    if (widget == nullptr) {
        return 0;
    }
    // wx gives a widget its laid-out size as its size request, which the toolkit
    // answers with: asked without it.
    int width = -1;
    int height = -1;
    gtk_widget_get_size_request(widget, &width, &height);
    gtk_widget_set_size_request(widget, -1, -1);
    int natural = 0;
    gtk_widget_get_preferred_height(widget, nullptr, &natural);
    gtk_widget_set_size_request(widget, width, height);
    return natural;
}

void WithoutRedrawing(wxWindow* window, const std::function<void()>& change) {
    GdkWindow* drawn = window != nullptr ? window->GTKGetDrawingWindow() : nullptr;
    if (drawn == nullptr) {
        change();
        return;
    }
    // The toolkit keeps what waits to be drawn per native window; taking a
    // window's part of it leaves the rest (its parent's) to be drawn.
    cairo_region_t* waiting = gdk_window_get_update_area(drawn);
    change();
    if (cairo_region_t* made = gdk_window_get_update_area(drawn)) {
        cairo_region_destroy(made);
    }
    if (waiting != nullptr) {
        gdk_window_invalidate_region(drawn, waiting, TRUE);
        cairo_region_destroy(waiting);
    }
}

namespace {

// The toolkit places its tooltip window as it shows it, centred on the pointer
// (or on a control narrower than the pointer's room) for the size the window had
// until then, and lets the window grow or shrink in place to its new text: a
// tooltip of another size than the one before lay off to the side of the pointer,
// or past the work area. Each size is placed anew, as the toolkit places a window
// of that size: centred on the pointer, below it or, where it does not fit below
// or the toolkit put it above, just above it; kept within the work area of its
// monitor.
void KeepTooltipInWorkArea(GtkWidget* widget, GdkRectangle* allocation, gpointer) {
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window == nullptr || !gtk_widget_get_mapped(widget)) {
        return;
    }
    GdkDisplay* display = gdk_window_get_display(window);
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, window);
    if (monitor == nullptr) {
        return;
    }
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    int x = 0;
    int y = 0;
    gdk_window_get_origin(window, &x, &y);
    int pointerX = 0;
    int pointerY = 0;
    gdk_device_get_position(gdk_seat_get_pointer(gdk_display_get_default_seat(display)), nullptr, &pointerX,
                            &pointerY);
    const int width = allocation->width;
    const int height = allocation->height;
    const int left = std::max(area.x, std::min(pointerX - width / 2, area.x + area.width - width));
    int top = y;
    if (y + height > area.y + area.height || y < area.y || y < pointerY) {
        // Just above the pointer, as the toolkit flips one that does not fit below.
        top = std::max(area.y, std::min(pointerY - 4 - height, area.y + area.height - height));
    }
    if (left != x || top != y) {
        gdk_window_move(window, left, top);
    }
}

gboolean KeepMappedTooltipInWorkArea(GtkWidget* widget, GdkEvent*, gpointer) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    KeepTooltipInWorkArea(widget, &allocation, nullptr);
    return FALSE;
}

void KeepShownTooltipInWorkArea(GtkWidget* widget, gpointer) {
    KeepMappedTooltipInWorkArea(widget, nullptr, nullptr);
}

bool IsTooltipWindow(gpointer widget) {
    return widget != nullptr && g_strcmp0(G_OBJECT_TYPE_NAME(widget), "GtkTooltipWindow") == 0;
}

// Keeps the tooltip window within the work area (KeepTooltipInWorkArea) from now
// on, as it is shown and each time it takes a size; once per window.
void WatchTooltipWindow(GtkWidget* widget) {
    if (g_object_get_data(G_OBJECT(widget), "tarvine-kept-in-work-area") != nullptr) {
        return;
    }
    g_signal_connect(widget, "size-allocate", G_CALLBACK(KeepTooltipInWorkArea), nullptr);
    g_signal_connect_after(widget, "map", G_CALLBACK(KeepShownTooltipInWorkArea), nullptr);
    g_signal_connect(widget, "map-event", G_CALLBACK(KeepMappedTooltipInWorkArea), nullptr);
    g_object_set_data(G_OBJECT(widget), "tarvine-kept-in-work-area", widget);
}

// The shown tooltip window, null when the toolkit shows none; watches each
// tooltip window it finds.
GtkWidget* ShownTooltipWindow() {
    GtkWidget* shown = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* at = windows; at != nullptr; at = at->next) {
        auto* widget = static_cast<GtkWidget*>(at->data);
        if (!IsTooltipWindow(widget)) {
            continue;
        }
        WatchTooltipWindow(widget);
        shown = gtk_widget_get_mapped(widget) ? widget : shown;
    }
    g_list_free(windows);
    return shown;
}

// After it hides a tooltip the toolkit shows the next one after a short hover,
// for half a second; when that ends it drops its tooltip state, and with it a
// tooltip it was about to show: a pointer that came to rest on another text just
// then (most often on a busy machine) got none until it moved again, nor did a
// text the door set in place of the one it hid (HideShownTooltip). So when the
// toolkit drops its state, a pointer that moved since the tooltip hid, or a text
// that awaits its showing, is asked for anew, as if the pointer moved once more;
// one resting where it was (a click, a key or a scroll hid the tooltip) is left
// without.
struct TooltipHide {
    gint x = -1;
    gint y = -1;
    bool textAwaits = false;  // hidden by the door for a new text not shown yet
};

TooltipHide& LastTooltipHide() {
    static TooltipHide hide;
    return hide;
}

void PointerPosition(GdkDisplay* display, gint& x, gint& y) {
    gdk_device_get_position(gdk_seat_get_pointer(gdk_display_get_default_seat(display)), nullptr, &x, &y);
}

gboolean AskForTooltipAnew(gpointer) {
    if (GdkDisplay* display = gdk_display_get_default(); display != nullptr) {
        gint x = 0;
        gint y = 0;
        PointerPosition(display, x, y);
        if (x != LastTooltipHide().x || y != LastTooltipHide().y || LastTooltipHide().textAwaits) {
            gtk_tooltip_trigger_tooltip_query(display);
        }
        LastTooltipHide().textAwaits = false;
    }
    return G_SOURCE_REMOVE;
}

// The toolkit's tooltip state goes: asked anew once the toolkit is done with it.
void TooltipStateDropped(gpointer, GObject*) {
    g_idle_add(AskForTooltipAnew, nullptr);
}

// Every widget's unmap passes here; a tooltip window's is the toolkit hiding its
// tooltip, whose state (the display's, by the name the toolkit keeps it under)
// is then watched until it goes.
gboolean TooltipWindowUnmapped(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
    GObject* widget = G_OBJECT(g_value_get_object(&values[0]));
    if (!IsTooltipWindow(widget)) {
        return TRUE;
    }
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(widget));
    PointerPosition(display, LastTooltipHide().x, LastTooltipHide().y);
    const GQuark state = g_quark_try_string("gdk-display-current-tooltip");
    auto* tooltip = state != 0 ? static_cast<GObject*>(g_object_get_qdata(G_OBJECT(display), state)) : nullptr;
    if (tooltip != nullptr && g_object_get_data(tooltip, "tarvine-watched") == nullptr) {
        g_object_set_data(tooltip, "tarvine-watched", tooltip);
        g_object_weak_ref(tooltip, TooltipStateDropped, nullptr);
    }
    return TRUE;
}

// Every widget's map passes here: the toolkit makes a new tooltip window each time
// it drops its tooltip state, and each is kept within the work area from its first
// showing on, whichever window shows the tooltip; a text that awaited its showing
// has it.
gboolean TooltipWindowMapped(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
    gpointer widget = g_value_get_object(&values[0]);
    if (IsTooltipWindow(widget)) {
        WatchTooltipWindow(GTK_WIDGET(widget));
        LastTooltipHide().textAwaits = false;
    }
    return TRUE;
}

bool WatchWidgetSignal(const char* name, GSignalEmissionHook hook) {
    const guint signal = g_signal_lookup(name, GTK_TYPE_WIDGET);
    return signal != 0 && g_signal_add_emission_hook(signal, 0, hook, nullptr, nullptr) != 0;
}

}  // namespace

bool TooltipShown() {
    static const bool watchingHides = WatchWidgetSignal("unmap", TooltipWindowUnmapped);
    static const bool watchingShows = WatchWidgetSignal("map", TooltipWindowMapped);
    (void)watchingHides;
    (void)watchingShows;
    return ShownTooltipWindow() != nullptr;
}

// The toolkit hides its tooltip when it asks the window under the pointer for one
// and gets none; asked again with the next text set, it shows that one anew.
void HideShownTooltip() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || ShownTooltipWindow() == nullptr) {
        return;
    }
    LastTooltipHide().textAwaits = true;
    gtk_tooltip_trigger_tooltip_query(display);
}

namespace {

// Whether the event is one the toolkit's YieldFor(wxEVT_CATEGORY_UI) handles: a
// window's mapping, size, state, drawing and focus, and the pointer's moves; not
// presses, keys, wheel turns, the clipboard's or other clients' messages, nor a
// request to close a window (which would destroy what the caller waits over).
bool MapsOrDraws(const GdkEvent* event) {
    switch (event->type) {
        case GDK_PROXIMITY_IN:
        case GDK_PROXIMITY_OUT:
        case GDK_MOTION_NOTIFY:
        case GDK_ENTER_NOTIFY:
        case GDK_LEAVE_NOTIFY:
        case GDK_VISIBILITY_NOTIFY:
        case GDK_PROPERTY_NOTIFY:
        case GDK_FOCUS_CHANGE:
        case GDK_CONFIGURE:
        case GDK_WINDOW_STATE:
        case GDK_SETTING:
        case GDK_DESTROY:
        case GDK_EXPOSE:
        case GDK_MAP:
        case GDK_UNMAP:
        case GDK_DRAG_ENTER:
        case GDK_DRAG_LEAVE:
        case GDK_DRAG_MOTION:
        case GDK_DRAG_STATUS:
        case GDK_DROP_START:
        case GDK_DROP_FINISHED:
        case GDK_GRAB_BROKEN:
        case GDK_DAMAGE:
            return true;
        default:
            return false;
    }
}

// The window system's events a hold keeps; copies, in their order. GUI thread.
std::vector<GdkEvent*>& HeldEvents() {
    static std::vector<GdkEvent*> held;
    return held;
}

// Gives events back to the queue in their order, ahead of every event GDK has read
// since (those follow them): the queue's order is the order they came in.
void GiveBack(std::vector<GdkEvent*>& events) {
    if (events.empty()) {
        return;
    }
    GdkDisplay* display = gdk_display_get_default();
    while (GdkEvent* later = gdk_display_get_event(display)) {
        events.push_back(later);
    }
    for (GdkEvent* event : events) {
        gdk_display_put_event(display, event);
        gdk_event_free(event);
    }
    events.clear();
}

void KeepHolding();

// The loop of a hold: its yields and runs go through the hold's handler, which
// keeps user input whatever the yield's categories, and keeps for the yield's end
// what else the yield does not take (wx's own yield would put GTK's handler back
// and hand input over).
class HoldingLoop : public wxGUIEventLoop {
public:
    // Keeps event until the yield under way ends.
    void KeepForYield(GdkEvent* event) { m_afterYield.push_back(gdk_event_copy(event)); }

protected:
    int DoRun() override {
        KeepHolding();
        return wxGUIEventLoop::DoRun();
    }
    void DoYieldFor(long eventsToProcess) override {
        KeepHolding();
        while (Pending()) {
            gtk_main_iteration_do(FALSE);
        }
        KeepHolding();  // a loop run inside the yield may have changed it
        wxEventLoopBase::DoYieldFor(eventsToProcess);
        GiveBack(m_afterYield);
    }

private:
    std::vector<GdkEvent*> m_afterYield;
};

// One hold: its loop, active while it lasts.
struct Hold {
    HoldingLoop loop;
    wxEventLoopActivator active{&loop};
};

std::vector<std::unique_ptr<Hold>>& Holds() {
    static std::vector<std::unique_ptr<Hold>> holds;
    return holds;
}

// The window system's events while a hold lasts: user input and close requests are
// kept while a hold's loop is the active one, and the rest is handled (or, inside
// a yield that does not take the window system's events, kept for its end); while
// another loop runs inside (a modal box), everything is handled.
void HandleHeld(GdkEvent* event, gpointer) {
    auto* holding = dynamic_cast<HoldingLoop*>(wxEventLoopBase::GetActive());
    if (Holds().empty() || holding == nullptr) {
        gtk_main_do_event(event);
    } else if (!MapsOrDraws(event)) {
        if (event->type != GDK_NOTHING) {
            HeldEvents().push_back(gdk_event_copy(event));
        }
    } else if (holding->IsYielding() && !holding->IsEventAllowedInsideYield(wxEVT_CATEGORY_UI)) {
        holding->KeepForYield(event);
    } else {
        gtk_main_do_event(event);
    }
}

void KeepHolding() {
    if (!Holds().empty()) {
        gdk_event_handler_set(HandleHeld, nullptr, nullptr);
    }
}

// The toolkit's own handling of every event, given back when the last hold ends.
void HandleAll(GdkEvent* event, gpointer) {
    gtk_main_do_event(event);
}

}  // namespace

wxEventLoopBase& HoldInput() {
    Holds().push_back(std::make_unique<Hold>());
    KeepHolding();
    return Holds().back()->loop;
}

namespace {

gboolean CallQueued(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void DeleteQueued(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void AfterQueuedInput(std::function<void()> then) {
    // Below the window system's events (GDK_PRIORITY_EVENTS): the loop dispatches
    // every one queued before it.
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, CallQueued, new std::function<void()>(std::move(then)), DeleteQueued);
}

void ReleaseInput() {
    if (Holds().empty()) {
        return;
    }
    Holds().pop_back();  // its activator makes the loop active before active again
    if (Holds().empty()) {
        gdk_event_handler_set(HandleAll, nullptr, nullptr);
        GiveBack(HeldEvents());
    }
}
