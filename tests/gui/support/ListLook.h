#pragma once

// Lists as a person sees them, for the tests of lists whose header is a window of
// its own above the rows: the wheel tilted sideways (X's test extension, the
// library the toolkit's simulator uses, so the toolkit routes it as a real one),
// where the horizontal scroll bar lies, the paint-time record of how far a header
// drew its columns shifted, and the text of the tooltip the toolkit shows. GUI
// thread.

#include <dlfcn.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <algorithm>

#include <functional>

#include "tests/gui/support/GuiTestKit.h"

namespace guitest {

// One sideways wheel step at the pointer: right when right, else left. False when
// X's test extension cannot be reached.
inline bool TiltWheel(bool right) {
    return ClickXButton(right ? 7 : 6);  // X's sideways wheel buttons
}

// Tilts the wheel at the pointer, towards the right when right, step by step
// until shift() (how far the view is scrolled) moves no more. False when the
// wheel cannot be tilted.
inline bool TiltToTheEnd(bool right, const std::function<int()>& shift) {
    int last = -1;
    for (int step = 0; step < 500 && shift() != last; ++step) {
        last = shift();
        if (!TiltWheel(right)) {
            return false;
        }
        Settle();  // the tilt has reached the window and scrolled it, or nothing moves
    }
    return true;
}

// The horizontal scroll bar of a window whose own scroll bars lie outside its
// client area: the strip below the client area, in screen coordinates; empty
// when the window shows none.
inline wxRect HorizontalScrollBarOf(wxWindow* window) {
    const wxPoint client = window->ClientToScreen(wxPoint(0, 0));
    const wxSize size = window->GetClientSize();
    const wxRect outer = window->GetScreenRect();
    const int top = client.y + size.y;
    return wxRect(client.x, top, size.x, std::max(0, outer.GetBottom() + 1 - top));
}

// Records, each time header paints, how far shifted() says the columns are
// scrolled then: the shift the header draws its columns with.
class HeaderPaintRecord {
public:
    HeaderPaintRecord(wxWindow* header, std::function<int()> shifted)
        : m_header(header), m_shifted(std::move(shifted)) {
        header->Bind(wxEVT_PAINT, &HeaderPaintRecord::OnPaint, this);
    }
    ~HeaderPaintRecord() {
        if (m_header) {
            m_header->Unbind(wxEVT_PAINT, &HeaderPaintRecord::OnPaint, this);
        }
    }
    HeaderPaintRecord(const HeaderPaintRecord&) = delete;
    HeaderPaintRecord& operator=(const HeaderPaintRecord&) = delete;

    int PaintedAt() const { return m_paintedAt; }
    int Paints() const { return m_paints; }

private:
    void OnPaint(wxPaintEvent& event) {
        event.Skip();
        m_paintedAt = m_shifted();
        ++m_paints;
    }

    wxWeakRef<wxWindow> m_header;
    std::function<int()> m_shifted;
    int m_paintedAt = 0;
    int m_paints = 0;
};

// The text of the tooltip the toolkit shows now, empty when it shows none: the
// label inside its shown tooltip window. The toolkit's calls are looked up in the
// running program, which the toolkit's port already links.
inline wxString ShownTooltipText() {
    struct List {
        void* data;
        List* next;
        List* prev;
    };
    using Toplevels = List* (*)();
    using FreeList = void (*)(List*);
    using Flag = int (*)(void*);
    using TypeName = const char* (*)(void*);
    using Children = List* (*)(void*);
    using LabelText = const char* (*)(void*);
    static auto toplevels = reinterpret_cast<Toplevels>(dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"));
    static auto freeList = reinterpret_cast<FreeList>(dlsym(RTLD_DEFAULT, "g_list_free"));
    static auto visible = reinterpret_cast<Flag>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    static auto typeName = reinterpret_cast<TypeName>(dlsym(RTLD_DEFAULT, "g_type_name_from_instance"));
    static auto children = reinterpret_cast<Children>(dlsym(RTLD_DEFAULT, "gtk_container_get_children"));
    static auto labelText = reinterpret_cast<LabelText>(dlsym(RTLD_DEFAULT, "gtk_label_get_text"));
    if (toplevels == nullptr || freeList == nullptr || visible == nullptr || typeName == nullptr ||
        children == nullptr || labelText == nullptr) {
        return wxString();
    }
    // The first label at any depth inside widget.
    std::function<wxString(void*)> labelIn = [&](void* widget) -> wxString {
        const wxString type = typeName(widget);
        if (type == "GtkLabel") {
            return wxString::FromUTF8(labelText(widget));
        }
        if (type == "GtkBox" || type == "GtkTooltipWindow" || type == "GtkWindow") {
            List* inside = children(widget);
            wxString found;
            for (List* at = inside; at != nullptr && found.empty(); at = at->next) {
                found = labelIn(at->data);
            }
            freeList(inside);
            return found;
        }
        return wxString();
    };
    wxString text;
    List* windows = toplevels();
    for (List* at = windows; at != nullptr && text.empty(); at = at->next) {
        if (wxString(typeName(at->data)) == "GtkTooltipWindow" && visible(at->data)) {
            text = labelIn(at->data);
        }
    }
    freeList(windows);
    return text;
}

}  // namespace guitest
