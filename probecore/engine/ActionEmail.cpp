#include "probecore/include/ActionEmail.h"

#include <wx/intl.h>

#include "probecore/engine/ActionArchive.h"

BOOST_CLASS_EXPORT_KEY2(ActionEmail, "ActionEmail")
BOOST_CLASS_EXPORT_IMPLEMENT(ActionEmail)

wxString ActionEmail::GetDescription() const {
    return _("Mail to") + L": " + m_receiver;
}

ActionBase* ActionEmail::Clone() const {
    return new ActionEmail(*this);
}

void ActionEmail::SetParameters(const wchar_t* server, const wchar_t* account, const wchar_t* password,
                                const wchar_t* receiver, const wchar_t* sender, const wchar_t* subject) {
    const struct {
        const wchar_t* value;
        std::wstring& field;
    } kFields[] = {
        {server, m_server},     {account, m_account}, {password, m_passward},
        {receiver, m_receiver}, {sender, m_sender},   {subject, m_subject},
    };
    for (const auto& field : kFields) {
        if (field.value != nullptr) {
            field.field = field.value;
        }
    }
}

template <class Archive>
void ActionEmail::serialize(Archive& archive, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_BASE_OBJECT_NVP(ActionBase);
    archive& BOOST_SERIALIZATION_NVP(m_server);
    archive& BOOST_SERIALIZATION_NVP(m_account);
    archive& BOOST_SERIALIZATION_NVP(m_passward);
    archive& BOOST_SERIALIZATION_NVP(m_receiver);
    archive& BOOST_SERIALIZATION_NVP(m_sender);
    archive& BOOST_SERIALIZATION_NVP(m_subject);
}
