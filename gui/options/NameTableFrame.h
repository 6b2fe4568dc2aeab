#pragma once

// The name table window: one list per kind of address (physical, IP) in a
// notebook under an item toolbar (add, edit, delete, import, export, search,
// help). The lists show copies of the table's entries and reload them after every
// change; every change goes through INameTable at once. One window at a time,
// found by its title. GUI thread only.

#include "gui/base/ManagerFrame.h"

#include "gui/kit/ListCtrlEx.h"
#include "gui/options/NameTableRows.h"

class EditToolBar;
class INameTable;
class wxAuiManager;
class wxAuiNotebook;
class wxAuiNotebookEvent;

// The configured name table; null without a configuration.
INameTable* ConfiguredNameTable();

class NameTableListCtrl : public ListCtrlEx {
public:
    NameTableListCtrl(wxWindow* parent, EntryNameType kind, wxWindowID id, long style);

    EntryNameType Kind() const { return m_rows.Kind(); }
    // Copies the entries again, filters and sorts them by the current sort column.
    void Reload();
    // Reloads when the text differs from the stored one.
    void SetSearchText(const wxString& text);
    wxString GetSearchText() const { return m_rows.SearchText(); }
    const std::vector<EntryName>& Rows() const { return m_rows.Rows(); }

    // The modal "Add" editor from entry (null: the kind's defaults); the kind chosen
    // on OK (0 or 1), 2 when cancelled. Does not reload.
    int AddItem(const EntryName* entry);
    // The modal "Edit" editor on a copy of the row's entry; reloads on OK.
    void EditItem(long row);
    // Deletes every selected row's entry, then reloads.
    void DeleteSelected();

    // The shared attribute, filled with the row's entry colour.
    wxItemAttr* OnGetItemAttr(long item) const override;

protected:
    wxString OnGetItemText(long item, long column) const override;
    // The kind's picture (image 0) in the address column, none in the name column.
    int OnGetItemImage(long item) const override;
    int OnGetItemColumnImage(long item, long column) const override;
    bool SortItems(int column, bool descending) override;

private:
    NameTableRows m_rows;
};

class NameTableFrame : public ManagerFrame {
public:
    // The title every window of the kind carries (translated).
    static wxString Title();
    // Brings forward the open window found by its title, or opens one.
    static NameTableFrame* Show(wxWindow* parent);
    // Reloads both lists of the open window, if any, after the table changed elsewhere.
    static void ReloadOpen();

    NameTableFrame(wxWindow* parent, const wxString& title);

    enum { ID_NOTEBOOK = 6000, ID_PHYSICAL_LIST = 6001, ID_IP_LIST = 6002 };

    NameTableListCtrl* GetList(EntryNameType kind) const { return kind == ENTRY_NAME_PHYSICAL ? m_physical : m_ip; }
    // The list of the selected page.
    NameTableListCtrl* CurrentList() const;
    EditToolBar* GetEditToolBar() const { return m_toolBar; }
    wxAuiNotebook* GetNotebook() const { return m_notebook; }
    // Import's step after its file and warning: merges the file at path (its name as
    // the system gives it, UTF-8 when it is text) and reloads both lists; a failure, or
    // an import that refused entries or filled a table, says so.
    void ImportFrom(const std::string& path);

private:
    void CreateControls();
    void OnAdd(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnSearch(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnUpdateItemTools(wxUpdateUIEvent& event);
    void OnPageChanged(wxAuiNotebookEvent& event);
    void OnItemActivated(wxListEvent& event);

    wxAuiManager* m_auiManager = nullptr;  // the frame's own
    EditToolBar* m_toolBar = nullptr;
    wxAuiNotebook* m_notebook = nullptr;
    NameTableListCtrl* m_physical = nullptr;
    NameTableListCtrl* m_ip = nullptr;
};
