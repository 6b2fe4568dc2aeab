#pragma once

// The program's log target for what the toolkit reports (wxLog): no window of the
// toolkit's own shows it. Every record up to information is written to the
// program's log (VaeLogger); errors, warnings and messages, what the toolkit
// would put before the user, are told once the GUI thread is idle in the kit's box
// (ShowMessageBox), one box for what came together. A toolkit's text may carry any
// text it was given (a URL, a file name from the wire), so the box shows each as a
// name from the wire, with its escapes (WideToDisplay: a look-alike host in it is
// written out as in the lists). A caller that tells a failure in words of its own
// silences the toolkit around the call (wxLogNull).
// Records of other threads reach it on the GUI thread (the toolkit buffers them).

#include <wx/log.h>

#include <vector>

class ProgramLog : public wxLog {
public:
    // Makes a ProgramLog the active target and deletes the one before. GUI thread,
    // at start.
    static void Install();

    // Shows what is waiting to be told, unless a box of this log is up already
    // (what comes meanwhile waits for the next flush). The application calls it
    // when idle.
    void Flush() override;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;

private:
    struct Told {
        wxLogLevel level;
        wxString message;
    };
    std::vector<Told> m_toTell;
    bool m_telling = false;
};
