#pragma once

// What the user is told after a trace file or a capture was saved: why nothing was
// saved, or what the saved file left out (the SaveReport of the save).

#include <wx/string.h>

#include "dissect/TraceFile.h"

// "Save to file failed!" and the reason, for a save that wrote no file.
wxString SaveFailureText(const SaveReport& report);
// What a saved file left out, after "The file was saved."; empty when it holds
// every packet asked for.
wxString SaveOmissionText(const SaveReport& report);
