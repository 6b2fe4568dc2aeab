#pragma once

// The modal editor of one name-table entry: kind, address, name and colour. On OK
// it checks the fields, then writes the entry straight into the name table; a
// refusal of the table is shown and the dialog stays open. GUI thread.

#include <wx/dialog.h>

#include "gui/options/NameItemForm.h"

class wxChoice;
class wxColourPicker;
class wxTextCtrl;
class INameTable;

class NameItemEditDlg : public wxDialog {
public:
    enum { ID_TYPE = 6000 };

    // entry is copied (null: the kind's defaults); table must outlive the dialog.
    NameItemEditDlg(wxWindow* parent, const wxString& title, const EntryName* entry, EntryNameType kind,
                    bool editMode, INameTable& table);

    // The kind chosen, readable after the dialog closed.
    EntryNameType Kind() const { return m_form.Kind(); }
    const NameItemForm& Form() const { return m_form; }

    bool TransferDataFromWindow() override;

    wxChoice* GetTypeChoice() const { return m_type; }
    wxTextCtrl* GetAddressCtrl() const { return m_address; }
    wxTextCtrl* GetNameCtrl() const { return m_name; }
    wxColourPicker* GetColourPicker() const { return m_colour; }

private:
    void CreateControls();
    void SetAddressValidator();
    bool Apply();
    void OnOK(wxCommandEvent& event);
    void OnTypeChanged(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

    NameItemForm m_form;
    INameTable& m_table;
    wxChoice* m_type = nullptr;
    wxTextCtrl* m_address = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxColourPicker* m_colour = nullptr;
};
