#pragma once

#include <string>

#include "probecore/include/ActionBase.h"
#include "probecore/include/ProbeCoreExport.h"

// Starts a program; its argument is a template filled from the event record. The
// command and the template are split into words without a shell, then each word of
// the template is filled, so event texts never add or join arguments. On an action
// thread DoAction returns when the program has ended (or the thread is stopping),
// elsewhere once it has started; every program is reaped.
class PROBECORE_API ActionExecute : public ActionBase {
public:
    ActionExecute() = default;
    // As SetParameters.
    ActionExecute(const wchar_t* command, const wchar_t* argument);
    ActionExecute(const ActionExecute&) = default;

    ActionType GetType() const override { return ACTION_EXECUTE; }
    wxString GetDescription() const override;
    ActionBase* Clone() const override;
    bool NeedEventLog() const override { return true; }
    bool DoAction(const EventLog* record) const override;

    // Each field is set only when its pointer is not null.
    void SetParameters(const wchar_t* command, const wchar_t* argument);
    const std::wstring& GetCommand() const { return m_command; }
    const std::wstring& GetArgument() const { return m_argument; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    std::wstring m_command;
    std::wstring m_argument;
};
