#include "gui/base/ShowSaveAsDialog.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <iterator>

#include "gui/kit/GuiConfig.h"
#include "probecore/include/IGeneralConfig.h"

namespace {

// The wildcard's entries in order: extension and TraceFileType.
struct SaveAsEntry {
    const char* extension;
    int32_t type;
};
constexpr SaveAsEntry kEntries[] = {{"enc", 1}, {"pcap", 0}, {"dmp", 0}, {"adc", 2}};

}  // namespace

wxString SaveAsWildcard() {
    return wxString("NAI sniffer DOS file(*.enc)|*.enc") + "|Libpcap, Tcpdump, Ethereal...(*.pcap)|*.pcap" +
           "|Libpcap, Tcpdump, Ethereal...(*.dmp)|*.dmp" + "|ClearSight file(*.adc)|*.adc";
}

int32_t SaveAsTypeOfFilter(int filterIndex) {
    return filterIndex >= 0 && filterIndex < int(std::size(kEntries)) ? kEntries[filterIndex].type : 0;
}

int SaveAsFilterOfType(int32_t type) {
    for (size_t i = 0; i < std::size(kEntries); ++i) {
        if (kEntries[i].type == type) {
            return int(i);
        }
    }
    return 1;
}

int32_t SaveAsTypeOfName(const wxString& path) {
    const wxString extension = wxFileName(path).GetExt().Lower();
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

void ResolveSaveAsChoice(wxString& path, int32_t& type, int filterIndex) {
    const int32_t named = SaveAsTypeOfName(path);
    if (named >= 0) {
        type = named;
        return;
    }
    const int entry = filterIndex >= 0 && filterIndex < int(std::size(kEntries)) ? filterIndex : 1;
    type = kEntries[entry].type;
    path += wxString(".") + kEntries[entry].extension;
}

bool ShowSaveAsDialog(const wxString& defaultName, wxString& path, int32_t& type, int32_t proposedType) {
    IGeneralConfig* general = GetGeneralConfig();
    const wxString folder = general != nullptr ? wxString(general->GetDefaultPath()) : wxString();
    wxFileDialog dialog(nullptr, _("Save As"), folder, defaultName, SaveAsWildcard(),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    dialog.SetFilterIndex(SaveAsFilterOfType(proposedType));
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    if (general != nullptr) {
        general->SetDefaultPath(dialog.GetDirectory().ToStdWstring());
    }
    wxString chosen = dialog.GetPath();
    int32_t chosenType = 0;
    ResolveSaveAsChoice(chosen, chosenType, dialog.GetFilterIndex());
    // The dialog asked about the name as typed, not about the one with the
    // extension added.
    if (chosen != dialog.GetPath() && wxFileName::Exists(chosen) &&
        wxMessageBox(wxString::Format(_("%s already exists.\nDo you want to replace it?"), chosen), _("Save As"),
                     wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION | wxCENTRE) != wxYES) {
        return false;
    }
    path = chosen;
    type = chosenType;
    return true;
}
