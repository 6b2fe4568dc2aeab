#pragma once

// One way to write packets to a trace file for every Save command (the main
// frame's Save As, the packet pane's Save Selected Packets): a target that is an
// open trace file is refused, the writing runs on a worker under the busy dialog,
// and the user is told why a save failed or what the saved file left out. GUI
// thread.

#include <wx/string.h>

#include <cstdint>
#include <functional>

#include "probecore/include/ITraceFileObj.h"  // SaveReport, TraceFileType

class wxWindow;

// Writes path as type on the worker (utf-8 path, type, report to fill); true when
// the file was written.
using TraceSaveFunction = std::function<bool(const char* path, TraceFileType type, SaveReport* report)>;

// The file under every spelling of its path (relative, "..", a link): the resolved
// path, or the absolute normal form of a path that does not resolve.
wxString CanonicalPath(const wxString& path);

// Runs save for path and type as described above; messages are centred on parent
// (may be null). logWhat names the save in the log line of a failure. True when
// the file was written.
bool SaveTraceFile(wxWindow* parent, const wxString& path, int32_t type, const TraceSaveFunction& save,
                   const char* logWhat);
