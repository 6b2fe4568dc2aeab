/*
 * Shows the application protocols in a list with an editing tool bar and passes each change to the
 * protocol configuration. The model keeps a snapshot of the rows; after a change it is reloaded
 * from the configuration, never patched in place. Command handlers therefore find the selected
 * entry, copy what they need, change the configuration, then refresh and select again by name.
 * Pointers to entries must not be used after a refresh. A notice panel tells the user that changes
 * take effect at the next start.
 */
#include "gui/options/ProtocolFrame.h"

#include <wx/aui/aui.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "gui/base/BitmapCache.h"
#include "gui/base/DialogSeam.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/SingleFrame.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/EditToolBar.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/MessagePanel.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IProtoConfig.h"

namespace {

// Warning switches of the general configuration.
constexpr int kWarnDelete = 5;
// These numbers are positions in the WarningText list, where 6 is the reset of applications and 16
// the changed protocol configuration; they must move together with it.
constexpr int kWarnReset = 6;
constexpr int kWarnChanged = 16;

}  // namespace

// Returns null when there is no configuration manager. Handlers ask again for each command and
// test the result instead of keeping the pointer.
IProtoConfig* ConfiguredProtoConfig() {
    IConfigManager* manager = GetConfigManager();
    return manager != nullptr ? manager->GetProtoConfig() : nullptr;
}

// Loads the rows at once, so the control has data as soon as the model is associated with it.
AppModuleModel::AppModuleModel(DataViewCtrlEx* owner) : DataViewListModelEx(owner) {
    m_menuFlags = 1;  // copy only
    Refresh();
}

void AppModuleModel::Refresh() {
    if (IProtoConfig* config = ConfiguredProtoConfig()) {
        m_rows.Reload(*config);
    } else {
        m_rows = AppModuleRows();
    }
    // The rows are replaced before Reset, because the control may ask for values as soon as it
    // learns the new count. Reset also makes earlier items and the selection meaningless, which is
    // why ChangedSelecting selects afterwards.
    Reset(static_cast<unsigned>(m_rows.Count()));
}

// Reloads only if the row set reports a changed text; otherwise the list and its selection stay as
// they are.
void AppModuleModel::SetSearchText(const wxString& text) {
    if (m_rows.SetSearchText(text.ToStdWstring())) {
        Refresh();
    }
}

void AppModuleModel::GetValueByRow(wxVariant& value, unsigned int row, unsigned int column) const {
    const ApplicationConfig* app = m_rows.Entry(static_cast<int>(row));
    if (app == nullptr) {
        // A row without an entry still needs a value of the column's type: the toggle column
        // expects a bool, the others a string.
        value = column == COL_ENABLED ? wxVariant(false) : wxVariant(wxString());
        return;
    }
    switch (column) {
    case COL_ENABLED:
        value = app->enable;
        break;
    case COL_NAME:
        value = ToDisplayText(app->name);
        break;
    case COL_RECOGNITION:
        value = RecognitionText(*app);
        break;
    case COL_MAX_FLOWS:
        value = FormatCount(app->maxFlows);
        break;
    case COL_DESCRIPTION:
        value = ToDisplayText(app->description);
        break;
    default:
        value = wxString();
    }
}

// Only the check box can be edited in the list, and the kAppTypeOthers entry cannot be switched at
// all. A false return makes wx treat the edit as refused, so the box keeps its old state.
bool AppModuleModel::SetValueByRow(const wxVariant& value, unsigned int row, unsigned int column) {
    const ApplicationConfig* app = m_rows.Entry(static_cast<int>(row));
    IProtoConfig* config = ConfiguredProtoConfig();
    if (column != COL_ENABLED || app == nullptr || config == nullptr || app->appType == kAppTypeOthers) {
        return false;
    }
    if (!config->EnableApplication(app->name, value.GetBool())) {
        return false;
    }
    // From here on app points into the replaced rows and must not be used.
    Refresh();
    return true;
}

// Relies on the built-in protocols coming first: with a BuildinCount of 3, rows 0 to 2 are bold
// and blue, and row 3 returns false for the default look.
bool AppModuleModel::GetAttrByRow(unsigned int row, unsigned int, wxDataViewItemAttr& attr) const {
    if (static_cast<int>(row) >= m_rows.BuildinCount()) {
        return false;
    }
    attr.SetBold(true);
    attr.SetColour(*wxBLUE);
    return true;
}

wxString ProtocolFrame::Title() {
    return _("Application Protocol Manager");
}

// At most one frame is meant to be open, and it is found by its translated title. A frame under
// another parent is destroyed and built anew for the caller, since its owner would otherwise be
// the wrong window.
ProtocolFrame* ProtocolFrame::Show(wxWindow* parent) {
    const wxString title = Title();
    ProtocolFrame* frame = FindOpenFrame<ProtocolFrame>(title);
    if (frame != nullptr && frame->GetParent() != parent) {
        frame->Destroy();
        frame = nullptr;
    }
    if (frame == nullptr) {
        frame = new ProtocolFrame(parent, title);
        // The qualified name is needed because the static Show of this class hides wxFrame's.
        frame->wxFrame::Show();
    }
    BringForward(frame);
    return frame;
}

ProtocolFrame::ProtocolFrame(wxWindow* parent, const wxString& title)
    : ManagerFrame(parent, title, "app_layer.png") {
    m_auiManager = AuiManager();
    m_toolBar = new EditToolBar(this, wxID_ANY, 8,
                                EDIT_TOOL_ADD | EDIT_TOOL_EDIT | EDIT_TOOL_DELETE | EDIT_TOOL_ENABLE_ALL |
                                    EDIT_TOOL_DISABLE_ALL | EDIT_TOOL_UP | EDIT_TOOL_DOWN | EDIT_TOOL_SEARCH |
                                    EDIT_TOOL_HELP);
    // Added before Realize, which lays out the tools present at that time.
    m_toolBar->AddTool(ID_RESET, _("Reset"), *BitmapCache::Instance()->GetBitmap("button_reset.png"),
                       _("Reset to Default"));
    m_toolBar->Realize();
    m_auiManager->AddPane(m_toolBar, wxAuiPaneInfo().Name("toolbar").ToolbarPane().Top());

    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Single selection is assumed throughout: SelectedRow reads one item, and each command acts on
    // that one.
    m_list = new DataViewCtrlEx(panel, ID_LIST, wxDefaultPosition, wxDefaultSize,
                                wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES | wxDV_ROW_LINES | wxBORDER_THEME);
    m_model = new AppModuleModel(m_list);
    m_list->AssociateModel(m_model);
    m_model->DecRef();  // the control holds the only reference
    const int flags = wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE;
    m_list->AddToggleColumn(AppModuleModel::COL_ENABLED, _("Enabled"), wxALIGN_CENTER, 55, flags);
    m_list->AddTextColumn(AppModuleModel::COL_NAME, _("Name"), wxALIGN_LEFT, 120, flags);
    m_list->AddTextColumn(AppModuleModel::COL_DESCRIPTION, _("Description"), wxALIGN_LEFT, 400, flags);
    m_list->AddTextColumn(AppModuleModel::COL_RECOGNITION, _("Recognition"), wxALIGN_LEFT, 200, flags);
    m_list->AddTextColumn(AppModuleModel::COL_MAX_FLOWS, _("Max Flows"), wxALIGN_RIGHT, 70, flags);
    sizer->Add(m_list, 1, wxEXPAND);
    m_notice = new MessagePanel(panel, false, wxString(), -1);
    sizer->Add(m_notice, 0, wxEXPAND);
    panel->SetSizer(sizer);
    AddCentrePane(panel);
    m_model->SetContextMenu(m_toolBar->CreateMenu());

    BindListCommands<ProtocolFrame>(ID_LIST);
    // OnMove serves both directions and tells them apart by the event id.
    Bind(wxEVT_MENU, &ProtocolFrame::OnMove, this, ID_EDIT_UP);
    Bind(wxEVT_MENU, &ProtocolFrame::OnMove, this, ID_EDIT_DOWN);
    Bind(wxEVT_MENU, &ProtocolFrame::OnReset, this, ID_RESET);
    // These four tools depend on the selected row, unlike Add or Reset. The casts give the braced
    // list one element type.
    for (int id : {int(ID_EDIT_EDIT), int(ID_EDIT_DELETE), int(ID_EDIT_UP), int(ID_EDIT_DOWN)}) {
        Bind(wxEVT_UPDATE_UI, &ProtocolFrame::OnUpdateTool, this, id);
    }
}

// Gives the model's row index, or -1 without a selection. The handlers pass -1 on to GetEntry and
// do nothing when it yields no entry.
int ProtocolFrame::SelectedRow() const {
    const wxDataViewItem item = m_list->GetSelection();
    return item.IsOk() ? static_cast<int>(m_model->GetRow(item)) : -1;
}

void ProtocolFrame::SelectRow(int row) {
    // A row outside the list, such as that of a name the current search hides, clears the
    // selection instead of leaving it on some other protocol.
    if (row < 0 || row >= m_model->Rows().Count()) {
        m_list->UnselectAll();
        return;
    }
    const wxDataViewItem item = m_model->GetItem(static_cast<unsigned>(row));
    m_list->Select(item);
    m_list->EnsureVisible(item);
}

void ProtocolFrame::Changed() {
    m_model->Refresh();
    ShowChangeNotice();
}

// name must belong to the caller and not to a row of the model: Changed replaces the rows before
// the name is looked up. The callers pass a local string.
void ProtocolFrame::ChangedSelecting(const std::wstring& name) {
    Changed();
    SelectRow(m_model->Rows().FindRow(name));
}

void ProtocolFrame::ShowChangeNotice() {
    m_notice->ShowMessage(_("The configuration of protocols is changed.") + "\n" +
                              _("Your changes will take effect the next time you start Tarvine."),
                          kWarnChanged);
}

// Repeats the edit dialog until the store succeeds or the user cancels. app is both input and
// output, so after a refusal the dialog opens again with what the user entered, and after success
// the caller can read the final name from it. Without a configuration the dialog is not shown and
// the result is false.
bool ProtocolFrame::EditUntilStored(const wxString& title, ApplicationConfig& app, bool buildin,
                                    const wxString& failedCaption,
                                    const std::function<bool(const ApplicationConfig&)>& store) {
    IProtoConfig* config = ConfiguredProtoConfig();
    while (config != nullptr && DialogSeam::EditApplication(this, title, app, buildin)) {
        if (store(app)) {
            return true;
        }
        // The error text is read straight after the failed store, before another call to the
        // configuration could replace it.
        ShowMessageBox(this, config->GetLastError(), failedCaption, wxOK | wxICON_ERROR);
    }
    return false;
}

void ProtocolFrame::OnAdd(wxCommandEvent&) {
    IProtoConfig* config = ConfiguredProtoConfig();
    if (config == nullptr) {
        return;
    }
    ApplicationConfig app;
    // Only a starting value; the name selected afterwards is the one the user left in app.
    app.name = L"Untitled";
    if (EditUntilStored(_("Add Application Protocol"), app, false, _("Add Application failed"),
                        [config](const ApplicationConfig& edited) { return config->AddCustomerApplication(edited); })) {
        ChangedSelecting(app.name);
    }
}

void ProtocolFrame::OnEdit(wxCommandEvent&) {
    IProtoConfig* config = ConfiguredProtoConfig();
    bool buildin = false;
    const ApplicationConfig* shown = m_model->GetEntry(SelectedRow(), &buildin);
    if (config == nullptr || shown == nullptr) {
        return;
    }
    // The dialog changes this copy, while the entry in the model stays as it was if the user
    // cancels.
    ApplicationConfig app = *shown;
    // Kept apart because the user may rename the protocol: changing "abc" to "xyz" has to find the
    // stored entry under "abc". The lambda holds it by reference, which is valid because
    // EditUntilStored finishes before this function returns.
    const std::wstring oldName = app.name;
    const auto store = [config, buildin, &oldName](const ApplicationConfig& edited) {
        // A built-in protocol is stored without an old name; only a custom one can be looked up
        // under the name it had before.
        return buildin ? config->ModifyBuildinApplication(edited) : config->ModifyCustomerApplication(oldName, edited);
    };
    if (EditUntilStored(_("Edit Application Protocol"), app, buildin, _("Edit application failed"), store)) {
        ChangedSelecting(app.name);
    }
}

void ProtocolFrame::OnDelete(wxCommandEvent&) {
    IProtoConfig* config = ConfiguredProtoConfig();
    bool buildin = false;
    const ApplicationConfig* shown = m_model->GetEntry(SelectedRow(), &buildin);
    // Built-in protocols are refused here too, so the rule does not depend on OnUpdateTool having
    // disabled the tool.
    if (config == nullptr || shown == nullptr || buildin) {
        return;
    }
    if (!ShowWarning(this, kWarnDelete, _("Delete selected application protocol, are you sure?"),
                     wxYES_NO | wxICON_EXCLAMATION, "Tarvine")) {
        return;
    }
    // The name is copied: the reload frees the row it came from.
    const std::wstring name = shown->name;
    if (config->DeleteCustomerApplication(name)) {
        Changed();
    } else {
        m_model->Refresh();  // the row was gone already: show what the configuration holds
    }
}

void ProtocolFrame::OnEnableAll(wxCommandEvent& event) {
    if (IProtoConfig* config = ConfiguredProtoConfig()) {
        // One handler for both commands: any id other than ID_EDIT_ENABLE_ALL disables.
        config->EnableAllApplications(event.GetId() == ID_EDIT_ENABLE_ALL);
        Changed();
    }
}

void ProtocolFrame::OnMove(wxCommandEvent& event) {
    IProtoConfig* config = ConfiguredProtoConfig();
    const ApplicationConfig* shown = m_model->GetEntry(SelectedRow(), nullptr);
    if (config == nullptr || shown == nullptr) {
        return;
    }
    // Copied because ChangedSelecting reloads the rows that shown points into.
    const std::wstring name = shown->name;
    // True means down. If the configuration does not move the entry, the list and the notice stay
    // untouched.
    if (!config->MoveApplication(name, event.GetId() == ID_EDIT_DOWN)) {
        return;
    }
    // Followed by name: under a search the rows shown need not swap.
    ChangedSelecting(name);
}

void ProtocolFrame::OnReset(wxCommandEvent&) {
    IProtoConfig* config = ConfiguredProtoConfig();
    // The configuration is tested first, so the user is not asked to confirm a reset that cannot
    // take place.
    if (config == nullptr ||
        !ShowWarning(this, kWarnReset, _("Reloading all builtin applications configuration, are you sure?"),
                     wxYES_NO | wxICON_EXCLAMATION, "Tarvine")) {
        return;
    }
    if (!config->ResetBuildinApplications()) {
        ShowMessageBox(this, config->GetLastError(), "Tarvine", wxOK | wxICON_ERROR);
        return;
    }
    // Nothing is selected again, as the reset concerns the built-in entries as a whole and not one
    // row.
    Changed();
}

void ProtocolFrame::OnHelp(wxCommandEvent&) {
    ShowHelpSection(this, "proto_edit.html");
}

void ProtocolFrame::OnSearch(wxCommandEvent& event) {
    m_model->SetSearchText(SearchText(m_toolBar, event));
}

// wx calls this repeatedly while idle, so it only queries the row set and changes nothing. With no
// selection the row is -1, and the row set decides from that as from any other value.
void ProtocolFrame::OnUpdateTool(wxUpdateUIEvent& event) {
    const int row = SelectedRow();
    const AppModuleRows& rows = m_model->Rows();
    switch (event.GetId()) {
    case ID_EDIT_EDIT:
        event.Enable(rows.CanEdit(row));
        break;
    case ID_EDIT_DELETE:
        event.Enable(rows.CanDelete(row));
        break;
    case ID_EDIT_UP:
        event.Enable(rows.CanMoveUp(row));
        break;
    case ID_EDIT_DOWN:
        event.Enable(rows.CanMoveDown(row));
        break;
    default:
        event.Skip();
    }
}

void ProtocolFrame::OnValueChanged(wxDataViewEvent&) {
    // No refresh is needed: SetValueByRow has already reloaded the rows when it accepted the new
    // value.
    ShowChangeNotice();
}

void ProtocolFrame::OnActivated(wxDataViewEvent&) {
    // OnEdit ignores its event and reads the selection itself, so a bare one is enough to reuse
    // it.
    wxCommandEvent edit(wxEVT_MENU, ID_EDIT_EDIT);
    OnEdit(edit);
}
