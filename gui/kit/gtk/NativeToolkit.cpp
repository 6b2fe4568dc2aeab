// The kit's native part on GTK 3, built against the toolkit's own headers.

#include "gui/kit/NativeToolkit.h"

#include <gtk/gtk.h>
#include <wx/dataview.h>
#include <wx/toplevel.h>
#include <wx/window.h>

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

// The release reaches the tree view's own signals.
gboolean OnTreeRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* watch = static_cast<ColumnDragWatch*>(data);
    if (event->button == 1 && watch->down) {
        watch->down = false;
        watch->dragging(false);
    }
    return FALSE;  // the tree view goes on with its own handling
}

void DeleteWatch(gpointer data) {
    auto* watch = static_cast<ColumnDragWatch*>(data);
    g_object_unref(watch->presses);
    delete watch;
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
    g_signal_connect(tree, "button-release-event", G_CALLBACK(OnTreeRelease), watch);
    // The watch and its gesture go with the tree view.
    g_object_set_data_full(G_OBJECT(tree), "tarvine-column-drag-watch", watch, DeleteWatch);
}

void KeepScrollBarsShown(wxWindow* scrolled) {
    // A window with scroll styles is a GtkScrolledWindow around its drawing area.
    GtkWidget* widget = scrolled != nullptr ? scrolled->GetHandle() : nullptr;
    if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget)) {
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), FALSE);
    }
}
