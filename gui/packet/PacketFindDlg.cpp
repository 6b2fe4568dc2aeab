/*
 * Lets the user edit a set of find options and sends the parent a menu command for each search.
 * Encoding, scope and case are tied to the options by validators, while the kind and the pattern
 * live in m_hex and m_text until Find Next copies them over. SetHexMode switches the dialog
 * between text and hex input, both at construction and when a radio button is clicked. The options
 * are complete before the command goes out, so its handler can read them at once.
 */
#include "gui/packet/PacketFindDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include "gui/contributes/regexvalidator.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/HelpAccess.h"
#include "gui/packet/PacketCommandIds.h"
#include "gui/packet/PacketPatterns.h"

// options is dereferenced here and its fields are bound to controls, so it must not be null.
PacketFindDlg::PacketFindDlg(wxWindow* parent, const wxString& title, PacketFindOptions* options)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_options(options),
      m_hex(options->kind == PacketFindOptions::KIND_HEX),
      m_text(wxString::FromUTF8(options->pattern)) {
    SetFont(parent->GetFont());
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* findBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Find"));
    auto* findGrid = new wxFlexGridSizer(2, 5, 5);
    findGrid->AddGrowableCol(1);
    findGrid->Add(new wxStaticText(findBox->GetStaticBox(), wxID_ANY, _("By")), 0, wxALIGN_CENTER_VERTICAL);
    auto* kinds = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP starts the group; the hex button, created next without it, joins, so choosing one
    // clears the other.
    m_stringButton = new wxRadioButton(findBox->GetStaticBox(), ID_STRING, _("String"), wxDefaultPosition,
                                       wxDefaultSize, wxRB_GROUP);
    m_hexButton = new wxRadioButton(findBox->GetStaticBox(), ID_HEX, _("Hex Value"));
    kinds->Add(m_stringButton, 0, wxRIGHT, 5);
    kinds->Add(m_hexButton, 0);
    findGrid->Add(kinds, 0, wxEXPAND);
    findGrid->Add(new wxStaticText(findBox->GetStaticBox(), wxID_ANY, _("Text")), 0, wxALIGN_CENTER_VERTICAL);
    m_textField = new wxTextCtrl(findBox->GetStaticBox(), wxID_ANY);
    findGrid->Add(m_textField, 1, wxEXPAND);
    findBox->Add(findGrid, 1, wxEXPAND | wxALL, 5);
    top->Add(findBox, 0, wxEXPAND | wxALL, 5);

    auto* optionBox = new wxStaticBoxSizer(wxVERTICAL, this, _("String Options"));
    auto* optionGrid = new wxFlexGridSizer(2, 5, 5);
    optionGrid->AddGrowableCol(1);
    optionGrid->Add(new wxStaticText(optionBox->GetStaticBox(), wxID_ANY, _("Encoding")), 0,
                    wxALIGN_CENTER_VERTICAL);
    const wxString encodings[] = {"ASCII", "EBCDIC"};
    // For a choice the validator stores the selected index, so the entries must keep the order of
    // the Encoding values: EBCDIC is entry 1, ENCODING_EBCDIC is 1.
    m_encoding = new wxChoice(optionBox->GetStaticBox(), ID_ENCODING, wxDefaultPosition, wxDefaultSize, 2,
                              encodings, 0, wxGenericValidator(&options->encoding));
    optionGrid->Add(m_encoding, 1, wxEXPAND);
    optionGrid->Add(new wxStaticText(optionBox->GetStaticBox(), wxID_ANY, _("Find In")), 0,
                    wxALIGN_CENTER_VERTICAL);
    // In the order of the Scope values, since the index is stored as it is: Packet Bytes is entry
    // 2, SCOPE_BYTES.
    const wxString scopes[] = {_("Packet Summary"), _("Packet Detail"), _("Packet Bytes")};
    m_scope = new wxChoice(optionBox->GetStaticBox(), ID_SCOPE, wxDefaultPosition, wxDefaultSize, 3, scopes, 0,
                           wxGenericValidator(&options->scope));
    optionGrid->Add(m_scope, 1, wxEXPAND);
    optionBox->Add(optionGrid, 0, wxEXPAND | wxALL, 5);
    m_case = new wxCheckBox(optionBox->GetStaticBox(), ID_CASE, _("Case Sensitive"), wxDefaultPosition,
                            wxDefaultSize, 0, wxGenericValidator(&options->caseSensitive));
    optionBox->Add(m_case, 0, wxALL, 5);
    top->Add(optionBox, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* findNext = new wxButton(this, wxID_OK, _("&Find Next"));
    findNext->SetDefault();  // Enter in the text field finds the next match
    buttons->Add(findNext, 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_HELP, _("&Help")), 0, wxALL, 5);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(top);

    (m_hex ? m_hexButton : m_stringButton)->SetValue(true);
    // Must come before the transfer below: it attaches the text field's validator, through which
    // the saved pattern reaches the field.
    SetHexMode(m_hex);
    TransferDataToWindow();

    FitDialogToContents(this, wxSize(0, 0), 110);

    Bind(wxEVT_RADIOBUTTON, &PacketFindDlg::OnKind, this, ID_STRING);
    Bind(wxEVT_RADIOBUTTON, &PacketFindDlg::OnKind, this, ID_HEX);
    Bind(wxEVT_BUTTON, &PacketFindDlg::OnFindNext, this, wxID_OK);
    Bind(wxEVT_BUTTON, &PacketFindDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &PacketFindDlg::OnHelp, this, wxID_HELP);
    Bind(wxEVT_CLOSE_WINDOW, &PacketFindDlg::OnClose, this);
}

void PacketFindDlg::SetHexMode(bool hex) {
    m_hex = hex;
    // These settings apply to string searches only; OnFindNext fixes scope and case itself for a
    // hex search.
    m_encoding->Enable(!hex);
    m_scope->Enable(!hex);
    m_case->Enable(!hex);
    // The validator is rebuilt for the mode; it keeps the text in m_text.
    const wxString pattern = hex ? HexBytesRegex() : MakeLengthRegex(1, 100);
    m_textField->SetValidator(wxRegExValidator(pattern, &m_text, _("Text format invalid!")));
}

void PacketFindDlg::OnKind(wxCommandEvent& event) {
    SetHexMode(event.GetId() == ID_HEX);
}

void PacketFindDlg::OnFindNext(wxCommandEvent&) {
    // A rejected text ends the attempt before any option is changed, and the dialog stays open for
    // a correction.
    if (!Validate()) {
        return;
    }
    TransferDataFromWindow();
    m_options->kind = m_hex ? PacketFindOptions::KIND_HEX : PacketFindOptions::KIND_STRING;
    // Converts back to UTF-8, the encoding the constructor reads the pattern in, so non-ASCII text
    // survives reopening the dialog.
    m_options->pattern = m_text.ToStdString(wxConvUTF8);
    // Has to follow the transfer, which writes the disabled controls' values as well. With Packet
    // Detail still selected, the transfer stores scope 1 and this replaces it with 2. The controls
    // keep their own choices for the next string search.
    if (m_hex) {
        m_options->scope = PacketFindOptions::SCOPE_BYTES;
        m_options->caseSensitive = true;
    }
    wxCommandEvent findNext(wxEVT_MENU, ID_PKT_FIND_NEXT);
    findNext.SetEventObject(this);
    // ProcessEvent runs the handler before it returns. The button event is not skipped, so
    // wxDialog's own OK handling, which would close the dialog, does not run.
    GetParent()->GetEventHandler()->ProcessEvent(findNext);
}

void PacketFindDlg::OnCancel(wxCommandEvent&) {
    // A modeless dialog has no modal loop to end, so it must be destroyed rather than merely
    // hidden.
    Destroy();
}

void PacketFindDlg::OnHelp(wxCommandEvent&) {
    ShowHelpSection(this, "decode_find.html");
}

void PacketFindDlg::OnClose(wxCloseEvent&) {
    Destroy();
}
