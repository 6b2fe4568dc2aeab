/*
 * Builds the event manager window and turns its toolbar, menu and list events into calls on the
 * list model of the current page. The constructor creates the toolbar, three list pages and a
 * message strip, then binds the handlers, which mostly find their target through GetCurrentModel.
 * OnUpdateUI greys out commands by the same Can... tests that guard them when they run. A model
 * that changes the configuration sends an event up from its list, and OnConfigChanged answers with
 * the notice. Import and Export choose a file, then leave the work to ImportFrom and ExportTo.
 */
#include "gui/events/EventFrame.h"

#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "gui/base/BitmapCache.h"
#include "gui/base/EditorHelpers.h"
#include "gui/base/SingleFrame.h"
#include "gui/events/AdvEventListModel.h"
#include "gui/events/EventListModel.h"
#include "gui/events/PktEventListModel.h"
#include "gui/events/StatEventListModel.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/EditToolBar.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/MessagePanel.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IGeneralConfig.h"

namespace {

constexpr int kDeleteWarning = 9;
constexpr int kImportWarning = 11;
constexpr int kChangedWarning = 15;

// Null when there is no configuration manager, so callers test the result; without it the file
// dialogs start with an empty path and the chosen folder is not remembered.
IGeneralConfig* GeneralConfig() {
    IConfigManager* manager = GetConfigManager();
    return manager != nullptr ? manager->GetGeneralConfig() : nullptr;
}

}  // namespace

// The order of the steps matters: AddPage needs m_notebook, the context menus need m_toolbar and
// the filled m_models, and RefreshAdvancedPage uses the advanced model and its notice without
// checking them. The child windows belong to their parent windows, which destroy them.
EventFrame::EventFrame(wxWindow* parent, const wxString& title)
    : ManagerFrame(parent, title, "clock_16.png") {
    m_manager = AuiManager();
    m_toolbar = new EditToolBar(this, wxID_ANY, wxAUI_TB_GRIPPER,
                                EDIT_TOOL_ADD | EDIT_TOOL_EDIT | EDIT_TOOL_DUPLICATE | EDIT_TOOL_DELETE |
                                    EDIT_TOOL_EXPORT_ALL | EDIT_TOOL_EXPORT_SELECTED | EDIT_TOOL_IMPORT |
                                    EDIT_TOOL_ENABLE_ALL | EDIT_TOOL_DISABLE_ALL | EDIT_TOOL_SEARCH | EDIT_TOOL_HELP);
    m_toolbar->SetToolDropDown(ID_EDIT_ADD, true);
    m_toolbar->Realize();
    m_manager->AddPane(m_toolbar, wxAuiPaneInfo()
                                      .ToolbarPane()
                                      .Top()
                                      .Floatable(false)
                                      .LeftDockable(false)
                                      .RightDockable(false)
                                      .Resizable(false)
                                      .CaptionVisible(false));

    auto* centre = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_notebook = new wxAuiNotebook(centre, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize,
                                   wxAUI_NB_TOP | wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON |
                                       wxBORDER_NONE);
    sizer->Add(m_notebook, 1, wxEXPAND);
    AddPage(PAGE_STATISTIC, _("Statistic Events"), "numbers.png", ID_STATISTIC_LIST);
    AddPage(PAGE_PACKET, _("Packet Events"), "binary_16.png", ID_PACKET_LIST);
    AddPage(PAGE_ADVANCED, _("Advanced Events"), "option.png", ID_ADVANCED_LIST);
    m_message = new MessagePanel(centre, false, wxString(), -1);
    sizer->Add(m_message, 0, wxEXPAND);
    centre->SetSizer(sizer);
    m_manager->AddPane(centre, wxAuiPaneInfo().CentrePane().PaneBorder(false));
    m_manager->Update();
    for (EventListModel* model : m_models) {
        model->SetContextMenu(m_toolbar->CreateMenu());
    }

    // Two ids give a range, so ids numbered between them reach OnCommand too; a new command
    // outside the range needs a binding of its own. ID_ADD_STATISTIC and ID_ADD_PACKET are 6001
    // and 6002, so the second range holds just these two.
    Bind(wxEVT_MENU, &EventFrame::OnCommand, this, ID_EDIT_ADD, ID_EDIT_DISABLE_ALL);
    Bind(wxEVT_MENU, &EventFrame::OnCommand, this, ID_ADD_STATISTIC, ID_ADD_PACKET);
    Bind(wxEVT_TOOL, &EventFrame::OnCommand, this, ID_EDIT_HELP);
    Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, [this](wxAuiToolBarEvent&) { OnAddMenu(); }, ID_EDIT_ADD);
    Bind(wxEVT_UPDATE_UI, &EventFrame::OnUpdateUI, this, ID_EDIT_EDIT, ID_EDIT_DISABLE_ALL);
    BindSearch(&EventFrame::OnSearch);
    // Bound without an id to take the event from whichever list sent it; command events climb from
    // the control through its parents to the frame.
    Bind(wxEVT_EVENT_CONFIG_CHANGED, &EventFrame::OnConfigChanged, this);
    Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [this](wxDataViewEvent&) {
        if (EventListModel* model = GetCurrentModel(); model != nullptr && model->CanEdit()) {
            model->EditSelected();
        }
    });
    m_notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, [this](wxAuiNotebookEvent& event) {
        event.Skip();
        // Each model keeps its own search text, so the box follows the page. ChangeValue sends no
        // text event, whereas SetValue would send one and could start a new search.
        if (EventListModel* model = GetCurrentModel()) {
            m_toolbar->GetSearchCtrl()->ChangeValue(model->GetSearchText());
        }
        if (GetCurrentModel() == m_advancedModel) {
            RefreshAdvancedPage();
        }
    });
    RefreshAdvancedPage();
}

DataViewCtrlEx* EventFrame::AddPage(Page page, const wxString& title, const char* icon, int id) {
    wxWindow* pageWindow = nullptr;
    wxWindow* listParent = m_notebook;
    wxPanel* panel = nullptr;
    if (page == PAGE_ADVANCED) {
        // The notice above the list says why it is empty without an engine.
        panel = new wxPanel(m_notebook);
        listParent = panel;
    }
    auto* list = new DataViewCtrlEx(listParent, id, wxDefaultPosition, wxDefaultSize,
                                    wxDV_MULTIPLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES | wxDV_ROW_LINES |
                                        wxBORDER_NONE);
    EventListModel* model = nullptr;
    // The model is kept under its own type for the getters and as the base pointer for the shared
    // commands. A new page kind needs a case here, or model stays null for the calls below.
    switch (page) {
        case PAGE_STATISTIC:
            model = m_statisticModel = new StatEventListModel(list);
            break;
        case PAGE_PACKET:
            model = m_packetModel = new PktEventListModel(list);
            break;
        case PAGE_ADVANCED:
            model = m_advancedModel = new AdvEventListModel(list);
            break;
    }
    // A new model starts with one reference and AssociateModel adds a second; DecRef brings it
    // back to one. Before the association DecRef would delete the model. The pointers in m_models
    // hold no reference, so they are good only while the list lives.
    list->AssociateModel(model);
    model->DecRef();  // the control holds it
    const int flags = wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE | wxDATAVIEW_COL_REORDERABLE;
    // The first argument is the model column. Columns 3 and 4 differ by page: Action is 3 in the
    // statistic list and 4 in the other two, so a change here must go together with that page's
    // model.
    list->AddToggleColumn(0, _("Enabled"), wxALIGN_CENTER, 55, flags);
    list->AddTextColumn(1, _("Name"), wxALIGN_LEFT, 200, flags);
    list->AddIconTextColumn(2, _("Severity"), wxALIGN_LEFT, 120, flags);
    if (page == PAGE_STATISTIC) {
        list->AddTextColumn(3, _("Action"), wxALIGN_LEFT, 120, flags);
        list->AddTextColumn(4, _("Condition"), wxALIGN_LEFT, 350, flags);
    } else {
        list->AddTextColumn(3, _("Layer"), wxALIGN_LEFT, 150, flags);
        list->AddTextColumn(4, _("Action"), wxALIGN_LEFT, page == PAGE_PACKET ? 400 : 350, flags);
    }
    if (panel != nullptr) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        m_noEngine = new wxStaticText(panel, wxID_ANY,
                                      _("The advanced events are listed once monitoring has started."));
        sizer->Add(m_noEngine, 0, wxALL, 8);
        sizer->Add(list, 1, wxEXPAND);
        panel->SetSizer(sizer);
        pageWindow = panel;
    } else {
        pageWindow = list;
    }
    m_notebook->AddPage(pageWindow, title, false, *BitmapCache::Instance()->GetBitmap(icon));
    m_lists[page] = list;
    m_models[page] = model;
    return list;
}

// HasEngine is asked after the rebuild. IsShown equal to engine means the notice is in the wrong
// state: shown (true) with an engine (true), or hidden (false) without one (false). It is then
// flipped and the panel laid out again so the list takes or gives up the space.
void EventFrame::RefreshAdvancedPage() {
    m_advancedModel->Rebuild();
    const bool engine = m_advancedModel->HasEngine();
    if (m_noEngine->IsShown() == engine) {
        m_noEngine->Show(!engine);
        m_noEngine->GetParent()->Layout();
    }
}

EventFrame* EventFrame::Show(wxWindow* parent) {
    return ShowSingleFrame<EventFrame>(parent, _("Event Manager"));
}

EventListModel* EventFrame::GetModel(Page page) const {
    return m_models[page];
}

// Compares the selected window with the lists instead of using the selection as an index, so the
// tab order does not matter. The parent test finds the advanced list, whose page is the panel
// around it. Null comes back without a selection or a match, so callers test the result.
EventListModel* EventFrame::GetCurrentModel() const {
    const int selection = m_notebook->GetSelection();
    if (selection < 0) {
        return nullptr;
    }
    wxWindow* page = m_notebook->GetPage(static_cast<size_t>(selection));
    for (int i = 0; i < 3; ++i) {
        if (m_lists[i] != nullptr && (m_lists[i] == page || m_lists[i]->GetParent() == page)) {
            return m_models[i];
        }
    }
    return nullptr;
}

void EventFrame::OnCommand(wxCommandEvent& event) {
    // The switch below has no case for import or export; a true answer here ends the handling
    // before it.
    if (RunExchangeCommand(event.GetId())) {
        return;
    }
    EventListModel* model = GetCurrentModel();
    switch (event.GetId()) {
        case ID_EDIT_ADD:
            OnAddMenu();
            break;
        case ID_ADD_STATISTIC:
        case ID_ADD_PACKET:
            AddEvent(event.GetId());
            break;
        case ID_EDIT_EDIT:
            if (model != nullptr && model->CanEdit()) {
                model->EditSelected();
            }
            break;
        case ID_EDIT_DUPLICATE:
            if (model != nullptr && model->CanDuplicate()) {
                model->DuplicateSelected();
            }
            break;
        case ID_EDIT_DELETE:
            // The tests run left to right, so the question comes up only when the model can
            // delete, and a refusal leaves the list alone.
            if (model != nullptr && model->CanDelete() &&
                ConfirmDelete(kDeleteWarning)) {
                model->DeleteSelected();
            }
            break;
        case ID_EDIT_ENABLE_ALL:
        case ID_EDIT_DISABLE_ALL:
            if (model != nullptr) {
                model->EnableAll(event.GetId() == ID_EDIT_ENABLE_ALL);
            }
            break;
        case ID_EDIT_HELP:
            ShowHelpSection(this, "event_about.html");
            break;
        default:
            event.Skip();
    }
}

// Picks the model by id and not by the current page, so a packet event can be added while another
// list is in front.
void EventFrame::AddEvent(int id) {
    EventListModel* model = m_models[id == ID_ADD_PACKET ? PAGE_PACKET : PAGE_STATISTIC];
    if (model != nullptr) {
        model->AddItem();
    }
}

// PopupMenu returns once the menu is closed, which lets the menu live on the stack and keeps the
// button pressed in between. The chosen entry comes back as a command of its own through OnCommand
// to AddEvent.
void EventFrame::OnAddMenu() {
    wxMenu menu;
    menu.Append(ID_ADD_STATISTIC, _("Statistic Event") + "...");
    menu.Append(ID_ADD_PACKET, _("Packet Event") + "...");
    m_toolbar->ToggleTool(ID_EDIT_ADD, true);
    const wxRect rect = m_toolbar->GetToolRect(ID_EDIT_ADD);
    m_toolbar->PopupMenu(&menu, rect.GetBottomLeft());
    m_toolbar->ToggleTool(ID_EDIT_ADD, false);
    m_toolbar->Refresh();
}

void EventFrame::OnSearch(wxCommandEvent& event) {
    const wxString text = SearchText(m_toolbar, event);
    if (EventListModel* model = GetCurrentModel()) {
        model->SetFilterText(text);
    }
}

// The tests must stay in step with those in OnCommand, Import and Export. Enable all and disable
// all fall to the default and stay enabled.
void EventFrame::OnUpdateUI(wxUpdateUIEvent& event) {
    const EventListModel* model = GetCurrentModel();
    switch (event.GetId()) {
        case ID_EDIT_EDIT:
            event.Enable(model != nullptr && model->CanEdit());
            break;
        case ID_EDIT_DUPLICATE:
            event.Enable(model != nullptr && model->CanDuplicate());
            break;
        case ID_EDIT_DELETE:
            event.Enable(model != nullptr && model->CanDelete());
            break;
        case ID_EDIT_IMPORT:
            event.Enable(model != nullptr && model->CanImport());
            break;
        case ID_EDIT_EXPORT_ALL:
            event.Enable(model != nullptr && model->CanExportAll());
            break;
        case ID_EDIT_EXPORT_SELECTED:
            event.Enable(model != nullptr && model->CanExportSelected());
            break;
        default:
            event.Enable(true);
    }
}

void EventFrame::OnConfigChanged(wxCommandEvent&) {
    m_message->ShowMessage(_("The configuration of events is changed.") + "\n" +
                               _("Your changes will take effect the next time you start Tarvine or open a trace file."),
                           kChangedWarning);
    // The message shares a sizer with the notebook, so their panel is laid out again to fit it in.
    m_message->GetParent()->Layout();
}

void EventFrame::Import() {
    EventListModel* model = GetCurrentModel();
    if (model == nullptr || !model->CanImport()) {
        return;
    }
    IGeneralConfig* general = GeneralConfig();
    wxFileDialog dialog(this, _("Import"), general != nullptr ? wxString(general->GetDefaultPath()) : wxString(),
                        wxString(), model->GetFileWildcard(), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    dialog.Centre();
    if (dialog.ShowModal() == wxID_OK) {
        ImportFrom(dialog.GetPath());
    }
}

// Works on the page that is current at the call. The folder is remembered before the read, so it
// is kept even if the import fails or is cancelled.
void EventFrame::ImportFrom(const wxString& path) {
    EventListModel* model = GetCurrentModel();
    if (model == nullptr) {
        return;
    }
    if (!ShowWarning(this, kImportWarning, _("The items with the same name will be overwritten, continue?"),
                     wxYES_NO | wxICON_WARNING)) {
        return;
    }
    if (IGeneralConfig* general = GeneralConfig()) {
        general->SetDefaultPath(wxFileName(path).GetPath().ToStdWstring());
    }
    // Read off the window's thread under a dialog with Cancel.
    const bool imported = model->Import(path);
    // A cancelled read also returns false, so it is told apart here first; otherwise the user
    // would get an error box for their own cancel.
    if (!imported && model->GetLastImport().cancelled) {
        return;
    }
    if (!imported) {
        ShowMessageBox(this,
                       ImportFailureText(_("Import event failed!"), model->GetLastImport().error.wc_str()),
                       "Tarvine", wxOK | wxICON_ERROR);
        return;
    }
    const EventListModel::ImportCount& count = model->GetLastImport();
    wxString notice;
    // The count of added events picks singular or plural and the limit fills the second number: 3
    // added at a limit of 100 gives "3 events were added. The list is full (100 events)".
    if (count.full) {
        notice = wxString::Format(wxPLURAL("%d event was added. The list is full (%d events): "
                                           "the other new events of the file were left out.",
                                           "%d events were added. The list is full (%d events): "
                                           "the other new events of the file were left out.",
                                           count.added),
                                  count.added, count.limit);
    }
    // Joins the second notice on a new line only if there is a first. With neither, the import
    // ends without a message.
    if (const wxString invalid = ImportInvalidText(count.invalid, count.leftOut); !invalid.empty()) {
        notice += (notice.empty() ? "" : "\n") + invalid;
    }
    if (!notice.empty()) {
        ShowMessageBox(this, notice, "Tarvine", wxOK | wxICON_WARNING);
    }
}

void EventFrame::Export(bool selectedOnly) {
    EventListModel* model = GetCurrentModel();
    if (model == nullptr || !(selectedOnly ? model->CanExportSelected() : model->CanExportAll())) {
        return;
    }
    IGeneralConfig* general = GeneralConfig();
    wxFileDialog dialog(this, _("Export"), general != nullptr ? wxString(general->GetDefaultPath()) : wxString(),
                        "events", model->GetFileWildcard(), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    dialog.Centre();
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    if (general != nullptr) {
        general->SetDefaultPath(dialog.GetDirectory().ToStdWstring());
    }
    ExportTo(dialog.GetPath(), selectedOnly);
}

void EventFrame::ExportTo(const wxString& path, bool selectedOnly) {
    EventListModel* model = GetCurrentModel();
    if (model == nullptr) {
        return;
    }
    wxFileName name(path);
    const wxString wildcard = model->GetFileWildcard();
    // "Description(*.ext)|*.ext": the extension after the last "*.".
    const size_t star = wildcard.rfind("*.");
    // In the pattern above, the last "*." is at 19, so Mid(21) gives "ext" and "events" becomes
    // "events.ext". A name that has an extension keeps it, and a wildcard without "*." adds none.
    if (!name.HasExt() && star != wxString::npos) {
        name.SetExt(wildcard.Mid(star + 2));
    }
    const bool written = selectedOnly ? model->ExportSelected(name.GetFullPath()) : model->ExportAll(name.GetFullPath());
    if (!written) {
        ShowMessageBox(this, _("Export events failed!"), "Tarvine", wxOK | wxICON_ERROR);
    }
}
