#pragma once

#include <wx/string.h>

#include "probecore/include/ProbeCoreExport.h"

// The engine's progress callback: percent 0..100; false when the work is to stop.
using ProgressCallback = bool (*)(void* context, unsigned percent);

// An exchange file read and parsed for an import, not yet merged into its list. A
// component's ReadImport makes it on any thread (so the window stays free while a
// large file parses) and touches nothing of the component; the same component's
// ApplyImport merges it on the GUI thread. Owned by the caller.
class PROBECORE_API ParsedImport {
public:
    virtual ~ParsedImport();

    // The file was read whole; ApplyImport merges only such a file.
    bool IsRead() const { return m_read; }
    // The read was stopped by its progress callback (nothing is logged then).
    bool IsCancelled() const { return m_cancelled; }
    // Why the file was not read, for the user, translated: the file, and what was
    // wrong with it (the line of a damaged file); empty when read or cancelled.
    const wxString& GetReason() const { return m_reason; }

    void SetResult(bool read, bool cancelled, const wxString& reason) {
        m_read = read;
        m_cancelled = cancelled;
        m_reason = reason;
    }

private:
    bool m_read = false;
    bool m_cancelled = false;
    wxString m_reason;
};
