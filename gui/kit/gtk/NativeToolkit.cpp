// The kit's native part on GTK 3, built against the toolkit's own headers.

#include "gui/kit/NativeToolkit.h"

#include <gtk/gtk.h>
#include <wx/dataview.h>
#include <wx/filedlg.h>
#include <wx/toplevel.h>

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
