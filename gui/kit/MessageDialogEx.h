#pragma once

// The question or notice that the user can switch off: an icon, the message, a
// centred row of buttons and, under a line, "Do not warn me again". ShowWarning
// puts it in front of one of the general configuration's warning switches (ids 0
// to 20): a switched-off warning is not shown and counts as Yes, and a ticked box
// switches it off when the answer is Yes or OK. GUI thread.

#include <wx/dialog.h>

class MessageDialogEx : public wxDialog {
public:
    // style: wxYES, wxOK, wxNO, wxCANCEL choose the buttons (in that order);
    // wxICON_QUESTION, wxICON_EXCLAMATION, wxICON_HAND, wxICON_INFORMATION the icon
    // (the first of them in this order; the question icon when none). parent is
    // required: the dialog takes its font.
    MessageDialogEx(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                    const wxPoint& pos = wxDefaultPosition);

    // The check box's state once the dialog has ended with Yes, No or OK.
    bool DoNotWarn() const { return m_doNotWarn; }

    // The art id of the icon that style chooses.
    static wxString IconArtId(long style);

private:
    void OnYesNo(wxCommandEvent& event);

    bool m_doNotWarn = false;

    wxDECLARE_EVENT_TABLE();
};

// Asks unless the warning is switched off. True when it is off or the answer was
// Yes or OK; false for No, Cancel or closing. A ticked "Do not warn me again" with
// Yes or OK switches the warning off in the general configuration. Ids below 0
// count as off (nothing shown, true); ids from 21 on are always asked.
bool ShowWarning(wxWindow* parent, int warningId, const wxString& message, long style,
                 const wxString& caption = "Tarvine", const wxPoint& pos = wxDefaultPosition);
