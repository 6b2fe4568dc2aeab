#include "probecore/include/ActionExecute.h"

#include <wx/intl.h>

#include "probecore/engine/ActionArchive.h"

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
