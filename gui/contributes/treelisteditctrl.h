#pragma once

// The in-place editor of a tree list cell: Return accepts, Escape cancels, losing
// the focus accepts. Reports once to its owner (the item area) and then destroys
// itself; the owner link is cleared when the owner goes first. GUI thread.

#include <wx/textctrl.h>

namespace treelist {

class wxTreeListMainWindow;

class wxEditTextCtrl : public wxTextCtrl {
public:
    wxEditTextCtrl(wxWindow* parent, wxWindowID id, wxString* result, wxTreeListMainWindow* owner,
                   const wxString& value, const wxPoint& pos, const wxSize& size, long style = 0,
                   const wxValidator& validator = wxDefaultValidator, const wxString& name = wxTextCtrlNameStr);
    ~wxEditTextCtrl() override;

    bool Destroy() override;
    // Ends the edit once: reports the result to the owner (when still linked),
    // gives it the focus back and destroys this editor.
    void Finish(bool cancelled);
    void SetOwner(wxTreeListMainWindow* owner) { m_owner = owner; }
    bool IsFinished() const { return m_finished; }

private:
    void OnChar(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    wxTreeListMainWindow* m_owner;
    wxString* m_result;
    wxString m_startValue;
    bool m_finished = false;
    bool m_destroyed = false;
};

}  // namespace treelist
