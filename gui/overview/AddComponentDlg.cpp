/*
 * Lays out a form of three choices and hands the picks back as plain indexes. The constructor
 * copies the types and row sizes it is given, so the answers are checked against the dialog's own
 * lists. Choosing a row refills the column choice through FillColumns, which also puts the column
 * back to its first entry. The index after the last existing row or column stands for a new row or
 * the end of the row.
 */
#include "gui/overview/AddComponentDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/kit/DialogFit.h"

AddComponentDlg::AddComponentDlg(wxWindow* parent, const std::vector<ComponentTypeItem>& types,
                                 const std::vector<int>& rowSizes)
    : wxDialog(parent, wxID_ANY, _("Add Component"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_rowSizes(rowSizes),
      m_types(types) {
    SetFont(parent->GetFont());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* typeLine = new wxBoxSizer(wxHORIZONTAL);
    typeLine->Add(new wxStaticText(this, wxID_ANY, _("Type") + ":"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_type = new wxChoice(this, wxID_ANY);
    for (const ComponentTypeItem& item : m_types) {
        m_type->Append(item.name);
    }
    if (!m_types.empty()) {
        m_type->SetSelection(0);
    }
    typeLine->Add(m_type, 0, wxALL, 5);
    sizer->Add(typeLine, 0, wxEXPAND);

    auto* placeLine = new wxBoxSizer(wxHORIZONTAL);
    placeLine->Add(new wxStaticText(this, wxID_ANY, _("Add to Row") + ":"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_row = new wxChoice(this, ID_ROW_CHOICE);
    for (size_t i = 0; i < m_rowSizes.size(); ++i) {
        m_row->Append(wxString::Format("%d", static_cast<int>(i + 1)));
    }
    // Appended after the existing rows, so its index equals the row count: 3 on a page of three
    // rows. On a page without rows it is index 0 and so the initial selection.
    m_row->Append(_("New Row"));
    m_row->SetSelection(0);
    placeLine->Add(m_row, 0, wxRIGHT | wxTOP | wxBOTTOM, 5);
    placeLine->Add(new wxStaticText(this, wxID_ANY, _("Column") + ":"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_column = new wxChoice(this, wxID_ANY);
    placeLine->Add(m_column, 0, wxRIGHT | wxTOP | wxBOTTOM, 5);
    sizer->Add(placeLine, 0, wxEXPAND);
    // Setting a selection in code sends no wxEVT_CHOICE, so the columns of the first entry are
    // filled by hand. m_column has to exist by now.
    FillColumns(0);
    m_row->Bind(wxEVT_CHOICE, &AddComponentDlg::OnRowSelected, this);

    sizer->AddStretchSpacer();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizer(sizer);
    // Sized and centred again when shown: the choices are drawn taller than they
    // report before that, and a window manager places a new window itself.
    FitDialogToContents(this, wxSize(0, 0), 20);
}

void AddComponentDlg::FillColumns(int row) {
    // The index of "New Row" lies past m_rowSizes and counts as size 0, which leaves only "Last".
    // A row of 2 components gives 1, 2 and "Last", so index 2 means the end.
    const int size = row >= 0 && row < static_cast<int>(m_rowSizes.size()) ? m_rowSizes[row] : 0;
    m_column->Clear();
    for (int i = 1; i <= size; ++i) {
        m_column->Append(wxString::Format("%d", i));
    }
    m_column->Append(_("Last"));
    m_column->SetSelection(0);
}

ComponentType AddComponentDlg::GetSelectedType() const {
    const int selection = m_type->GetSelection();
    // Without types the choice has no selection (-1); the fallback keeps that index from reading
    // outside m_types.
    return selection >= 0 && selection < static_cast<int>(m_types.size()) ? m_types[selection].type
                                                                          : COMPONENT_LAYERED_SUMMARY;
}

int AddComponentDlg::GetRow() const { return m_row->GetSelection(); }
int AddComponentDlg::GetColumn() const { return m_column->GetSelection(); }
