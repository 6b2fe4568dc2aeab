#pragma once

// Asks for the kind of a new overview component and where it goes (a row or a new
// row, a column or last).

#include <wx/choice.h>
#include <wx/dialog.h>

#include <vector>

#include "gui/overview/OverviewComponent.h"

class AddComponentDlg : public wxDialog {
public:
    static constexpr int ID_ROW_CHOICE = 6000;

    // types: the kinds offered; rowSizes: the components in each row of the page.
    AddComponentDlg(wxWindow* parent, const std::vector<ComponentTypeItem>& types, const std::vector<int>& rowSizes);

    ComponentType GetSelectedType() const;
    // Row index (the row count means "New Row") and column index (the row's size
    // means "Last").
    int GetRow() const;
    int GetColumn() const;
    void FillColumns(int row);

    wxChoice* GetTypeChoice() const { return m_type; }
    wxChoice* GetRowChoice() const { return m_row; }
    wxChoice* GetColumnChoice() const { return m_column; }

private:
    void OnRowSelected(wxCommandEvent& event) { FillColumns(m_row->GetSelection()); }

    std::vector<int> m_rowSizes;
    std::vector<ComponentTypeItem> m_types;
    wxChoice* m_type;
    wxChoice* m_row;
    wxChoice* m_column;
};
