/*
 * Lets the user choose a file name and trace format, keeping the two in agreement. kEntries is the
 * shared table: a wildcard index picks an extension and a type, and the helpers translate between
 * index, type and name through it. ShowSaveAsDialog proposes a name, lets FollowTypeWithName
 * rewrite it as the type list changes, and after confirmation passes path and index through
 * ResolveSaveAsChoice. The caller's path and type are written only at the very end, so each early
 * return leaves them alone.
 */
#include "gui/base/ShowSaveAsDialog.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <iterator>

#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/NativeToolkit.h"
#include "probecore/include/IGeneralConfig.h"

namespace {

// The wildcard's entries in order: extension and TraceFileType.
struct SaveAsEntry {
    const char* extension;
    int32_t type;
};
// The order must match the entries of SaveAsWildcard, because the dialog's filter index is used
// directly as an index here.
constexpr SaveAsEntry kEntries[] = {{"enc", 1}, {"pcap", 0}, {"dmp", 0}, {"adc", 2}};

int ValidEntry(int filterIndex) {
    return filterIndex >= 0 && filterIndex < int(std::size(kEntries)) ? filterIndex : 1;
}

// Gives the shown name the extension of the entry the user picks in the type
// list while the dialog is open.
void FollowTypeWithName(wxFileDialog& dialog) {
    WatchFileTypeChoice(&dialog, [&dialog] {
        const wxString name = dialog.GetFilename();
        const wxString renamed = SaveAsNameOfFilter(name, dialog.GetFilterIndex());
        if (!name.empty() && renamed != name) {
            dialog.SetFilename(renamed);
        }
    });
}

}  // namespace

wxString SaveAsWildcard() {
    return wxString("NAI sniffer DOS file(*.enc)|*.enc") + "|Libpcap, Tcpdump, Ethereal...(*.pcap)|*.pcap" +
           "|Libpcap, Tcpdump, Ethereal...(*.dmp)|*.dmp" + "|ClearSight file(*.adc)|*.adc";
}

int32_t SaveAsTypeOfFilter(int filterIndex) {
    return filterIndex >= 0 && filterIndex < int(std::size(kEntries)) ? kEntries[filterIndex].type : 0;
}

int SaveAsFilterOfType(int32_t type) {
    // The first match wins, so type 0 gives entry 1 (pcap) and not entry 2 (dmp).
    for (size_t i = 0; i < std::size(kEntries); ++i) {
        if (kEntries[i].type == type) {
            return int(i);
        }
    }
    return 1;
}

int32_t SaveAsTypeOfName(const wxString& path) {
    const wxString extension = wxFileName(path).GetExt().Lower();
    // "cap" has no entry of its own in the table, yet counts as type 0.
    if (extension == "cap") {
        return 0;
    }
    for (const SaveAsEntry& entry : kEntries) {
        if (extension == entry.extension) {
            return entry.type;
        }
    }
    return -1;
}

wxString SaveAsNameOfFilter(const wxString& name, int filterIndex) {
    const char* extension = kEntries[ValidEntry(filterIndex)].extension;
    wxFileName file(name);
    if (file.GetExt().Lower() == extension) {
        return name;
    }
    // Only a known format extension is replaced: with entry 0, "a.pcap" becomes "a.enc", while
    // "host.example" has an unknown one and becomes "host.example.enc".
    if (SaveAsTypeOfName(name) >= 0) {
        file.SetExt(extension);
        return file.GetFullPath();
    }
    return name + "." + extension;
}

void ResolveSaveAsChoice(wxString& path, int32_t& type, int filterIndex) {
    const int entry = ValidEntry(filterIndex);
    type = kEntries[entry].type;
    // Compares types, not extensions, so "a.dmp" stays as it is when the pcap entry is chosen,
    // since both are type 0.
    if (SaveAsTypeOfName(path) != type) {
        path = SaveAsNameOfFilter(path, entry);
    }
}

bool ShowSaveAsDialog(const wxString& defaultName, wxString& path, int32_t& type, int32_t proposedType) {
    IGeneralConfig* general = GetGeneralConfig();
    const wxString folder = general != nullptr ? wxString(general->GetDefaultPath()) : wxString();
    wxFileDialog dialog(nullptr, _("Save As"), folder, defaultName, SaveAsWildcard(),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // The toolkit gave the name the first entry's extension; the entry proposed
    // gives it its own.
    const int proposed = SaveAsFilterOfType(proposedType);
    dialog.SetFilterIndex(proposed);
    dialog.SetFilename(SaveAsNameOfFilter(defaultName, proposed));
    dialog.Centre(wxBOTH);
    FollowTypeWithName(dialog);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    // The folder is remembered once the dialog is confirmed, even if the replace question below is
    // then declined.
    if (general != nullptr) {
        general->SetDefaultPath(dialog.GetDirectory().ToStdWstring());
    }
    wxString chosen = dialog.GetPath();
    int32_t chosenType = 0;
    ResolveSaveAsChoice(chosen, chosenType, dialog.GetFilterIndex());
    // The dialog asked about the name as typed, not about the one with the
    // type's extension.
    if (chosen != dialog.GetPath() && wxFileName::Exists(chosen) &&
        ShowMessageBox(nullptr, wxString::Format(_("%s already exists.\nDo you want to replace it?"), chosen),
                       _("Save As"), wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION) != wxID_YES) {
        return false;
    }
    path = chosen;
    type = chosenType;
    return true;
}
