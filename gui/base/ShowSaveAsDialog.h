#pragma once

// The file dialog of the writable trace-file formats, used by the packet pane's
// Save Selected and by the main window's Save As. GUI thread only.
//
// The type list decides the format, and the name always carries its extension:
// the proposed name gets the proposed entry's, a change of entry changes the
// name's, and a name typed with another format's extension (".enc", ".pcap",
// ".dmp", ".cap", ".adc", any case) is saved under the chosen entry's instead. So
// the file written is always of the type the dialog shows.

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
// name with the extension of the wildcard entry: another format's extension
// replaced, the entry's appended to a name without a format's extension, a name
// already ending in the entry's own kept (any case).
wxString SaveAsNameOfFilter(const wxString& name, int filterIndex);
// The path and type a confirmed dialog saves to: the filter's type; the path keeps
// an extension of that type (".cap" and ".dmp" for libpcap too), otherwise gets
// the filter's (SaveAsNameOfFilter). An invalid index stands for libpcap (*.pcap).
void ResolveSaveAsChoice(wxString& path, int32_t& type, int filterIndex);
// True when the user confirmed a file: path and type are set (ResolveSaveAsChoice)
// and the folder is stored as the file dialogs' folder. Otherwise path and type are
// untouched. proposedType: the format the dialog's type list starts on (the page's
// own format); defaultName (without extension) is proposed with its extension.
bool ShowSaveAsDialog(const wxString& defaultName, wxString& path, int32_t& type, int32_t proposedType = 0);
