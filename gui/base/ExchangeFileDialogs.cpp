/*
 * Runs the dialogs of an import or export and builds the notices that follow. Both file choosers
 * open in the general configuration's default folder. An export stores its folder as soon as the
 * dialog is confirmed, while an import hands the folder back and it is stored only once
 * ConfirmImport gets a yes.
 */
#include "gui/base/ExchangeFileDialogs.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "gui/base/EditorHelpers.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "probecore/include/IGeneralConfig.h"

namespace {

// Without a general configuration the folder is empty and the dialog picks its own starting place.
wxString DefaultFolder() {
    IGeneralConfig* general = GetGeneralConfig();
    return general != nullptr ? wxString(general->GetDefaultPath()) : wxString();
}

void StoreFolder(const wxString& folder) {
    if (IGeneralConfig* general = GetGeneralConfig()) {
        general->SetDefaultPath(folder.ToStdWstring());
    }
}

// The file a confirmed dialog chose; GTK gives no full path until its chooser has
// been realised, so the folder and the name are joined then.
wxString DialogPath(const wxFileDialog& dialog) {
    const wxString path = dialog.GetPath();
    return path.empty() ? wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath() : path;
}

}  // namespace

wxString ChooseImportFile(wxWindow* parent, const wxString& wildcard, wxString* folder) {
    wxFileDialog dialog(parent, _("Import"), DefaultFolder(), wxString(), wildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK) {
        return wxString();
    }
    if (folder != nullptr) {
        *folder = dialog.GetDirectory();
    }
    return DialogPath(dialog);
}

bool ConfirmImport(wxWindow* parent, int warningId, const wxString& question, const wxString& folder) {
    if (!ShowWarning(parent, warningId, question, wxYES_NO | wxICON_EXCLAMATION)) {
        return false;
    }
    StoreFolder(folder);
    return true;
}

wxString ChooseExportFile(wxWindow* parent, const wxString& defaultName, const wxString& wildcard) {
    wxFileDialog dialog(parent, _("Export"), DefaultFolder(), defaultName, wildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK) {
        return wxString();
    }
    StoreFolder(dialog.GetDirectory());
    return DialogPath(dialog);
}

// With extension "xml", "/tmp/list" becomes "/tmp/list.xml", while "/tmp/list.v2" already has an
// extension and stays as it is.
wxString WithExtension(const wxString& path, const wxString& extension) {
    wxFileName name(path);
    if (!name.HasExt()) {
        name.SetExt(extension);
    }
    return name.GetFullPath();
}

void ShowExchangeError(wxWindow* parent, const wxString& text) {
    ShowMessageBox(parent, text, "Tarvine", wxOK | wxICON_ERROR);
}

void ShowImportNotice(wxWindow* parent, const wxString& text) {
    if (!text.empty()) {
        ShowMessageBox(parent, text, "Tarvine", wxOK | wxICON_WARNING);
    }
}

void ShowImportLimit(wxWindow* parent, const ImportCounts& counts, bool full, const wxString& limitText) {
    wxString text;
    // A full list alone is not worth a notice: 0 refused and 0 added stays silent, 0 refused and 3
    // added into a now full list is told.
    if (counts.refused > 0 || (counts.added > 0 && full)) {
        text = ImportLimitText(counts, limitText);
    }
    const wxString invalid = ImportInvalidText(counts.invalid, counts.leftOut);
    if (!invalid.empty()) {
        // The line break goes in only when a limit text precedes it; with neither part, text stays
        // empty and no box appears.
        text += (text.empty() ? "" : "\n") + invalid;
    }
    ShowImportNotice(parent, text);
}
