#include "gui/base/ShowSaveAsDialog.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

#include "gui/kit/GuiConfig.h"
#include "probecore/include/IGeneralConfig.h"

wxString SaveAsWildcard() {
    return wxString("NAI sniffer DOS file(*.enc)|*.enc") + "|Libpcap, Tcpdump, Ethereal...(*.pcap)|*.pcap" +
           "|Libpcap, Tcpdump, Ethereal...(*.dmp)|*.dmp" + "|ClearSight file(*.adc)|*.adc";
}

int32_t SaveAsTypeOfFilter(int filterIndex) {
    static constexpr int32_t kTypes[] = {1, 0, 0, 2};
    return filterIndex >= 0 && filterIndex < 4 ? kTypes[filterIndex] : 0;
}

bool ShowSaveAsDialog(const wxString& defaultName, wxString& path, int32_t& type) {
    IGeneralConfig* general = GetGeneralConfig();
    const wxString folder = general != nullptr ? wxString(general->GetDefaultPath()) : wxString();
    wxFileDialog dialog(nullptr, _("Save As"), folder, defaultName, SaveAsWildcard(),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    if (general != nullptr) {
        general->SetDefaultPath(dialog.GetDirectory().ToStdWstring());
    }
    path = dialog.GetPath();
    type = SaveAsTypeOfFilter(dialog.GetFilterIndex());
    return true;
}
