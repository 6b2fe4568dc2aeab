#pragma once

// The modeless "Find Packet" dialog of a packet pane: edits the pane's find
// options in place and asks the pane (ID_PKT_FIND_NEXT) to find the next match. It
// stays open across searches; Cancel and the close box destroy it. GUI thread.

#include <wx/dialog.h>

#include "gui/packet/PacketCommandIds.h"
#include "gui/packet/PacketFindOptions.h"

class wxChoice;
class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

class PacketFindDlg : public wxDialog {
public:
    enum Id {
        ID_STRING = ID_FIND_STRING,
        ID_HEX = ID_FIND_HEX,
        ID_ENCODING = ID_FIND_ENCODING,
        ID_SCOPE = ID_FIND_SCOPE,
        ID_CASE = ID_FIND_CASE,
    };

    // options: the pane's, not owned; outlives the dialog.
    PacketFindDlg(wxWindow* parent, const wxString& title, PacketFindOptions* options);

    bool IsHexMode() const { return m_hex; }
    wxTextCtrl* GetTextField() const { return m_textField; }

private:
    void SetHexMode(bool hex);
    void OnKind(wxCommandEvent& event);
    void OnFindNext(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    PacketFindOptions* m_options;
    bool m_hex;
    wxString m_text;
    wxTextCtrl* m_textField = nullptr;
    wxRadioButton* m_stringButton = nullptr;
    wxRadioButton* m_hexButton = nullptr;
    wxChoice* m_encoding = nullptr;
    wxChoice* m_scope = nullptr;
    wxCheckBox* m_case = nullptr;
};
