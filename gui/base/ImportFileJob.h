#pragma once

// An import's exchange file is read and parsed off the window's thread: a file near
// its list's limit takes seconds to parse, and the window must go on painting and
// answering meanwhile. The component's FileImport reads as a job under a progress
// dialog with Cancel; it then merges on the GUI thread.

#include <string>

#include "probecore/include/ExchangeConfig.h"

// What became of an import.
enum class ImportOutcome {
    cancelled,  // the user pressed Cancel: the list is as it was, nothing is to be told
    failed,     // the file was not read: the list is as it was, GetLastError says why
    merged,     // counts tell what became of the file's entries
};

// Imports the exchange file at path (UTF-8, as the component reads it; shown in the
// dialog by its name) into component. When no thread can be started the file is
// read on the GUI thread instead (logged). GUI thread.
ImportOutcome ImportExchangeFile(const std::string& path, ExchangeConfig& component, ImportCounts& counts);
