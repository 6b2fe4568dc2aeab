/*
 * Builds an Escape press and release by hand and puts both on GDK's event queue, once it has found
 * the window, keyboard device and keycode they must carry; without a window or keyboard it queues
 * nothing.
 */
#include "tests/gui/support/QueuedKey.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace guitest {

bool QueueEscapeKey(wxWindow* window) {
    wxWindow* top = wxGetTopLevelParent(window);
    GdkWindow* target = top != nullptr ? gtk_widget_get_window(top->m_widget) : nullptr;
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* keyboard = seat != nullptr ? gdk_seat_get_keyboard(seat) : nullptr;
    if (target == nullptr || keyboard == nullptr) {
        return false;
    }
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), GDK_KEY_Escape, &keys, &count);
    const guint16 keycode = count > 0 ? guint16(keys[0].keycode) : 0;
    g_free(keys);
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        // Freeing an event drops a reference to its window, so each event takes one of its own.
        event->key.window = GDK_WINDOW(g_object_ref(target));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = GDK_KEY_Escape;
        event->key.hardware_keycode = keycode;
        gdk_event_set_device(event, keyboard);
        // The queue keeps a copy, so the event made here is still ours to free.
        gdk_event_put(event);
        gdk_event_free(event);
    }
    return true;
}

}  // namespace guitest
