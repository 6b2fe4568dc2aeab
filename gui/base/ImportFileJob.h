#pragma once

// An import's exchange file is read and parsed off the window's thread: a file near
// its list's limit takes seconds to parse, and the window must go on painting and
// answering meanwhile. The component's ReadImport runs as a job under a progress
// dialog with Cancel; its ApplyImport then merges the result on the GUI thread.

#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>

#include "probecore/include/ParsedImport.h"

// A component's ReadImport on the chosen file: runs on the worker thread, so it must
// touch nothing the GUI thread uses; hands progress and context on.
using ImportReader = std::function<std::unique_ptr<ParsedImport>(ProgressCallback progress, void* context)>;

// Reads the file at path (named in the dialog) with read while the progress dialog
// shows. Returns the parsed file for the caller to merge, or null when the user
// pressed Cancel: the list is then left as it was and nothing is to be told. When no
// thread can be started, reads on the GUI thread instead (logged). GUI thread.
std::unique_ptr<ParsedImport> ReadImportFile(const wxString& path, const ImportReader& read);

// ReadImportFile with the component's own ReadImport(file, progress, context), a
// const read of the file alone that may run on the worker thread.
template <class Component>
std::unique_ptr<ParsedImport> ReadComponentImport(const wxString& path, const Component& component) {
    const std::string file = path.utf8_string();
    return ReadImportFile(path, [&component, &file](ProgressCallback progress, void* context) {
        return component.ReadImport(file, progress, context);
    });
}

// Test seam: runs on the worker thread before each read that ReadImportFile starts
// (empty: none).
void SetImportReadHook(std::function<void()> hook);
