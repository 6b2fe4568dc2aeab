/*
 * Edits one text in place and hands it back through a string the creator supplies, which must
 * outlive the edit. Return, Escape and loss of focus lead to Finish, which m_finished lets through
 * once: it stores the result, informs the owner and destroys the editor.
 */
#include "treelisteditctrl.h"

#include "treelistmainwindow.h"

#include <wx/dcclient.h>

namespace treelist {

wxEditTextCtrl::wxEditTextCtrl(wxWindow* parent, wxWindowID id, wxString* result, wxTreeListMainWindow* owner,
                               const wxString& value, const wxPoint& pos, const wxSize& size, long style,
                               const wxValidator& validator, const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style | wxBORDER_SIMPLE, validator, name), m_owner(owner),
      m_result(result), m_startValue(value) {
    // The initialisers have already copied value, so clearing result does no harm even if both are
    // the same string.
    result->clear();
    Bind(wxEVT_CHAR, &wxEditTextCtrl::OnChar, this);
    Bind(wxEVT_KEY_UP, &wxEditTextCtrl::OnKeyUp, this);
    Bind(wxEVT_KILL_FOCUS, &wxEditTextCtrl::OnKillFocus, this);
}

wxEditTextCtrl::~wxEditTextCtrl() {
    // Destroyed without finishing (the item area goes): cancelled, not reported.
    m_finished = true;
}

bool wxEditTextCtrl::Destroy() {
    if (m_destroyed) return true;
    m_destroyed = true;
    Hide();
    return wxTextCtrl::Destroy();
}

void wxEditTextCtrl::Finish(bool cancelled) {
    if (m_finished) return;
    m_finished = true;
    if (m_owner) {
        *m_result = cancelled ? m_startValue : GetValue();
        wxTreeListMainWindow* owner = m_owner;
        m_owner = nullptr;
        // The argument is true when the text is unchanged, which includes a cancel. With
        // m_finished already set, the focus loss that SetFocus causes does not end the edit again.
        owner->OnEditDone(*m_result == m_startValue);
        owner->SetFocus();
    }
    // This comes last because it deletes the editor: no member may be used afterwards, here or in
    // a caller.
    Destroy();
}

void wxEditTextCtrl::OnChar(wxKeyEvent& event) {
    if (m_finished) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
        Finish(false);
        break;
    case WXK_ESCAPE:
        Finish(true);
        break;
    default:
        event.Skip();
    }
}

void wxEditTextCtrl::OnKeyUp(wxKeyEvent& event) {
    if (!m_finished && m_owner) {
        wxClientDC dc(this);
        const int textWidth = dc.GetTextExtent(GetValue() + "M").GetWidth();
        const int room = m_owner->GetSize().GetWidth() - GetPosition().x;
        const wxSize size = GetSize();
        // The editor grows but never shrinks: at width 80 with text needing 120 and room for 100
        // it becomes 100; with room for 60 it stays 80.
        const int width = std::max(size.GetWidth(), std::min(textWidth, room));
        if (width != size.GetWidth()) SetSize(width, size.GetHeight());
    }
    event.Skip();
}

void wxEditTextCtrl::OnKillFocus(wxFocusEvent& event) {
    if (!m_finished) {
        // Finishing destroys this window: not from inside its own focus handler.
        CallAfter([this] { Finish(false); });
        return;
    }
    event.Skip();
}

}  // namespace treelist
