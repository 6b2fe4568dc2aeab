#pragma once

// The file dialog of the writable trace-file formats, used by the packet pane's
// Save Selected and by the main window's Save As. GUI thread only.

#include <wx/string.h>

#include <cstdint>

// The dialog's wildcard: Sniffer DOS, libpcap (*.pcap), libpcap (*.dmp), ClearSight.
wxString SaveAsWildcard();
// The TraceFileType of a wildcard entry: *.enc 1, *.pcap and *.dmp 0, *.adc 2.
int32_t SaveAsTypeOfFilter(int filterIndex);
// True when the user confirmed a file: path and type are set and the folder is
// stored as the file dialogs' folder. Otherwise path and type are untouched.
bool ShowSaveAsDialog(const wxString& defaultName, wxString& path, int32_t& type);
