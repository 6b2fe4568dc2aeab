#pragma once

// What the rule dialog and rule editor tests share: running a dialog modally
// while the test acts on it from inside its loop, and sending the events a user's
// choice, click or menu pick would send.

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>

#include <functional>

#include "tests/gui/support/GuiTestKit.h"

namespace filtertest {

// Shows dialog modally; act runs on it from inside the modal loop and must end
// it (OK or Cancel). Other dialogs opened meanwhile go to other (may be empty).
inline int RunModal(wxDialog& dialog, const std::function<void()>& act,
                    const std::function<void(wxDialog&)>& other = {}) {
    guitest::ModalAnswer answer([&](wxDialog& shown) {
        if (&shown == &dialog) {
            act();
        } else if (other) {
            other(shown);
        }
    });
    return dialog.ShowModal();
}

// Presses OK where a refusal is expected: the message shown, "" when none was.
inline wxString PressOkRefused(wxDialog& dialog) {
    wxString message;
    wxTEST_DIALOG(guitest::PressButton(&dialog, wxID_OK), guitest::MessageAnswer(&message));
    return message;
}

inline void Choose(wxChoice* choice, int index) {
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetInt(index);
    event.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(event);
}

inline void Pick(wxRadioButton* radio) {
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
    event.SetInt(1);
    event.SetEventObject(radio);
    radio->GetEventHandler()->ProcessEvent(event);
}

inline void Check(wxCheckBox* box, bool on) {
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetInt(on);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
}

// A menu entry picked in window (a pop-up menu's command).
inline void MenuPick(wxWindow* window, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

}  // namespace filtertest
