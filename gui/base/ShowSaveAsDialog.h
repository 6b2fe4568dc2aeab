#pragma once

// The file dialog of the writable trace-file formats, used by the packet pane's
// Save Selected and by the main window's Save As. GUI thread only.
//
// The format follows the name: a name ending in one of the formats' extensions
// (".enc", ".pcap", ".dmp", ".cap", ".adc", any case) is saved in that format,
// whatever entry of the type list is chosen; the type list picks the format only
// for a name without such an extension, and its extension is then added.

#include <wx/string.h>

#include <cstdint>

// The dialog's wildcard: Sniffer DOS, libpcap (*.pcap), libpcap (*.dmp), ClearSight.
wxString SaveAsWildcard();
// The TraceFileType of a wildcard entry: *.enc 1, *.pcap and *.dmp 0, *.adc 2.
int32_t SaveAsTypeOfFilter(int filterIndex);
// The wildcard entry the dialog proposes for a TraceFileType (libpcap: *.pcap).
int SaveAsFilterOfType(int32_t type);
// The TraceFileType a name's extension names; -1 for a name without one of them.
int32_t SaveAsTypeOfName(const wxString& path);
// The path and type a confirmed dialog saves to: the name's own format when its
// extension names one; else the filter's type, its extension appended.
void ResolveSaveAsChoice(wxString& path, int32_t& type, int filterIndex);
// True when the user confirmed a file: path and type are set (ResolveSaveAsChoice)
// and the folder is stored as the file dialogs' folder. Otherwise path and type are
// untouched. proposedType: the format the dialog's type list starts on (the page's
// own format).
bool ShowSaveAsDialog(const wxString& defaultName, wxString& path, int32_t& type, int32_t proposedType = 0);
