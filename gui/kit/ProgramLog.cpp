/*
 * Takes the toolkit's log records in two steps. DoLogRecord writes each one up to information to
 * the program's log and queues the graver ones; Flush later joins the queue into one message box.
 * The level comparisons rely on wx numbering graver levels lower.
 */
#include "gui/kit/ProgramLog.h"

#include <wx/app.h>

#include <algorithm>
#include <utility>

#include "basekit/text/DisplayText.h"
#include "basekit/VaeLogger.h"
#include "gui/kit/MessageDialogEx.h"

namespace {

const char* LevelName(wxLogLevel level) {
    switch (level) {
        case wxLOG_FatalError:
            return "fatal error";
        case wxLOG_Error:
            return "error";
        case wxLOG_Warning:
            return "warning";
        case wxLOG_Message:
            return "message";
        case wxLOG_Status:
            return "status";
        default:
            return "information";
    }
}

}  // namespace

void ProgramLog::Install() {
    // SetActiveTarget hands the previous target to the caller, who must delete it; null is fine.
    delete wxLog::SetActiveTarget(new ProgramLog);
}

void ProgramLog::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) {
    if (level > wxLOG_Info) {
        return;  // debugging and tracing: for a developer's own target
    }
    VaeLogger::AddLineV("toolkit %s: %s", LevelName(level), message.utf8_str().data());
    if (level <= wxLOG_Message) {
        m_toTell.push_back({level, message});
    }
}

void ProgramLog::Flush() {
    // The base class may log a pending repeat count here, so it runs before the queue is tested.
    wxLog::Flush();
    if (m_toTell.empty() || m_telling) {
        return;
    }
    // Emptied before the box opens: its event loop may log more or flush again, and new records
    // then wait in the fresh queue while m_telling turns the nested flush away.
    const std::vector<Told> told = std::exchange(m_toTell, {});
    wxLogLevel worst = wxLOG_Message;
    wxString text;
    for (const Told& one : told) {
        // The smallest level is the gravest, so a warning and an error together give the error
        // icon.
        worst = std::min(worst, one.level);
        text += (text.empty() ? "" : "\n") + wxString(WideToDisplay(one.message.ToStdWstring()));
    }
    const long icon = worst <= wxLOG_Error     ? wxICON_ERROR
                      : worst == wxLOG_Warning ? wxICON_EXCLAMATION
                                               : wxICON_INFORMATION;
    m_telling = true;
    ShowMessageBox(wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr, text, "Tarvine", wxOK | icon);
    m_telling = false;
}
