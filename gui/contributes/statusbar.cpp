/*
 * Keeps child windows aligned with a status bar's fields and adjusts the last field for the size
 * grip. m_widths holds the widths passed to the base, grip room included, and SetFieldsCount,
 * SetStatusWidths and OnSize each update it before calling the base. OnSize also follows the frame
 * in and out of the maximized state, then places every registered control again from the current
 * field rectangles.
 */
#include "gui/contributes/statusbar.h"

#include <wx/toplevel.h>

namespace {

// Room the size grip takes from the last field while the frame is not maximized.
constexpr int kGripRoom = 6;

}  // namespace

wxBEGIN_EVENT_TABLE(wxStatusBarEx, wxStatusBar)
    EVT_SIZE(wxStatusBarEx::OnSize)
wxEND_EVENT_TABLE()

wxStatusBarEx::wxStatusBarEx(wxWindow* frame) : wxStatusBar(), m_frame(frame) {
    Create(frame, wxID_ANY, wxSTB_SIZEGRIP | wxSTB_SHOW_TIPS | wxSTB_ELLIPSIZE_END | wxFULL_REPAINT_ON_RESIZE);
    if (GetLayoutDirection() != wxLayout_RightToLeft) {
        SetDoubleBuffered(true);
    }
}

bool wxStatusBarEx::FrameIsMaximized() const {
    // A parent that is not a top-level window counts as not maximized.
    auto* top = wxDynamicCast(m_frame, wxTopLevelWindow);
    return top != nullptr && top->IsMaximized();
}

void wxStatusBarEx::SetFieldsCount(int number, const int* widths) {
    wxCHECK_RET(number > 0, "number > 0");
    std::vector<int> fresh(static_cast<size_t>(number), -1);
    if (widths != nullptr) {
        fresh.assign(widths, widths + number);
        if (number == static_cast<int>(GetFieldsCount()) && !FrameIsMaximized() && fresh.back() > 0) {
            fresh.back() += kGripRoom;
        }
    } else {
        // Without widths, existing fields keep theirs and new ones share the free space: 100, 50
        // grown to three fields becomes 100, 50, -1.
        for (size_t i = 0; i < fresh.size() && i < m_widths.size(); ++i) {
            fresh[i] = m_widths[i];
        }
    }
    m_widths = std::move(fresh);
    // The base passes the widths on through SetStatusWidths: they are final here.
    m_inBaseCall = true;
    wxStatusBar::SetFieldsCount(number, m_widths.data());
    m_inBaseCall = false;
}

void wxStatusBarEx::SetStatusWidths(int n, const int* widths) {
    // Without this branch the room would be added twice: a last field of 100, made 106 by
    // SetFieldsCount, would come back through here and become 112.
    if (m_inBaseCall) {
        wxStatusBar::SetStatusWidths(n, widths);
        return;
    }
    wxCHECK_RET(n == static_cast<int>(GetFieldsCount()), "n == GetFieldsCount()");
    wxCHECK_RET(widths, "widths");
    m_widths.assign(widths, widths + n);
    if (!FrameIsMaximized() && m_widths.back() > 0) {
        m_widths.back() += kGripRoom;
    }
    wxStatusBar::SetStatusWidths(n, m_widths.data());
    // The fields moved: their controls go with them.
    for (const FieldControl& entry : m_fieldControls) {
        PositionFieldControl(entry);
    }
}

int wxStatusBarEx::GetFieldIndex(int field) const {
    const int count = static_cast<int>(GetFieldsCount());
    if (field < 0) {
        // With four fields, -1 becomes 3.
        field += count;
        wxASSERT_MSG(field >= 0, "field >= 0");
    } else {
        wxASSERT_MSG(field <= count, "field <= GetFieldsCount()");
    }
    return field;
}

void wxStatusBarEx::AddFieldControl(int field, wxWindow* control, int offset) {
    // The index is resolved once, so a control added at -1 stays with that field when fields are
    // appended later. The pointer is used at every resize, so the control must live as long as the
    // bar can be resized.
    const FieldControl entry{GetFieldIndex(field), control, offset};
    m_fieldControls.push_back(entry);
    PositionFieldControl(entry);
}

void wxStatusBarEx::PositionFieldControl(const FieldControl& entry) {
    wxRect r;
    if (entry.field < 0 || entry.field >= static_cast<int>(GetFieldsCount()) || !GetFieldRect(entry.field, r)) {
        r = wxRect();  // an invalid field: the bar's top-left area
    }
    const wxSize size = entry.control->GetSize();
    // A control 17 high in a field at y 2 and 20 high gets (20 - 17 + 1) / 2 + 2 = 4. One too tall
    // for its field would start above the bar and is held at 0.
    int y = (r.height - size.y + 1) / 2 + r.y;
    if (y <= 0) {
        y = 0;
    }
    entry.control->SetSize(r.x + entry.offset, y, -1, -1, wxSIZE_AUTO);
}

void wxStatusBarEx::OnSize(wxSizeEvent& event) {
    // The base's own handler brings the field rectangles up to the new size.
    wxStatusBar::OnSize(event);
    event.Skip(false);
    if (GetFieldsCount() > 0 && !m_widths.empty() && m_widths.back() > 0) {
        const bool maximized = FrameIsMaximized();
        // Acts only on a change of state, so further resizing does not shift the width again: 106
        // becomes 100 on maximizing and 106 again on restoring.
        if (maximized != m_maximized) {
            m_maximized = maximized;
            m_widths.back() += maximized ? -kGripRoom : kGripRoom;
            // Calls the base directly, since the override would add the grip room once more.
            wxStatusBar::SetStatusWidths(static_cast<int>(m_widths.size()), m_widths.data());
            Refresh();
        }
    }
    for (const FieldControl& entry : m_fieldControls) {
        PositionFieldControl(entry);
    }
    if (GetLayoutDirection() != wxLayout_RightToLeft) {
        Update();
    }
}
