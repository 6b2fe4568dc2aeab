#pragma once

// The modeless "Filter Manager" window: the saved filters in a list that is
// searched and sorted, with the commands to add, edit, duplicate, delete, import
// and export them (*.flt). At most one exists (Show reuses it); closing destroys
// it. GUI thread.

#include "gui/base/ManagerFrame.h"

class EditToolBar;
class FilterListCtrl;
class wxAuiManager;

class FilterFrame : public ManagerFrame {
public:
    enum Id { ID_LIST = 6000 };

    FilterFrame(wxWindow* parent, const wxString& title);

    // Raises the open filter manager, or opens one over parent; returns it.
    static FilterFrame* Show(wxWindow* parent);

    FilterListCtrl* GetList() const { return m_list; }
    EditToolBar* GetEditToolBar() const { return m_toolbar; }

    // The import and export commands once their file is chosen. Import asks
    // before overwriting filters of the same name (No changes nothing, not even
    // the remembered folder); each tells the user of a failure. An export path
    // without an extension gets ".flt".
    void ImportFrom(const wxString& path);
    void ExportTo(const wxString& path, bool selectedOnly);

private:
    void OnCommand(wxCommandEvent& event);
    void OnSearch(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void Import() override;
    void Export(bool selectedOnly) override;

    wxAuiManager* m_manager = nullptr;  // the frame's own
    EditToolBar* m_toolbar = nullptr;
    FilterListCtrl* m_list = nullptr;
};
