#include "probecore/include/ActionExecute.h"

#include <wx/intl.h>

#include "basekit/VaeLogger.h"
#include "probecore/engine/ActionArchive.h"
#include "probecore/engine/ChildProcess.h"
#include "probecore/engine/ThreadDoAction.h"

BOOST_CLASS_EXPORT_KEY2(ActionExecute, "ActionExecute")
BOOST_CLASS_EXPORT_IMPLEMENT(ActionExecute)

ActionExecute::ActionExecute(const wchar_t* command, const wchar_t* argument) {
    SetParameters(command, argument);
}

wxString ActionExecute::GetDescription() const {
    return _("Execute") + L": " + m_command;
}

ActionBase* ActionExecute::Clone() const {
    return new ActionExecute(*this);
}

bool ActionExecute::DoAction(const EventLog* record) const {
    std::vector<std::string> arguments;
    for (const std::wstring& word : ChildProcess::SplitWords(m_command)) {
        arguments.push_back(wxString(word).utf8_string());
    }
    // The program comes from the command alone, never from a filled template.
    const bool noProgram = arguments.empty();
    for (const std::wstring& word : ChildProcess::SplitWords(m_argument)) {
        arguments.push_back(wxString(FormatEventLog(record, word)).utf8_string());
    }
    // On an action thread the program holds the queue until it ends, so programs
    // never overlap; anywhere else (an editor's test) nobody waits for it.
    const bool wait = ThreadDoAction::OnActionThread();
    std::string error = "no program given";
    const pid_t child = noProgram ? -1 : ChildProcess::Spawn(arguments, error, wait);
    if (child < 0) {
        VaeLogger::AddLineV("Can't execute \"%s\": %s", wxString(m_command).utf8_string().c_str(),
                            error.c_str());
        return false;
    }
    if (wait) {
        // A stop of the action thread ends the wait, not the program: it is the
        // user's, and runs on to its end; the process's reaper takes it.
        ChildProcess::WaitForEnd(child, &ThreadDoAction::StopRequested);
    }
    return true;
}

void ActionExecute::SetParameters(const wchar_t* command, const wchar_t* argument) {
    if (command != nullptr) {
        m_command = command;
    }
    if (argument != nullptr) {
        m_argument = argument;
    }
}

template <class Archive>
void ActionExecute::serialize(Archive& archive, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_BASE_OBJECT_NVP(ActionBase);
    archive& BOOST_SERIALIZATION_NVP(m_command);
    archive& BOOST_SERIALIZATION_NVP(m_argument);
}
