#pragma once

// "Decode": the packet list's columns (order and visibility, known by column id)
// and the protocol colours, filled when the dialog shows its data and written on
// OK; a change takes effect at the next trace file. ProtocolColorDlg picks the
// protocol and the two colours of one entry.

#include <wx/dialog.h>

#include "gui/kit/ListCtrlEx.h"
#include "gui/options/OptBasePanel.h"

class wxCheckListBox;
class wxChoice;
class wxColourPicker;

// The protocol colour rows, each drawn in its own colours; reads the page's rows.
class ProtocolColourList : public ListCtrlEx {
public:
    ProtocolColourList(wxWindow* parent, wxWindowID id, const ProtocolColourRows& rows);
    // Shows the rows again after a change of their number or colours.
    void Reload();
    // The first selected row, -1 for none.
    long SelectedRow() const;
    // Row item drawn in its entry's colours.
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    const ProtocolColourRows& m_rows;
    mutable wxItemAttr m_attr;
};

class OptDissectDisplayPnl : public OptBasePanel {
public:
    OptDissectDisplayPnl(wxWindow* parent, const wxString& title);

    bool TransferDataToWindow() override;
    bool ApplyChanges(wxString& reason) override;
    wxString GetHelpPage() const override { return "option_decode.html"; }

    const DecodeColumns& GetColumns() const { return m_columns; }
    const ProtocolColourRows& GetColours() const { return m_colours; }
    wxCheckListBox* GetColumnList() const { return m_columnList; }
    ProtocolColourList* GetColourList() const { return m_colourList; }
    // Opens the colour dialog on row; true when it changed the row.
    bool EditProtocolColor(long row);

private:
    void ShowColumns(int selected);
    void OnMoveColumn(wxCommandEvent& event);
    void OnDefaultColumns(wxCommandEvent& event);
    void OnColumnToggled(wxCommandEvent& event);
    void OnAddColor(wxCommandEvent& event);
    void OnEditColor(wxCommandEvent& event);
    void OnDeleteColor(wxCommandEvent& event);
    void OnColorActivated(wxListEvent& event);
    void OnUpdateMoveColumn(wxUpdateUIEvent& event);
    void OnUpdateAddColor(wxUpdateUIEvent& event);
    void OnUpdateColorButtons(wxUpdateUIEvent& event);

    DecodeColumns m_columns;
    ProtocolColourRows m_colours;
    wxCheckListBox* m_columnList = nullptr;
    ProtocolColourList* m_colourList = nullptr;
};

class ProtocolColorDlg : public wxDialog {
public:
    // available: the names offered when adding; entry: the entry to edit (its name
    // the only, disabled, choice) or null to add one, black on white at first.
    ProtocolColorDlg(wxWindow* parent, const std::vector<std::string>& available, const ProtocolColor* entry);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    ProtocolColor GetProtocolColor() const { return m_entry; }

    wxChoice* GetChoice() const { return m_choice; }
    wxColourPicker* GetForePicker() const { return m_fore; }
    wxColourPicker* GetBackPicker() const { return m_back; }

private:
    ProtocolColor m_entry;
    wxChoice* m_choice = nullptr;
    wxColourPicker* m_fore = nullptr;
    wxColourPicker* m_back = nullptr;
};
