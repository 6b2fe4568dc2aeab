/*
 * Builds the filter manager window and routes its commands. The list does the editing, while the
 * frame asks for confirmation, chooses files and reports errors. Commands meet in OnCommand, which
 * offers them to RunExchangeCommand before its own switch. Import and Export only ask for a path;
 * ImportFrom and ExportTo do the work with it and look up the configuration for themselves.
 */
#include "gui/filters/FilterFrame.h"

#include <wx/aui/framemanager.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include <string>
#include <vector>

#include "gui/base/BitmapCache.h"
#include "gui/base/EditorHelpers.h"
#include "gui/base/ExchangeFileDialogs.h"
#include "gui/base/ImportFileJob.h"
#include "gui/base/SingleFrame.h"
#include "gui/filters/FilterListCtrl.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/EditToolBar.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/MessageDialogEx.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IFilterConfig.h"

namespace {

constexpr int kDeleteWarning = 4;
constexpr int kImportWarning = 13;

// Null when there is no configuration manager, so the result has to be tested before use.
IFilterConfig* FilterConfig() {
    IConfigManager* manager = GetConfigManager();
    return manager != nullptr ? manager->GetFilterConfig() : nullptr;
}

wxString Wildcard() {
    return _("Filter config file(*.flt)|*.flt");
}

}  // namespace

FilterFrame::FilterFrame(wxWindow* parent, const wxString& title)
    : ManagerFrame(parent, title, "filter_16.png") {
    m_manager = AuiManager();
    m_list = new FilterListCtrl(this, ID_LIST, wxLC_HRULES | wxLC_VRULES);
    m_list->SetColumnWidth(0, 200);
    m_list->SetStretchColumn(1, 200);
    m_toolbar = new EditToolBar(this, wxID_ANY, wxAUI_TB_GRIPPER, 0x30FF);
    m_manager->AddPane(m_toolbar, wxAuiPaneInfo().ToolbarPane().Top().Floatable(false).CaptionVisible(false));
    m_manager->AddPane(m_list, wxAuiPaneInfo().CentrePane().PaneBorder(false));
    // AddPane only registers a pane; the toolbar and the list are laid out by this call.
    m_manager->Update();
    m_list->SetContextMenu(m_toolbar->CreateMenu());

    Bind(wxEVT_MENU, &FilterFrame::OnCommand, this, ID_EDIT_ADD, ID_EDIT_REFRESH);
    Bind(wxEVT_TOOL, &FilterFrame::OnCommand, this, ID_EDIT_HELP);
    Bind(wxEVT_UPDATE_UI, &FilterFrame::OnUpdateUI, this, ID_EDIT_EDIT, ID_EDIT_EXPORT_SELECTED);
    BindSearch(&FilterFrame::OnSearch);
    // A double click below the last row does no harm: EditFilter ignores an index that has no
    // filter.
    m_list->Bind(wxEVT_LISTEX_ITEM_DCLICK, [this](wxListEvent& event) { m_list->EditFilter(event.GetIndex()); });
}

FilterFrame* FilterFrame::Show(wxWindow* parent) {
    return ShowSingleFrame<FilterFrame>(parent, _("Filter Manager"));
}

void FilterFrame::OnCommand(wxCommandEvent& event) {
    // True means the command is already dealt with, so it must not run through the switch as well.
    if (RunExchangeCommand(event.GetId())) {
        return;
    }
    switch (event.GetId()) {
        case ID_EDIT_ADD:
            m_list->NewFilter();
            break;
        case ID_EDIT_EDIT:
            // The search starts before row 0, so this is the first selected row, or -1 when none
            // is, which EditFilter ignores. With several rows selected only the first is edited.
            m_list->EditFilter(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
            break;
        case ID_EDIT_DUPLICATE:
            m_list->DuplicateFilter(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
            break;
        case ID_EDIT_DELETE:
            if (ConfirmDelete(kDeleteWarning)) {
                m_list->DeleteSelected();
            }
            break;
        case ID_EDIT_REFRESH:
            m_list->Reload();
            break;
        case ID_EDIT_HELP:
            ShowHelpSection(this, "filter_about.html");
            break;
        default:
            // An id not handled here is passed on to the next handler.
            event.Skip();
    }
}

void FilterFrame::OnSearch(wxCommandEvent& event) {
    m_list->SetSearchText(SearchText(m_toolbar, event));
}

void FilterFrame::OnUpdateUI(wxUpdateUIEvent& event) {
    switch (event.GetId()) {
        case ID_EDIT_EDIT:
        case ID_EDIT_DUPLICATE:
        case ID_EDIT_DELETE:
        case ID_EDIT_EXPORT_SELECTED:
            event.Enable(m_list->GetSelectedItemCount() > 0);
            break;
        default:
            // The binding covers a whole range of ids; those in it that need no selection stay
            // enabled.
            event.Enable(true);
    }
}

void FilterFrame::Import() {
    const wxString path = ChooseImportFile(this, Wildcard());
    if (!path.empty()) {
        ImportFrom(path);
    }
}

void FilterFrame::ImportFrom(const wxString& path) {
    // The question comes before the configuration is touched. The folder handed over is that of
    // the file: /data/web.flt gives /data.
    if (!ConfirmImport(this, kImportWarning, _("The items with the same name will be overwritten, continue?"),
                       wxFileName(path).GetPath())) {
        return;
    }
    IFilterConfig* config = FilterConfig();
    if (config == nullptr) {
        ShowExchangeError(this, _("Import filters failed!"));
        return;
    }
    ImportCounts counts;
    // Only merged and failed are answered below. With any other outcome the method ends without a
    // message and the list stays as it is.
    const ImportOutcome outcome = ImportExchangeFile(path.utf8_string(), *config, counts);
    if (outcome == ImportOutcome::merged) {
        // The rows are pointers borrowed from the configuration, which the import may have
        // replaced, so they are rebuilt before a message can make the list repaint.
        m_list->Reload();
        // Filling the list to its limit is told too: the next import will refuse.
        ShowImportLimit(this, counts, config->GetFilters().size() >= IFilterConfig::kMaxFilters,
                        wxString::Format(_("%s filters"), FormatInt(int(IFilterConfig::kMaxFilters))));
    } else if (outcome == ImportOutcome::failed) {
        ShowExchangeError(this, ImportFailureText(_("Import filters failed!"), config->GetLastError()));
    }
}

void FilterFrame::Export(bool selectedOnly) {
    const wxString path = ChooseExportFile(this, "filters", Wildcard());
    if (!path.empty()) {
        ExportTo(path, selectedOnly);
    }
}

void FilterFrame::ExportTo(const wxString& path, bool selectedOnly) {
    const wxString file = WithExtension(path, "flt");
    bool written = false;
    if (selectedOnly) {
        written = m_list->ExportSelected(file);
    } else if (IFilterConfig* config = FilterConfig()) {
        // An empty list exports as an empty file, which imports as nothing.
        written = config->ExportAll(std::string(file.utf8_str()));
    }
    // Still false when there is no configuration, so that case gives the same message as a failed
    // write.
    if (!written) {
        ShowExchangeError(this, _("Export filters failed!"));
    }
}
