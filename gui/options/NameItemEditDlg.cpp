/*
 * Builds the entry editor's controls around a NameItemForm and carries their contents into the
 * name table. On OK the validators check the fields, the values are transferred into the form, and
 * the form writes to the table. Each step runs only if the one before it succeeded, so wxID_OK
 * means that the table accepted the entry.
 */
#include "gui/options/NameItemEditDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/base/NameValidator.h"
#include "gui/contributes/regexvalidator.h"
#include "gui/kit/ColourPicker.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/StoredColour.h"

NameItemEditDlg::NameItemEditDlg(wxWindow* parent, const wxString& title, const EntryName* entry,
                                 EntryNameType kind, bool editMode, INameTable& table)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_form(entry, kind, editMode),
      m_table(table) {
    if (parent != nullptr) {
        // Set before CreateControls, because child windows take over the parent's font when they
        // are created.
        SetFont(parent->GetFont());
    }
    CreateControls();
    // Sized from the contents as the toolkit draws them (the colour picker's
    // button frame included), 20 pixels wider; centred on the parent.
    FitDialogToContents(this, wxSize(0, 0), 20);

    Bind(wxEVT_BUTTON, &NameItemEditDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &NameItemEditDlg::OnHelp, this, wxID_HELP);
    Bind(wxEVT_CHOICE, &NameItemEditDlg::OnTypeChanged, this, ID_TYPE);
}

void NameItemEditDlg::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    const auto label = [this, grid](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_ANY, text + ":"), 0, wxALIGN_CENTER_VERTICAL);
    };

    label(_("Type"));
    m_type = new wxChoice(this, ID_TYPE);
    m_type->Append(_("Physical Address"));
    m_type->Append(_("IP Address"));
    // The kind's value serves as the choice index, so the two Append calls must keep this order;
    // OnTypeChanged also relies on index 0 being the physical kind.
    m_type->SetSelection(m_form.Kind());
    // In edit mode the form hands the table the old address together with the current kind, so a
    // changed kind would pair that address with the wrong list.
    m_type->Enable(!m_form.IsEditMode());
    grid->Add(m_type, 0, wxEXPAND);

    label(_("Address"));
    m_address = new wxTextCtrl(this, wxID_ANY, m_form.address, wxDefaultPosition, wxSize(180, -1));
    grid->Add(m_address, 0, wxEXPAND);
    SetAddressValidator();

    label(_("Name"));
    m_name = new wxTextCtrl(this, wxID_ANY, m_form.name);
    m_name->SetValidator(NameValidator(kMaxEntryNameLength, &m_form.name, NameItemForm::NameMessage()));
    grid->Add(m_name, 0, wxEXPAND);

    label(_("Colour"));
    m_colour = new wxColourPicker(this, wxID_ANY, ColourFromRGB(m_form.colour));
    grid->Add(m_colour, 0);

    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, _("&OK")), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, wxID_HELP, _("&Help")), 0);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizer(top);
}

void NameItemEditDlg::SetAddressValidator() {
    // The expression depends on the kind, so the validator has to be replaced whenever the kind
    // changes.
    m_address->SetValidator(wxRegExValidator(m_form.AddressRegex(), &m_form.address, _("Address format invalid!")));
}

bool NameItemEditDlg::TransferDataFromWindow() {
    if (!wxDialog::TransferDataFromWindow()) {
        return false;
    }
    // The colour picker has no validator, so its value is fetched by hand after the base class has
    // transferred the text fields.
    m_form.colour = RGBFromColour(m_colour->GetColour());
    return true;
}

bool NameItemEditDlg::Apply() {
    const auto refusal = m_form.Apply(m_table);
    if (refusal) {
        ShowMessageBox(this, refusal->message, refusal->caption, wxOK | wxICON_ERROR);
        return false;
    }
    return true;
}

void NameItemEditDlg::OnOK(wxCommandEvent&) {
    if (Validate() && TransferDataFromWindow() && Apply()) {
        EndModal(wxID_OK);
    }
}

void NameItemEditDlg::OnTypeChanged(wxCommandEvent& event) {
    m_form.ChooseKind(event.GetSelection() == 0 ? ENTRY_NAME_PHYSICAL : ENTRY_NAME_IP);
    // ChooseKind has already replaced the address with the new kind's default, so a typed address
    // is dropped; ChangeValue shows the default without sending a text event.
    m_address->ChangeValue(m_form.address);
    SetAddressValidator();
}

void NameItemEditDlg::OnHelp(wxCommandEvent&) {
    ShowHelpSection(this, "nametbl_add.html");
}
