#pragma once

// Lists as a person sees them, for the tests of lists whose header is a window of
// its own above the rows: the wheel tilted sideways (X's test extension, the
// library the toolkit's simulator uses, so the toolkit routes it as a real one),
// where the horizontal scroll bar lies, the paint-time record of how far a header
// drew its columns shifted, and the text and place of the tooltip the toolkit
// shows. GUI thread.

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

// The toolkit's list of widgets, as its calls hand it over.
struct ToolkitList {
    void* data;
    ToolkitList* next;
    ToolkitList* prev;
};

// The toolkit's call named name, looked up in the running program, which the
// toolkit's port already links; null where there is none.
template <class Call>
Call ToolkitCall(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, name));
}

// The tooltip window the toolkit shows now, null when it shows none.
inline void* ShownTooltipWindow() {
    using Toplevels = ToolkitList* (*)();
    using FreeList = void (*)(ToolkitList*);
    using Flag = int (*)(void*);
    using TypeName = const char* (*)(void*);
    static auto toplevels = ToolkitCall<Toplevels>("gtk_window_list_toplevels");
    static auto freeList = ToolkitCall<FreeList>("g_list_free");
    static auto visible = ToolkitCall<Flag>("gtk_widget_get_mapped");
    static auto typeName = ToolkitCall<TypeName>("g_type_name_from_instance");
    if (toplevels == nullptr || freeList == nullptr || visible == nullptr || typeName == nullptr) {
        return nullptr;
    }
    void* shown = nullptr;
    ToolkitList* windows = toplevels();
    for (ToolkitList* at = windows; at != nullptr && shown == nullptr; at = at->next) {
        if (wxString(typeName(at->data)) == "GtkTooltipWindow" && visible(at->data)) {
            shown = at->data;
        }
    }
    freeList(windows);
    return shown;
}

// The text of the tooltip the toolkit shows now, empty when it shows none: the
// label inside its shown tooltip window.
inline wxString ShownTooltipText() {
    using FreeList = void (*)(ToolkitList*);
    using TypeName = const char* (*)(void*);
    using Children = ToolkitList* (*)(void*);
    using LabelText = const char* (*)(void*);
    static auto freeList = ToolkitCall<FreeList>("g_list_free");
    static auto typeName = ToolkitCall<TypeName>("g_type_name_from_instance");
    static auto children = ToolkitCall<Children>("gtk_container_get_children");
    static auto labelText = ToolkitCall<LabelText>("gtk_label_get_text");
    void* window = ShownTooltipWindow();
    if (window == nullptr || freeList == nullptr || typeName == nullptr || children == nullptr ||
        labelText == nullptr) {
        return wxString();
    }
    // The first label at any depth inside widget.
    std::function<wxString(void*)> labelIn = [&](void* widget) -> wxString {
        const wxString type = typeName(widget);
        if (type == "GtkLabel") {
            return wxString::FromUTF8(labelText(widget));
        }
        if (type == "GtkBox" || type == "GtkTooltipWindow" || type == "GtkWindow") {
            ToolkitList* inside = children(widget);
            wxString found;
            for (ToolkitList* at = inside; at != nullptr && found.empty(); at = at->next) {
                found = labelIn(at->data);
            }
            freeList(inside);
            return found;
        }
        return wxString();
    };
    return labelIn(window);
}

// Where the toolkit's tooltip window lies on the screen now, as the X server holds
// it (with any frame); empty when it shows none.
inline wxRect ShownTooltipRect() {
    struct Rectangle {
        int x, y, width, height;
    };
    using WindowOf = void* (*)(void*);
    using Extents = void (*)(void*, Rectangle*);
    static auto windowOf = ToolkitCall<WindowOf>("gtk_widget_get_window");
    static auto extents = ToolkitCall<Extents>("gdk_window_get_frame_extents");
    void* window = ShownTooltipWindow();
    if (window == nullptr || windowOf == nullptr || extents == nullptr || windowOf(window) == nullptr) {
        return {};
    }
    Rectangle frame{};
    extents(windowOf(window), &frame);
    return wxRect(frame.x, frame.y, frame.width, frame.height);
}

// Drops the toolkit's tooltip state as the toolkit itself does half a second after
// a tooltip hid with none shown since (the end of its browse mode, which a busy
// machine reaches between two tooltips): the next tooltip shows in a new window.
inline void DropToolkitTooltipState() {
    using Display = void* (*)();
    using Quark = unsigned (*)(const char*);
    using SetData = void (*)(void*, unsigned, void*);
    static auto display = ToolkitCall<Display>("gdk_display_get_default");
    static auto quark = ToolkitCall<Quark>("g_quark_from_string");
    static auto setData = ToolkitCall<SetData>("g_object_set_qdata");
    if (display != nullptr && quark != nullptr && setData != nullptr && display() != nullptr) {
        setData(display(), quark("gdk-display-current-tooltip"), nullptr);
    }
}

// A text of length characters for a tooltip: "BEGIN", then piece (a format of one
// number) again and again, then "END".
inline wxString LongTooltipText(const wxString& piece, size_t length) {
    wxString text = "BEGIN";
    for (int at = 0; text.length() < length - 3; ++at) {
        text += wxString::Format(piece, at % 1000);
    }
    return text.Left(length - 3) + "END";
}

// text without its spaces and line ends: a tooltip's lines, broken where the
// tooltip's room ends, compared with the text it shows.
inline wxString WithoutBlanks(const wxString& text) {
    wxString kept;
    for (const wxUniChar c : text) {
        if (c != ' ' && c != '\n') {
            kept += c;
        }
    }
    return kept;
}

}  // namespace guitest
