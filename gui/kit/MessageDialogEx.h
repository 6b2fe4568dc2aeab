#pragma once

// The program's one answer box: every notice and question the program shows is
// one (ShowMessageBox, ShowWarning); no source calls the toolkit's message box
// (.ci/check-message-boxes). Before it shows, every wait panel is hidden
// (HideWaitPanels), so none lies over it, and shown again once it closes.
//
// The question or notice that the user can switch off: an icon, the message, a
// centred row of buttons and, under a line, "Do not warn me again". Lines of the
// message wider than a readable measure or the screen are wrapped; a message still
// too tall or wide (a word longer than a line) scrolls inside the box, so the box and
// its buttons stay whole on the screen. ShowWarning
// puts it in front of one of the general configuration's warning switches (ids 0
// to 20): a switched-off warning is not shown and counts as Yes, and a ticked box
// switches it off when the answer is Yes or OK. GUI thread.

#include <wx/dialog.h>

class MessageDialogEx : public wxDialog {
public:
    // style: wxYES, wxOK, wxNO, wxCANCEL choose the buttons (in that order);
    // wxICON_QUESTION, wxICON_EXCLAMATION, wxICON_HAND, wxICON_INFORMATION the icon
    // (the first of them in this order; the question icon when none); wxNO_DEFAULT
    // makes No the default button (else the first button is). The dialog
    // takes parent's font; parent may be null (the screen's centre then).
    // withSwitch false leaves "Do not warn me again" out: a plain message box.
    // Esc and closing answer Cancel where there is one, else No, else OK: a
    // question whose No changes something (does a thing another way) offers
    // Cancel, and its caller does nothing on it.
    // yesLabel, when not empty, names the Yes button by what it does ("&Replace").
    MessageDialogEx(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                    const wxPoint& pos = wxDefaultPosition, bool withSwitch = true,
                    const wxString& yesLabel = wxString());

    const wxString& GetMessage() const { return m_message; }
    // The style as given.
    long GetStyle() const { return m_style; }

    // Hides the wait panels, shows the box modally, then shows them again.
    int ShowModal() override;

    // The check box's state once the dialog has ended with Yes, No or OK.
    bool DoNotWarn() const { return m_doNotWarn; }

    // The art id of the icon that style chooses.
    static wxString IconArtId(long style);

private:
    void OnYesNo(wxCommandEvent& event);
    wxWindow* CreateMessageArea(const wxString& message);
    // The size of the work area of the dialog's screen, less room for the window
    // manager's frame.
    wxSize ScreenRoom() const;
    // Wraps the message's lines at the narrower of a readable width and what the
    // screen leaves beside the icon and borders.
    void WrapToScreen();
    // Where the dialog's fitting size reaches past the work area of its screen,
    // puts the message into a window that scrolls, smaller by as much.
    void BoundToScreen();
    // Makes the message's window smaller by over (it scrolls from then on).
    void ScrollMessage(const wxSize& over);
    // Once on screen, with the window manager's frame and the controls' drawn
    // sizes known: where the framed box reaches past the work area, the message
    // scrolls in less room and the box moves inside the area.
    void KeepFramedOnScreen(wxIdleEvent& event);

    wxString m_message;
    long m_style;
    wxWindow* m_messageArea = nullptr;
    bool m_doNotWarn = false;
    int m_screenFits = 0;  // times KeepFramedOnScreen made the box smaller

    wxDECLARE_EVENT_TABLE();
};

// Asks unless the warning is switched off. True when it is off or the answer was
// Yes or OK; false for No, Cancel or closing. A ticked "Do not warn me again" with
// Yes or OK switches the warning off in the general configuration. Ids below 0
// count as off (nothing shown, true); ids from 21 on are always asked.
bool ShowWarning(wxWindow* parent, int warningId, const wxString& message, long style,
                 const wxString& caption = "Tarvine", const wxPoint& pos = wxDefaultPosition);

// A message box as wxMessageBox shows it, with the icon style chooses and no
// "Do not warn me again", whole on the screen however long the message: for texts
// of unbounded length (a list of files). Returns the id of the button pressed
// (wxID_OK, wxID_YES, wxID_NO, wxID_CANCEL). parent may be null.
int ShowMessageBox(wxWindow* parent, const wxString& message, const wxString& caption, long style);
// The same with the Yes button named yesLabel: a question whose Yes does a named
// thing ("&Replace"); its answer is still wxID_YES.
int ShowMessageBox(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                   const wxString& yesLabel);
// A notice that reports a wait's result (WaitPanel: an OK box, no answer asked):
// ShowMessageBox once the event loop has handled the input queued now, the input
// the wait held included (AfterQueuedInput), so that none of it goes to the box;
// nothing when parent or its top-level window has gone or is going by then.
void ShowMessageBoxAfterInput(wxWindow* parent, const wxString& message, const wxString& caption, long style);
