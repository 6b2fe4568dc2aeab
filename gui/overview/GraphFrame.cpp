/*
 * Shows the configured graphs in a sortable, searchable list and carries each user action from
 * there to the graph configuration. Both windows read through GraphDataModel, which keeps copies
 * of the graphs, so a change goes to the configuration by graph name first and the rows are then
 * loaded again with Refresh. The check box is the exception: it alters the row in place and takes
 * the change back if the configuration refuses. Row numbers hold only until the next refresh,
 * which is why handlers turn a selection into names or a copied graph before they change anything.
 */
#include "gui/overview/GraphFrame.h"

#include <wx/aui/aui.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

#include "gui/base/BitmapCache.h"
#include "gui/base/DialogSeam.h"
#include "gui/base/EditorHelpers.h"
#include "gui/base/ExchangeFileDialogs.h"
#include "gui/base/ImportFileJob.h"
#include "gui/base/PickerButtons.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/EditToolBar.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/MessagePanel.h"
#include "gui/overview/GraphEditDlg.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/IVaEngine.h"

namespace {

// Warning switches of the general configuration.
constexpr int kWarnDelete = 3;
constexpr int kWarnImportOverwrite = 12;
constexpr int kWarnChanged = 17;

// The text is translated on the first call and then kept, so the locale has to be set up before
// any dialog asks for it.
const wxString& FileWildcard() {
    static const wxString wildcard = _("Graph config file(*.gph)|*.gph");
    return wildcard;
}

// Each link of the chain may be null, and a null at any point gives a null registry, which the
// manager takes as "monitoring is not running".
IRegisterMgr* MonitorRegistry() {
    IMonitorObj* monitor = IModuleRoot::GetMonitorObj();
    IVaEngine* engine = monitor != nullptr ? monitor->GetVaEngine() : nullptr;
    return engine != nullptr ? engine->GetRegisterMgr() : nullptr;
}

// The list control of both windows: multiple selection in the manager, one row in
// the picker; the enable column only in the manager.
DataViewCtrlEx* CreateGraphList(wxWindow* parent, bool manager) {
    // Both windows give the list the same id; each binds its handlers on itself through that id,
    // so the two do not mix.
    auto* list = new DataViewCtrlEx(parent, 6000, wxDefaultPosition, wxDefaultSize,
                                    (manager ? wxDV_MULTIPLE : wxDV_SINGLE) | wxDV_HORIZ_RULES | wxDV_VERT_RULES |
                                        wxDV_ROW_LINES | wxBORDER_THEME);
    const int flags = wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE | wxDATAVIEW_COL_REORDERABLE;
    // Columns are tied to the model by their GRAPH_COLUMN number, not by position, so leaving this
    // one out in the picker does not shift the others.
    if (manager) {
        list->AddToggleColumn(GRAPH_COLUMN_ENABLED, _("Enabled"), wxALIGN_CENTER, 55, flags);
    }
    list->AddTextColumn(GRAPH_COLUMN_NAME, _("Name"), wxALIGN_LEFT, manager ? 600 : 300, flags);
    list->AddTextColumn(GRAPH_COLUMN_INTERVAL, _("Interval"), wxALIGN_RIGHT, manager ? 100 : 80, flags);
    list->AddTextColumn(GRAPH_COLUMN_DURATION, _("Duration"), wxALIGN_RIGHT, manager ? 100 : 80, flags);
    return list;
}

}  // namespace

// Callers ask again for each action instead of keeping the pointer, and each of them copes with
// null.
IGraphConfig* ConfiguredGraphs() {
    IConfigManager* manager = GetConfigManager();
    return manager != nullptr ? manager->GetGraphConfig() : nullptr;
}

// --- GraphDataModel ---------------------------------------------------------------

GraphDataModel::GraphDataModel(DataViewCtrlEx* owner, bool enabledOnly)
    : DataViewListModelEx(owner), m_rows(enabledOnly) {
    m_menuFlags = LIST_MENU_COPY;
    Refresh();
}

// Order matters: load the rows, sort them, and only then tell the view the new count, so that it
// draws the rows in their final order. Row indexes taken before this call no longer name the same
// graphs.
void GraphDataModel::Refresh() {
    if (IGraphConfig* config = ConfiguredGraphs()) {
        m_rows.Reload(config->GetGraphs());
    } else {
        // Without a configuration the list becomes empty instead of keeping rows that nothing
        // backs.
        m_rows.Reload({});
    }
    ApplySort();
    Reset(unsigned(m_rows.Rows().size()));
}

void GraphDataModel::SetSearchText(const wxString& text) {
    // The rows report whether the text differs from the stored one, so a repeated search event
    // with the same text costs no reload and leaves the view alone.
    if (m_rows.SetSearchText(text.ToStdWstring())) {
        Refresh();
    }
}

void GraphDataModel::GetValueByRow(wxVariant& value, unsigned int row, unsigned int column) const {
    // A view may still ask for a row that a refresh has just removed; the value is then left as it
    // came.
    if (row >= m_rows.Rows().size()) {
        return;
    }
    const GraphSetting& graph = m_rows.Rows()[row];
    switch (column) {
        case GRAPH_COLUMN_ENABLED:
            value = graph.enable;
            break;
        case GRAPH_COLUMN_NAME:
            value = wxString(graph.graphName);
            break;
        case GRAPH_COLUMN_INTERVAL:
            value = FormatGraphInterval(graph.interval);
            break;
        case GRAPH_COLUMN_DURATION:
            value = FormatGraphDuration(graph);
            break;
        default:
            break;
    }
}

// The new flag is put into the row first because the whole graph is handed to the configuration.
// For example, unticking an enabled graph sets the row to false and calls ModifyGraph; if that
// fails, the row goes back to true and the result is false. There is no reload on success, so the
// row keeps its place.
bool GraphDataModel::SetValueByRow(const wxVariant& value, unsigned int row, unsigned int column) {
    IGraphConfig* config = ConfiguredGraphs();
    if (column != GRAPH_COLUMN_ENABLED || row >= m_rows.Rows().size() || config == nullptr) {
        return false;
    }
    GraphSetting& graph = m_rows.Row(row);
    const bool before = graph.enable;
    graph.enable = value.GetBool();
    // The name serves both as the key and as part of the new data: a toggle never renames the
    // graph.
    if (!config->ModifyGraph(graph.graphName, graph)) {
        // The box shows what is stored, and the user learns why.
        graph.enable = before;
        m_owner->Refresh();
        ShowMessageBox(m_owner, wxString(config->GetLastError()), "Tarvine", wxOK | wxICON_ERROR);
        return false;
    }
    m_owner->Refresh();
    return true;
}

bool GraphDataModel::Sort(int modelColumn, bool descending) {
    return m_rows.Sort(modelColumn, descending);
}

// --- GraphFrame -------------------------------------------------------------------

wxString GraphFrame::Title() {
    // ShowGraphFrame finds an open manager by this text, so the frame has to be created with
    // exactly this title.
    static const wxString title = _("Graph Manager");
    return title;
}

// The registry is fetched in the initialiser list because CreateList already reads it to decide
// whether the note is shown.
GraphFrame::GraphFrame(wxWindow* parent, const wxString& title)
    : ManagerFrame(parent, title, "chart_pie.png"), m_registry(MonitorRegistry()) {
    m_auiManager = AuiManager();
    m_toolBar = new EditToolBar(this, wxID_ANY, wxAUI_TB_GRIPPER,
                                EDIT_TOOL_ADD | EDIT_TOOL_EDIT | EDIT_TOOL_DUPLICATE | EDIT_TOOL_DELETE |
                                    EDIT_TOOL_EXPORT_ALL | EDIT_TOOL_EXPORT_SELECTED | EDIT_TOOL_IMPORT |
                                    EDIT_TOOL_ENABLE_ALL | EDIT_TOOL_DISABLE_ALL | EDIT_TOOL_SEARCH |
                                    EDIT_TOOL_HELP);
    m_auiManager->AddPane(m_toolBar, wxAuiPaneInfo()
                                         .Name("toolbar")
                                         .ToolbarPane()
                                         .Top()
                                         .LeftDockable(false)
                                         .RightDockable(false)
                                         .Floatable(false));
    auto* centre = new wxPanel(this);
    CreateList(centre);
    AddCentrePane(centre);
    // The menu is built from the toolbar and given to the model, so this has to follow the
    // creation of both.
    m_model->SetContextMenu(m_toolBar->CreateMenu());

    // Needs the list's id, so it cannot move above CreateList.
    BindListCommands<GraphFrame>(m_list->GetId());
    Bind(wxEVT_MENU, &GraphFrame::OnDuplicate, this, ID_EDIT_DUPLICATE);
    Bind(wxEVT_MENU, &GraphFrame::OnImport, this, ID_EDIT_IMPORT);
    // Both export commands share a handler, which tells them apart by the event's id.
    Bind(wxEVT_MENU, &GraphFrame::OnExport, this, ID_EDIT_EXPORT_ALL);
    Bind(wxEVT_MENU, &GraphFrame::OnExport, this, ID_EDIT_EXPORT_SELECTED);
    // Binds one handler to the whole id range from add to disable-all; commands in it that have no
    // case of their own in OnUpdateTools are simply enabled.
    Bind(wxEVT_UPDATE_UI, &GraphFrame::OnUpdateTools, this, ID_EDIT_ADD, ID_EDIT_DISABLE_ALL);
}

void GraphFrame::CreateList(wxWindow* parent) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Adding and editing pick statistics of the monitor's engine: without one the
    // window says so instead of handing on a registry that is not there.
    m_monitorNote = new wxStaticText(parent, wxID_ANY,
                                     _("Monitoring is not running: graphs cannot be added or edited until it is "
                                       "started."));
    m_monitorNote->SetForegroundColour(wxColour(192, 0, 0));
    sizer->Add(m_monitorNote, 0, wxEXPAND | wxALL, 5);
    // A sizer gives no room to a hidden window, so with a monitor running the list starts at the
    // top.
    m_monitorNote->Show(m_registry == nullptr);
    m_list = CreateGraphList(parent, true);
    m_model = new GraphDataModel(m_list, false);
    m_list->AssociateModel(m_model);
    // The model is born with one reference and the list takes its own. Dropping the first leaves
    // the list as owner, so m_model is valid only as long as the list keeps this model.
    m_model->DecRef();
    sizer->Add(m_list, 1, wxEXPAND);
    m_notice = new MessagePanel(parent, false, wxString(), -1, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxBORDER_THEME);
    sizer->Add(m_notice, 0, wxEXPAND | wxALL, 5);
    parent->SetSizer(sizer);
}

void GraphFrame::ShowChangedNotice() {
    m_notice->ShowMessage(_("The configuration of graphs is changed.") + "\n" +
                              _("Your changes will take effect the next time you start Tarvine or open a trace "
                                "file."),
                          kWarnChanged);
}

// Meant to be called right after a refused change, while the configuration's last error still
// belongs to it. Without a configuration the message is empty.
void GraphFrame::ShowLastError(const wxString& caption) {
    IGraphConfig* config = ConfiguredGraphs();
    ShowMessageBox(this, config != nullptr ? wxString(config->GetLastError()) : wxString(), caption,
                   wxOK | wxICON_ERROR);
}

// The changed notice is left to the callers. The dialog keeps a reference to graph, so the object
// has to live until this returns.
bool GraphFrame::RunAddDialog(GraphSetting& graph) {
    IGraphConfig* config = ConfiguredGraphs();
    if (config == nullptr || m_registry == nullptr) {
        return false;
    }
    GraphEditDlg dialog(this, _("Statistic options"), m_registry, graph);
    // The same dialog is shown again after a refusal, so the user's entries survive and only the
    // rejected part, such as the name, needs correcting. Cancel ends the loop with nothing added.
    while (dialog.ShowModal() == wxID_OK) {
        if (config->AddGraph(graph)) {
            m_model->Refresh();
            return true;
        }
        ShowLastError(_("Add graph failed"));
    }
    return false;
}

// Reached from the edit command and from a double click, so it checks the registry and the
// selection itself instead of relying on disabled buttons.
bool GraphFrame::EditSelected() {
    IGraphConfig* config = ConfiguredGraphs();
    const std::vector<unsigned> rows = m_list->GetSelectedRows();
    if (config == nullptr || m_registry == nullptr || rows.empty()) {
        return false;
    }
    // The first selected row in the list's order.
    const unsigned row = *std::min_element(rows.begin(), rows.end());
    if (row >= m_model->Rows().size()) {
        return false;
    }
    // A copy is edited, so a cancelled or refused edit leaves the listed row as it was.
    GraphSetting copy = m_model->Rows()[row];
    // Taken before the dialog runs, because OK may put a new title into the copy. Renaming "A" to
    // "B" has to reach the configuration as ModifyGraph("A", copy).
    const std::wstring oldName = copy.graphName;
    GraphEditDlg dialog(this, _("Edit Graph"), m_registry, copy);
    while (dialog.ShowModal() == wxID_OK) {
        if (config->ModifyGraph(oldName, copy)) {
            m_model->Refresh();
            ShowChangedNotice();
            return true;
        }
        ShowLastError(_("Edit graph failed"));
    }
    return false;
}

// The statistic is picked before the editor opens, so the new graph starts with one statistic and
// that statistic's full name as its title. Cancelling either dialog adds nothing.
void GraphFrame::OnAdd(wxCommandEvent&) {
    if (m_registry == nullptr) {
        return;
    }
    PersistentID picked;
    if (!DialogSeam::PickStatistic(this, _("Pick a Statistic"), m_registry, picked)) {
        return;
    }
    GraphSetting graph;
    graph.statistics.push_back(picked);
    graph.graphName = m_registry->GetStatisticFullName(picked);
    if (RunAddDialog(graph)) {
        ShowChangedNotice();
    }
}

void GraphFrame::OnEdit(wxCommandEvent&) {
    EditSelected();
}

void GraphFrame::OnDuplicate(wxCommandEvent&) {
    const std::vector<unsigned> rows = m_list->GetSelectedRows();
    if (rows.empty() || m_registry == nullptr) {
        return;
    }
    // The selection is not assumed to be sorted: with rows 4, 1 and 3 selected, row 1 is
    // duplicated.
    const unsigned row = *std::min_element(rows.begin(), rows.end());
    if (row >= m_model->Rows().size()) {
        return;
    }
    GraphSetting copy = m_model->Rows()[row];
    // Only the name is changed before the editor opens; the copy is then added like a new graph,
    // and the original is not touched.
    copy.graphName = DuplicateGraphName(copy.graphName).ToStdWstring();
    if (RunAddDialog(copy)) {
        ShowChangedNotice();
    }
}

void GraphFrame::OnDelete(wxCommandEvent&) {
    IGraphConfig* config = ConfiguredGraphs();
    // The configuration is tested first, so the user is not asked to confirm a deletion that could
    // not be carried out.
    if (config == nullptr ||
        !ShowWarning(this, kWarnDelete, _("Delete selected item(s), are you sure?"), wxYES_NO | wxICON_EXCLAMATION)) {
        return;
    }
    // Names first: the rows stay as they are until the refresh.
    std::vector<std::wstring> names;
    for (unsigned row : m_list->GetSelectedRows()) {
        if (row < m_model->Rows().size()) {
            names.push_back(m_model->Rows()[row].graphName);
        }
    }
    for (const std::wstring& name : names) {
        config->DeleteGraph(name);
    }
    m_model->Refresh();
    ShowChangedNotice();
}

void GraphFrame::OnImport(wxCommandEvent&) {
    IGraphConfig* config = ConfiguredGraphs();
    if (config == nullptr) {
        return;
    }
    wxString folder;
    const wxString path = ChooseImportFile(this, FileWildcard(), &folder);
    // An empty path means no file was chosen, and the overwrite question is then skipped.
    if (path.empty() ||
        !ConfirmImport(this, kWarnImportOverwrite, _("The items with the same name will be overwritten, continue?"),
                       folder)) {
        return;
    }
    ImportCounts counts;
    const ImportOutcome outcome = ImportExchangeFile(path.utf8_string(), *config, counts);
    // Three ways out: merged goes on to the refresh, failed shows the configuration's error, and
    // any other outcome ends quietly with the list as it was.
    if (outcome != ImportOutcome::merged) {
        if (outcome == ImportOutcome::failed) {
            ShowExchangeError(this, ImportFailureText(_("Import graphs failed!"), config->GetLastError()));
        }
        return;
    }
    m_model->Refresh();
    ShowChangedNotice();
    ShowImportNotice(this, GraphImportNotice(counts));
}

void GraphFrame::OnExport(wxCommandEvent& event) {
    IGraphConfig* config = ConfiguredGraphs();
    // Exporting the selection takes names from the visible rows, while exporting all saves the
    // configuration itself and so includes graphs hidden by a search.
    const bool selectedOnly = event.GetId() == ID_EDIT_EXPORT_SELECTED;
    if (config == nullptr || (selectedOnly && !m_list->HasSelection())) {
        return;
    }
    const wxString chosen = ChooseExportFile(this, "graphs", FileWildcard());
    if (chosen.empty()) {
        return;
    }
    // The extended name is used both for writing and in the error message, so the user sees the
    // file that was really tried.
    const wxString file = WithExtension(chosen, "gph");
    const std::string path(file.utf8_str());
    bool written = false;
    if (selectedOnly) {
        std::vector<std::wstring> names;
        for (unsigned row : m_list->GetSelectedRows()) {
            if (row < m_model->Rows().size()) {
                names.push_back(m_model->Rows()[row].graphName);
            }
        }
        written = config->Export(path, names);
    } else {
        // The list as it stands, unsaved edits included; the configuration's own
        // file is still written at exit (Save leaves the changed flag as it was).
        written = config->Save(path);
    }
    if (!written) {
        ShowExchangeError(this, _("Export graphs failed!") + "\n" + file);
    }
}

void GraphFrame::OnEnableAll(wxCommandEvent& event) {
    if (IGraphConfig* config = ConfiguredGraphs()) {
        // One handler serves both commands: the enable-all id passes true, the other passes false.
        // The call goes to the configuration, not the rows, so a search does not limit it.
        config->EnableAllGraphs(event.GetId() == ID_EDIT_ENABLE_ALL);
        m_model->Refresh();
        ShowChangedNotice();
    }
}

void GraphFrame::OnSearch(wxCommandEvent& event) {
    m_model->SetSearchText(SearchText(m_toolBar, event));
}

void GraphFrame::OnHelp(wxCommandEvent&) {
    ShowHelpSection(this, "graph_about.html");
}

// Adding, editing and duplicating need the registry for the statistics; deleting and exporting a
// selection work on stored graphs and so need only selected rows.
void GraphFrame::OnUpdateTools(wxUpdateUIEvent& event) {
    const bool selected = m_list->HasSelection();
    switch (event.GetId()) {
        case ID_EDIT_ADD:
            event.Enable(m_registry != nullptr);
            break;
        case ID_EDIT_EDIT:
        case ID_EDIT_DUPLICATE:
            event.Enable(m_registry != nullptr && selected);
            break;
        case ID_EDIT_DELETE:
        case ID_EDIT_EXPORT_SELECTED:
            event.Enable(selected);
            break;
        default:
            event.Enable(true);
            break;
    }
}

void GraphFrame::OnActivated(wxDataViewEvent&) {
    EditSelected();
}

// Runs after a check box change has been accepted.
void GraphFrame::OnValueChanged(wxDataViewEvent&) {
    ShowChangedNotice();
}

GraphFrame* ShowGraphFrame(wxWindow* parent) {
    // The search goes by label alone, so the cast is what rejects a different kind of window with
    // the same title.
    auto* frame = dynamic_cast<GraphFrame*>(wxWindow::FindWindowByLabel(GraphFrame::Title()));
    // A closed frame is destroyed with a delay and can still be found meanwhile; it must not be
    // raised again, so a new one is made.
    if (frame != nullptr && frame->IsBeingDeleted()) {
        frame = nullptr;
    } else if (frame != nullptr && frame->GetParent() != parent) {
        frame->Destroy();
        frame = nullptr;
    }
    if (frame == nullptr) {
        frame = new GraphFrame(parent, GraphFrame::Title());
        frame->Show();
    }
    // Raising does not restore a minimised window, so that is done first.
    if (frame->IsIconized()) {
        frame->Iconize(false);
    }
    frame->Raise();
    return frame;
}

// --- GraphPickerDlg ---------------------------------------------------------------

GraphPickerDlg::GraphPickerDlg(wxWindow* parent, const wxString& title, PageContext*)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(500, 360),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, _("Please select a graph") + ":"), 0, wxALL, 5);
    m_list = CreateGraphList(this, false);
    // Only enabled graphs are loaded, so one that is switched off cannot be picked.
    m_model = new GraphDataModel(m_list, true);
    m_list->AssociateModel(m_model);
    m_model->DecRef();
    sizer->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    sizer->Add(CreatePickerButtons(this), 0, wxEXPAND);
    SetSizer(sizer);
    CentreWhenFirstShown(this);
    // OK follows the selection, so the dialog cannot be confirmed through the button while no row
    // is chosen.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_list->HasSelection()); }, wxID_OK);
    // A double click or Enter on a row counts as OK, under the same condition as the button.
    Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [this](wxDataViewEvent&) {
        if (m_list->HasSelection()) {
            EndModal(wxID_OK);
        }
    }, m_list->GetId());
}

// The list is single-selection, so the first entry and the smallest row are the same. The name is
// read from the model's rows, so call it while the dialog still exists.
wxString GraphPickerDlg::GetSelectedGraph() const {
    const std::vector<unsigned> rows = m_list->GetSelectedRows();
    if (rows.empty() || rows.front() >= m_model->Rows().size()) {
        return wxString();
    }
    return wxString(m_model->Rows()[*std::min_element(rows.begin(), rows.end())].graphName);
}
