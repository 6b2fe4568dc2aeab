#pragma once

// The three panels of the action dialog, one per kind of event action: a sound
// file, a program with its argument line, an e-mail through an SMTP server. Each
// reads its values from the initial action when that is of its own kind, keeps
// what the user types while other panels are shown, and builds a new action of
// its kind from its values (CreateAction; the caller owns it, its severity mask
// is 0). GUI thread.

#include <wx/panel.h>
#include <wx/string.h>

class ActionBase;
class wxFilePickerCtrl;
class wxFocusEvent;
class wxUpdateUIEvent;

class ActionPanel : public wxPanel {
public:
    explicit ActionPanel(wxWindow* parent);
    // A new action from the panel's transferred values; the caller owns it.
    virtual ActionBase* CreateAction() = 0;
};

class SoundActionPnl : public ActionPanel {
public:
    SoundActionPnl(wxWindow* parent, const ActionBase* initial);
    ActionBase* CreateAction() override;
    bool Validate() override;
    bool TransferDataFromWindow() override;

    wxFilePickerCtrl* GetFilePicker() const { return m_filePicker; }

private:
    void OnPlay(wxCommandEvent& event);
    void OnUpdatePlay(wxUpdateUIEvent& event);

    wxFilePickerCtrl* m_filePicker = nullptr;
    wxString m_soundFile;
};

class ExecuteActionPnl : public ActionPanel {
public:
    ExecuteActionPnl(wxWindow* parent, const ActionBase* initial);
    ActionBase* CreateAction() override;
    bool Validate() override;
    bool TransferDataFromWindow() override;

    wxFilePickerCtrl* GetFilePicker() const { return m_filePicker; }
    // The picker's wildcard: every file first (programs and scripts here have no
    // common extension), then the usual kinds.
    static wxString Wildcard();

private:
    wxFilePickerCtrl* m_filePicker = nullptr;
    wxString m_command;
    wxString m_argument;
};

class EmailActionPnl : public ActionPanel {
public:
    EmailActionPnl(wxWindow* parent, const ActionBase* initial);
    ActionBase* CreateAction() override;

    // The subject of a new e-mail action ("%d": the event's description).
    static const wchar_t* DefaultSubject() { return L"Tarvine event: %d"; }

private:
    wxString m_server;
    wxString m_account;
    wxString m_password;
    wxString m_receiver;
    wxString m_sender;
    wxString m_subject;
};

// Ends a sound started by a preview when the button that started it loses the
// focus; connected to the focus loss of such buttons.
void StopSoundOnKillFocus(wxFocusEvent& event);
