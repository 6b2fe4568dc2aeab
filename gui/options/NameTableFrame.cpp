/*
 * Shows the configured name table as two virtual lists, one for each kind of address, on the pages
 * of a notebook, with a toolbar for editing, searching, import and export. The lists draw from
 * copied rows, so a change to the table becomes visible only after a Reload. Commands go to the
 * list of the current page, found through CurrentList, while an import refreshes both lists. The
 * table is fetched anew for each operation, and a null table makes the operation do nothing or, in
 * an import, count as failed.
 */
#include "gui/options/NameTableFrame.h"

#include <wx/aui/aui.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include "gui/base/BitmapCache.h"
#include "gui/base/EditorHelpers.h"
#include "gui/base/ExchangeFileDialogs.h"
#include "gui/base/ImportFileJob.h"
#include "gui/base/SharedHelpers.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/EditToolBar.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/StoredColour.h"
#include "gui/options/NameItemEditDlg.h"
#include "probecore/include/IConfigManager.h"

namespace {

// Warning switches of the general configuration.
constexpr int kWarnDelete = 7;
constexpr int kWarnImportOverwrite = 10;

// Translated at the first call and kept from then on, so the first call must come after the
// translations are loaded.
const wxString& FileWildcard() {
    static const wxString wildcard = _("Name table config file(*.ntab)|*.ntab");
    return wildcard;
}

}  // namespace

INameTable* ConfiguredNameTable() {
    IConfigManager* manager = GetConfigManager();
    return manager != nullptr ? manager->GetNameTable() : nullptr;
}

// The list is virtual: it stores no texts and asks the OnGetItem methods for them row by row.
// Reload comes last, since it sets the row count and sorts, for which the columns should already
// exist.
NameTableListCtrl::NameTableListCtrl(wxWindow* parent, EntryNameType kind, wxWindowID id, long style)
    : ListCtrlEx(parent, id, wxDefaultPosition, wxDefaultSize, style | wxLC_REPORT | wxLC_VIRTUAL), m_rows(kind) {
    InsertColumn(0, _("Address"), wxLIST_FORMAT_LEFT, 150);
    InsertColumn(1, _("Name"), wxLIST_FORMAT_LEFT, 600);
    m_stretchColumn = 1;
    m_stretchMinimum = 200;
    m_menuFlags = LIST_MENU_COPY;
    auto* images = new wxImageList(16, 16, true, 1);
    // This is the first image of the list, so it has index 0, the index the image methods below
    // return.
    images->Add(*BitmapCache::Instance()->GetBitmap(kind == ENTRY_NAME_PHYSICAL ? "node_card.png" : "node_host.png"));
    AddStateImages(images, wxIMAGE_LIST_SMALL);
    Reload();
}

// Copies the rows from the table again, then brings the control's row count and sorting into line
// with them.
void NameTableListCtrl::Reload() {
    if (const INameTable* table = ConfiguredNameTable()) {
        m_rows.Reload(*table);
    } else {
        // Without a table the rows are replaced by a newly built set of the same kind, so nothing
        // copied earlier stays on view.
        m_rows = NameTableRows(m_rows.Kind());
    }
    // A virtual list learns its length only here; a count left over from before would make it ask
    // for rows that are gone or hide new ones.
    SetItemCount(static_cast<long>(m_rows.Rows().size()));
    // The rows are fresh copies, so the list's current sorting has to be applied again.
    SortByColumn(GetSortColumn());
}

void NameTableListCtrl::SetSearchText(const wxString& text) {
    if (m_rows.SetSearchText(text.ToStdWstring())) {
        Reload();
    }
}

// Returns the kind the entry was added under, or 2 when there is no table or the dialog was
// cancelled. The kind can differ from this list's own, because the dialog lets the user switch it
// while adding, so the reload is left to the caller.
int NameTableListCtrl::AddItem(const EntryName* entry) {
    INameTable* table = ConfiguredNameTable();
    if (table == nullptr) {
        return 2;
    }
    NameItemEditDlg dialog(this, _("Add"), entry, Kind(), false, *table);
    return dialog.ShowModal() == wxID_OK ? dialog.Kind() : 2;
}

// The row counts within the filtered and sorted rows shown, not within the table. Edit mode locks
// the kind, so reloading this one list is enough.
void NameTableListCtrl::EditItem(long row) {
    INameTable* table = ConfiguredNameTable();
    if (table == nullptr || row < 0 || row >= static_cast<long>(Rows().size())) {
        return;
    }
    const EntryName copy = Rows()[row];
    NameItemEditDlg dialog(this, _("Edit"), &copy, Kind(), true, *table);
    if (dialog.ShowModal() == wxID_OK) {
        Reload();
    }
}

void NameTableListCtrl::DeleteSelected() {
    INameTable* table = ConfiguredNameTable();
    if (table == nullptr) {
        return;
    }
    // Addresses first: each deletion leaves the rows as they are until the reload.
    std::vector<std::wstring> chosen;
    // Each search starts after the row given, and -1 starts at the top: with rows 1 and 3 selected
    // the calls return 1, 3 and then -1.
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        chosen.push_back(Rows()[row].entry);
    }
    for (const std::wstring& address : chosen) {
        // Deletes by address, which, unlike a row number, does not depend on sorting or search.
        table->DeleteEntry(Kind(), address);
    }
    Reload();
}

wxString NameTableListCtrl::OnGetItemText(long item, long column) const {
    if (item < 0 || item >= static_cast<long>(Rows().size())) {
        return wxString();
    }
    const EntryName& entry = Rows()[item];
    // Names may come from imported files: shown in their display form.
    return column == 0 ? ToDisplayText(entry.entry) : column == 1 ? ToDisplayText(entry.name) : wxString();
}

int NameTableListCtrl::OnGetItemImage(long) const {
    return 0;
}

// Column 0 carries the kind's icon; the other columns are left to the base class.
int NameTableListCtrl::OnGetItemColumnImage(long item, long column) const {
    return column == 0 ? 0 : ListCtrlEx::OnGetItemColumnImage(item, column);
}

// The returned pointer refers to the shared attribute, so its colour holds only until the next
// request. A caller that needs two rows' attributes at once would see the later colour in both.
wxItemAttr* NameTableListCtrl::OnGetItemAttr(long item) const {
    // One attribute for every row of every list, refilled per request.
    static wxItemAttr attr;
    if (item < 0 || item >= static_cast<long>(Rows().size())) {
        return nullptr;
    }
    attr.SetTextColour(ColourFromRGB(Rows()[item].color));
    return &attr;
}

// Orders the copied rows, not the table; the drawing methods read the new order from Rows().
bool NameTableListCtrl::SortItems(int column, bool descending) {
    return m_rows.Sort(column, descending);
}

wxString NameTableFrame::Title() {
    return _("Name Table");
}

// Keeps to one window by searching for its translated title. The cast passes over a window of
// another type that happens to have the same label, in which case a new frame is made.
NameTableFrame* NameTableFrame::Show(wxWindow* parent) {
    if (auto* open = dynamic_cast<NameTableFrame*>(wxWindow::FindWindowByLabel(Title()))) {
        open->Raise();
        return open;
    }
    auto* frame = new NameTableFrame(parent, Title());
    // The static Show of this class hides the inherited one, so the base version has to be named.
    frame->wxFrame::Show();
    return frame;
}

// Lets code outside the window refresh both lists after changing the table; does nothing when the
// window is not open.
void NameTableFrame::ReloadOpen() {
    if (auto* open = dynamic_cast<NameTableFrame*>(wxWindow::FindWindowByLabel(Title()))) {
        open->m_physical->Reload();
        open->m_ip->Reload();
    }
}

NameTableFrame::NameTableFrame(wxWindow* parent, const wxString& title)
    : ManagerFrame(parent, title, "addrbook_16.png") {
    m_auiManager = AuiManager();
    m_toolBar = new EditToolBar(this, wxID_ANY, 8,
                                EDIT_TOOL_ADD | EDIT_TOOL_EDIT | EDIT_TOOL_DELETE | EDIT_TOOL_IMPORT |
                                    EDIT_TOOL_EXPORT_ALL | EDIT_TOOL_SEARCH | EDIT_TOOL_HELP);
    m_auiManager->AddPane(m_toolBar, wxAuiPaneInfo().Name("toolbar").ToolbarPane().Top());
    // Must run before the notebook is added as a pane and before the lists get their menus,
    // because it creates all three.
    CreateControls();
    m_auiManager->AddPane(m_notebook, wxAuiPaneInfo().Name("notebook").CenterPane().PaneBorder(false));
    // Panes added to the manager are laid out only when Update is called.
    m_auiManager->Update();
    for (NameTableListCtrl* list : {m_physical, m_ip}) {
        list->SetContextMenu(m_toolBar->CreateMenu());
    }

    Bind(wxEVT_MENU, &NameTableFrame::OnAdd, this, ID_EDIT_ADD);
    Bind(wxEVT_MENU, &NameTableFrame::OnEdit, this, ID_EDIT_EDIT);
    Bind(wxEVT_MENU, &NameTableFrame::OnDelete, this, ID_EDIT_DELETE);
    Bind(wxEVT_MENU, &NameTableFrame::OnImport, this, ID_EDIT_IMPORT);
    Bind(wxEVT_MENU, &NameTableFrame::OnExport, this, ID_EDIT_EXPORT_ALL);
    Bind(wxEVT_MENU, &NameTableFrame::OnHelp, this, ID_EDIT_HELP);
    BindSearch(&NameTableFrame::OnSearch);
    Bind(wxEVT_UPDATE_UI, &NameTableFrame::OnUpdateItemTools, this, ID_EDIT_EDIT);
    Bind(wxEVT_UPDATE_UI, &NameTableFrame::OnUpdateItemTools, this, ID_EDIT_DELETE);
    Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &NameTableFrame::OnPageChanged, this, ID_NOTEBOOK);
    // Both lists share one handler, which works on the current page's list instead of looking at
    // the event's ID.
    Bind(wxEVT_LISTEX_ITEM_DCLICK, &NameTableFrame::OnItemActivated, this, ID_PHYSICAL_LIST);
    Bind(wxEVT_LISTEX_ITEM_DCLICK, &NameTableFrame::OnItemActivated, this, ID_IP_LIST);
}

void NameTableFrame::CreateControls() {
    m_notebook = new wxAuiNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize,
                                   wxAUI_NB_TOP | wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON |
                                       wxBORDER_NONE);
    m_notebook->SetFont(GetFont());
    const long style = wxLC_HRULES | wxLC_VRULES;
    // The lists are children of the notebook, as its pages must be.
    m_physical = new NameTableListCtrl(m_notebook, ENTRY_NAME_PHYSICAL, ID_PHYSICAL_LIST, style);
    m_ip = new NameTableListCtrl(m_notebook, ENTRY_NAME_IP, ID_IP_LIST, style);
    m_notebook->AddPage(m_physical, _("Physical Address"), true,
                        *BitmapCache::Instance()->GetBitmap("node_card.png"));
    m_notebook->AddPage(m_ip, _("IP Address"), false, *BitmapCache::Instance()->GetBitmap("host.png"));
}

// Null when no page is selected or the page is not a name list, so callers test the result.
NameTableListCtrl* NameTableFrame::CurrentList() const {
    const int page = m_notebook->GetSelection();
    return page == wxNOT_FOUND ? nullptr : dynamic_cast<NameTableListCtrl*>(m_notebook->GetPage(page));
}

void NameTableFrame::OnAdd(wxCommandEvent&) {
    NameTableListCtrl* list = CurrentList();
    if (list == nullptr) {
        return;
    }
    const int kind = list->AddItem(nullptr);
    if (kind == ENTRY_NAME_PHYSICAL || kind == ENTRY_NAME_IP) {
        // Reloads the list of the kind added, which may not be the page shown: adding a physical
        // address from the IP page refreshes the physical list.
        GetList(static_cast<EntryNameType>(kind))->Reload();
    }
}

void NameTableFrame::OnEdit(wxCommandEvent&) {
    NameTableListCtrl* list = CurrentList();
    if (list == nullptr) {
        return;
    }
    // The selection, not a focus left on an unselected row.
    long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    // A focused row counts only if it is also selected; otherwise the first selected row is taken.
    // With the focus on unselected row 4 and rows 2 and 6 selected, row 2 is edited.
    if (row == -1 || list->GetItemState(row, wxLIST_STATE_SELECTED) == 0) {
        row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    }
    if (row != -1) {
        list->EditItem(row);
    }
}

void NameTableFrame::OnDelete(wxCommandEvent&) {
    NameTableListCtrl* list = CurrentList();
    if (list == nullptr) {
        return;
    }
    if (ShowWarning(this, kWarnDelete, _("Delete selected item(s), are you sure?"), wxYES_NO | wxICON_EXCLAMATION)) {
        list->DeleteSelected();
    }
}

void NameTableFrame::OnImport(wxCommandEvent&) {
    INameTable* table = ConfiguredNameTable();
    if (table == nullptr) {
        return;
    }
    wxString folder;
    const wxString path = ChooseImportFile(this, FileWildcard(), &folder);
    // An empty path means no file was chosen; the overwrite question is then skipped, and the
    // table is left alone in either case of refusal.
    if (path.empty() ||
        !ConfirmImport(this, kWarnImportOverwrite, _("The items with the same address will be overwritten, continue?"),
                       folder)) {
        return;
    }
    ImportFrom(path.utf8_string());
}

// Runs the import and reports how it ended: a cancelled one returns silently, a failed one shows
// the table's last error if there is a table.
void NameTableFrame::ImportFrom(const std::string& path) {
    INameTable* table = ConfiguredNameTable();
    ImportCounts counts;
    const ImportOutcome outcome =
        table != nullptr ? ImportExchangeFile(path, *table, counts) : ImportOutcome::failed;
    if (outcome == ImportOutcome::cancelled) {
        return;
    }
    if (outcome == ImportOutcome::failed) {
        ShowExchangeError(this, ImportFailureText(_("Import name table failed!"),
                                                  table != nullptr ? table->GetLastError() : nullptr));
        return;
    }
    // The table cannot be null from here on, since a null one counted as failed and has returned
    // above.
    m_physical->Reload();
    m_ip->Reload();
    // Filling a table to its limit is told too: the next import will refuse.
    const bool full = table->GetEntries(ENTRY_NAME_PHYSICAL).size() >= kMaxNameEntries ||
                      table->GetEntries(ENTRY_NAME_IP).size() >= kMaxNameEntries;
    // The limit applies to each kind separately, so one kind reaching exactly kMaxNameEntries is
    // enough to count as full, however few entries the other has.
    ShowImportLimit(this, counts, full,
                    wxString::Format(_("%s entries of each address kind"), FormatInt(int(kMaxNameEntries))));
}

void NameTableFrame::OnExport(wxCommandEvent&) {
    INameTable* table = ConfiguredNameTable();
    if (table == nullptr) {
        return;
    }
    const wxString path = ChooseExportFile(this, "name_table", FileWildcard());
    // Save is not called when no file was chosen, so backing out of the file dialog shows no
    // error.
    if (!path.empty() && !table->Save(path.ToStdString())) {
        ShowExchangeError(this, _("Export name table failed!"));
    }
}

// Filters the current page's list alone. Each list keeps its own search text, which OnPageChanged
// puts back into the box.
void NameTableFrame::OnSearch(wxCommandEvent& event) {
    const wxString text = SearchText(m_toolBar, event);
    if (NameTableListCtrl* list = CurrentList()) {
        list->SetSearchText(text);
    }
}

void NameTableFrame::OnHelp(wxCommandEvent&) {
    ShowHelpSection(this, "nametbl_about.html");
}

// Serves both Edit and Delete, which need at least one selected row.
void NameTableFrame::OnUpdateItemTools(wxUpdateUIEvent& event) {
    const NameTableListCtrl* list = CurrentList();
    event.Enable(list != nullptr && list->GetSelectedItemCount() > 0);
}

void NameTableFrame::OnPageChanged(wxAuiNotebookEvent& event) {
    // Passes the event on, so that other handlers of the page change still run.
    event.Skip();
    // After the notebook's own switch, which draws the frame at once: a search box
    // whose clear button came or went just before would be drawn before the toolkit
    // had laid the button out.
    CallAfter([this] {
        // Asked for when the deferred call runs, so the text matches the page shown at that
        // moment, even after several quick switches.
        NameTableListCtrl* list = CurrentList();
        if (list != nullptr && m_toolBar->GetSearchCtrl() != nullptr) {
            // ChangeValue sends no text event, so restoring the text does not start a search.
            m_toolBar->GetSearchCtrl()->ChangeValue(list->GetSearchText());
        }
    });
}

void NameTableFrame::OnItemActivated(wxListEvent& event) {
    NameTableListCtrl* list = CurrentList();
    // An index of -1 means the double click hit no row.
    if (list != nullptr && event.GetIndex() != -1) {
        list->EditItem(event.GetIndex());
    }
}
